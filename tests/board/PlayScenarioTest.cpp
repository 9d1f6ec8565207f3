// Play on small boards through the scenario runner: each file (tests/fixtures/board2) shows one
// behaviour of matching, swapping, refill and effects; the table names what the last report must show.
#include <gtest/gtest.h>

#include <jansson.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "runners/BoardScenario.h"
#include "board/BoardTestSupport.h"

namespace {

// Each row becomes one test. Both members point at string literals, so the tables own nothing. The
// JSON in expect is parsed only when the test runs, so a typo in it shows as a failed test, not as
// a build error.
struct PlayCase {
  const char* name;  // the fixture file without ".json"
  // What the last report must hold: any report keys with their exact values, plus "cells" ({"x,y":
  // token}), "boardLacks" (a letter no token holds), "soundsHas" and "soundsLacks" (effect files played,
  // or not, during the last step).
  const char* expect;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.name; }

using boardtest::dump;
using boardtest::JsonPtr;
using boardtest::parseJson;

// The match is on the whole string, so a sound has to be given with its folder and extension.
// Elements must be JSON strings, because json_string_value returns null for other types and
// std::string can't be built from null. A null array has size 0 and holds nothing.
bool arrayHolds(const json_t* array, const char* text) {
  for (size_t i = 0; i < json_array_size(array); ++i) {
    if (std::string(json_string_value(json_array_get(array, i))) == text) return true;
  }
  return false;
}

// GoogleTest builds a new fixture object for each row, so members set by one case don't carry over
// to the next.
class PlayScenarioTest : public boardtest::BoardFixture, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(PlayScenarioTest, EndsAsExpected) {
  const PlayCase& c = GetParam();
  std::string error;
  std::vector<std::string> lines;
  ASSERT_TRUE(boardtest::playScenarioFile("board2", c.name, lines, error)) << error;
  ASSERT_FALSE(lines.empty());
  // Only the final report is compared. A fixture with several moves is judged by its state after
  // the last one, and its sounds are those of that last step.
  JsonPtr last = parseJson(lines.back());
  JsonPtr expect = parseJson(c.expect);
  ASSERT_TRUE(last && expect) << c.expect;
  // A report without the key passes, as json_is_true is false for null.
  EXPECT_FALSE(json_is_true(json_object_get(last.get(), "timeout")));

