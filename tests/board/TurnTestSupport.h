// TurnTestSupport: small boards played through the scenario runner for the end-of-turn tests, and
// readers for the reports it prints after each step.
#pragma once

#include <jansson.h>

#include <memory>
#include <string>
#include <vector>

#include "runners/BoardScenario.h"
#include "board/BoardTestSupport.h"

namespace turntest {

using boardtest::dump;
using boardtest::JsonPtr;
using boardtest::parseJson;
// The token of cell (x, y) in a report's board.
std::string tokenAt(const json_t* report, int x, int y);
// How many cells of a report's board hold exactly this token.
int tokenCount(const json_t* report, const std::string& token);
// Whether a report's string array (sounds, popups, ...) holds the text.
bool listHolds(const json_t* report, const char* key, const std::string& text);

class TurnFixture : public boardtest::BoardFixture {
 protected:
  // Plays a scenario file of tests/fixtures/turn; every report line is kept, step 0 first.
  bool playFile(const std::string& name);
  // Plays a scenario given as text.
  bool playText(const std::string& json);
  // A scenario's text: the board given as cell tokens by (x, y) (every other cell a hole), a level of
  // goal `passType` and the steps as a JSON array.
  static std::string scenarioText(const std::vector<std::pair<std::pair<int, int>, std::string>>& cells,
                                  const std::string& steps = "[]", int passType = 1,
                                  const std::string& extra = "");

  GameScene* s() const { return run.screen(); }
  const json_t* report(size_t step) const { return step < reports.size() ? reports[step].get() : nullptr; }

  ScenarioRun run;
  std::vector<JsonPtr> reports;
};

}  // namespace turntest
