// The scenario runner: the file format, the board it builds through the real set-up, the report
// lines, and malformed files refused with the field named.
#include <gtest/gtest.h>

#include <jansson.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "runners/BoardScenario.h"
#include "engine/JsonPtr.h"
#include "board/BoardTestSupport.h"
#include "progress/GameData.h"
#include "services/OnlineParams.h"
#include "support/TestFiles.h"

namespace {

// A fragment without outer braces, to be put inside a scenario object. The candy list starts with
// its number of targets, followed by code and amount pairs: "2,3,20,7,4" is two targets, 20 of
// code 3 and 4 of code 7.
const char* kLevel =
    R"("level": {"stageid": 50, "move": 20, "onestar": 1000, "twostar": 2000, "threestar": 3000,
                 "passtype": 2, "fruit": "3,2", "candy": "2,3,20,7,4", "candynum": 6})";

// A score level for the swap and hammer runs: an ice level without ice would start its end bonus.
const char* kScoreLevel =
    R"("level": {"stageid": 50, "move": 20, "onestar": 1000, "twostar": 2000, "threestar": 3000,
                 "passtype": 1, "fruit": "0,0", "candy": "0", "candynum": 6})";

// Rows run from the top of the board down, while cells count y from the bottom, so row i of this
// list is y = 8 - i. The 3t12 at the end of the second row is therefore cell (8, 7), and Dz3 in
// the fourth row is cell (1, 5). Tests below rely on these places; moving a token means changing
// them too.
const std::vector<std::string> kEveryToken = {
    ". 1 2 3 4 5 6 1 .",          "1s 2h 3b 4c 5+ 6l 1k 2lk 3t12",
    "X B1 B2 B3 B4 B5 Q C CM",    "D Dz3 M FA FB _ _ _ _",
    "1 2 3 4 5 6 1 2 3",          "2 3 4 5 6 1 2 3 4",
    "3 4 5 6 1 2 3 4 5",          "4 5 6 1 2 3 4 5 6",
    "5 5 1 5 3 4 5 6 1"};

// Builds a JSON array of texts, for example ["1 2", "3 4"]. Nothing is escaped, so rows must not
// hold quotes or backslashes; board tokens have neither.
std::string jsonRows(const std::vector<std::string>& rows) {
  std::string text = "[";
  for (size_t i = 0; i < rows.size(); ++i) text += (i ? ", \"" : "\"") + rows[i] + "\"";
  return text + "]";
}

// The extra text goes in just before the closing brace and must bring its own leading comma.
std::string scenarioText(const std::string& extra = "") {
  return std::string("{") + kLevel + ", \"seed\": 7, \"board\": " + jsonRows(kEveryToken) + extra + "}";
}

using engine::JsonPtr;
// Gives null when the line is not JSON, so callers assert it before use. The JsonPtr owns the
// whole tree; values got from it with json_object_get are borrowed and must not outlive it.
JsonPtr parseLine(const std::string& line) { return JsonPtr(json_loads(line.c_str(), 0, nullptr)); }

// A missing field or a value that is not an array gives an empty list, since json_array_size is 0
// for both. The entries themselves must be texts, as json_string_value gives null for anything
// else.
std::vector<std::string> stringsOf(json_t* array) {
  std::vector<std::string> out;
  for (size_t i = 0; i < json_array_size(array); ++i) out.push_back(json_string_value(json_array_get(array, i)));
  return out;
}

// runText takes a scenario from text to report lines: it parses, runs, collects one line for the
// set-up and one for each step played, and then hands the run's screen to the fixture for tests
// that look at the game's own fields.
class ScenarioRunTest : public boardtest::BoardFixture {
 protected:
  // Runs a scenario text; returns the exit code and keeps the lines.
  int runText(const std::string& text) {
    std::string error;
    std::optional<BoardScenario> scenario = BoardScenario::parse(text, error);
    // A test that expects a run expects the text to parse as well; refused texts are tested in
    // ScenarioBadFileTest. The early return keeps the empty optional from being dereferenced.
    EXPECT_TRUE(scenario) << error;
    if (!scenario) return ScenarioRun::kBadFile;
    // A test may run several scenarios; without the clearing, lines[0] would still be the first
    // run's.
    lines.clear();
    const int code = run.run(*scenario, [&](const std::string& line) { lines.push_back(line); }, runError);
    // The screen is taken even when the run stopped early, as the exit code is left to the test to
    // judge.
    screen = run.screen();
    return code;
  }
  ScenarioRun run;
  std::vector<std::string> lines;
  // The reason a run stopped. A parse error is not kept here but printed by the failed
  // expectation.
  std::string runError;
};

