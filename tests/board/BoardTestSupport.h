// BoardTestSupport: a headless game screen built from the board fixtures (tests/fixtures/board) on a
// clean director, clean stored settings and a fixed random seed.
#pragma once

#include <gtest/gtest.h>
#include <jansson.h>

#include <memory>
#include <string>
#include <vector>

#include "board/GameScene.h"
#include "engine/JsonPtr.h"
#include "progress/LevelItem.h"
#include "runners/BoardScenario.h"
#include "services/AnalyticsBackend.h"
#include "services/RecordingTransport.h"
#include "support/HeadlessFixture.h"

namespace boardtest {

// The scenario runner's reports as JSON: parsed (null when the text is not JSON) and printed back for
// failure messages ("?" for nothing).
using engine::JsonPtr;
JsonPtr parseJson(const std::string& text);
std::string dump(const json_t* value);

// The "board" array of a scenario: the rows given (bottom row first, tokens of
// docs/scenario-format.md), each padded with holes to nine cells; rows not given are all holes.
std::string boardRowsJson(const std::vector<std::string>& rowsFromBottom);

// Plays the scenario file tests/fixtures/FOLDER/NAME.json through the runner and collects its report
// lines; false, with the reason in `error`, when it cannot be read or does not run through.
bool playScenarioFile(const std::string& folder, const std::string& name, std::vector<std::string>& lines,
                      std::string& error);

// Reads a scenario from its text and plays it through `run` (its report lines dropped); the screen,
// or null with the reason reported as a test failure.
GameScene* playScenarioText(ScenarioRun& run, const std::string& text);

// A level record with the given goal type and the usual thresholds (1000 / 2000 / 3000).
std::shared_ptr<LevelItem> makeLevel(int stageId, int passType, int colours, int moves = 20);

class BoardFixture : public testsupport::HeadlessFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds a game screen from a fixture map ("share/map/NAME") with the record given.
  GameScene* build(std::shared_ptr<LevelItem> level, const std::string& mapName);
  // Builds with a filler in place of the map's cells, over a fully existing 9 x 9 map.
  GameScene* buildWith(std::shared_ptr<LevelItem> level, const std::string& mapName, GameScene::BoardFiller filler);
  // Runs the built screen until its intro has ended (input accepted); false on a timeout.
  bool runUntilPlayable();

  engine::RefPtr<engine::Scene> scene;
  GameScene* screen = nullptr;
  std::unique_ptr<ScopedRecordingTransport> transport;
  std::unique_ptr<AnalyticsBackend> previousAnalytics;
  std::string dataDir;
};

}  // namespace boardtest
