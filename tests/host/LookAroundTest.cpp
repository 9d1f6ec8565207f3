// A new player's look around the level map (tests/host/look_around.json): the first page, a swipe
// at a time to the middle page, the settings popup and its close button, the add-hearts popup.
// The screenshots stay in the test's folder.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "host/HostRun.h"

namespace {

using namespace pathtest;

struct Stage {
  const char* name;
  const char* popups;
  int page;  // -1: not on the map
  const char* screen = "LevelLayer";
};
inline void PrintTo(const Stage& s, std::ostream* os) { *os << s.name; }

class LookAround : public testing::TestWithParam<Stage> {
 protected:
  // Played once per process, by the first case that runs, into a folder named after it.
  void SetUp() override {
    if (run) return;
    dir = new std::string(freshDir());
    run = new HostRun(runHost(*dir, std::string(LUMORA_TEST_FIXTURES) + "/../host/look_around.json", "--seed 7"));
  }
  static std::string* dir;
  static HostRun* run;
};

std::string* LookAround::dir = nullptr;
HostRun* LookAround::run = nullptr;

TEST_P(LookAround, ShowsTheMapWithItsPopup) {
  ASSERT_EQ(run->exitCode, 0) << run->errors;
  std::string error;
  Json state = readJson(*dir + "/" + GetParam().name + ".json", &error);
  ASSERT_TRUE(state) << error;
  EXPECT_EQ(text(state.get(), "screen"), GetParam().screen);
  EXPECT_EQ(popups(state.get()), GetParam().popups);
  EXPECT_EQ(integer(state.get(), "page"), GetParam().page);
  EXPECT_EQ(integer(state.get(), "lives"), 5);
  EXPECT_EQ(integer(state.get(), "coins"), 50) << "looking costs nothing";
}

// Twelve swipes to the left lead from the first of the 26 pages to the thirteenth.
INSTANTIATE_TEST_SUITE_P(Map, LookAround,
                         testing::Values(Stage{"map_first", "", 0}, Stage{"detail", "LevelDetailLayer", 0},
                                         Stage{"detail_back", "", 0}, Stage{"map_middle", "", 12},
                                         Stage{"settings", "PauseLayer", 12}, Stage{"settings_closed", "", 12},
                                         Stage{"add_hearts", "AddHeartLayer", 12}, Stage{"add_hearts_back", "", 12},
                                         Stage{"settings_back", "", 12}, Stage{"menu", "", -1, "MainScene"},
                                         Stage{"menu_settings", "PauseLayer", -1, "MainScene"},
                                         Stage{"menu_settings_back", "", -1, "MainScene"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A new player's first time level lost to the clock: the continue offer says what it gives, and the
// back key on it leaves for the map as its close button does.
TEST(LostTimeLevel, OffersTenSecondsAndTheBackKeyLeavesForTheMap) {
  const std::string dir = freshDir();
  const HostRun run = runHostText(dir, R"({"drawEveryFrame": false, "steps": [
      {"waitIdle": 10}, {"tap": [160, 240]}, {"waitIdle": 10}, {"wait": 125}, {"waitIdle": 10},
      {"state": "offer.json"}, {"screenshot": "offer.png"}, {"back": true}, {"waitIdle": 10},
      {"state": "left.json"}, {"screenshot": "left.png"}]})",
                                  "--level 91 --seed 7");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  Json offer = readJson(dir + "/offer.json"), left = readJson(dir + "/left.json");
  ASSERT_TRUE(offer && left);
  EXPECT_EQ(popups(offer.get()), "GameBackLayer");
  json_t* game = json_object_get(offer.get(), "game");
  EXPECT_EQ(integer(game, "lefttime"), 0);
  EXPECT_EQ(text(json_object_get(offer.get(), "offer"), "continue"), "+10 s for 15");
  EXPECT_EQ(text(left.get(), "screen"), "LevelLayer") << "the level is lost and the map follows";
}

// The popups of a level in play, each closed by the back key: the settings, the help they open
// (over the bars, in the settings' place) and, after a move, the offer to leave, which back answers
// by playing on.
TEST(PlayedLevelPopups, TheBackKeyClosesEachAndThePlayGoesOn) {
  const std::string dir = freshDir();
  const HostRun run = runHostText(dir, R"({"drawEveryFrame": false, "steps": [
      {"waitIdle": 10}, {"back": true}, {"waitIdle": 5}, {"state": "settings.json"},
      {"tap": [96, 128]}, {"waitIdle": 5}, {"state": "help.json"}, {"screenshot": "help.png"},
      {"back": true}, {"waitIdle": 5}, {"state": "help_back.json"},
      {"drag": [20, 265, 63.75, 265]}, {"waitIdle": 30},
      {"back": true}, {"waitIdle": 5}, {"tap": [224, 128]}, {"waitIdle": 5}, {"state": "leave.json"},
      {"screenshot": "leave.png"}, {"back": true}, {"waitIdle": 5}, {"state": "leave_back.json"}]})",
                                  "--level 8 --seed 7");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  struct Stage {
    const char* file;
    const char* popups;
  };
  for (const Stage& stage : {Stage{"settings", "PauseLayer"}, Stage{"help", "HelpLayer"}, Stage{"help_back", ""},
                             Stage{"leave", "GameBackLayer"}, Stage{"leave_back", ""}}) {
    Json state = readJson(dir + "/" + stage.file + ".json");
    ASSERT_TRUE(state) << stage.file;
    EXPECT_EQ(text(state.get(), "screen"), "GameScene") << stage.file;
    EXPECT_EQ(popups(state.get()), stage.popups) << stage.file;
  }
  Json leave = readJson(dir + "/leave.json"), after = readJson(dir + "/leave_back.json");
  EXPECT_EQ(text(json_object_get(leave.get(), "offer"), "reason"), "back");
  EXPECT_EQ(integer(json_object_get(after.get(), "game"), "leftStep"), 25) << "the move was taken, the level goes on";
}

}  // namespace