TEST_F(ScenarioRunTest, EveryTokenComesBackAsWritten) {
  ASSERT_EQ(runText(scenarioText(R"(, "steps": [{"wait": 0.5}])")), ScenarioRun::kOk) << runError;
  ASSERT_EQ(lines.size(), 2u);
  for (int step = 0; step < 2; ++step) {
    JsonPtr line = parseLine(lines[step]);
    ASSERT_TRUE(line) << lines[step];
    EXPECT_EQ(json_integer_value(json_object_get(line.get(), "step")), step);
    EXPECT_EQ(stringsOf(json_object_get(line.get(), "board")), kEveryToken);
    EXPECT_FALSE(json_is_true(json_object_get(line.get(), "timeout")));
  }
}

// Checks the game's own fields after set-up. The ice is in the last row given, which is y = 0:
// "021000000" puts double ice on (1, 0) and single ice on (2, 0).
TEST_F(ScenarioRunTest, FillsTheFieldsTheMapSetUpFills) {
  const std::string extra = R"(, "ice": ["000000000","000000000","000000000","000000000","000000000",
                                         "000000000","000000000","000000000","021000000"],
      "roles": ["SSSSSSSSS",".........",".........",".........",".........",".........",".........",
                ".........","EFBEEEEEE"],
      "portals": [[4, 0, 5, 8], [6, 0, 6, 8]])";
  ASSERT_EQ(runText(scenarioText(extra)), ScenarioRun::kOk) << runError;
  const GameScene& s = *screen;
  // Cell (0, 8) is the "." at the start of the top row, a hole, which has mask 0. An iced cell has
  // its number of layers plus one: 2 gives 3, and 1 gives 2.
  EXPECT_EQ(s.cells.cellMask[GameScene::cellIndex(0, 8)], 0);
  EXPECT_EQ(s.cells.cellMask[GameScene::cellIndex(1, 0)], 3);
  EXPECT_EQ(s.cells.cellMask[GameScene::cellIndex(2, 0)], 2);
  // Ice is counted in layers, not cells: 2 + 1 = 3.
  EXPECT_EQ(s.goals.leftJelly, 3);
  EXPECT_EQ(s.goals.iceTotal, 3);
  // The layer counts its rows from the top, so y = 0 of the board is row 8 here. Double ice is
  // tile 3 and single ice is tile 4.
  EXPECT_EQ(s.map.mapIceLayer->tileGIDAt(1, 8), 3u);
  EXPECT_EQ(s.map.mapIceLayer->tileGIDAt(2, 8), 4u);
  EXPECT_EQ(s.cells.cellRole[GameScene::cellIndex(3, 8)], GameScene::kRoleStart);
  EXPECT_EQ(s.cells.cellRole[GameScene::cellIndex(1, 0)], GameScene::kRoleFruitEnd);
  EXPECT_EQ(s.cells.cellRole[GameScene::cellIndex(2, 0)], GameScene::kRoleBegin);
  // The roles text gives E for (4, 0) and S for (5, 8), but the first portal joins these two
  // cells, and the portal's role replaces the letter.
  EXPECT_EQ(s.cells.cellRole[GameScene::cellIndex(4, 0)], GameScene::kRolePortalIn);
  EXPECT_EQ(s.cells.cellRole[GameScene::cellIndex(5, 8)], GameScene::kRolePortalOut);
  EXPECT_EQ(s.cells.portals[1].first.x, 6);
  // A portal slot not in use has -1 as its x. Two portals were given, so slot 2 is the first such
  // slot.
  EXPECT_EQ(s.cells.portals[2].first.x, -1);
  EXPECT_EQ(s.cells.dogCandy.get(), s.candyAt(1, 5)) << "the last dog in scan order, as on a map";
  // The state comes from the digit in Dz3, and below, the countdown of 12 comes from 3t12.
  EXPECT_EQ(s.candyAt(1, 5)->state, 3);
  EXPECT_EQ(s.cells.dlCountDown, 12);
  EXPECT_EQ(s.candyAt(8, 7)->countDown, 12);
  EXPECT_EQ(s.goals.inMapFruitCount, 2);
  EXPECT_EQ(s.goals.fruitTotal[0], 3);
  EXPECT_EQ(s.goals.levelMinFruitCount, 2);
  EXPECT_EQ(s.goals.targetLeft[0], 20);
  EXPECT_EQ(s.goals.targetLeft[1], 4);
  EXPECT_EQ(s.cells.colourCount, 6);
  JsonPtr first = parseLine(lines[0]);
  EXPECT_EQ(stringsOf(json_object_get(first.get(), "ice"))[8], "021000000");
  EXPECT_EQ(json_integer_value(json_object_get(first.get(), "leftJelly")), 3);
}

