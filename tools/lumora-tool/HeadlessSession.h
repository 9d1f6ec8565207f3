// HeadlessSession: what a runner of stored levels sets up before its first game — silent audio, error
// logs only, the media libraries, the asset root, a scratch data folder, a director that never draws,
// settings in memory, this thread as the game's, recorded host messages and the stage catalogue — and
// takes down after.
#pragma once

#include <string>

#include "services/RecordingTransport.h"

namespace tool {

class HeadlessSession {
 public:
  // `assets` may be empty (the usual search from `argv0`); `tool` names the runner in messages.
  HeadlessSession(const std::string& assets, const char* argv0, const char* tool);
  // Resets the director, closes the stored settings and removes the scratch folder.
  ~HeadlessSession();
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;

  // False (with a message) when no scratch folder could be made.
  bool ready() const { return !m_dataDir.empty(); }

 private:
  std::string m_dataDir;
  ScopedRecordingTransport m_transport;
};

}  // namespace tool
