// Application: launch, the frame loop, background and foreground, device language, end.
//
// The desktop host and the phone's renderer start both come through here. The game plugs
// in an AppDelegate; input reaches whatever InputReceiver is set (the touch dispatcher).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/RenderSurface.h"
#include "engine/Types.h"

union SDL_Event;

namespace engine {

class AppDelegate {
 public:
  virtual ~AppDelegate() = default;
  // Sets up the first scene; false ends the run.
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() {}
  virtual void applicationWillEnterForeground() {}
};

// Where the host's input goes, in world design units (y up).
class InputReceiver {
 public:
  virtual ~InputReceiver() = default;
  virtual void touchBegan(int id, Vec2 world) = 0;
  virtual void touchMoved(int id, Vec2 world) = 0;
  virtual void touchEnded(int id, Vec2 world) = 0;
  virtual void touchCancelled(int id, Vec2 world) = 0;
  virtual void backKeyPressed() = 0;
  virtual void textInput(const std::string& utf8) {}
  // SDL key codes of editing keys (backspace, return) while text input is on.
  virtual void editingKey(int sdlKeyCode) {}
};

struct RunOptions {
  bool headless = false;
  int frames = -1;          // frames to run; -1 until the game ends
  std::string screenshot;   // PNG written after the last frame
  float scale = 1;          // window size multiplier of 640 x 960
  std::string language;     // "zh", "en", ...; empty: from the locale
  std::string title = "Lumora";
  // The window steps and shows one frame after another as fast as they draw, not in real time: the
  // same whole 1/60 s steps and every frame presented, without the waits (tests of the window).
  bool unpaced = false;
};

class Application {
 public:
  static Application& getInstance();

  void setDelegate(AppDelegate* delegate) { m_delegate = delegate; }
  void setInputReceiver(InputReceiver* receiver) { m_input = receiver; }
  InputReceiver* getInputReceiver() const { return m_input; }

  // Opens the surface, launches the delegate and runs frames; returns the exit code.
  int run(const RunOptions& options);
  // Opens the surface and launches without running frames (tests, tools, the phone).
  bool launch(const RunOptions& options);
  // Closes the surface after a launch(), writing settings changes a failing disk refused before.
  void shutdown();
  // One shown frame after a launch(): feeds the pending events, runs the whole 1/60 s game steps
  // that elapsedSeconds (real time since the last shown frame) calls for, then draws. The window's
  // loop calls it, and so does a platform that owns the frame loop (the browser's frame callback).
  void runShownFrame(double elapsedSeconds);

  // "zh" for Chinese, otherwise the two-letter code ("en" when unknown).
  std::string getCurrentLanguage() const;
  void setLanguage(const std::string& language) { m_language = language; }

  // Focus lost: the delegate is told, then settings changes a failing disk refused are written again.
  void enterBackground();
  void enterForeground();
  bool isInBackground() const { return m_background; }
  // Whether the window's focus sends the game to the background and back (a replay follows its
  // recording instead).
  void setFollowsWindowFocus(bool follows) { m_followsFocus = follows; }

  // Runs after every game step of 1/60 s (scripts, screenshots): once a frame headless, after
  // each of the steps a shown frame runs in the window.
  void addFrameHook(std::function<void()> hook) { m_frameHooks.push_back(std::move(hook)); }

  RenderSurface* getSurface() const { return m_surface.get(); }
  bool isHeadless() const { return m_surface && m_surface->isHeadless(); }

  // Feeds one SDL event (window input, focus, quit) to the game.
  void handleEvent(const SDL_Event& event);

  // SIGTERM and SIGINT end the frame loop after the frame in progress, so run() returns and the
  // host exits cleanly (a headless run polls no window events that could carry a quit).
  static void installStopSignals();
  // The signal that stopped the run, or 0.
  static int stopSignal();

 private:
  Application() = default;
  Vec2 toDesign(float pixelX, float pixelY) const;
  void handleFinger(uint32_t type, int64_t fingerId, float x, float y);
  // The frames of a run: headless on the virtual clock, or in the window, paced or not.
  void runFrames(const RunOptions& options);
  // The window's frames in real time: as many whole steps as the time passed calls for, then the frame.
  void runPacedWindowFrames(const RunOptions& options);
  // The window's frames without waits: one whole step, then the frame, as fast as they draw.
  void runUnpacedWindowFrames(const RunOptions& options);

  AppDelegate* m_delegate = nullptr;
  InputReceiver* m_input = nullptr;
  std::unique_ptr<RenderSurface> m_surface;
  std::string m_language;
  bool m_background = false;
  bool m_mouseDown = false;
  bool m_followsFocus = true;
  double m_owed = 0;  // game time called for by real time and not yet stepped
  std::map<int64_t, int> m_fingers;  // a touch screen's fingers down, by SDL's id -> touch id
  std::vector<std::function<void()>> m_frameHooks;
};

}  // namespace engine