// The scenario has no steps, so there is a single line, reported when the intro is over. Settings
// and online parameters must be in place by then, both in the report and in the services the game
// asks.
TEST_F(ScenarioRunTest, FirstLineReportsTheSetUpAndTheIntroHasEnded) {
  const std::string text = std::string("{") + kLevel +
                           R"(, "settings": {"coins": 77, "music": false, "prop_intro_1003": true},
      "online": {"noLife": "1", "ad_cp_freq": "3"},
      "board": )" + jsonRows(kEveryToken) + "}";
  ASSERT_EQ(runText(text), ScenarioRun::kOk) << runError;
  ASSERT_EQ(lines.size(), 1u);
  JsonPtr line = parseLine(lines[0]);
  EXPECT_TRUE(screen->turn.hasShowIn);
  EXPECT_EQ(json_integer_value(json_object_get(line.get(), "coins")), 77);
  EXPECT_EQ(json_integer_value(json_object_get(line.get(), "life")), 5);
  EXPECT_EQ(json_integer_value(json_object_get(line.get(), "leftStep")), 20);
  EXPECT_EQ(json_integer_value(json_object_get(line.get(), "lefttime")), 120);
  // won is null, not false, while the game is still undecided.
  EXPECT_TRUE(json_is_null(json_object_get(line.get(), "won")));
  EXPECT_EQ(stringsOf(json_object_get(line.get(), "messages")), std::vector<std::string>{"startAd"});
  EXPECT_TRUE(stringsOf(json_object_get(line.get(), "music")).empty()) << "music is switched off";
  EXPECT_TRUE(GameData::getInstance()->isPropIntroed(1003));
  EXPECT_EQ(OnlineParams::getConfigParams("noLife"), "1");
  EXPECT_EQ(OnlineParams::getConfigParams("ad_cp_freq"), "3");
  // The expected fields in their expected order. A field added to the report has to be added here
  // at the same place.
  const char* keys[] = {"step",      "board",  "ice",      "score",    "leftStep", "lefttime", "leftJelly",
                        "leftFruit", "targetLeft", "removedCount", "stars", "isFinish", "finished", "won",
                        "life",      "coins",  "sounds",   "music",    "messages", "events",   "popups", "timeout"};
  const char* key;
  json_t* value;
  size_t i = 0;
  // Jansson walks an object in the order its fields were inserted, so this checks the order as
  // well as the names.
  json_object_foreach(line.get(), key, value) {
    // Stops the test before an unexpected extra field would read past the end of the list; the
    // check after the loop catches fields that are missing at the end.
    ASSERT_LT(i, std::size(keys));
    EXPECT_STREQ(key, keys[i++]);
  }
  EXPECT_EQ(i, std::size(keys));
}

TEST_F(ScenarioRunTest, StepsThatTheScreenCannotPlayStopTheRunWithAReason) {
  // The parser accepts button 99, since only the running screen can tell which buttons exist. The
  // run therefore gets through the set-up and the wait, giving two lines, and stops at the second
  // step, named steps[1] because steps count from 0.
  EXPECT_EQ(runText(scenarioText(R"(, "steps": [{"wait": 1}, {"button": 99}])")), ScenarioRun::kCannotRun);
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_NE(runError.find("steps[1].button"), std::string::npos) << runError;
}

