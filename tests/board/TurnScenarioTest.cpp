// The obstacles' turns on small boards (tests/fixtures/turn): each file plays a few moves through the
// scenario runner; the table names what the report after a given step must show.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "board/TurnTestSupport.h"

namespace {

using namespace turntest;

struct TurnCase {
  const char* name;  // the fixture file without ".json"
  // {"step number": {...}}, each with any report keys and their exact values, plus "cells" ({"x,y":
  // token}), "cellsIn" ({"x,y": [tokens]}), "tokenCount" ({token: n}), "soundsHas" and "popupsAre".
  const char* expect;
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

void checkStep(const json_t* report, const json_t* expect, const std::string& where) {
  const char* key;
  json_t* want;
  json_object_foreach(const_cast<json_t*>(expect), key, want) {
    const std::string k = key;
    if (k == "cells" || k == "cellsIn") {
      const char* cell;
      json_t* tokens;
      json_object_foreach(want, cell, tokens) {
        int x = 0, y = 0;
        ASSERT_EQ(std::sscanf(cell, "%d,%d", &x, &y), 2) << cell;
        const std::string got = tokenAt(report, x, y);
        bool ok = false;
        if (json_is_string(tokens)) ok = got == json_string_value(tokens);
        for (size_t i = 0; i < json_array_size(tokens); ++i) ok = ok || got == json_string_value(json_array_get(tokens, i));
        EXPECT_TRUE(ok) << where << " cell " << cell << " is " << got << ", expected " << dump(tokens) << " in "
                        << dump(json_object_get(report, "board"));
      }
    } else if (k == "tokenCount") {
      const char* token;
      json_t* count;
      json_object_foreach(want, token, count) {
        EXPECT_EQ(tokenCount(report, token), json_integer_value(count))
            << where << " token " << token << " in " << dump(json_object_get(report, "board"));
      }
    } else if (k == "soundsHas") {
      for (size_t i = 0; i < json_array_size(want); ++i) {
        const char* sound = json_string_value(json_array_get(want, i));
        EXPECT_TRUE(listHolds(report, "sounds", sound)) << where << " " << sound;
      }
    } else if (k == "popupsAre") {
      EXPECT_TRUE(json_equal(json_object_get(report, "popups"), want))
          << where << " popups " << dump(json_object_get(report, "popups")) << ", expected " << dump(want);
    } else {
      json_t* got = json_object_get(report, key);
      EXPECT_TRUE(got && json_equal(got, want)) << where << " " << key << ": " << dump(got) << ", expected " << dump(want);
    }
  }
}

class TurnScenarioTest : public TurnFixture, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TurnScenarioTest, ShowsTheObstaclesTurn) {
  const TurnCase& c = GetParam();
  ASSERT_TRUE(playFile(c.name));
  JsonPtr expect = parseJson(c.expect);
  ASSERT_TRUE(expect) << c.expect;
  for (const JsonPtr& line : reports) EXPECT_FALSE(json_is_true(json_object_get(line.get(), "timeout")));
  const char* step;
  json_t* want;
  json_object_foreach(expect.get(), step, want) {
    const size_t index = std::stoul(step);
    ASSERT_LT(index, reports.size()) << step;
    checkStep(report(index), want, std::string("after step ") + step + ":");
  }
}

std::string caseName(const ::testing::TestParamInfo<TurnCase>& info) { return info.param.name; }

const TurnCase kChocolate[] = {
    // Chocolate at (2, 4); its neighbours in the order above, right, below, left.
    {"chocolate_takes_above", R"({"1": {"cells": {"2,5": "C", "3,4": "4", "2,3": "5", "1,4": "2"}}})"},
    {"chocolate_skips_special_takes_right", R"({"1": {"cells": {"2,5": "3s", "3,4": "C", "2,3": "5"}}})"},
    {"chocolate_skips_portals_and_blocks_takes_left",
     R"({"1": {"cells": {"2,5": "3", "3,4": "4", "2,3": "B1", "1,4": "C"}}})"},
    {"chocolate_machine_spreads", R"({"1": {"cells": {"2,4": "CM", "2,3": "C", "1,4": "X", "2,5": "B2"}}})"},
    {"chocolate_one_piece_per_turn", R"({"1": {"cells": {"3,4": "C", "5,4": "2"}, "tokenCount": {"C": 4}}})"},
    // The first move destroys the chocolate at (0, 7): no spread at its end; the second move's end spreads.
    {"chocolate_rests_after_one_was_hit",
     R"({"1": {"cells": {"0,7": "_", "3,4": "6"}, "tokenCount": {"C": 1}},
         "2": {"cells": {"3,4": "C"}, "tokenCount": {"C": 2}}})"},
};
INSTANTIATE_TEST_SUITE_P(Chocolate, TurnScenarioTest, ::testing::ValuesIn(kChocolate), caseName);

const TurnCase kMachinesAndBombs[] = {
    {"machine_makes_a_blocker",
     R"({"1": {"cellsIn": {"2,3": ["B1", "B2", "B3", "C", "X"]}, "cells": {"1,4": "2", "5,5": "1", "3,4": "4s"}}})"},
    {"time_bombs_count_down", R"({"1": {"cells": {"1,3": "3t2", "3,3": "4t4", "5,3": "2t1"}, "finished": false}})"},
    {"time_bomb_goes_off",
     R"({"1": {"cells": {"1,3": "3t0", "3,4": "2", "4,2": "5", "0,1": "D", "0,0": "6"}, "finished": true,
               "won": false, "isFinish": true, "popupsAre": ["GameFailLayer"], "soundsHas": ["sounds/bomb.mp3"]}})"},
};
INSTANTIATE_TEST_SUITE_P(MachinesAndBombs, TurnScenarioTest, ::testing::ValuesIn(kMachinesAndBombs), caseName);

const TurnCase kTurnsWithoutObstacles[] = {
    // The hammer takes (0, 8): no move is taken, no bomb counts, nothing spreads, the machine and the
    // dog stay still.
    {"hammer_turn_skips_obstacles",
     R"({"2": {"leftStep": 20, "coins": 90, "cells": {"0,8": "_", "1,3": "3t3", "3,4": "2", "4,2": "5", "0,1": "D"}}})"},
    // A time level: the first move's end of turn spreads the chocolate, the second's does not; the clock
    // running out on the still board ends the level (lost, with the continue offer above stage 4).
    {"time_level_obstacles_once",
     R"({"1": {"cells": {"3,4": "C", "2,3": "3"}},
         "2": {"cells": {"2,3": "3"}, "tokenCount": {"C": 2}, "finished": false},
         "3": {"lefttime": 0, "finished": true, "won": false, "cells": {"2,3": "3"}, "popupsAre": ["GameBackLayer"]}})"},
};
INSTANTIATE_TEST_SUITE_P(WithoutObstacles, TurnScenarioTest, ::testing::ValuesIn(kTurnsWithoutObstacles), caseName);

const TurnCase kDog[] = {
    // The match at (1..3, 4) puts the dog at (0, 4) to sleep; the next three turns count it down, the
    // third wakes it where it lies, the fourth it eats a piece and leaves its cell empty.
    {"dog_sleeps_three_turns",
     R"({"1": {"cells": {"0,4": "Dz2"}}, "2": {"cells": {"0,4": "Dz1"}}, "3": {"cells": {"0,4": "D"}},
         "4": {"cells": {"0,4": "_"}, "tokenCount": {"D": 1}}})"},
};
INSTANTIATE_TEST_SUITE_P(Dog, TurnScenarioTest, ::testing::ValuesIn(kDog), caseName);

}  // namespace
