// HostOptions: the desktop host's command line.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/Application.h"
#include "runners/MapLevel.h"

namespace host {

struct HostOptions {
  engine::RunOptions run;
  std::string script;
  std::string dataDir;
  std::string assets;
  long long seed = -1;  // -1: from the time
  int level = 0;        // 0: start on the main menu
  bool help = false;
  bool exitAfterScript = false;  // the window ends too once the script has played
  std::string record;            // --record FILE: the session's replay file
  std::string replay;            // --replay FILE: a session to play back and check
  std::vector<std::pair<long long, std::string>> screenshotsAt;  // --screenshot-at FRAME FILE
  MapLevelSource map;            // --map FILE --stage N and the record's fields
  bool watch = false;            // --watch: rebuild the level when the map file is saved
  std::string frameStats;        // --frame-stats FILE: the frame times as JSON
  bool languageGiven = false;
  bool seedGiven = false;  // --seed on the command line (LUMORA_SEED aside)
};

// Parses argv; false (with the reason in `error`) on an unknown option or a bad value.
bool parseHostOptions(int argc, char** argv, HostOptions& options, std::string& error);
const char* hostUsage();
// The usage lines of the level's fields that go with --map.
const char* hostMapFieldUsage();

}  // namespace host
