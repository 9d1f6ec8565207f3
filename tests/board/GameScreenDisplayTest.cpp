// The game screen's face: moves or clock, goal panels, stars, coins, floating score labels, the
// slide-in, the goal banner and what the intro's end allows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/BoardTestSupport.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"
#include "popups/PauseLayer.h"
#include "screens/LevelLayer.h"
#include "progress/GameData.h"
#include "services/LocalizedText.h"

namespace {

using boardtest::makeLevel;

// The marker text makes a null or wrongly typed node fail the string comparison with a readable
// value, since dynamic_cast of null is null as well.
std::string textOf(engine::Node* label) {
  if (auto* ttf = dynamic_cast<engine::Label*>(label)) return ttf->getString();
  if (auto* atlas = dynamic_cast<engine::LabelAtlas*>(label)) return atlas->getString();
  return "<not a label>";
}

class GameScreenDisplayTest : public boardtest::BoardFixture {
 protected:
  // Reads the panels through screen without a check, so build() must have succeeded first. Tests
  // assert the size before they index the result.
  std::vector<engine::Node*> visiblePanels() const {
    std::vector<engine::Node*> shown;
    for (engine::Node* panel : {screen->display.layerTargetScore, screen->display.layerTargetIce,
                                screen->display.layerTargetFruit, screen->display.layerTargetRation}) {
      if (panel->isVisible()) shown.push_back(panel);
    }
    return shown;
  }
  // The goal banner is taken to be the first child of topLayer. Null means that layer is empty,
  // before the banner arrives or after it has left.
  engine::Node* banner() const {
    return screen->display.topLayer->getChildrenCount() ? screen->display.topLayer->getChildren()[0].get()
                                                        : nullptr;
  }
};

TEST_F(GameScreenDisplayTest, EachGoalTypeShowsItsOwnPanel) {
  struct Case {
    int passType;
    engine::Node* DisplayNodes::*panel;
  };
  // Pointers to members, because each case builds a new screen and the panel has to be looked up
  // in that one. Type 4 is absent: a time level shares the score panel and has its own test below.
  const Case cases[] = {{1, &DisplayNodes::layerTargetScore},
                        {2, &DisplayNodes::layerTargetIce},
                        {3, &DisplayNodes::layerTargetFruit},
                        {5, &DisplayNodes::layerTargetRation}};
  for (const Case& c : cases) {
    build(makeLevel(30, c.passType, 5), "random.tmx");
    // ASSERT rather than EXPECT, since the next line reads element 0.
    ASSERT_EQ(visiblePanels().size(), 1u) << "passtype " << c.passType;
    EXPECT_EQ(visiblePanels()[0], screen->display.*c.panel) << "passtype " << c.passType;
    EXPECT_EQ(textOf(screen->display.lbLeftStep), "20");
  }
  // The loop ended on a type 5 screen, so a score level is built again to read its target, the
  // one-star score.
  build(makeLevel(30, 1, 5), "random.tmx");
  EXPECT_EQ(textOf(screen->display.layerTargetScore->getChildByTag(0)), "1000");
}

TEST_F(GameScreenDisplayTest, TimeLevelShowsTheClockTheScoreToReachAnEmptyBannerAndTicksAfterTheIntro) {
  build(makeLevel(30, 4, 5), "random.tmx");
  // The clock shows minutes and seconds: 120 seconds read "02:00".
  EXPECT_EQ(textOf(screen->display.lbLeftStep), "02:00");
  // The goal is the one-star score before the clock runs out, so the target shows it; the banner's
  // picture carries the two minutes.
  ASSERT_EQ(visiblePanels().size(), 1u);
  EXPECT_EQ(visiblePanels()[0], screen->display.layerTargetScore);
  EXPECT_EQ(textOf(screen->display.layerTargetScore->getChildByTag(0)), "1000");
  engine::Director::getInstance().runWithScene(scene.get());
  engine::Director::getInstance().advance(0.1);
  ASSERT_NE(banner(), nullptr);
  EXPECT_EQ(textOf(banner()->getChildByTag(0)), "");
  // The clock must not run while the intro plays, or the player would lose time before the board
  // takes input.
  EXPECT_FALSE(screen->isScheduled("onUpdate"));
  ASSERT_TRUE(engine::Director::getInstance().advanceUntil([&] { return screen->turn.hasShowIn; }, 10));
  EXPECT_TRUE(screen->isScheduled("onUpdate"));
  // Slightly more than two seconds, so that the second tick has surely happened: 120 - 2 = 118,
  // shown as "01:58".
  engine::Director::getInstance().advance(2.05);
  EXPECT_EQ(screen->goals.lefttime, 118);
  EXPECT_EQ(textOf(screen->display.lbLeftStep), "01:58");
}

TEST_F(GameScreenDisplayTest, CollectPanelShowsOneSlotPerTargetUpToThree) {
  auto level = makeLevel(30, 5, 5);
  level->data[LevelItem::kCollectCount] = 2;
  // Target k has its code at kCollectCode1 + k and its amount at kCollectAmount1 + k. They are
  // filled in before build(), which sets up the panel from them.
  level->data[LevelItem::kCollectCode1] = 3;
  level->data[LevelItem::kCollectCode1 + 1] = 77;
  level->data[LevelItem::kCollectAmount1] = 20;
  level->data[LevelItem::kCollectAmount1 + 1] = 4;
  build(level, "random.tmx");
  engine::Node* panel = screen->display.layerTargetRation;
  // Slot k uses tag 2k for its icon and 2k + 1 for its count, so two targets show tags 0 to 3 and
  // leave 4 and 5 hidden.
  for (int tag : {0, 1, 2, 3}) EXPECT_TRUE(panel->getChildByTag(tag)->isVisible()) << tag;
  for (int tag : {4, 5}) EXPECT_FALSE(panel->getChildByTag(tag)->isVisible()) << tag;
  EXPECT_EQ(panel->getChildByTag(0)->getScale(), GameScene::kCollectIconScale);
  // Compares texture pointers, which works because the cache hands out one shared texture per
  // path.
  EXPECT_EQ(dynamic_cast<engine::Sprite*>(panel->getChildByTag(2))->getTexture(),
            engine::TextureCache::getInstance().addImage("share/target/candy77.png").get());
  EXPECT_EQ(textOf(panel->getChildByTag(1)), "20");
  EXPECT_EQ(textOf(panel->getChildByTag(3)), "4");
  // Index 1 is the second target, so its count is the label with tag 3.
  screen->goals.setTargetLeft(1, -3);
  screen->updateTargetShow();
  EXPECT_EQ(textOf(panel->getChildByTag(3)), "0") << "a count below zero shows 0";
}

TEST_F(GameScreenDisplayTest, FourCollectTargetsFillThreeSlotsAndAreLogged) {
  std::vector<std::string> warnings;
  // The sink holds a reference to the local vector and is in place before build(), where the
  // warning is expected.
  engine::setLogSink([&](engine::LogLevel level, const std::string& line) {
    if (level == engine::LogLevel::Warn) warnings.push_back(line);
  });
  auto level = makeLevel(30, 5, 5);
  level->data[LevelItem::kCollectCount] = 4;
  for (int k = 0; k < 4; ++k) {
    // The codes become 1 to 4 and the amounts 10 to 13, so each count tells which target it came
    // from.
    level->data[LevelItem::kCollectCode1 + k] = k + 1;
    level->data[LevelItem::kCollectAmount1 + k] = 10 + k;
  }
  // A node tagged 6 or 7 in the panel must not be touched: there is no fourth slot.
  build(level, "random.tmx");
  // Taken off before the test can leave: a sink left behind would write into a vector that no
  // longer exists.
  engine::setLogSink(nullptr);
  engine::Node* panel = screen->display.layerTargetRation;
  for (int tag = 0; tag <= 5; ++tag) EXPECT_TRUE(panel->getChildByTag(tag)->isVisible()) << tag;
  EXPECT_FALSE(panel->getChildByTag(6)->isVisible()) << "no fourth icon is shown";
  EXPECT_EQ(textOf(panel->getChildByTag(7)), "untouched") << "no fourth count is written";
  // A refresh after the build must respect the same limit of three slots, so tag 7 is read once
  // more.
  screen->updateTargetShow();
  EXPECT_EQ(textOf(panel->getChildByTag(7)), "untouched");
  // Tag 5 is the count of slot 2, the third target: 10 + 2 = 12.
  EXPECT_EQ(textOf(panel->getChildByTag(5)), "12");
  EXPECT_EQ(screen->goals.targetLeft[3], 13) << "the fourth counter is still kept";
  bool logged = false;
  for (const std::string& line : warnings) logged = logged || line.find("4 collect targets") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(GameScreenDisplayTest, StarsLightByTheThresholds) {
  build(makeLevel(30, 1, 5), "random.tmx");
  auto& textures = engine::TextureCache::getInstance();
  // Fetched once through the cache, so that each star's texture can be compared by pointer with
  // the lit and the unlit picture.
  const engine::Texture* lit = textures.addImage("images/xxx2.png").get();
  const engine::Texture* unlit = textures.addImage("images/xxx1.png").get();
  struct Case {
    int score, stars;
  };
  // The thresholds are 1000, 2000 and 3000. 999 and 2999 sit one point below a threshold, to show
  // that a star lights on reaching the score and not before.
  for (const Case& c : {Case{0, 0}, Case{999, 0}, Case{1000, 1}, Case{2000, 2}, Case{2999, 2}, Case{3000, 3}}) {
    screen->goals.setScore(c.score);
    screen->updateScore();
    EXPECT_EQ(textOf(screen->display.lbScore), std::to_string(c.score));
    EXPECT_EQ(screen->getStars(), c.stars) << c.score;
    for (int tag = 0; tag < 3; ++tag) {
      auto* star = dynamic_cast<engine::Sprite*>(screen->display.layerStars->getChildByTag(tag));
      // Stars light from tag 0 upwards: a score of 2000 gives two stars, so tags 0 and 1 are lit
      // and tag 2 is not.
      EXPECT_EQ(star->getTexture(), tag < c.stars ? lit : unlit) << "score " << c.score << " star " << tag;
    }
  }
}

TEST_F(GameScreenDisplayTest, IceAndFruitCountersShowDoneOverTotal) {
  build(makeLevel(30, 2, 5), "ice.tmx");
  // The map starts with 6 ice, so 2 left means 6 - 2 = 4 done, shown as "4/6".
  screen->goals.setIceLeft(2);
  screen->updateTargetShow();
  EXPECT_EQ(textOf(screen->display.layerTargetIce->getChildByTag(0)), "4/6");

  auto fruit = makeLevel(30, 3, 5);
  fruit->data[LevelItem::kFruitA] = 3;
  fruit->data[LevelItem::kFruitB] = 2;
  build(fruit, "random.tmx");
  EXPECT_EQ(textOf(screen->display.layerTargetFruit->getChildByTag(1)), "0/3");
  // The first count goes below zero on purpose. It is held at 0, so the label reads 3 - 0 = "3/3"
  // and not "4/3"; the second reads 2 - 1 = "1/2".
  screen->goals.setFruitLeft({-1, 1});
  screen->updateTargetShow();
  EXPECT_EQ(screen->goals.leftFruit[0], 0);
  EXPECT_EQ(textOf(screen->display.layerTargetFruit->getChildByTag(1)), "3/3") << "never above the total";
  EXPECT_EQ(textOf(screen->display.layerTargetFruit->getChildByTag(3)), "1/2");
}

TEST_F(GameScreenDisplayTest, CoinsAndScoreLabelsPerCell) {
  // Set before build(), so the new screen reads this amount for its coin label.
  GameData::getInstance()->setCoinsCount(73);
  build(makeLevel(30, 1, 4), "columns.tmx");
  EXPECT_EQ(textOf(screen->display.lbCoins), "Coins: 73") << "in the player's language";
  EXPECT_EQ(screen->display.scoreLayer->getChildrenCount(), 6u * 9u) << "one label per existing cell";
  // Score labels are tagged with their cell index, which is how the label of one cell is found.
  auto* label = dynamic_cast<engine::LabelAtlas*>(
      screen->display.scoreLayer->getChildByTag(GameScene::cellIndex(3, 2)));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "12");
  EXPECT_FALSE(label->isVisible());
  EXPECT_EQ(label->getPosition().x, GameScene::xyToBoxPos(3, 2).x);
  // This map has no cell at (0, 0), so no label may exist for it.
  EXPECT_EQ(screen->display.scoreLayer->getChildByTag(GameScene::cellIndex(0, 0)), nullptr);
}

TEST_F(GameScreenDisplayTest, BoosterBarIsHiddenOnTheFirstSixLevels) {
  // The two levels on either side of the limit: 6 still hides the boosters, 7 shows them.
  for (int stage : {6, 7}) {
    build(makeLevel(stage, 1, 5), "random.tmx");
    for (int tag : {1, 2, 3, 11, 12, 13, 14}) {
      EXPECT_EQ(screen->display.layerBottom->getChildByTag(tag)->isVisible(), stage > 6)
          << stage << " tag " << tag;
    }
    // Tag 4 in the same bar does not follow that rule and stays visible on both levels.
    EXPECT_TRUE(screen->display.layerBottom->getChildByTag(4)->isVisible());
  }
}

TEST_F(GameScreenDisplayTest, LoadingAsksForTheAdAndBecomingActivePlaysMusicAndSlidesIn) {
  // Cleared before the build, so that record[0] further down is the first sound of this screen.
  engine::Audio::getInstance().clearRecord();
  build(makeLevel(30, 1, 5), "random.tmx");
  const std::vector<HostMessage> sent = (*transport)->messages();
  // The ad request goes out during the build: the scene is not running yet when the messages are
  // read.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].name, "startAd");
  ASSERT_TRUE(sent[0].params.has_value());
  EXPECT_EQ(*sent[0].params, (HostParams{{"true", "show"}}));

  // The resting position, read before the scene runs, because becoming active moves the layer
  // aside to slide it in.
  const float home = screen->display.bottomLayer->getPositionX();
  engine::Director::getInstance().runWithScene(scene.get());
  engine::Director::getInstance().advance(1.0 / 60);
  EXPECT_GT(screen->display.bottomLayer->getPositionX(), home + 100);
  // The clip node has to travel with the bottom layer, both on the way and at rest.
  EXPECT_FLOAT_EQ(screen->display.clipNode->getPositionX(), screen->display.bottomLayer->getPositionX());
  engine::Director::getInstance().advance(0.6);
  EXPECT_FLOAT_EQ(screen->display.bottomLayer->getPositionX(), home);
  EXPECT_FLOAT_EQ(screen->display.clipNode->getPositionX(), home);
  const auto& record = engine::Audio::getInstance().record();
  ASSERT_FALSE(record.empty());
  EXPECT_EQ(record[0].kind, engine::AudioEventKind::PlayMusic);
  EXPECT_EQ(record[0].file, "sounds/bg2.mp3");
  EXPECT_TRUE(record[0].loop);
}

TEST_F(GameScreenDisplayTest, MusicSwitchedOffStaysSilent) {
  // The switch is set before the screen exists, so the whole start is covered, up to the moment
  // the board takes input.
  GameData::getInstance()->setMusicOn(false);
  engine::Audio::getInstance().clearRecord();
  build(makeLevel(30, 1, 5), "random.tmx");
  ASSERT_TRUE(runUntilPlayable());
  for (const engine::AudioEvent& e : engine::Audio::getInstance().record()) {
    EXPECT_NE(e.kind, engine::AudioEventKind::PlayMusic);
  }
}

TEST_F(GameScreenDisplayTest, BannerDropsInWaitsAndLeavesThenInputCounts) {
  build(makeLevel(30, 1, 5), "random.tmx");
  engine::Director& director = engine::Director::getInstance();
  const engine::Size window = director.getWinSize();
  director.runWithScene(scene.get());
  // Long enough for the banner to exist, short enough that it has not yet dropped below the top
  // edge.
  director.advance(0.25);
  engine::Node* shown = banner();
  ASSERT_NE(shown, nullptr);
  EXPECT_GT(shown->getPositionY(), window.height) << "starts above the top edge";
  std::string expected = LocalizedText("game_ts_score");
  // ASSERT, because replace() with npos as its position would throw instead of failing the check.
  ASSERT_NE(expected.find("%d"), std::string::npos) << "the text is a format with the one-star score";
  expected.replace(expected.find("%d"), 2, "1000");
  EXPECT_EQ(textOf(shown->getChildByTag(0)), expected);
  // 0.25 + 1.5 = 1.75 seconds in, the banner rests at half the window height and input is still
  // closed.
  director.advance(1.5);
  EXPECT_FLOAT_EQ(shown->getPositionY(), window.height / 2);
  EXPECT_FALSE(screen->turn.hasShowIn);
  ASSERT_TRUE(director.advanceUntil([&] { return screen->turn.hasShowIn; }, 5));
  // The whole intro takes about 3.5 seconds; the tolerance of 0.1 leaves room for the size of a
  // frame.
  EXPECT_NEAR(director.getTotalTime(), 3.5, 0.1);
  // From here on banner() would return null, and the pointer in shown must not be used any more.
  EXPECT_EQ(screen->display.topLayer->getChildrenCount(), 0u) << "the banner is removed";
  EXPECT_FALSE(screen->isScheduled("onUpdate")) << "only time levels tick";
}

TEST_F(GameScreenDisplayTest, BackKeyBeforeTheFirstMoveOpensSettingsAndBackThereLeavesTheLevel) {
  build(makeLevel(30, 1, 5), "random.tmx");
  ASSERT_TRUE(runUntilPlayable());
  engine::TouchDispatcher::getInstance().backKeyPressed();
  engine::Node* settings = nullptr;
  // The settings popup is found by its type among the screen's direct children.
  for (const auto& child : screen->getChildren()) {
    if (dynamic_cast<PauseLayer*>(child.get())) settings = child.get();
  }
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->getLocalZOrder(), GameScene::kPopupDepth);

  // The second back arrives while the settings are open and no move has been made, so it leaves
  // the level directly.
  screen->onBack();
  // Gives the director time to switch scenes before the running scene is read.
  engine::Director::getInstance().advance(1.0 / 30);
  engine::Scene* now = engine::Director::getInstance().getRunningScene();
  ASSERT_NE(now, scene.get()) << "no quit popup: the level is left";
  bool onTheMap = false;
  for (const auto& child : now->getChildren())
    if (dynamic_cast<LevelLayer*>(child.get())) onTheMap = true;
  // The map is recognised by a LevelLayer directly under the new scene, because a changed scene
  // alone would not tell where the player went.
  EXPECT_TRUE(onTheMap) << "a normal level not begun goes back to the level map";
}

}  // namespace
