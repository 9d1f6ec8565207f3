// ScriptPlayer: plays a host script of taps, drags, waits and screenshots, one step per frame.
//
// A script is a JSON document (docs/host-script.md):
//   {"steps": [{"wait": 1.5}, {"tap": [160, 240]}, {"drag": [100, 100, 135, 100], "seconds": 0.3},
//              {"waitIdle": 10}, {"screenshot": "map.png"}, {"back": true},
//              {"background": true}, {"foreground": true}, {"state": "state.json"}]}
// Points are design units (320 wide, y up from the bottom). A headless run ends when the
// script has played; a window stays open for the player. With "drawEveryFrame": false beside the
// steps a headless run draws only for its screenshots (the rules never depend on drawing).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace host {

struct ScriptStep {
  enum class Kind { Wait, WaitIdle, Tap, Drag, Screenshot, Back, Background, Foreground, State };
  Kind kind = Kind::Wait;
  double seconds = 0;     // wait time, drag time, or the waitIdle limit
  engine::Vec2 from, to;  // tap point (from), drag ends
  std::string file;       // screenshot, state
};

// What is on the screen now, as one JSON document (the "state" step; docs/host-script.md): the
// running screen's class, the open popups in drawing order (top last) and, on the game screen, the
// level in play, its board and its tutorial step.
std::string describeScreen();
// Draws the screen as it is now and writes it as PNG; false when it cannot be written.
bool screenshotNow(const std::string& file);

class ScriptPlayer {
 public:
  // Reads a script; on a fault returns null and sets `error` naming the step and field.
  static std::unique_ptr<ScriptPlayer> load(const std::string& path, std::string& error);
  static std::unique_ptr<ScriptPlayer> parse(const std::string& json, std::string& error);

  // Plays one frame's worth: called after each frame with that frame's time step.
  void onFrame(double dt);
  bool isFinished() const { return m_index >= m_steps.size(); }
  // Steps that failed (a screenshot or state file that could not be written); the run exits non-zero.
  int failures() const { return m_failures; }
  const std::vector<ScriptStep>& steps() const { return m_steps; }
  // The script's "drawEveryFrame": false: a headless run draws only for its screenshots.
  bool drawsEveryFrame() const { return m_drawEveryFrame; }

 private:
  void playSteps(double dt);
  void startStep();
  void finishStep();

  std::vector<ScriptStep> m_steps;
  size_t m_index = 0;
  bool m_started = false;
  double m_elapsed = 0;
  int m_failures = 0;
  bool m_drawEveryFrame = true;
};

}  // namespace host
