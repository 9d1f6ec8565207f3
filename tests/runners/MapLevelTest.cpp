// A designer's map file from outside the assets, played with a catalogue record or with the fields
// given: the record laid together, bad options refused, a broken map's reason kept for the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "board/BoardTestSupport.h"
#include "engine/Director.h"
#include "progress/GameData.h"
#include "runners/MapLevel.h"
#include "runners/MapPlay.h"
#include "runners/MoveCheckpoints.h"

namespace {

namespace fs = std::filesystem;

// An unopenable path gives an empty string here instead of an error, so a missing shipped map
// shows up only later, in the tests that use the text.
std::string readText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The arguments are taken by value because argv needs writable char pointers; they point into this
// copy, which lives until parseOption returns. Parsing starts at index 0, so the option itself
// comes first, with no program name before it. The result is the number of arguments taken: 2 for
// an option with its value, 0 for an option that is not a level field, -1 for a refusal with the
// reason in error.
int parseArgs(std::vector<std::string> args, LevelFields& fields, std::string& error) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  return fields.parseOption(static_cast<int>(argv.size()), argv.data(), 0, error);
}

// Each test gets its own draft folder, holding the shipped tile sets but no map. The text of map
// 12 is kept in memory, so a test can write it whole, cut or altered.
class MapLevelTest : public boardtest::BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    GameData::getInstance()->clearLevels();
    draft = fs::path(dataDir) / "draft";
    fs::create_directories(draft);
    const fs::path maps = fs::path(LUMORA_SOURCE_ASSETS) / "share/map";
    // The tile sets and their pictures must lie beside the map, as they do in the assets.
    // copy_file throws when the target exists, so the draft folder has to be new for each test.
    for (const char* file : {"tiles.tsx", "tiles.png", "portals.tsx", "portals.png"}) fs::copy_file(maps / file, draft / file);
    shipped = readText(maps / "12.tmx");
  }
  void TearDown() override {
    GameData::getInstance()->clearLevels();
    BoardFixture::TearDown();
  }
  // The temporary stream is closed at the end of its statement, so the text is on disk before the
  // path is returned. Writing to a name already used replaces the file, which is how the watching
  // test saves over its map.
  std::string writeMap(const std::string& name, const std::string& text) {
    std::ofstream(draft / name) << text;
    return (draft / name).string();
  }

  fs::path draft;
  std::string shipped;
};

// Two options parsed into the same LevelFields add up. Moves and stars then come from the fields,
// while goal and colours come from the stored record of level 12.
TEST_F(MapLevelTest, TheCatalogueRecordTakesTheFieldsGiven) {
  LevelFields fields;
  std::string error;
  ASSERT_EQ(parseArgs({"--moves", "7"}, fields, error), 2);
  ASSERT_EQ(parseArgs({"--stars", "100,200,300"}, fields, error), 2);
  std::shared_ptr<LevelItem> record = MapLevel::makeRecord(12, fields, error);
  ASSERT_TRUE(record) << error;
  const LevelItem* stored = GameData::getInstance()->getLevelItem(12);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(record->getStageId(), 12);
  EXPECT_EQ(record->getMoves(), 7);
  EXPECT_EQ(record->getThreeStarScore(), 300);
  EXPECT_EQ(record->getPassType(), stored->getPassType());
  EXPECT_EQ(record->getCandyNum(), stored->getCandyNum());
  // This tells a copy from a changed catalogue entry only as long as the stored level 12 does not
  // itself have 7 moves.
  EXPECT_EQ(stored->getMoves() == 7, false) << "the catalogue itself is left as it was";
}

TEST_F(MapLevelTest, ANewStageNeedsItsFieldsAndThenScoresByDefault) {
  std::string error;
  // A number 1000 past the size of the catalogue is meant to have no stored record, so nothing can
  // fill in for a field left out.
  const int stage = static_cast<int>(GameData::getInstance()->levels().size()) + 1000;
  EXPECT_FALSE(MapLevel::makeRecord(stage, {}, error));
  EXPECT_NE(error.find("--moves, --colours and --stars"), std::string::npos) << error;
  LevelFields fields;
  for (const std::vector<std::string>& option : std::vector<std::vector<std::string>>{
           {"--moves", "15"}, {"--colours", "5"}, {"--stars", "1000,2000,3000"}, {"--collect", "3:20,101:5"}}) {
    ASSERT_EQ(parseArgs(option, fields, error), 2) << option[0] << ": " << error;
  }
  std::shared_ptr<LevelItem> record = MapLevel::makeRecord(stage, fields, error);
  ASSERT_TRUE(record) << error;
  // No --goal was given, so the record falls back to the score goal.
  EXPECT_EQ(record->getPassType(), LevelItem::kPassScore);
  EXPECT_EQ(record->getCollectTargetCount(), 2);
  // --collect holds code:amount pairs, counted from 0: of "3:20,101:5" the pair at index 1 is code
  // 101, amount 5.
  EXPECT_EQ(record->getCollectCode(1), 101);
  EXPECT_EQ(record->getCollectAmount(1), 5);
}

