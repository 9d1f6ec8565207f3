// The first-time player's path, played headless as a new player would: the main menu's start, the
// level map with the daily tasks over it (closed by the back key), level 1's detail popup, level 1
// with its tutorial (each move the hand shows, the settings opened and closed by the back key over
// the first step, the text step closed by a tap), the moves that win it, the won popup and its
// next-level button, which starts level 2. The script (tests/host/first_time.json) leaves a state
// file and a screenshot at every stage; the screenshots stay in the test's folder for a look.
#include <gtest/gtest.h>

#include <string>

#include "host/HostRun.h"

namespace {

using namespace pathtest;

const char* const kRegenerate =
    "\nThe script's moves no longer win level 1 (the rules or the level changed?). Write it again with\n"
    "    python3 tools/pathgen/first_time_path.py --host <build>/lumora\n"
    "and look at the screenshots in the test's folder: ";

class FirstTimePath : public testing::Test {
 protected:
  // The path is played once per process, by the first test that runs, into a folder named after
  // that test (ctest runs each test in a process of its own, side by side).
  void SetUp() override {
    if (run) return;
    const std::string script = std::string(LUMORA_TEST_FIXTURES) + "/../host/first_time.json";
    std::string error;
    Json document = readJson(script, &error);
    ASSERT_TRUE(document) << error;
    const long long seed = integer(document.get(), "seed");
    ASSERT_GE(seed, 0) << "the script names its seed";
    dir = new std::string(freshDir());
    run = new HostRun(runHost(*dir, script, "--seed " + std::to_string(seed)));
  }

  // The state the script wrote at one stage; a missing one fails the test that needs it.
  static Json stage(const std::string& name) {
    std::string error;
    Json state = readJson(*dir + "/" + name + ".json", &error);
    EXPECT_TRUE(state) << "no state for stage '" << name << "': " << error << kRegenerate << *dir << "\n"
                       << run->errors.substr(run->errors.size() > 3000 ? run->errors.size() - 3000 : 0);
    return state;
  }
  static json_t* game(const Json& state) { return state ? json_object_get(state.get(), "game") : nullptr; }

