// The window runs the game in the same whole 1/60 s steps as a headless run, so one seeded script
// — thirty drags on a fruit level with producers, locks, boxes and specials — ends on the same
// board and score in a window on a virtual X display as headless.
#include <gtest/gtest.h>
#include <jansson.h>

#include <fstream>
#include <string>

#include "support/TestFiles.h"

namespace {

using testsupport::exitCodeOf;
using testsupport::readFile;

struct GameState {
  std::string hash, board;
  long long score = -1, leftStep = -1;
};

// The game part of a state file; empty fields when it cannot be read.
GameState readState(const std::string& path) {
  GameState state;
  json_error_t error;
  json_t* root = json_load_file(path.c_str(), 0, &error);
  json_t* game = root ? json_object_get(root, "game") : nullptr;
  if (game) {
    if (const char* hash = json_string_value(json_object_get(game, "boardHash"))) state.hash = hash;
    state.score = json_integer_value(json_object_get(game, "score"));
    state.leftStep = json_integer_value(json_object_get(game, "leftStep"));
    size_t i;
    json_t* row;
    json_array_foreach(json_object_get(game, "board"), i, row) state.board += std::string(json_string_value(row)) + "\n";
  }
  json_decref(root);
  return state;
}

// The fixture script with its state file put in `dir`. The headless run may skip drawing the frames
// nobody looks at (a headless run plays the same either way); the window draws and shows every one.
std::string writeScript(const std::string& dir, bool drawEveryFrame) {
  std::string script = readFile(std::string(LUMORA_TEST_FIXTURES) + "/host/window_headless_level45.json");
  const std::string marker = "\"STATE\"";
  const size_t at = script.find(marker);
  if (at == std::string::npos || script.empty() || script[0] != '{') return "";
  script.replace(at, marker.size(), "\"" + dir + "/state.json\"");
  if (!drawEveryFrame) script.insert(1, "\"drawEveryFrame\": false, ");
  std::ofstream(dir + "/script.json") << script;
  return dir + "/script.json";
}

std::string freshDir(const std::string& name) {
  return testsupport::scratchDir("window_headless_" + name, testing::TempDir());
}

TEST(WindowAndHeadless, TheSameSeededScriptEndsOnTheSameBoardAndScore) {
  if (exitCodeOf("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const std::string game = " --level 45 --seed 7 --exit-after-script";
  // The window shows every frame but does not wait for real time between them: the same steps, faster.
  const std::string unpaced = " --unpaced";

  const std::string headless = freshDir("headless");
  const std::string headlessScript = writeScript(headless, false);
  ASSERT_FALSE(headlessScript.empty()) << "the fixture script names no STATE file";
  ASSERT_EQ(exitCodeOf("SDL_AUDIODRIVER=dummy " + std::string(LUMORA_HOST_PATH) + " --headless" + game +
                       " --data-dir " + headless + "/data --script " + headlessScript + " 2>" + headless + "/log"),
            0)
      << readFile(headless + "/log");

  const std::string window = freshDir("window");
  const std::string windowScript = writeScript(window, true);
  ASSERT_EQ(exitCodeOf("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 800x1000x24' " +
                       std::string(LUMORA_HOST_PATH) + game + unpaced + " --data-dir " + window + "/data --script " +
                       windowScript + " 2>" + window + "/log"),
            0)
      << readFile(window + "/log");

  const GameState a = readState(headless + "/state.json"), b = readState(window + "/state.json");
  ASSERT_FALSE(a.hash.empty()) << readFile(headless + "/state.json");
  ASSERT_FALSE(b.hash.empty()) << readFile(window + "/state.json");
  EXPECT_LE(a.leftStep, 49 - 30) << "every drag of the script made a move";
  EXPECT_GT(a.score, 0);
  EXPECT_EQ(b.hash, a.hash) << "window board:\n" << b.board << "headless board:\n" << a.board;
  EXPECT_EQ(b.score, a.score);
  EXPECT_EQ(b.leftStep, a.leftStep);
}

}  // namespace