TEST_F(ScenarioRunTest, SwapStepsPlayTheGamesOwnSwap) {
  // Top row first: swapping (2, 0) with (2, 1) brings a 1 next to the two 1s of the bottom row.
  const std::vector<std::string> rows = {
      "2 3 4 5 6 2 3 4 5", "3 4 5 6 2 3 4 5 6", "4 5 6 2 3 4 5 6 2", "5 6 2 3 4 5 6 2 3",
      "6 2 3 4 5 6 2 3 4", "2 3 4 5 6 2 3 4 5", "3 4 5 6 2 3 4 5 6", "4 5 1 6 3 4 5 6 2",
      "1 1 5 6 2 3 4 5 6"};
  // The bottom row starts 1 1 5 and the row above has a 1 at x = 2. After the swap the bottom row
  // starts 1 1 1, a match. The score level is used here because the swap must be played while the
  // game is still going on.
  const std::string text = std::string("{") + kScoreLevel + R"(, "seed": 3, "board": )" + jsonRows(rows) +
                           R"(, "steps": [{"swap": [2, 0, 2, 1]}, {"wait": 1}, {"swap": [4, 4, 4, 4]}]})";
  ASSERT_EQ(runText(text), ScenarioRun::kOk) << runError;
  ASSERT_EQ(lines.size(), 4u);
  JsonPtr after = parseLine(lines[1]);
  // json_integer_value gives 0 for anything that is not an integer, so an unreadable line is ruled
  // out before its numbers are compared.
  ASSERT_TRUE(after);
  EXPECT_GT(json_integer_value(json_object_get(after.get(), "score")), 0) << lines[1];
  EXPECT_EQ(json_integer_value(json_object_get(after.get(), "leftStep")), 19) << "the swap took a move";
  // The lines are set-up, swap, wait and the swap of (4, 4) with itself. The last is compared with
  // the line of the wait, so only its own effect counts.
  JsonPtr refused = parseLine(lines[3]);
  ASSERT_TRUE(refused);
  EXPECT_EQ(json_integer_value(json_object_get(refused.get(), "leftStep")),
            json_integer_value(json_object_get(parseLine(lines[2]).get(), "leftStep")))
      << "a piece swapped with itself changes nothing";
}

TEST_F(ScenarioRunTest, BoughtHammerIsUsedByTheNextTapAndTakesNoMove) {
  const std::vector<std::string> rows = {
      "2 3 4 5 6 2 3 4 5", "3 4 5 6 2 3 4 5 6", "4 5 6 2 3 4 5 6 2", "5 6 2 3 4 5 6 2 3",
      "6 2 3 4 5 6 2 3 4", "2 3 4 5 6 2 3 4 5", "3 4 5 6 2 3 4 5 6", "4 5 1 6 3 4 5 6 2",
      "1 1 5 6 2 3 4 5 6"};
  // The settings give 50 coins to buy with and mark props 1001 to 1003 as introduced. The button
  // step buys the hammer and the tap on (4, 4) uses it.
  const std::string text = std::string("{") + kScoreLevel + R"(, "seed": 3, "settings": {"coins": 50, "prop_intro_1001": true, "prop_intro_1002": true, "prop_intro_1003": true}, "board": )" +
                           jsonRows(rows) + R"(, "steps": [{"button": 1}, {"tap": [4, 4]}]})";
  ASSERT_EQ(runText(text), ScenarioRun::kOk) << runError;
  ASSERT_EQ(lines.size(), 3u);
  JsonPtr before = parseLine(lines[1]), after = parseLine(lines[2]);
  ASSERT_TRUE(before && after);
  EXPECT_LT(json_integer_value(json_object_get(after.get(), "coins")), 50) << "the hammer was paid for";
  EXPECT_EQ(json_integer_value(json_object_get(after.get(), "leftStep")), 20) << "a hammer takes no move";
  EXPECT_NE(stringsOf(json_object_get(after.get(), "board")), stringsOf(json_object_get(before.get(), "board")))
      << "the tapped piece went and the column refilled";
}

// Only that these steps can be played is checked here: the set-up and three steps give four lines.
// The drag starts on cell (4, 4) and is given by an offset, 40 across and 0 up or down.
TEST_F(ScenarioRunTest, TouchesAndButtonsGoThroughTheScreen) {
  ASSERT_EQ(runText(scenarioText(R"(, "steps": [{"tap": [4, 4]}, {"drag": [4, 4, 40, 0]}, {"button": 4}])")),
            ScenarioRun::kOk)
      << runError;
  EXPECT_EQ(lines.size(), 4u);
}

