// HostOptions: the desktop host's command line.
#pragma once

#include <string>

#include "engine/Application.h"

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
};

// Parses argv; false (with the reason in `error`) on an unknown option or a bad value.
bool parseHostOptions(int argc, char** argv, HostOptions& options, std::string& error);
const char* hostUsage();

}  // namespace host
