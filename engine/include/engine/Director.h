// Director: the running scene, the frame, and the clock that drives timers and actions.
//
// One frame: run queued main-thread tasks, apply a pending scene change, fire due timers,
// step actions, draw. The game always moves in whole 1/60 s steps: the window runs as many
// as real time calls for, headless runs and tests advance a virtual clock with advance() and
// advanceUntil(), frame by frame or jumping straight to the frame of the next event.
#pragma once

#include <functional>

#include "engine/ActionManager.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"

namespace engine {

class Renderer;

class Director {
 public:
  // Asked for on every action and timer call, so it is inline.
  static Director& getInstance() {
    static Director director;
    return director;
  }

  // The design space: 320 units wide, height following the screen's aspect (fixed width).
  static constexpr float kDesignWidth = 320;
  static constexpr float kDesignHeight = 480;
  static constexpr double kFrameInterval = 1.0 / 60.0;
  // The longest jump of the event clock: per-frame updates (particles) never see a longer step.
  static constexpr int kMaxJumpFrames = 60;

  // How advance() and advanceUntil() move the virtual clock.
  enum class Clock {
    Frames,  // one frame after another (the default: screenshots, the window, scripts)
    // Straight over the frames in which nothing happens to the frame of the next event: a timer
    // firing, a call back, an action ending. Every call back runs in the same frame, at the same
    // clock time and in the same order as frame by frame; smooth moves and per-frame updates
    // just take the longer step.
    Jump,
  };

  // Sets the frame size in pixels; the visible height follows it.
  void setFrameSize(int widthPx, int heightPx);
  Size getVisibleSize() const { return m_visibleSize; }
  Vec2 getVisibleOrigin() const { return {0, 0}; }
  Size getWinSize() const { return m_visibleSize; }
  float getContentScaleFactor() const { return m_contentScale; }
  void setContentScaleFactor(float scale) { m_contentScale = scale; }
  // Pixels per design unit on the current frame.
  float getFrameScale() const { return m_frameScale; }
  double getAnimationInterval() const { return kFrameInterval; }

  void runWithScene(Scene* scene);
  // Takes effect at the start of the next frame, never under a running callback.
  void replaceScene(Scene* scene);
  Scene* getRunningScene() const { return m_running.get(); }
  // A scene given to replaceScene waits for the next frame; the leaving scene takes no more input.
  bool isSceneChangePending() const { return static_cast<bool>(m_next); }
  // Asks the host loop to stop after this frame.
  void end() { m_endRequested = true; }
  bool isEndRequested() const { return m_endRequested; }

  Scheduler& getScheduler() { return m_scheduler; }
  ActionManager& getActionManager() { return m_actions; }

  // Runs one frame of dt seconds; draws when a renderer is attached. While the animation is
  // stopped a frame only runs the main-thread tasks: no timers, actions, scene change or drawing.
  void mainLoop(double dt);
  // The same without drawing: the window runs several of these before it shows a frame.
  void stepFrame(double dt);
  // The app in the background stops the animation; coming back starts it again.
  void stopAnimation() { m_animating = false; }
  void startAnimation() { m_animating = true; }
  bool isAnimating() const { return m_animating; }
  // Virtual clock: runs frames of kFrameInterval until `seconds` have passed.
  void advance(double seconds);
  // Runs frames until `condition` holds (checked before each frame, or each jump) or `limit`
  // seconds pass; returns whether the condition held.
  bool advanceUntil(const std::function<bool()>& condition, double limit);
  void setClock(Clock clock) { m_clock = clock; }
  Clock getClock() const { return m_clock; }
  // Frames from now to the end of the frame in which the next event falls, 1 to kMaxJumpFrames.
  int framesToNextEvent() const;
  // Seconds of game time run so far.
  double getTotalTime() const { return m_totalTime; }
  unsigned long getFrameCount() const { return m_frames; }

  // No timed action running other than those that repeat forever, no one-shot timer
  // pending and no scene change waiting.
  bool isAtRest() const;

  // A run that never draws (the bot, tools that only play): pictures are decoded only when their
  // pixels are asked for, and particles keep only their lifetimes, so every effect still ends on the
  // very frame it would. Nothing the game decides changes; reset() leaves it as it is.
  void setNeverDraws(bool on) { m_neverDraws = on; }
  bool neverDraws() const { return m_neverDraws; }

  void setRenderer(Renderer* renderer) { m_renderer = renderer; }
  Renderer* getRenderer() const { return m_renderer; }
  // Draws the running scene now (also done at the end of each frame).
  void drawScene();

  // Drops the scene and every timer and action: for tests and shutdown.
  void reset();

 private:
  Director();
  void applyPendingScene();
  // One step of `frames` whole frames; draws when asked and a renderer is attached.
  void runFrames(int frames, double dt, bool draw);

  Size m_visibleSize{kDesignWidth, kDesignHeight};
  bool m_animating = true;
  float m_contentScale = 2;
  float m_frameScale = 2;
  RefPtr<Scene> m_running;
  RefPtr<Scene> m_next;
  bool m_endRequested = false;
  Scheduler m_scheduler;
  ActionManager m_actions;
  Renderer* m_renderer = nullptr;
  double m_totalTime = 0;
  double m_virtualBacklog = 0;
  unsigned long m_frames = 0;
  Clock m_clock = Clock::Frames;
  bool m_neverDraws = false;
};

}  // namespace engine
