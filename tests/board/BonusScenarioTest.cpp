// The end bonus through the scenario runner, as `lumora-tool scenario` plays it: each file of
// tests/fixtures/bonus is one level's last swap; the table names what the last report must show.
#include <gtest/gtest.h>

#include <jansson.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runners/BoardScenario.h"
#include "board/BoardTestSupport.h"

namespace {

struct BonusCase {
  const char* name;  // the fixture file without ".json"
  // Report keys with their exact values, plus "soundsHas" / "soundsLacks" (effect files played, or
  // not, during the last step) and "soundCount" ({file: times played during the last step}).
  const char* expect;
};

void PrintTo(const BonusCase& c, std::ostream* os) { *os << c.name; }

using boardtest::dump;
using boardtest::JsonPtr;
using boardtest::parseJson;

int timesPlayed(const json_t* sounds, const char* sound) {
  int n = 0;
  for (size_t i = 0; i < json_array_size(sounds); ++i) n += std::string(json_string_value(json_array_get(sounds, i))) == sound;
  return n;
}

class BonusScenarioTest : public boardtest::BoardFixture, public ::testing::WithParamInterface<BonusCase> {};

TEST_P(BonusScenarioTest, LastReportShowsTheBonus) {
  const BonusCase& c = GetParam();
  std::string error;
  std::vector<std::string> lines;
  ASSERT_TRUE(boardtest::playScenarioFile("bonus", c.name, lines, error)) << error;
  ASSERT_FALSE(lines.empty());
  JsonPtr last = parseJson(lines.back());
  JsonPtr expect = parseJson(c.expect);
  ASSERT_TRUE(last && expect) << c.expect;
  EXPECT_FALSE(json_is_true(json_object_get(last.get(), "timeout")));
  json_t* sounds = json_object_get(last.get(), "sounds");

  const char* key;
  json_t* want;
  json_object_foreach(expect.get(), key, want) {
    const std::string k = key;
    if (k == "soundsHas" || k == "soundsLacks") {
      for (size_t i = 0; i < json_array_size(want); ++i) {
        const char* sound = json_string_value(json_array_get(want, i));
        EXPECT_EQ(timesPlayed(sounds, sound) > 0, k == "soundsHas") << sound << " in " << dump(sounds);
      }
    } else if (k == "soundCount") {
      const char* sound;
      json_t* times;
      json_object_foreach(want, sound, times) {
        EXPECT_EQ(timesPlayed(sounds, sound), json_integer_value(times)) << sound << " in " << dump(sounds);
      }
    } else {
      json_t* got = json_object_get(last.get(), key);
      EXPECT_TRUE(got && json_equal(got, want)) << key << ": " << dump(got) << ", expected " << dump(want);
    }
  }
}

const BonusCase kCases[] = {
    // The two stripes go off once each; no bonus for moves in a score level.
    {"score_specials_once", R"({"leftStep": 0, "finished": true, "won": true, "popups": ["GameWinLayer"],
      "soundCount": {"sounds/achieve.wav": 1, "sounds/tiao.wav": 2}})"},
    // 240 for the line and 1000 for the ice, then 7 x 3000.
    {"ice_drops", R"({"score": 22240, "leftStep": 0, "leftJelly": 0, "finished": true, "won": true,
      "popups": ["GameWinLayer"], "soundCount": {"sounds/achieve.wav": 1}, "soundsHas": ["sounds/drop.wav"]})"},
    {"ice_left_no_bonus", R"({"leftStep": 7, "leftJelly": 1, "isFinish": false, "finished": false, "popups": [],
      "soundsLacks": ["sounds/achieve.wav"]})"},
    // 240 for the line, then 4 x 3000.
    {"collect_drops", R"({"score": 12240, "leftStep": 0, "targetLeft": [0, 0, 0, 0], "finished": true, "won": true,
      "soundCount": {"sounds/achieve.wav": 1}})"},
    // Five stripes, one per move left, each going off.
    {"fruit_stripes", R"({"leftStep": 0, "finished": true, "won": true, "popups": ["GameWinLayer"],
      "soundCount": {"sounds/achieve.wav": 1, "sounds/tiao.wav": 5}})"},
    {"fruit_no_basic", R"({"leftStep": 0, "finished": true, "won": true, "popups": ["GameWinLayer"],
      "soundCount": {"sounds/achieve.wav": 1}, "soundsLacks": ["sounds/tiao.wav"]})"},
};

INSTANTIATE_TEST_SUITE_P(EndBonus, BonusScenarioTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BonusCase>& info) { return info.param.name; });

}  // namespace