  const char* key;
  json_t* want;
  // The keys are checked independently. A failed EXPECT goes on to the next key, while a failed
  // ASSERT leaves the test body and skips the keys that remain.
  json_object_foreach(expect.get(), key, want) {
    const std::string k = key;
    if (k == "cells") {
      json_t* board = json_object_get(last.get(), "board");
      const char* cell;
      json_t* token;
      json_object_foreach(want, cell, token) {
        int x = 0, y = 0;
        // Both numbers must be read; otherwise x or y would keep its 0 and a mistyped key would
        // check the wrong cell.
        ASSERT_EQ(std::sscanf(cell, "%d,%d", &x, &y), 2) << cell;
        // The board lists its top row first while y counts from the bottom: "2,1" reads entry 7,
        // and y = 0 reads entry 8. Keys must therefore keep y within 0 to 8.
        const std::string row = json_string_value(json_array_get(board, 8 - y));
        std::vector<std::string> tokens;
        size_t start = 0;
        // Splits the row at single spaces, so the token index is the column. For "1 _ 2" the
        // spaces at 1 and 3 move start to 2 and then 4, and the last token ends at npos. Two
        // spaces in a row would yield an empty token and shift the later columns.
        while (start <= row.size()) {
          const size_t end = row.find(' ', start);
          tokens.push_back(row.substr(start, end == std::string::npos ? std::string::npos : end - start));
          if (end == std::string::npos) break;
          start = end + 1;
        }
        // Guards the index below; a negative x turns into a huge size_t and fails here too.
        ASSERT_GT(tokens.size(), static_cast<size_t>(x));
        EXPECT_EQ(tokens[x], json_string_value(token)) << "cell " << cell << " in " << dump(board);
      }
    } else if (k == "boardLacks") {
      // No token of the board carries this power letter (e.g. "b": no bomb is left).
      json_t* board = json_object_get(last.get(), "board");
      for (size_t i = 0; i < json_array_size(board); ++i) {
        // The search covers the whole row text and is case-sensitive, so "b" doesn't match a token
        // such as "B1".
        const std::string row = json_string_value(json_array_get(board, i));
        EXPECT_EQ(row.find(json_string_value(want)), std::string::npos) << row;
      }
    } else if (k == "soundsHas" || k == "soundsLacks") {
      json_t* sounds = json_object_get(last.get(), "sounds");
      for (size_t i = 0; i < json_array_size(want); ++i) {
        const char* sound = json_string_value(json_array_get(want, i));
        // One comparison serves both keys: the sound must be found for soundsHas and must not be
        // found for soundsLacks.
        EXPECT_EQ(arrayHolds(sounds, sound), k == "soundsHas") << sound << " in " << dump(sounds);
      }
    } else {
      json_t* got = json_object_get(last.get(), key);
      // json_equal is strict about type, array length and order: 240 doesn't equal 240.0, and [0,
      // 1] doesn't equal [1, 0].
      EXPECT_TRUE(got && json_equal(got, want)) << key << ": " << dump(got) << ", expected " << dump(want);
    }
  }
}

// Both lock rows expect removedCount 2 and a plain "1" still at (1, 0), with a score 1000 above
// the 240 of line3. The raw strings may run over two lines, as JSON ignores the line break between
// keys.
const PlayCase kMatching[] = {
    {"line3", R"({"score": 240, "leftStep": 19, "removedCount": 3, "cells": {"0,0": "_", "2,0": "_", "3,0": "2"},
      "soundsHas": ["sounds/pop1.wav"]})"},
    {"line4_column_stripe", R"({"score": 360, "cells": {"2,0": "1s", "2,1": "2"}, "soundsHas": ["sounds/teshu_candy.wav"]})"},
    {"line4_row_stripe", R"({"score": 360, "cells": {"0,0": "1h", "0,1": "2", "1,2": "_"}})"},
    {"line5_colour_bomb", R"({"score": 700, "cells": {"2,0": "1c", "0,0": "_", "4,0": "_"}})"},
    {"cross_bomb", R"({"score": 500, "cells": {"2,0": "1b", "2,1": "_", "2,2": "_", "3,0": "2"}})"},
    {"line6_nothing", R"({"score": 360, "removedCount": 6, "cells": {"3,0": "2", "0,0": "_", "5,0": "_"}})"},
    {"cascade_combo2", R"({"score": 540, "soundsHas": ["sounds/pop1.wav", "sounds/drop.wav", "sounds/pop2.wav"]})"},
    {"lock_first_kind", R"({"score": 1240, "removedCount": 2, "cells": {"1,0": "1", "2,0": "_"}})"},
    {"lock_second_kind_inside_line", R"({"score": 1240, "removedCount": 2, "cells": {"1,0": "1", "2,0": "_"}})"},
    {"double_ice", R"({"score": 2240, "leftJelly": 1, "cells": {"0,0": "_"}})"},
    // The dog put to sleep counts the turn of the match at its end.
    {"neighbours_damaged", R"({"score": 240, "cells": {"0,1": "B4", "2,1": "Dz2"}})"},
    {"bonus_piece", R"({"score": 240, "lefttime": 125})"},
    {"stripe_beside_chocolate", R"({"score": 1360, "removedCount": 5, "cells": {"0,1": "_"}})"},
    {"colour_bomb_in_line_stays", R"({"score": 300, "cells": {"0,0": "1c", "3,0": "1s"}})"},
};

// A swap that goes back leaves leftStep at 20 and the cells as they were, just like a drag that
// starts no swap. Only swap_error.wav tells the two apart, so drag_35_no_swap and drag_35_5_swaps
// differ in that key alone.
const PlayCase kSwapping[] = {
    {"swap_back_takes_life", R"({"score": 0, "leftStep": 20, "life": 4, "cells": {"0,0": "1", "1,0": "2"},
      "soundsHas": ["sounds/swap_error.wav"]})"},
    {"swap_back_no_life", R"({"leftStep": 20, "life": 5, "soundsHas": ["sounds/swap_error.wav"]})"},
    {"drag_35_no_swap", R"({"leftStep": 20, "cells": {"0,0": "1"}, "soundsLacks": ["sounds/swap_error.wav"]})"},
    {"drag_35_5_swaps", R"({"leftStep": 20, "cells": {"0,0": "1"}, "soundsHas": ["sounds/swap_error.wav"]})"},
    {"drag_right_wins", R"({"score": 240, "leftStep": 19, "cells": {"0,0": "2", "4,0": "3"}})"},
    {"drag_locked_no_swap", R"({"leftStep": 20, "cells": {"0,0": "1l"}, "soundsLacks": ["sounds/swap_error.wav"]})"},
};

