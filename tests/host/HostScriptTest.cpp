// The desktop host's scripts: steps played in order on the virtual clock, screenshots written
// where the script asks, and a broken script refused with the step and field named.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <SDL_image.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>

#include "support/TestFiles.h"

namespace {

// Runs the host headless on a script given as text and checks its exit code, error output and
// screenshots. runHost writes the script into a folder named after the running test, starts the
// host through the shell and returns a RunResult once it has ended. The cases tell three outcomes
// apart: 0 for a script played to its end, 2 for one that is refused and 1 for a run that stops
// too early. An exitCode of -1 means the host did not exit by itself.
struct RunResult {
  int exitCode = -1;
  std::string errors;
};

RunResult runHost(const std::string& scriptText, const std::string& extra = "") {
  // Each test its own folder of this process: ctest runs the cases side by side, and other checkouts'
  // suites may run beside this one.
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  // Needs a running test: the test info is null in suite setup or outside a test.
  std::string name = std::string(test->test_suite_name()) + "_" + test->name();
  // Parameterised tests carry slashes in their names, which would otherwise ask for nested
  // folders: Host/HostBadScript becomes Host_HostBadScript.
  for (char& c : name)
    if (c == '/') c = '_';
  const std::string dir = testsupport::scratchDir("host_script_" + name, testing::TempDir());
  const std::string script = dir + "/script.json", errors = dir + "/errors.txt";
  std::ofstream(script) << scriptText;
  // The paths are not quoted here, so the temp folder's path must hold no spaces.
  const std::string cmd = std::string(LUMORA_HOST_PATH) + " --headless --data-dir " + dir + "/data --script " +
                          script + " " + extra + " 2>" + errors;
  RunResult result;
  const int status = std::system(cmd.c_str());
  // std::system returns a wait status, not the exit code itself, so the code has to be unpacked; a
  // host ended by a signal gives -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errors);
  result.errors.assign(std::istreambuf_iterator<char>(in), {});
  return result;
}

bool isPng640x960(const std::string& file) {
  SDL_Surface* image = IMG_Load(file.c_str());
  // A missing or unreadable picture counts as a wrong one, so the caller needs no separate check
  // that the file exists.
  if (!image) return false;
  const bool ok = image->w == 640 && image->h == 960;
  SDL_FreeSurface(image);
  return ok;
}

TEST(HostScript, PlaysItsStepsAndWritesEveryScreenshot) {
  const std::string shots = testsupport::scratchDir("script_shots", testing::TempDir());
  const std::string a = shots + "/script_a.png", b = shots + "/script_b.png";
  // The raw string is closed and reopened around each path, so the screenshots go to absolute
  // paths outside the folder runHost makes.
  const RunResult run = runHost(R"({"steps": [
      {"screenshot": ")" + a + R"("},
      {"tap": [160, 240]}, {"wait": 0.5},
      {"drag": [100, 100, 140, 100], "seconds": 0.2},
      {"background": true}, {"foreground": true}, {"waitIdle": 2},
      {"screenshot": ")" + b + R"("}]})");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_TRUE(isPng640x960(a));
  EXPECT_TRUE(isPng640x960(b));
}

struct BadScript {
  const char* name;
  const char* text;
  const char* mentions;
};
// GoogleTest finds this by argument type and prints the case's name instead of the struct's raw
// bytes.
inline void PrintTo(const BadScript& c, std::ostream* os) { *os << c.name; }

class HostBadScript : public testing::TestWithParam<BadScript> {};

TEST_P(HostBadScript, IsRefusedNamingTheFault) {
  const RunResult run = runHost(GetParam().text);
  EXPECT_EQ(run.exitCode, 2);
  // `mentions` is matched as a part of the error output, so the wording around it may change
  // freely. Steps count from 1: in ShortTap the wait is step 1 and the faulty tap is step 2.
  EXPECT_NE(run.errors.find(GetParam().mentions), std::string::npos) << run.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Host, HostBadScript,
    testing::Values(BadScript{"NotJson", "{steps: ", "not JSON"},
                    BadScript{"NoSteps", R"({"moves": []})", "\"steps\""},
                    BadScript{"ShortTap", R"({"steps": [{"wait": 1}, {"tap": [1]}]})", "step 2: \"tap\""},
                    BadScript{"NegativeWait", R"({"steps": [{"wait": -1}]})", "step 1: \"wait\""},
                    BadScript{"UnknownStep", R"({"steps": [{"jump": 3}]})", "step 1: unknown step"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostScript, RunThatEndsBeforeTheScriptFails) {
  // Five frames end long before the ten seconds the script waits for.
  const RunResult run = runHost(R"({"steps": [{"wait": 10}]})", "--frames 5");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("before the script"), std::string::npos) << run.errors;
}

}  // namespace
