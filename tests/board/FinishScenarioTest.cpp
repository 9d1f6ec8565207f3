// Levels ended on small boards through the scenario runner: the last report names the result as the
// screen decided it and the popup the ending opened.
#include <gtest/gtest.h>

#include <jansson.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "runners/BoardScenario.h"
#include "board/BoardTestSupport.h"
#include "board/FinishTestSupport.h"

namespace {

struct EndingCase {
  const char* name;  // the fixture file in tests/fixtures/finish without ".json"
  bool won;
  const char* popup;  // the popup the step opened
  // The last report's coins less the first one's, so the balance the store starts with does not
  // matter.
  int coinsGained;
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class FinishScenarioTest : public finishtest::FinishFixture, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(FinishScenarioTest, ReportsTheDecidedResultAndItsPopup) {
  const EndingCase& c = GetParam();
  std::string error;
  std::vector<std::string> lines;
  ASSERT_TRUE(boardtest::playScenarioFile("finish", c.name, lines, error)) << error;
  ASSERT_GE(lines.size(), 2u);
  // json_object_get lends its result, so both documents must stay alive until the checks are done.
  boardtest::JsonPtr first = boardtest::parseJson(lines.front());
  boardtest::JsonPtr last = boardtest::parseJson(lines.back());
  ASSERT_TRUE(first && last) << lines.back();
  // The field has three states: null before a decision, then true or false. The comparison below
  // reads null as not won, which is why finished is checked as well.
  EXPECT_TRUE(json_is_null(json_object_get(first.get(), "won"))) << "undecided before the step";
  EXPECT_TRUE(json_is_true(json_object_get(last.get(), "finished"))) << lines.back();
  EXPECT_EQ(json_is_true(json_object_get(last.get(), "won")), c.won) << lines.back();
  EXPECT_FALSE(json_is_true(json_object_get(last.get(), "timeout"))) << lines.back();
  const json_t* popups = json_object_get(last.get(), "popups");
  // A report without the list gives size 0 and stops here, before the first entry is read.
  ASSERT_EQ(json_array_size(popups), 1u) << lines.back();
  EXPECT_STREQ(json_string_value(json_array_get(popups, 0)), c.popup);
  EXPECT_EQ(json_integer_value(json_object_get(last.get(), "coins")) -
                json_integer_value(json_object_get(first.get(), "coins")),
            c.coinsGained);
}

// Each name is both the fixture file and the test's name, so a new row needs a file named with
// letters, digits and underscores. The two levels lost by number differ in their popup: 3 fails at
// once, 12 offers to continue first.
const EndingCase kEndings[] = {
    {"won_on_last_move", true, "GameWinLayer", 1},
    {"lost_level_3_fails_at_once", false, "GameFailLayer", 0},
    {"lost_level_12_offers_to_continue", false, "GameBackLayer", 0},
    {"time_runs_out_on_a_still_board", false, "GameFailLayer", 0},
};

INSTANTIATE_TEST_SUITE_P(Endings, FinishScenarioTest, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

}  // namespace