TEST_F(MapLevelTest, BadFieldValuesAreRefusedWithTheirReason) {
  struct Case {
    std::vector<std::string> args;
    // What parseOption returns: -1 refused, 2 option and value taken, 0 not a level field and so
    // left to the caller.
    int taken;
  };
  const Case cases[] = {
      {{"--moves", "0"}, -1},          {{"--moves"}, -1},          {{"--colours", "7"}, -1},
      {{"--stars", "3,2,1"}, -1},      {{"--stars", "1,2"}, -1},   {{"--stars", "1,2,3,4"}, -1},
      {{"--goal", "sprint"}, -1},      {{"--fruit", "2"}, -1},     {{"--collect", "3:1,4:1,5:1,6:1,7:1"}, -1},
      {{"--collect", "3-20"}, -1},     {{"--goal", "ice"}, 2},     {{"--seed", "3"}, 0},
  };
  for (const Case& c : cases) {
    LevelFields fields;
    std::string error;
    EXPECT_EQ(parseArgs(c.args, fields, error), c.taken) << c.args[0] << (c.args.size() > 1 ? " " + c.args[1] : "");
    // A reason is set exactly when the option is refused. An option that is merely not a level
    // field, such as --seed, must leave error empty, or the caller would take it for a failure.
    EXPECT_EQ(error.empty(), c.taken >= 0) << error;
  }
}

TEST_F(MapLevelTest, AMapBesideItsTileSetsPlaysAndABrokenOneSaysWhy) {
  std::string error;
  const std::string good = writeMap("12.tmx", shipped);
  std::optional<GameScene::LevelPreset> preset = MapLevel::load({good, 12, {}}, error);
  ASSERT_TRUE(preset) << error;
  scene = GameScene::sceneWithPreset(*preset);
  // The game screen is the scene's first child. The cast gives null for anything else, so it is
  // checked before the fixture's helper runs the game.
  screen = dynamic_cast<GameScene*>(scene->getChildren()[0].get());
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(runUntilPlayable());
  EXPECT_EQ(screen->getLevel(), 12);
  EXPECT_GT(screen->goals.iceTotal + screen->goals.leftStep, 0);

  struct Broken {
    std::string text, reason;
  };
  std::string noStart = shipped;
  // The searched text name="start" is 12 characters long, and so is its replacement, so only the
  // layer's name changes and the XML stays well formed. If the shipped map had no such layer, find
  // would give npos and replace would throw.
  noStart.replace(noStart.find("name=\"start\""), 12, "name=\"begin\"");
  const Broken broken[] = {
      {shipped.substr(0, shipped.size() / 2), "tmx: "},
      {noStart, "needs a \"title\" and a \"start\" layer"},
  };
  // The first text is cut in half and fails as XML, hence the "tmx: " reason; the second parses
  // but lacks a layer the game needs.
  for (const Broken& b : broken) {
    EXPECT_FALSE(MapLevel::loadMap(writeMap("broken.tmx", b.text), error));
    EXPECT_NE(error.find(b.reason), std::string::npos) << error;
  }
  EXPECT_FALSE(MapLevel::loadMap((draft / "absent.tmx").string(), error));
  EXPECT_NE(error.find("no such map file"), std::string::npos) << error;
}

// Watching: a broken map shows its reason and the game runs on; the save that mends it brings the
// level; breaking it again keeps the level and shows the reason over it.
TEST_F(MapLevelTest, AWatchedMapIsRebuiltWhenSavedAndABrokenSaveIsShownOverTheLevel) {
  // The first 200 characters are not a complete XML document, so the session starts without a
  // level and has only a reason to show.
  const std::string path = writeMap("draft.tmx", shipped.substr(0, 200));
  MapPlay play({path, 12, {}}, true);
  engine::Director& director = engine::Director::getInstance();
  director.runWithScene(play.firstScene().get());
  director.advance(0.1);
  auto gameShown = [&] { return MoveCheckpoints::runningGame() != nullptr; };
  EXPECT_FALSE(play.everLoaded());
  EXPECT_NE(play.lastError().find("tmx: "), std::string::npos) << play.lastError();
  EXPECT_FALSE(gameShown());

  writeMap("draft.tmx", shipped);
  // The file is looked at only once in a number of steps, so kWatchSteps calls are made to be sure
  // that one look falls after the save. The advance that follows lets the director bring in the
  // new scene.
  for (int step = 0; step < MapPlay::kWatchSteps; ++step) play.afterStep();
  director.advance(0.1);
  EXPECT_TRUE(play.everLoaded()) << play.lastError();
  ASSERT_TRUE(gameShown());

  writeMap("draft.tmx", shipped.substr(0, 300));
  for (int step = 0; step < MapPlay::kWatchSteps; ++step) play.afterStep();
  director.advance(0.1);
  EXPECT_FALSE(play.lastError().empty());
  // A failed reload must not replace the running scene; everything reached so far stays playable.
  EXPECT_TRUE(gameShown()) << "the last good level plays on under the message";
  // Two children are the level and the message laid over it. A third would mean that something was
  // added without the old being taken away.
  EXPECT_EQ(director.getRunningScene()->getChildren().size(), 2u);
}

}  // namespace
