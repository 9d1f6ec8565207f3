// Sessions: the host's recorded, replayed and map-file runs around the game — a replay file read and
// its fresh data folder made, the recorder or the replay put between the host and the game, the
// window's own rotating recordings, and the designer's map played and watched.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "HostOptions.h"
#include "engine/Application.h"
#include "runners/MapPlay.h"
#include "runners/SessionRecorder.h"
#include "runners/SessionReplay.h"

class AppDelegate;

namespace host {

class Sessions {
 public:
  // How many recordings a window keeps in "replays/" of its data folder, and the size of each.
  static constexpr int kKeptWindowSessions = 5;
  static constexpr size_t kWindowSessionBytes = 2u << 20;

  ~Sessions();

  // Before the data folder is set: reads a replay file and makes (or checks) its fresh data folder.
  // Returns an exit code to end with (2, with one line printed, for a file that cannot be replayed),
  // or -1 to go on.
  int prepare(HostOptions& options);
  // Once the data folder is set, before the game launches: puts the recorder, the replay or the map
  // play between the application and the game, and adds their frame hooks ahead of any other.
  void attach(engine::Application& app, AppDelegate& game, const HostOptions& options);
  // After the run: ends the recording, reports the replay's outcome; returns the exit code.
  int finish(int code, const HostOptions& options);

 private:
  std::string windowRecordingPath();

  std::optional<replay::Recording> m_recording;
  std::unique_ptr<SessionRecorder> m_recorder;
  std::unique_ptr<SessionReplay> m_replay;
  std::unique_ptr<MapPlay> m_map;
  std::string m_freshDataDir;  // made for a replay; removed afterwards
  int m_screenshotFailures = 0;
};

}  // namespace host
