// The host script's state step: what is on the screen, written as JSON at the moment the step runs —
// the screen's class, the popups top last, and on the game screen the level, its board and the
// tutorial's move.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/HostRun.h"

namespace {

using namespace pathtest;

TEST(ScreenState, NamesTheScreenAndItsPopupsAsThePlayerMovesOn) {
  const std::string dir = freshDir();
  // The main menu's start (160, 174) opens the level map with the daily tasks over it.
  const HostRun run = runHostText(dir, R"({"steps": [
      {"waitIdle": 10}, {"state": "menu.json"},
      {"tap": [160, 174]}, {"waitIdle": 10}, {"state": "map.json"}]})", "--seed 3");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  Json menu = readJson(dir + "/menu.json"), map = readJson(dir + "/map.json");
  ASSERT_TRUE(menu && map);
  EXPECT_EQ(text(menu.get(), "screen"), "MainScene");
  EXPECT_EQ(popups(menu.get()), "");
  EXPECT_EQ(text(menu.get(), "mode"), "normal");
  EXPECT_EQ(integer(menu.get(), "maxLevel"), 1);
  EXPECT_EQ(json_object_get(menu.get(), "game"), nullptr);
  EXPECT_EQ(text(map.get(), "screen"), "LevelLayer");
  EXPECT_EQ(popups(map.get()), "CheckinLayer");
  EXPECT_EQ(integer(map.get(), "page"), 0);
  EXPECT_TRUE(flag(map.get(), "atRest"));
}

// The state of a level right after its intro, straight from --level.
Json levelState(int level, long long seed, const std::string& tag) {
  const std::string dir = freshDir(tag);
  const HostRun run = runHostText(dir, R"({"steps": [{"waitIdle": 10}, {"state": "game.json"}]})",
                                  "--level " + std::to_string(level) + " --seed " + std::to_string(seed));
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  return readJson(dir + "/game.json");
}

