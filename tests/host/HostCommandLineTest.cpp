// The desktop host as a player or a tool runs it: a bad option, value, level, language or asset
// folder is one line and exit status 2; SIGTERM and SIGINT end a run cleanly with the settings on
// disk; a script's waits pass while the game is in the background.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "engine/SettingsStore.h"
#include "host/HostRun.h"

namespace {

using namespace pathtest;

struct BadArgumentCase {
  const char* name;
  std::vector<std::string> args;  // "@EMPTY" stands for an existing folder without the catalogue
  const char* named;              // what the one line must name
};
void PrintTo(const BadArgumentCase& c, std::ostream* os) { *os << c.name; }

class HostBadArgument : public testing::TestWithParam<BadArgumentCase> {};

TEST_P(HostBadArgument, ExitsWithStatusTwoAndOneLineNamingIt) {
  const BadArgumentCase& c = GetParam();
  const std::string dir = freshDir();
  std::string cmd = std::string(LUMORA_HOST_PATH) + " --headless --frames 1 --data-dir '" + dir + "/data'";
  for (const std::string& arg : c.args) cmd += " '" + (arg == "@EMPTY" ? dir : arg) + "'";
  const std::string errors = dir + "/errors.txt";
  const int status = std::system((cmd + " 2>'" + errors + "' >/dev/null").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  std::ifstream in(errors);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 1u) << "one line, not a run";
  EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Host, HostBadArgument,
    testing::Values(BadArgumentCase{"LevelPastTheLast", {"--level", "9999"}, "9999"},
                    BadArgumentCase{"LevelZero", {"--level", "0"}, "1..400"},
                    BadArgumentCase{"LevelNotANumber", {"--level", "ten"}, "ten"},
                    BadArgumentCase{"LanguageNotOfTheGame", {"--lang", "fr"}, "en or zh"},
                    BadArgumentCase{"AssetsMissing", {"--assets", "/nonexistent/lumora-assets"}, "/nonexistent/lumora-assets"},
                    BadArgumentCase{"AssetsWithoutTheCatalogue", {"--assets", "@EMPTY"}, "share/stage.xml"},
                    BadArgumentCase{"LevelWithoutANumber", {"--level"}, "--level needs a value"},
                    BadArgumentCase{"FramesWithoutACount", {"--frames"}, "--frames needs a count"},
                    BadArgumentCase{"FramesNotANumber", {"--frames", "ten"}, "--frames needs a count"},
                    BadArgumentCase{"ScreenshotWithoutAFile", {"--screenshot"}, "--screenshot needs a value"},
                    BadArgumentCase{"ScaleOutOfRange", {"--scale", "9"}, "between 0.25 and 4"},
                    BadArgumentCase{"SeedNegative", {"--seed", "-1"}, "--seed needs a number"},
                    BadArgumentCase{"ScreenshotAtWithoutAFile", {"--screenshot-at", "5"},
                                    "--screenshot-at needs a frame number and a file"},
                    BadArgumentCase{"StageNotANumber", {"--stage", "x"}, "--stage needs a level number"},
                    BadArgumentCase{"UnknownOption", {"--bogus"}, "unknown option --bogus"}),
    [](const auto& info) { return std::string(info.param.name); });

// A run started on a level whose script waits for good once it has written its state: the host
// says "state written" on stderr, and from then on only a signal ends it.
class HostSignal : public testing::TestWithParam<int> {};

TEST_P(HostSignal, EndsTheRunCleanlyWithTheSettingsOnDisk) {
  const std::string dir = freshDir();
  std::ofstream(dir + "/script.json")
      << R"({"drawEveryFrame": false, "steps": [{"waitIdle": 10}, {"state": "ready.json"}, {"wait": 1000000}]})";
  int errors[2];
  ASSERT_EQ(pipe(errors), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(errors[1], STDERR_FILENO);
    close(errors[0]);
    close(errors[1]);
    if (chdir(dir.c_str()) != 0) _exit(120);
    const std::string data = dir + "/data";
    execl(LUMORA_HOST_PATH, LUMORA_HOST_PATH, "--headless", "--level", "12", "--data-dir", data.c_str(), "--script",
          "script.json", static_cast<char*>(nullptr));
    _exit(121);
  }
  close(errors[1]);
  // Read what the host logs until the script has reached its endless wait.
  FILE* log = fdopen(errors[0], "r");
  std::string seen;
  char line[4096];
  while (seen.find("script: state written") == std::string::npos && std::fgets(line, sizeof line, log)) seen += line;
  ASSERT_NE(seen.find("script: state written"), std::string::npos) << seen;
  ASSERT_EQ(kill(child, GetParam()), 0);
  while (std::fgets(line, sizeof line, log)) seen += line;  // to the end of the host's output
  std::fclose(log);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the host exits by itself rather than being killed";
  EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam());

  engine::SettingsStore& settings = engine::SettingsStore::getInstance();
  ASSERT_TRUE(settings.open(dir + "/data/" + engine::SettingsStore::kFileName));
  EXPECT_EQ(settings.getIntegerForKey("level", 0), 12) << "the run's settings are on disk";
  settings.close();
}

INSTANTIATE_TEST_SUITE_P(Host, HostSignal, testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "Term" : "Interrupt"; });

TEST(HostScriptBackground, AWaitPassesInTheBackgroundAndTheScriptGoesOn) {
  const std::string dir = freshDir();
  const HostRun run = runHostText(dir, R"({"drawEveryFrame": false, "steps": [
      {"waitIdle": 10}, {"background": true}, {"wait": 3}, {"state": "background.json"},
      {"foreground": true}, {"wait": 0.5}, {"state": "foreground.json"}]})");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_TRUE(readJson(dir + "/background.json"));
  Json after = readJson(dir + "/foreground.json");
  ASSERT_TRUE(after);
  EXPECT_EQ(text(after.get(), "screen"), "MainScene");
}

}  // namespace