TEST_F(ScenarioRunTest, SeedReplaysTheSameBoard) {
  // No cell names a piece, and both runs have seed 11.
  const std::string random = std::string("{") + kLevel + R"(, "seed": 11, "board": )" +
                             jsonRows(std::vector<std::string>(9, "_ _ _ _ _ _ _ _ _")) + "}";
  ASSERT_EQ(runText(random), ScenarioRun::kOk);
  // A copy is needed, because the second runText clears the lines.
  const std::string first = lines[0];
  ASSERT_EQ(runText(random), ScenarioRun::kOk);
  // The whole report line is compared as text, so the score, counters and messages must repeat
  // along with the board.
  EXPECT_EQ(lines[0], first);
}

// One malformed scenario: the name the test is listed under, the text, and the field its error
// must start with.
struct BadFile {
  const char* name;
  std::string text;
  const char* field;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadFile. Failures then show the case's name instead of a dump of the struct.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

// Takes a whole level object, braces included, unlike kLevel, which carries its own "level" key.
// The board is a good one, and the rest must start with a comma, as in scenarioText.
std::string withLevel(const std::string& level, const std::string& rest = "") {
  return "{\"level\": " + level + ", \"board\": " + jsonRows(kEveryToken) + rest + "}";
}
// A level without a fault, so that a case using it can only be refused for what it adds.
const char* kGoodLevel = R"({"stageid": 5, "move": 20, "onestar": 1, "twostar": 2, "threestar": 3, "passtype": 1,
                             "fruit": "0,0", "candy": "0", "candynum": 5})";

// Parsing needs no running game, so this does without the board fixture.
class ScenarioBadFileTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(ScenarioBadFileTest, IsRefusedNamingTheField) {
  std::string error;
  // parse gives an empty optional for a refused text, which is what counts as false here.
  EXPECT_FALSE(BoardScenario::parse(GetParam().text, error));
  // The error has to start with the field. This is a prefix match, so a case expecting "board"
  // would also pass on an error about "board[0]"; cases about one row name that row.
  EXPECT_EQ(error.rfind(GetParam().field, 0), 0u) << error;
}

