// HostRun: the desktop host run as a player would run it, from the tests.
#include "host/HostRun.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "support/TestFiles.h"

namespace pathtest {

// Starts the desktop host as a shell command in a folder and reads back what it left there.
// freshDir names the folder, runHostText writes a script into it and hands over to runHost, and
// readJson with the small readers then picks values out of the state files. A failed load gives an
// empty Json, and the readers take the resulting null object, so a missing file reads as fallbacks
// rather than crashing. With no test running, as in suite setup, the folder is named by process
// id.
std::string freshDir(const std::string& tag) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test ? std::string(test->test_suite_name()) + "_" + test->name() + tag
                          : "process_" + std::to_string(getpid()) + tag;
  for (char& c : name)
    if (c == '/') c = '_';
  return testsupport::scratchDir("path_" + name, testing::TempDir());
}

HostRun runHost(const std::string& dir, const std::string& scriptPath, const std::string& extra) {
  HostRun run;
  run.dir = dir;
  const std::string errors = dir + "/errors.txt";
  // The paths are in single quotes, so they may hold spaces but no single quote. `extra` is left
  // bare so that the shell splits it into separate options.
  const std::string cmd = "cd '" + dir + "' && " + std::string(LUMORA_HOST_PATH) + " --headless --data-dir '" + dir +
                          "/data' --script '" + scriptPath + "' " + extra + " 2>'" + errors + "' >/dev/null";
  run.exitCode = testsupport::exitCodeOf(cmd);
  run.errors = testsupport::readFile(errors);
  return run;
}

HostRun runHostText(const std::string& dir, const std::string& scriptText, const std::string& extra) {
  const std::string script = dir + "/script.json";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the host starts.
  std::ofstream(script) << scriptText;
  return runHost(dir, script, extra);
}

Json readJson(const std::string& path, std::string* error) {
  json_error_t jsonError;
  json_t* root = json_load_file(path.c_str(), 0, &jsonError);
  if (!root && error) *error = path + ": " + jsonError.text;
  return Json(root);
}

std::string text(json_t* object, const char* key, const std::string& fallback) {
  json_t* value = object ? json_object_get(object, key) : nullptr;
  // The jansson type checks are false for null, so an absent key and a value of another type both
  // give the fallback.
  return json_is_string(value) ? json_string_value(value) : fallback;
}

long long integer(json_t* object, const char* key, long long fallback) {
  json_t* value = object ? json_object_get(object, key) : nullptr;
  return json_is_integer(value) ? json_integer_value(value) : fallback;
}

bool flag(json_t* object, const char* key, bool fallback) {
  json_t* value = object ? json_object_get(object, key) : nullptr;
  return json_is_boolean(value) ? json_is_true(value) : fallback;
}

std::string popups(json_t* state) {
  std::string joined;
  json_t* list = state ? json_object_get(state, "popups") : nullptr;
  size_t i;
  json_t* name;
  json_array_foreach(list, i, name) {
    if (!joined.empty()) joined += ",";
    // A name that is not a string still takes its place as "?", so the count and order of popups
    // stay visible.
    joined += json_is_string(name) ? json_string_value(name) : "?";
  }
  return joined;
}

}  // namespace pathtest
