// TurnTestSupport: scenario runs kept report by report.
#include "board/TurnTestSupport.h"

#include <sstream>

namespace turntest {

// Plays board scenarios through a runner and keeps its reports as parsed JSON, which the free
// functions then query by cell or by list entry. Both play functions empty the shared report list
// before they run and then append one parsed entry for each line the runner emits, so only the
// latest play can be read. Scenario text built here lists the top row first and the cell reader
// undoes that order, so a test uses the same (x, y), with y counted from the bottom, on both
// sides.
std::string tokenAt(const json_t* report, int x, int y) {
  // Index 0 is the top row, so y = 8 reads entry 0 and y = 0 reads entry 8. A null report or a y
  // off the board finds no string and gives "?".
  const json_t* row = json_array_get(json_object_get(report, "board"), 8 - y);
  if (!json_is_string(row)) return "?";
  std::istringstream tokens(json_string_value(row));
  std::string token;
  // Reads x + 1 tokens and keeps the last: x = 2 on "a b c" gives "c". A row with fewer tokens
  // gives its last one.
  for (int i = 0; i <= x && tokens >> token; ++i) {
  }
  return token;
}

int tokenCount(const json_t* report, const std::string& token) {
  int count = 0;
  for (int x = 0; x < 9; ++x) {
    for (int y = 0; y < 9; ++y) count += tokenAt(report, x, y) == token;
  }
  return count;
}

bool listHolds(const json_t* report, const char* key, const std::string& text) {
  const json_t* list = json_object_get(report, key);
  // A missing key has size 0, so the answer is false.
  for (size_t i = 0; i < json_array_size(list); ++i) {
    if (text == json_string_value(json_array_get(list, i))) return true;
  }
  return false;
}

bool TurnFixture::playFile(const std::string& name) {
  std::string error;
  std::optional<BoardScenario> scenario =
      BoardScenario::parseFile(std::string(LUMORA_TEST_FIXTURES) + "/turn/" + name + ".json", error);
  EXPECT_TRUE(scenario) << error;
  if (!scenario) return false;
  // Cleared only once the scenario has parsed; a failed parse leaves the earlier reports in place.
  reports.clear();
  const int code = run.run(*scenario, [this](const std::string& line) { reports.push_back(parseJson(line)); }, error);
  EXPECT_EQ(code, ScenarioRun::kOk) << error;
  // The start gives one report and each step another, so 3 steps must yield 4.
  return code == ScenarioRun::kOk && reports.size() == scenario->steps.size() + 1;
}

bool TurnFixture::playText(const std::string& json) {
  std::string error;
  std::optional<BoardScenario> scenario = BoardScenario::parse(json, error);
  EXPECT_TRUE(scenario) << error;
  if (!scenario) return false;
  reports.clear();
  const int code = run.run(*scenario, [this](const std::string& line) { reports.push_back(parseJson(line)); }, error);
  EXPECT_EQ(code, ScenarioRun::kOk) << error;
  // The number of reports is not checked here, unlike in playFile.
  return code == ScenarioRun::kOk;
}

std::string TurnFixture::scenarioText(const std::vector<std::pair<std::pair<int, int>, std::string>>& cells,
                                      const std::string& steps, int passType, const std::string& extra) {
  std::string grid[9][9];
  for (auto& row : grid) {
    for (auto& cell : row) cell = ".";
  }
  // Cells are named (x, y) but stored row first. Both must be 0 to 8, and a repeated cell keeps
  // its last token.
  for (const auto& [xy, token] : cells) grid[xy.second][xy.first] = token;
  std::string board = "[";
  for (int y = 8; y >= 0; --y) {
    board += y == 8 ? "\"" : ", \"";
    for (int x = 0; x < 9; ++x) board += (x ? " " : "") + grid[y][x];
    board += "\"";
  }
  board += "]";
  // The extra text is pasted straight after the steps, so it must bring its own leading comma.
  return R"({"level": {"stageid": 50, "move": 20, "onestar": 1000, "twostar": 2000, "threestar": 3000,
            "passtype": )" +
         std::to_string(passType) + R"(, "fruit": "0,0", "candy": "0", "candynum": 6}, "seed": 5, "board": )" +
         board + ", \"steps\": " + steps + extra + "}";
}

}  // namespace turntest