// Each case has one fault and is otherwise complete. CandyShort announces two targets but has one
// pair; FiveTargets has all its five pairs, so only their number is wrong. IceOnAHole puts ice on
// the first cell of the top row, which is "." in kEveryToken. PortalOffBoard uses column 9, where
// columns run from 0 to 8. The function at the end turns the names into test names, so they must
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Malformed, ScenarioBadFileTest,
    ::testing::Values(
        BadFile{"NotJson", "{\"level\": ", "file"}, BadFile{"NotAnObject", "[1, 2]", "file"},
        BadFile{"UnknownField", withLevel(kGoodLevel, ", \"bord\": []"), "bord"},
        BadFile{"NoLevel", "{\"board\": " + jsonRows(kEveryToken) + "}", "level"},
        BadFile{"LevelFieldMissing", withLevel(R"({"stageid": 5, "move": 20})"), "level.onestar"},
        BadFile{"PassTypeOutOfRange",
                withLevel(R"({"stageid": 5, "move": 20, "onestar": 1, "twostar": 2, "threestar": 3,
                              "passtype": 9, "fruit": "0,0", "candy": "0", "candynum": 5})"),
                "level.passtype"},
        BadFile{"TooManyColours",
                withLevel(R"({"stageid": 5, "move": 20, "onestar": 1, "twostar": 2, "threestar": 3,
                              "passtype": 1, "fruit": "0,0", "candy": "0", "candynum": 7})"),
                "level.candynum"},
        BadFile{"FruitOneNumber",
                withLevel(R"({"stageid": 5, "move": 20, "onestar": 1, "twostar": 2, "threestar": 3,
                              "passtype": 1, "fruit": "3", "candy": "0", "candynum": 5})"),
                "level.fruit"},
        BadFile{"CandyShort",
                withLevel(R"({"stageid": 5, "move": 20, "onestar": 1, "twostar": 2, "threestar": 3,
                              "passtype": 5, "fruit": "0,0", "candy": "2,3,20", "candynum": 5})"),
                "level.candy"},
        BadFile{"FiveTargets",
                withLevel(R"({"stageid": 5, "move": 20, "onestar": 1, "twostar": 2, "threestar": 3,
                              "passtype": 5, "fruit": "0,0", "candy": "5,1,1,1,1,1,1,1,1,1,1", "candynum": 5})"),
                "level.candy"},
        BadFile{"BoardEightRows", std::string("{\"level\": ") + kGoodLevel + ", \"board\": " +
                                      jsonRows(std::vector<std::string>(8, "_ _ _ _ _ _ _ _ _")) + "}",
                "board"},
        BadFile{"BoardBadToken", std::string("{\"level\": ") + kGoodLevel + ", \"board\": " +
                                     jsonRows({"_ _ _ _ _ _ _ _ 7", "_ _ _ _ _ _ _ _ _", "_ _ _ _ _ _ _ _ _",
                                               "_ _ _ _ _ _ _ _ _", "_ _ _ _ _ _ _ _ _", "_ _ _ _ _ _ _ _ _",
                                               "_ _ _ _ _ _ _ _ _", "_ _ _ _ _ _ _ _ _", "_ _ _ _ _ _ _ _ _"}) +
                                     "}",
                "board[0]"},
        BadFile{"BoardTwoSpaces", std::string("{\"level\": ") + kGoodLevel + ", \"board\": " +
                                      jsonRows({"_  _ _ _ _ _ _ _ _", "_ _ _ _ _ _ _ _ _", "_ _ _ _ _ _ _ _ _",
                                                "_ _ _ _ _ _ _ _ _", "_ _ _ _ _ _ _ _ _", "_ _ _ _ _ _ _ _ _",
                                                "_ _ _ _ _ _ _ _ _", "_ _ _ _ _ _ _ _ _", "_ _ _ _ _ _ _ _ _"}) +
                                      "}",
                "board[0]"},
        BadFile{"TimeBombWithoutCount", std::string("{\"level\": ") + kGoodLevel + ", \"board\": " +
                                            jsonRows({"5t _ _ _ _ _ _ _ _", "_ _ _ _ _ _ _ _ _", "_ _ _ _ _ _ _ _ _",
                                                      "_ _ _ _ _ _ _ _ _", "_ _ _ _ _ _ _ _ _", "_ _ _ _ _ _ _ _ _",
                                                      "_ _ _ _ _ _ _ _ _", "_ _ _ _ _ _ _ _ _", "_ _ _ _ _ _ _ _ _"}) +
                                            "}",
                "board[0]"},
        BadFile{"IceDigit", withLevel(kGoodLevel, R"(, "ice": ["000000003","000000000","000000000","000000000",
                 "000000000","000000000","000000000","000000000","000000000"])"), "ice[0]"},
        BadFile{"IceOnAHole", withLevel(kGoodLevel, R"(, "ice": ["100000000","000000000","000000000","000000000",
                 "000000000","000000000","000000000","000000000","000000000"])"), "ice[0]"},
        BadFile{"RoleLetter", withLevel(kGoodLevel, R"(, "roles": ["Z........",".........",".........",
                 ".........",".........",".........",".........",".........","........."])"), "roles[0]"},
        BadFile{"PortalOffBoard", withLevel(kGoodLevel, R"(, "portals": [[0, 0, 9, 8]])"), "portals[0]"},
        BadFile{"TenPortals", withLevel(kGoodLevel, R"(, "portals": [[0,0,0,8],[0,0,0,8],[0,0,0,8],[0,0,0,8],
                 [0,0,0,8],[0,0,0,8],[0,0,0,8],[0,0,0,8],[0,0,0,8],[0,0,0,8]])"), "portals"},
        BadFile{"SeedNegative", withLevel(kGoodLevel, R"(, "seed": -1)"), "seed"},
        BadFile{"SettingArray", withLevel(kGoodLevel, R"(, "settings": {"coins": [1]})"), "settings.coins"},
        BadFile{"OnlineNumber", withLevel(kGoodLevel, R"(, "online": {"noLife": 1})"), "online.noLife"},
        BadFile{"StepUnknown", withLevel(kGoodLevel, R"(, "steps": [{"jump": 1}])"), "steps[0]"},
        BadFile{"StepTwoKinds", withLevel(kGoodLevel, R"(, "steps": [{"wait": 1, "tap": [0, 0]}])"), "steps[0]"},
        BadFile{"SwapShort", withLevel(kGoodLevel, R"(, "steps": [{"swap": [1, 1, 2]}])"), "steps[0].swap"},
        BadFile{"TapOffBoard", withLevel(kGoodLevel, R"(, "steps": [{"tap": [0, 9]}])"), "steps[0].tap"},
        BadFile{"DragHuge", withLevel(kGoodLevel, R"(, "steps": [{"drag": [0, 0, 1e9, 0]}])"), "steps[0].drag"},
        BadFile{"WaitNegative", withLevel(kGoodLevel, R"(, "steps": [{"wait": -2}])"), "steps[0].wait"},
        BadFile{"ButtonText", withLevel(kGoodLevel, R"(, "steps": [{"button": "1"}])"), "steps[0].button"}),
    [](const auto& info) { return std::string(info.param.name); });

