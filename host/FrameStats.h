// FrameStats: how long each frame of a run took on this machine (--frame-stats FILE), written as JSON
// at the end of the run: the frame count, the median, the 99th percentile and the worst frame in ms,
// and the number of the worst frame. Frames that change the screen (the one that builds the next
// screen and the one that first draws it) are counted apart: the steady figures leave them out, so a
// hitch in play shows even when a screen's first frame is slower.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace host {

class FrameStats {
 public:
  // Starts the clock of frame 0 (which therefore includes the launch).
  void start();
  // Ends the current frame and starts the next; `changesScreen` marks a frame that built or first
  // drew a screen.
  void endFrame(bool changesScreen = false);
  // Writes the figures to `path`; false (logged) when the file cannot be written.
  bool write(const std::string& path) const;
  // The figures as one JSON object.
  std::string json() const;

 private:
  std::chrono::steady_clock::time_point m_frameStart;
  std::vector<double> m_frameMs;
  std::vector<bool> m_changesScreen;
};

}  // namespace host