TEST(ScreenState, GameScreenShowsLevelBoardMovesAndTheTutorialsMove) {
  Json state = levelState(1, 11, "");
  ASSERT_TRUE(state);
  EXPECT_EQ(text(state.get(), "screen"), "GameScene");
  json_t* game = json_object_get(state.get(), "game");
  ASSERT_TRUE(json_is_object(game));
  EXPECT_EQ(integer(game, "level"), 1);
  EXPECT_EQ(integer(game, "leftStep"), 20);
  EXPECT_EQ(integer(game, "score"), 0);
  EXPECT_FALSE(flag(game, "finished", true));
  EXPECT_TRUE(json_is_null(json_object_get(game, "won")));
  const std::string hash = text(game, "boardHash");
  EXPECT_TRUE(hash.size() == 16 && hash.find_first_not_of("0123456789abcdef") == std::string::npos) << hash;
  json_t* board = json_object_get(game, "board");
  ASSERT_EQ(json_array_size(board), 9u);
  for (size_t row = 0; row < 9; ++row) {
    const std::string line = json_string_value(json_array_get(board, row));
    std::istringstream cells(line);
    std::vector<std::string> tokens{std::istream_iterator<std::string>(cells), {}};
    EXPECT_EQ(tokens.size(), 9u) << "row " << row << ": " << line;
  }
  EXPECT_GT(json_array_size(json_object_get(game, "swaps")), 0u);

  // Level 1's first step: the hand drags (6, 6) one cell to the right, inside a window of 2 x 3 cells.
  json_t* guide = json_object_get(game, "guide");
  ASSERT_TRUE(json_is_object(guide));
  EXPECT_TRUE(flag(guide, "active"));
  EXPECT_EQ(integer(guide, "step"), 1);
  json_t* move = json_object_get(guide, "move");
  ASSERT_TRUE(json_is_object(move));
  double x1, y1, x2, y2, wx, wy, ww, wh;
  int c[4];
  ASSERT_EQ(json_unpack(move, "{s:[iiii],s:[FFFF]}", "cells", &c[0], &c[1], &c[2], &c[3], "drag", &x1, &y1, &x2, &y2), 0);
  EXPECT_EQ((std::array<int, 4>{c[0], c[1], c[2], c[3]}), (std::array<int, 4>{6, 6, 7, 6}));
  // Past one cell's width, or the board takes no swap.
  EXPECT_DOUBLE_EQ(x2 - x1, 43.75);
  EXPECT_DOUBLE_EQ(y2, y1);
  ASSERT_EQ(json_unpack(json_object_get(guide, "window"), "[FFFF]", &wx, &wy, &ww, &wh), 0);
  EXPECT_DOUBLE_EQ(ww, 70);
  EXPECT_DOUBLE_EQ(wh, 105);
  // Both ends of the drag lie inside the clear window.
  for (auto [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
    EXPECT_TRUE(x > wx && x < wx + ww && y > wy && y < wy + wh) << x << "," << y;
  }
}

TEST(ScreenState, BoardHashFollowsTheSeed) {
  // Level 10 fills its board at random (level 1's tutorial board is drawn by hand).
  Json a = levelState(10, 5, "_a"), b = levelState(10, 5, "_b"), c = levelState(10, 6, "_c");
  ASSERT_TRUE(a && b && c);
  const std::string ha = text(json_object_get(a.get(), "game"), "boardHash");
  EXPECT_FALSE(ha.empty());
  EXPECT_EQ(ha, text(json_object_get(b.get(), "game"), "boardHash"));
  EXPECT_NE(ha, text(json_object_get(c.get(), "game"), "boardHash"));
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ScreenState, DrawingOnlyForScreenshotsPlaysAndShowsTheSame) {
  // Level 1's first tutorial move and the turn after it, drawn every frame and only when asked.
  const char* steps = R"("steps": [{"waitIdle": 10}, {"drag": [230, 335, 273.75, 335]}, {"wait": 0.5},
      {"screenshot": "mid.png"}, {"waitIdle": 30}, {"state": "end.json"}, {"screenshot": "end.png"}]})";
  const std::string every = freshDir("_every"), asked = freshDir("_asked");
  const HostRun a = runHostText(every, std::string("{") + steps, "--level 1 --seed 4");
  const HostRun b = runHostText(asked, std::string(R"({"drawEveryFrame": false, )") + steps, "--level 1 --seed 4");
  ASSERT_EQ(a.exitCode, 0) << a.errors;
  ASSERT_EQ(b.exitCode, 0) << b.errors;
  for (const char* file : {"end.json", "mid.png", "end.png"}) {
    const std::string drawn = fileText(every + "/" + file);
    EXPECT_GT(drawn.size(), 100u) << file;
    EXPECT_TRUE(drawn == fileText(asked + "/" + file)) << file << " differs";
  }
  Json end = readJson(asked + "/end.json");
  EXPECT_EQ(integer(json_object_get(end.get(), "game"), "leftStep"), 19) << "the drag made the tutorial's move";
}

struct BadState {
  const char* name;
  const char* script;
  int exitCode;
  const char* mentions;
};
inline void PrintTo(const BadState& c, std::ostream* os) { *os << c.name; }

class ScreenStateFault : public testing::TestWithParam<BadState> {};

TEST_P(ScreenStateFault, IsReportedWithTheRightExitCode) {
  const std::string dir = freshDir();
  const HostRun run = runHostText(dir, GetParam().script);
  EXPECT_EQ(run.exitCode, GetParam().exitCode);
  EXPECT_NE(run.errors.find(GetParam().mentions), std::string::npos) << run.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Host, ScreenStateFault,
    testing::Values(BadState{"NotAFileName", R"({"steps": [{"state": 3}]})", 2, "step 1: \"state\""},
                    BadState{"EmptyFileName", R"({"steps": [{"wait": 0}, {"state": ""}]})", 2, "step 2: \"state\""},
                    BadState{"DrawEveryFrameNotABoolean", R"({"drawEveryFrame": 0, "steps": []})", 2,
                             "\"drawEveryFrame\""},
                    BadState{"FolderMissing", R"({"steps": [{"state": "no/such/folder/s.json"}]})", 1,
                             "could not be written"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