// The tool itself, as the acceptance checks call it.
class ScenarioToolTest : public ::testing::Test {
 protected:
  // What a caller of the tool sees: its exit code and its two output streams, kept apart so that a
  // test can require one to be empty.
  struct Result {
    int code;
    std::string out, err;
  };
  // The text must not be empty, as runArgs takes an empty text to mean that its arguments say what
  // to run.
  Result runTool(const std::string& text) { return runArgs(text, ""); }
  // With no text, `args` say what to run; "s.json" in them names the written file.
  Result runArgs(const std::string& text, const std::string& args) {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal. Each call gets a folder of its own, so tests running side by
    // side do not mix their files.
    char folder[] = "/tmp/lumora-scenario-tool-XXXXXX";
    EXPECT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    // The unnamed stream is closed at the end of the statement, so the file is complete before the
    // tool starts.
    if (!text.empty()) std::ofstream(dir + "/s.json") << text;
    const std::string what = text.empty() ? args : dir + "/s.json --also " + LUMORA_TEST_FIXTURES + "/board";
    // SDL's dummy audio driver lets the tool run on a machine without a sound device, and
    // LUMORA_SEED gives each run the same seed.
    const std::string command = std::string("SDL_AUDIODRIVER=dummy LUMORA_SEED=21 ") + LUMORA_TOOL_PATH +
                                " scenario " + what + " >" + dir + "/out 2>" + dir + "/err";
    const int code = testsupport::exitCodeOf(command);
    // Both streams are read into the result before the folder that holds them is removed.
    Result r{code, testsupport::readFile(dir + "/out"), testsupport::readFile(dir + "/err")};
    // With an error_code, remove_all reports a failure instead of throwing, so a folder that stays
    // behind does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return r;
  }
};

TEST_F(ScenarioToolTest, PrintsOneLinePerStepAndExitsZero) {
  // A wait of 0 is allowed, while a negative one is refused. Two steps and the set-up make three
  // lines.
  const Result r = runTool(scenarioText(R"(, "steps": [{"wait": 1}, {"wait": 0}])"));
  EXPECT_EQ(r.code, 0) << r.err;
  size_t lines = 0;
  for (char c : r.out) lines += c == '\n';
  EXPECT_EQ(lines, 3u) << r.out;
  // The output must begin with the first report line, so nothing else may be printed to standard
  // output before it.
  EXPECT_EQ(r.out.rfind("{\"step\":0,", 0), 0u);
}

// No text is given, so the tool runs the stored level with the seed from runArgs. The outputs of
// the two processes are compared byte for byte.
TEST_F(ScenarioToolTest, StoredLevelWithAFixedSeedBuildsTheSameBoardEachRun) {
  const Result first = runArgs("", "--level 12");
  const Result second = runArgs("", "--level 12");
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.out, second.out);
  // With no steps the output is one line and can be parsed whole; json_loads refuses text after
  // the first value, so a second line would fail here.
  JsonPtr line = parseLine(first.out);
  ASSERT_TRUE(line) << first.out;
  EXPECT_EQ(stringsOf(json_object_get(line.get(), "messages")), std::vector<std::string>{"startAd"});
  // There is no level 0, and that exits with 2, the same code as a malformed file.
  EXPECT_EQ(runArgs("", "--level 0").code, 2);
}

TEST_F(ScenarioToolTest, MalformedFileExitsTwoNamingTheField) {
  const Result r = runTool(withLevel(kGoodLevel, R"(, "steps": [{"tap": [0]}])"));
  EXPECT_EQ(r.code, 2);
  // The file is refused before anything is played, so not even the set-up line is printed.
  EXPECT_TRUE(r.out.empty());
  EXPECT_NE(r.err.find("steps[0].tap"), std::string::npos) << r.err;
  // The length is given, so exactly these five bytes are written. They are not valid JSON, so the
  // error names the file as a whole and not a field.
  const Result garbage = runTool(std::string("\x01\xff{{{", 5));
  EXPECT_EQ(garbage.code, 2);
  EXPECT_NE(garbage.err.find("file"), std::string::npos) << garbage.err;
}

}  // namespace
