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
  int page;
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
  EXPECT_EQ(text(state.get(), "screen"), "LevelLayer");
  EXPECT_EQ(popups(state.get()), GetParam().popups);
  EXPECT_EQ(integer(state.get(), "page"), GetParam().page);
  EXPECT_EQ(integer(state.get(), "lives"), 5);
  EXPECT_EQ(integer(state.get(), "coins"), 50) << "looking costs nothing";
}

// Twelve swipes to the left lead from the first of the 26 pages to the thirteenth.
INSTANTIATE_TEST_SUITE_P(Map, LookAround,
                         testing::Values(Stage{"map_first", "", 0}, Stage{"map_middle", "", 12},
                                         Stage{"settings", "PauseLayer", 12}, Stage{"settings_closed", "", 12},
                                         Stage{"add_hearts", "AddHeartLayer", 12}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
