// BoardTestSupport: fixture search paths, scratch stored settings, and screens built from fixture maps.
#include "board/BoardTestSupport.h"

#include <cstdlib>
#include <filesystem>

#include "runners/BoardScenario.h"
#include "board/RandomSource.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"
#include "engine/SpriteFrame.h"
#include "engine/Touch.h"
#include "services/Analytics.h"
#include "services/OnlineParams.h"
#include "services/RecordingAnalytics.h"

namespace boardtest {

// Gives the board tests their input and their headless game screens. Scenario text or files are
// parsed into a BoardScenario and played by a ScenarioRun, whose report lines go back to the test.
// The fixture takes the other path: buildWith wraps a level record and a map in a scene, keeps the
// screen found inside it, and runUntilPlayable runs that scene past its intro. SetUp changes
// process-wide singletons such as file paths, stored settings, touch and the random seed, so
// building belongs between SetUp and TearDown.
JsonPtr parseJson(const std::string& text) {
  json_error_t error;
  return JsonPtr(json_loads(text.c_str(), 0, &error));
}

// JSON_ENCODE_ANY lets a bare number or string be printed, not just an array or object. A null
// value makes json_dumps return null, which becomes "?"; free accepts that null too.
std::string dump(const json_t* value) {
  char* text = json_dumps(value, JSON_COMPACT | JSON_ENCODE_ANY);
  std::string out = text ? text : "?";
  std::free(text);
  return out;
}

// The output runs from row 8 down to row 0, the reverse of the input. {"1 2"} gives eight rows of
// nine dots and then "1 2 . . . . . . .". Input rows past the ninth are dropped.
std::string boardRowsJson(const std::vector<std::string>& rowsFromBottom) {
  std::string board = "[";
  for (int y = 8; y >= 0; --y) {
    std::string row = y < static_cast<int>(rowsFromBottom.size()) ? rowsFromBottom[y] : "";
    int tokens = 0;
    // A token starts at a non-space that is first or follows a space, so "5s" counts once.
    for (size_t i = 0; i < row.size(); ++i) {
      if (row[i] != ' ' && (i == 0 || row[i - 1] == ' ')) ++tokens;
    }
    for (; tokens < 9; ++tokens) row += row.empty() ? "." : " .";
    board += std::string(y == 8 ? "\"" : ", \"") + row + "\"";
  }
  return board + "]";
}

// `lines` is emptied only after the file has parsed, so a failed read leaves the old contents in
// place.
bool playScenarioFile(const std::string& folder, const std::string& name, std::vector<std::string>& lines,
                      std::string& error) {
  std::optional<BoardScenario> scenario =
      BoardScenario::parseFile(std::string(LUMORA_TEST_FIXTURES) + "/" + folder + "/" + name + ".json", error);
  if (!scenario) return false;
  ScenarioRun run;
  lines.clear();
  return run.run(*scenario, [&](const std::string& line) { lines.push_back(line); }, error) == ScenarioRun::kOk;
}

GameScene* playScenarioText(ScenarioRun& run, const std::string& text) {
  std::string error;
  std::optional<BoardScenario> scenario = BoardScenario::parse(text, error);
  EXPECT_TRUE(scenario) << error;
  // EXPECT_TRUE does not stop the function, so this return keeps the empty optional from being
  // dereferenced.
  if (!scenario) return nullptr;
  EXPECT_EQ(run.run(*scenario, [](const std::string&) {}, error), ScenarioRun::kOk) << error;
  return run.screen();
}

std::shared_ptr<LevelItem> makeLevel(int stageId, int passType, int colours, int moves) {
  auto level = std::make_shared<LevelItem>();
  level->data[LevelItem::kStageId] = stageId;
  level->data[LevelItem::kMoves] = moves;
  level->data[LevelItem::kOneStar] = 1000;
  level->data[LevelItem::kTwoStar] = 2000;
  level->data[LevelItem::kThreeStar] = 3000;
  level->data[LevelItem::kPassType] = passType;
  level->data[LevelItem::kCandyNum] = colours;
  return level;
}

void BoardFixture::SetUp() {
  HeadlessFixture::SetUp();
  engine::FileUtils& files = engine::FileUtils::getInstance();
  const char* assets = std::getenv("LUMORA_ASSETS");
  files.setAssetRoot(assets ? assets : LUMORA_SOURCE_ASSETS);
  files.setSearchPaths({std::string(LUMORA_TEST_FIXTURES) + "/board"});
  // mkdtemp writes the final name over the X's, so the pattern must be a writable array.
  char pattern[] = "/tmp/lumora-board-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dataDir = pattern;
  // Closed before the writable path moves, so that no store opened under an earlier path stays in
  // use.
  engine::SettingsStore::getInstance().close();
  files.setWritablePath(dataDir);
  engine::SpriteFrameCache::getInstance().removeAll();
  engine::TouchDispatcher::getInstance().reset();
  RandomSource::setFixedSeed(1234);
  transport = std::make_unique<ScopedRecordingTransport>();
  previousAnalytics = Analytics::setBackend(std::make_unique<RecordingAnalytics>());
  OnlineParams::reload();
}

void BoardFixture::TearDown() {
  // The scene goes while the engine is still up. `screen` is a plain pointer into it and is
  // cleared with it.
  scene.reset();
  screen = nullptr;
  HeadlessFixture::TearDown();
  engine::TouchDispatcher::getInstance().reset();
  transport.reset();
  Analytics::setBackend(std::move(previousAnalytics));
  OnlineParams::reload();
  RandomSource::setFixedSeed(std::nullopt);
  engine::SettingsStore::getInstance().close();
  engine::FileUtils::getInstance().setSearchPaths({});
  std::error_code ignored;
  // The error_code overload reports a failed delete there instead of throwing out of TearDown.
  std::filesystem::remove_all(dataDir, ignored);
}

GameScene* BoardFixture::build(std::shared_ptr<LevelItem> level, const std::string& mapName) {
  return buildWith(std::move(level), mapName, {});
}

GameScene* BoardFixture::buildWith(std::shared_ptr<LevelItem> level, const std::string& mapName,
                                   GameScene::BoardFiller filler) {
  GameScene::LevelPreset preset;
  preset.levelItem = std::move(level);
  preset.tileMap = engine::TMXTiledMap::create("share/map/" + mapName);
  EXPECT_TRUE(preset.tileMap) << mapName;
  preset.fillBoard = std::move(filler);
  scene = GameScene::sceneWithPreset(std::move(preset));
  // The screen is expected as the scene's first child; an empty scene or another node type gives
  // null and a test failure.
  screen = scene->getChildren().empty() ? nullptr : dynamic_cast<GameScene*>(scene->getChildren()[0].get());
  EXPECT_NE(screen, nullptr);
  return screen;
}

// The condition reads `screen` directly, so a build must have succeeded first.
bool BoardFixture::runUntilPlayable() {
  engine::Director& director = engine::Director::getInstance();
  director.runWithScene(scene.get());
  return director.advanceUntil([this] { return screen->turn.hasShowIn; }, 10);
}

}  // namespace boardtest