// Each collect level keeps a second target (a stripe pair, 77) open, so the end bonus does not start.
const PlayCase kPairs[] = {
    {"pair_bomb_bomb", R"({"leftStep": 19, "targetLeft": [0, 1, 0, 0], "soundsHas": ["sounds/bz.wav"],
      "cells": {"3,0": "_", "3,2": "_", "1,4": "_", "5,4": "_"}})"},
    {"pair_colour_colour", R"({"leftStep": 19, "targetLeft": [0, 1, 0, 0], "removedCount": 35})"},
    {"pair_stripe_stripe", R"({"leftStep": 19, "targetLeft": [3, 4, 0, 0], "removedCount": 11, "soundsHas": ["sounds/tiao.wav"]})"},
    {"pair_colour_bomb", R"({"leftStep": 19, "targetLeft": [0, 1, 0, 0], "soundsHas": ["sounds/cs.wav"]})"},
    {"pair_bomb_stripe", R"({"leftStep": 19, "targetLeft": [0, 1, 0, 0], "cells": {"0,0": "1", "6,0": "1", "3,0": "_"}})"},
    {"pair_colour_stripe", R"({"leftStep": 19, "targetLeft": [0, 1, 0, 0], "soundsHas": ["sounds/tiao.wav"]})"},
    {"colour_bomb_with_basic", R"({"leftStep": 19, "soundsHas": ["sounds/cs.wav"]})"},
    {"collect_past_the_target", R"({"leftStep": 19, "targetLeft": [0, 1, 0, 0], "removedCount": 3})"},
};

// bomb_second_blast uses boardLacks because the letter must be gone from every cell, wherever the
// bomb may have come to rest.
const PlayCase kEffects[] = {
    {"chain_row_hits_column", R"({"cells": {"4,0": "_", "4,1": "_", "4,2": "_", "0,0": "6"},
      "soundsHas": ["sounds/tiao.wav"]})"},
    {"chain_row_stripe", R"({"cells": {"7,0": "FA", "7,1": "5", "6,1": "_"}, "removedCount": 8})"},
    {"bomb_second_blast", R"({"leftStep": 19, "soundsHas": ["sounds/bz.wav"], "boardLacks": "b", "cells": {"0,0": "_"}})"},
    {"colour_bomb_struck_by_stripe", R"({"leftStep": 18, "soundsHas": ["sounds/cs.wav", "sounds/tiao.wav"]})"},
};

// Cells here are read after the pieces have settled. leftFruit is compared as a whole array, so
// both of its counts must match in order.
const PlayCase kRefill[] = {
    {"diagonal_slide", R"({"cells": {"0,0": "6", "0,1": "B1", "1,1": "_", "1,0": "4"}})"},
    {"portal", R"({"cells": {"0,0": "2", "1,0": "6", "2,0": "5", "1,1": "3"}})"},
    // One of two fruit pieces leaves: the level goes on.
    {"fruit_exit", R"({"score": 10240, "leftFruit": [1, 0], "cells": {"0,0": "_"}, "soundsHas": ["sounds/xr_down.wav"]})"},
    // The new time bomb comes in with the map's count and counts once at the end of the turn.
    {"producer_time_bomb", R"({"score": 3240, "cells": {"1,0": "3t4"}})"},
    {"producer_fills", R"({"cells": {"0,2": "3", "1,2": "2", "2,2": "5"}})"},
    {"fruit_cap", R"({"leftFruit": [3, 2], "cells": {"0,2": "FB", "1,2": "FA", "2,2": "5"}})"},
    {"last_move_finishes", R"({"leftStep": 0, "finished": true})"},
};

// The name becomes part of the test's name, so it must be unique within its table and use only
// letters, digits and underscores.
std::string caseName(const ::testing::TestParamInfo<PlayCase>& info) { return info.param.name; }

// A table runs only once it is instantiated. The prefix allows filtering by group, for example
// Matching/PlayScenarioTest.EndsAsExpected/line3.
INSTANTIATE_TEST_SUITE_P(Matching, PlayScenarioTest, ::testing::ValuesIn(kMatching), caseName);
INSTANTIATE_TEST_SUITE_P(Swapping, PlayScenarioTest, ::testing::ValuesIn(kSwapping), caseName);
INSTANTIATE_TEST_SUITE_P(Pairs, PlayScenarioTest, ::testing::ValuesIn(kPairs), caseName);
INSTANTIATE_TEST_SUITE_P(Effects, PlayScenarioTest, ::testing::ValuesIn(kEffects), caseName);
INSTANTIATE_TEST_SUITE_P(Refill, PlayScenarioTest, ::testing::ValuesIn(kRefill), caseName);

}  // namespace