  static std::string* dir;
  static HostRun* run;
};

std::string* FirstTimePath::dir = nullptr;
HostRun* FirstTimePath::run = nullptr;

TEST_F(FirstTimePath, PlaysToTheEnd) { EXPECT_EQ(run->exitCode, 0) << run->errors << kRegenerate << *dir; }

TEST_F(FirstTimePath, StartLeadsToTheFirstPageOfTheMapWithTheDailyTasksOver) {
  Json menu = stage("menu"), tasks = stage("map_tasks"), map = stage("map");
  ASSERT_TRUE(menu && tasks && map);
  EXPECT_EQ(text(menu.get(), "screen"), "MainScene");
  EXPECT_EQ(popups(menu.get()), "");
  EXPECT_EQ(integer(menu.get(), "maxLevel"), 1) << "a new player has level 1 open only";
  EXPECT_EQ(text(tasks.get(), "screen"), "LevelLayer");
  EXPECT_EQ(popups(tasks.get()), "CheckinLayer");
  EXPECT_EQ(text(map.get(), "screen"), "LevelLayer");
  EXPECT_EQ(popups(map.get()), "") << "the daily tasks closed";
  EXPECT_EQ(integer(map.get(), "page"), 0);
  EXPECT_EQ(integer(map.get(), "lives"), 5);
}

TEST_F(FirstTimePath, LevelOnesDetailPopupOpensOverTheMap) {
  Json detail = stage("detail");
  ASSERT_TRUE(detail);
  EXPECT_EQ(text(detail.get(), "screen"), "LevelLayer");
  EXPECT_EQ(popups(detail.get()), "LevelDetailLayer");
  EXPECT_EQ(integer(detail.get(), "detailLevel"), 1);
}

TEST_F(FirstTimePath, LevelOneOpensOnItsTutorialAndTheTutorialRunsItsSteps) {
  Json first = stage("tutorial_1");
  ASSERT_TRUE(first);
  EXPECT_EQ(text(first.get(), "screen"), "GameScene");
  json_t* g = game(first);
  EXPECT_EQ(integer(g, "level"), 1);
  EXPECT_EQ(integer(g, "leftStep"), 20);
  EXPECT_EQ(integer(g, "score"), 0);
  json_t* guide = json_object_get(g, "guide");
  ASSERT_TRUE(json_is_object(guide)) << "level 1 opens its tutorial for a new player";
  EXPECT_TRUE(flag(guide, "active"));
  EXPECT_EQ(integer(guide, "step"), 1);
  EXPECT_TRUE(json_is_object(json_object_get(guide, "move"))) << "the first step shows a move";

  // Level 1's guide: three moves shown by the hand, each after the last one's turn, then a text
  // closed by a tap. Each move the player makes takes one of the twenty.
  for (int step = 2; step <= 4; ++step) {
    Json later = stage("tutorial_" + std::to_string(step));
    ASSERT_TRUE(later) << "step " << step;
    json_t* lg = game(later);
    json_t* lguide = json_object_get(lg, "guide");
    EXPECT_EQ(integer(lguide, "step"), step);
    EXPECT_EQ(integer(lg, "leftStep"), 20 - (step - 1)) << "step " << step;
    EXPECT_GT(integer(lg, "score"), 0) << "step " << step;
    EXPECT_EQ(json_is_object(json_object_get(lguide, "move")), step < 4) << "step " << step;
  }
}

TEST_F(FirstTimePath, TheBackKeyDuringTheTutorialOpensTheSettingsAboveItAndASecondBackBringsTheStepBack) {
  Json step = stage("tutorial_1"), settings = stage("tutorial_settings"), closed = stage("tutorial_settings_closed");
  ASSERT_TRUE(step && settings && closed);
  EXPECT_EQ(popups(settings.get()), "PauseLayer") << "one settings popup, over the tutorial";
  EXPECT_EQ(popups(closed.get()), "");
  json_t* before = json_object_get(game(step), "guide");
  json_t* during = json_object_get(game(settings), "guide");
  json_t* after = json_object_get(game(closed), "guide");
  for (json_t* guide : {during, after}) {
    EXPECT_TRUE(flag(guide, "active"));
    EXPECT_TRUE(flag(guide, "visible"));
    EXPECT_EQ(integer(guide, "step"), integer(before, "step")) << "the step is as it was";
    EXPECT_TRUE(json_equal(json_object_get(guide, "move"), json_object_get(before, "move")));
  }
  EXPECT_EQ(integer(game(closed), "leftStep"), 20) << "opening the settings took no move";
}

TEST_F(FirstTimePath, TheMovesWinLevelOneAndTheWonPopupShows) {
  Json won = stage("won");
  ASSERT_TRUE(won);
  json_t* g = game(won);
  EXPECT_TRUE(flag(g, "finished")) << kRegenerate << *dir;
  EXPECT_TRUE(flag(g, "won")) << kRegenerate << *dir;
  EXPECT_GE(integer(g, "stars"), 1);
  EXPECT_EQ(popups(won.get()), "GameWinLayer");
  EXPECT_EQ(integer(won.get(), "maxLevel"), 2) << "winning level 1 opens level 2";
  EXPECT_EQ(integer(won.get(), "lives"), 5) << "the life the first move took comes back with the win";
  EXPECT_GT(integer(won.get(), "coins"), 50) << "a win pays coins";
}

TEST_F(FirstTimePath, NextLevelStartsLevelTwo) {
  Json next = stage("level2");
  ASSERT_TRUE(next);
  EXPECT_EQ(text(next.get(), "screen"), "GameScene");
  EXPECT_EQ(popups(next.get()), "");
  json_t* g = game(next);
  EXPECT_EQ(integer(g, "level"), 2);
  EXPECT_EQ(integer(g, "score"), 0);
  EXPECT_FALSE(flag(g, "finished", true));
  EXPECT_EQ(integer(json_object_get(g, "guide"), "step"), 1) << "level 2 opens its own tutorial";
}

}  // namespace
