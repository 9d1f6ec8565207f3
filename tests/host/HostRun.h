// HostRun: runs the desktop host headless on a script in a folder of its own and reads back the
// state files the script wrote ({"state": FILE}, docs/host-script.md).
#pragma once

#include <jansson.h>

#include <memory>
#include <string>

#include "engine/JsonPtr.h"

namespace pathtest {

using Json = engine::JsonPtr;

struct HostRun {
  int exitCode = -1;
  std::string errors;  // the host's stderr
  std::string dir;     // the working directory: the script's relative files land here
};

// A fresh, empty folder under the test temp dir named after the running test, so cases that ctest
// runs side by side keep apart and a later run replaces an earlier one's files.
std::string freshDir(const std::string& tag = "");

// Runs `lumora --headless --data-dir DIR/data --script SCRIPT EXTRA` with DIR as the working directory.
HostRun runHost(const std::string& dir, const std::string& scriptPath, const std::string& extra = "");
// The same for a script given as text (written to DIR/script.json).
HostRun runHostText(const std::string& dir, const std::string& scriptText, const std::string& extra = "");

// A JSON file, or null (with the reason in `error`).
Json readJson(const std::string& path, std::string* error = nullptr);

// Small readers over a state document; absent members read as the fallback.
std::string text(json_t* object, const char* key, const std::string& fallback = "");
long long integer(json_t* object, const char* key, long long fallback = -1);
bool flag(json_t* object, const char* key, bool fallback = false);
// The popups' class names joined by ",", top last ("" when none).
std::string popups(json_t* state);

}  // namespace pathtest
