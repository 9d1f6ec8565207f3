// In-level boosters: prices per purchase and their reset with a new screen, the tutorial card of the
// first purchase, the no-coins prompt, the lock while a move resolves, the hammer, the fruit booster,
// arming one over the other, and the shuffle.
#include <gtest/gtest.h>

#include <algorithm>

#include "popups/PopupLayer.h"
#include "engine/Audio.h"
#include "engine/Control.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "board/GuideTestSupport.h"
#include "progress/GameData.h"

namespace {

// A board with no line of three: colours 1..4 laid so that no row or column repeats three times, and
// one move ((7, 7) into column 8), so the level's first search finds a hint.
int plainColour(int x, int y) { return x == 7 && y == 7 ? 1 : 1 + (x + 2 * y) % 4; }

class Boosters : public guidetest::GuideFixture {
 protected:
  // A screen on stage 20 (no guide of its own, booster bar shown) over the plain board, with `coins`.
  GameScene* playPlain(int coins, GameScene::BoardFiller extra = {}) {
    GameData::getInstance()->setCoinsCount(coins);
    buildWith(boardtest::makeLevel(20, LevelItem::kPassScore, 6), "random.tmx", [extra](GameScene& s) {
      for (int x = 0; x < 9; ++x) {
        for (int y = 0; y < 9; ++y) {
          s.cells.setMask(GameScene::cellIndex(x, y), 1);
          s.markCellShape(x, y);
          s.addCandy(x, y, plainColour(x, y), 0);
        }
        s.cells.setRole(GameScene::cellIndex(x, 8), GameScene::kRoleStart);  // every column refills
      }
      if (extra) extra(s);
    });
    if (!screen) return nullptr;
    EXPECT_TRUE(runUntilPlayable());
    clearReports();
    engine::Audio::getInstance().clearRecord();
    return screen;
  }
  int coins() const { return GameData::getInstance()->getCoinsCount(); }
  std::string priceLabel(int tag) const {
    auto* label = dynamic_cast<engine::Label*>(screen->display.layerBottom->getChildByTag(tag));
    return label ? label->getString() : "(no label)";
  }
  bool enabled(int tag) const {
    auto* button = dynamic_cast<engine::Control*>(screen->display.layerBottom->getChildByTag(tag));
    return button && button->isEnabled();
  }
  // The no-coins prompt hands over to the coin shop as soon as it shows: some popup is up.
  bool hasCoinsPopup() const {
    for (const auto& child : screen->getChildren())
      if (dynamic_cast<PopupLayer*>(child.get())) return true;
    return false;
  }
  // Runs until the move lock is released (the end of turn ran).
  bool settle() {
    return engine::Director::getInstance().advanceUntil([this] { return !screen->turn.poping; }, 10);
  }
  bool hasReport(const std::string& line) const {
    const std::vector<std::string> lines = reports();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

TEST_F(Boosters, TheHammerCostsFiveMoreEachTimeInALevelAndStartsAgainWithTheNext) {
  ASSERT_TRUE(playPlain(100));
  EXPECT_EQ(priceLabel(GameScene::kTagHammerPrice), "10");
  const int expectedPrices[] = {10, 15, 20};
  int left = 100;
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(screen->propPrice(GameScene::kTagHammer), expectedPrices[k]);
    screen->onBoosterButton(GameScene::kTagHammer);
    left -= expectedPrices[k];
    EXPECT_EQ(coins(), left);
    EXPECT_EQ(screen->boosters.m_propType, GameScene::kPropHammer);
    EXPECT_FALSE(enabled(GameScene::kTagHammer));
    EXPECT_EQ(priceLabel(GameScene::kTagHammerPrice), std::to_string(expectedPrices[k] + 5));
    ASSERT_TRUE(screen->useArmedProp(screen->candyAt(k, 0)));
    EXPECT_TRUE(enabled(GameScene::kTagHammer));
    ASSERT_TRUE(settle());
  }
  EXPECT_EQ(screen->boosters.hammerBought, 3);
  EXPECT_EQ(screen->goals.propsUsed, 3);
  EXPECT_TRUE(hasReport("onPurchase hammer 20"));
  EXPECT_TRUE(hasReport("logEvent click_prop type=hammer"));

  // The next attempt starts at the first prices again.
  ASSERT_TRUE(playPlain(100));
  EXPECT_EQ(screen->propPrice(GameScene::kTagHammer), 10);
  EXPECT_EQ(screen->propPrice(GameScene::kTagFruit), 15);
  EXPECT_EQ(screen->propPrice(GameScene::kTagShuffle), 5);
}

TEST_F(Boosters, OnlyTheFirstHammerEverShowsItsTutorialCard) {
  ASSERT_TRUE(playPlain(100));
  // Stage 20 has no guide steps: its guide ended at once.
  ASSERT_TRUE(!screen->display.guideLayer || !screen->display.guideLayer->isActive());
  screen->onBoosterButton(GameScene::kTagHammer);
  ASSERT_NE(screen->display.guideLayer, nullptr);
  ASSERT_TRUE(screen->display.guideLayer->getCurrent());
  EXPECT_EQ(screen->display.guideLayer->getCurrent()->textId, 1003);
  EXPECT_TRUE(GameData::getInstance()->isPropIntroed(1003));
  // The card takes the tap that closes it; the hammer stays armed for the next touch.
  tap(engine::Vec2(5, 5));
  EXPECT_FALSE(screen->display.guideLayer->isActive());
  EXPECT_EQ(screen->boosters.m_propType, GameScene::kPropHammer);
  GuideLayer* card = screen->display.guideLayer;
  ASSERT_TRUE(screen->useArmedProp(screen->candyAt(4, 4)));
  ASSERT_TRUE(settle());
  screen->advanceGuide();  // the end of turn takes the ended card off the screen
  EXPECT_EQ(screen->display.guideLayer, nullptr);
  for (const auto& child : screen->getChildren()) EXPECT_NE(child.get(), card);
  screen->onBoosterButton(GameScene::kTagHammer);
  EXPECT_EQ(screen->display.guideLayer, nullptr);
}

TEST_F(Boosters, ShortOfCoinsOpensTheNoCoinsPromptAndChangesNothingElse) {
  ASSERT_TRUE(playPlain(9));
  EXPECT_FALSE(hasCoinsPopup());
  screen->onBoosterButton(GameScene::kTagHammer);
  EXPECT_TRUE(hasCoinsPopup());
  EXPECT_EQ(coins(), 9);
  EXPECT_EQ(screen->boosters.m_propType, GameScene::kPropNone);
  EXPECT_EQ(screen->boosters.hammerBought, 0);
  EXPECT_FALSE(GameData::getInstance()->isPropIntroed(1003));
  EXPECT_TRUE(hasReport("logEvent click_prop type=hammer"));
  EXPECT_FALSE(hasReport("onPurchase hammer 10"));
}

TEST_F(Boosters, PressedWhileAMoveResolvesOnlyClicks) {
  ASSERT_TRUE(playPlain(100));
  screen->turn.setMoveLock(true);
  for (int tag : {GameScene::kTagHammer, GameScene::kTagFruit, GameScene::kTagShuffle})
    screen->onBoosterButton(tag);
  EXPECT_EQ(coins(), 100);
  EXPECT_EQ(screen->boosters.m_propType, GameScene::kPropNone);
  EXPECT_EQ(screen->boosters.shuffleBought, 0);
  EXPECT_TRUE(reports().empty());
  const std::vector<std::string> sounds = engine::Audio::getInstance().recordedEffects();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "sounds/button_click.wav"), 3);
}

TEST_F(Boosters, TheHammerRemovesOnePieceWithoutTakingAMoveAndSparesFruit) {
  ASSERT_TRUE(playPlain(100, [](GameScene& s) {
    s.cells.board[GameScene::cellIndex(2, 8)]->removeFromParent();
    s.cells.setPiece(GameScene::cellIndex(2, 8), nullptr);
    s.addCandy(2, 8, PieceType::kFruitA, Power::kPlain);
  }));
  const int moves = screen->goals.leftStep;
  screen->onBoosterButton(GameScene::kTagHammer);
  EXPECT_FALSE(screen->useArmedProp(screen->candyAt(2, 8)));
  EXPECT_EQ(screen->boosters.m_propType, GameScene::kPropHammer);
  Candy* target = screen->candyAt(5, 5);
  ASSERT_TRUE(screen->useArmedProp(target));
  EXPECT_TRUE(screen->turn.poping);
  EXPECT_FALSE(screen->isObjectValid(target));
  ASSERT_TRUE(settle());
  EXPECT_EQ(screen->goals.leftStep, moves);
  EXPECT_EQ(screen->boosters.m_propType, GameScene::kPropNone);
  EXPECT_NE(screen->candyAt(5, 5), nullptr);  // refilled
  EXPECT_TRUE(hasReport("onUse hammer"));
}

TEST_F(Boosters, TheFruitBoosterStripesAPlainPieceAndIgnoresABomb) {
  ASSERT_TRUE(playPlain(100, [](GameScene& s) {
    s.cells.board[GameScene::cellIndex(3, 3)]->setType(plainColour(3, 3), Power::kBomb);
  }));
  const int moves = screen->goals.leftStep;
  screen->onBoosterButton(GameScene::kTagFruit);
  EXPECT_EQ(coins(), 85);
  EXPECT_EQ(screen->goals.propsUsed, 100);
  EXPECT_FALSE(enabled(GameScene::kTagFruit));
  EXPECT_FALSE(screen->useArmedProp(screen->candyAt(3, 3)));
  EXPECT_EQ(screen->candyAt(3, 3)->power, Power::kBomb);
  EXPECT_EQ(screen->boosters.m_propType, GameScene::kPropFruit);
  Candy* plain = screen->candyAt(4, 4);
  const int colour = plain->type;
  ASSERT_TRUE(screen->useArmedProp(plain));
  EXPECT_EQ(plain->type, colour);
  EXPECT_EQ(plain->power, Power::kRowStripe);
  EXPECT_EQ(screen->boosters.m_propType, GameScene::kPropNone);
  EXPECT_TRUE(enabled(GameScene::kTagFruit));
  EXPECT_FALSE(screen->turn.poping);
  EXPECT_EQ(screen->goals.leftStep, moves);
  EXPECT_TRUE(hasReport("onUse fruit"));
}

TEST_F(Boosters, TheLastBoosterBoughtIsTheArmedOneAndBothAreSpent) {
  ASSERT_TRUE(playPlain(100));
  screen->onBoosterButton(GameScene::kTagHammer);
  screen->onBoosterButton(GameScene::kTagFruit);
  EXPECT_EQ(screen->boosters.m_propType, GameScene::kPropFruit);
  EXPECT_EQ(coins(), 75);
  EXPECT_TRUE(enabled(GameScene::kTagHammer));
  EXPECT_FALSE(enabled(GameScene::kTagFruit));
  EXPECT_EQ(screen->goals.propsUsed, 101);
  // The piece the fruit booster takes becomes a stripe; nothing is hammered.
  Candy* piece = screen->candyAt(1, 1);
  ASSERT_TRUE(screen->useArmedProp(piece));
  EXPECT_TRUE(screen->isObjectValid(piece));
  EXPECT_EQ(piece->power, Power::kRowStripe);
}

TEST_F(Boosters, TheShuffleRecoloursPlainPiecesWithoutLinesAndKeepsSpecials) {
  ASSERT_TRUE(playPlain(100, [](GameScene& s) {
    s.cells.board[GameScene::cellIndex(0, 0)]->setType(1, Power::kColumnStripe);
  }));
  screen->onBoosterButton(GameScene::kTagShuffle);
  EXPECT_EQ(coins(), 95);
  EXPECT_EQ(screen->boosters.shuffleBought, 1);
  EXPECT_EQ(screen->goals.propsUsed, 10000);
  EXPECT_EQ(screen->boosters.m_propType, GameScene::kPropNone);
  EXPECT_EQ(priceLabel(GameScene::kTagShufflePrice), "10");
  EXPECT_EQ(screen->candyAt(0, 0)->power, Power::kColumnStripe);
  EXPECT_EQ(screen->candyAt(0, 0)->type, 1);
  for (int x = 0; x < 9; ++x) {
    for (int y = 0; y < 9; ++y) {
      const Candy* c = screen->candyAt(x, y);
      ASSERT_NE(c, nullptr);
      EXPECT_TRUE(c->type >= 1 && c->type <= 6);
      if (x >= 2) {
        EXPECT_FALSE(c->type == screen->candyAt(x - 1, y)->type && c->type == screen->candyAt(x - 2, y)->type)
            << "row line ending at " << x << "," << y;
      }
      if (y >= 2) {
        EXPECT_FALSE(c->type == screen->candyAt(x, y - 1)->type && c->type == screen->candyAt(x, y - 2)->type)
            << "column line ending at " << x << "," << y;
      }
    }
  }
  EXPECT_TRUE(hasReport("onPurchase shuffle 5"));
  EXPECT_TRUE(hasReport("onUse shuffle"));
  EXPECT_TRUE(hasReport("logEvent click_prop type=shuffle"));
  // The pieces grow back in.
  engine::Director::getInstance().advance(1.0);
  EXPECT_FLOAT_EQ(screen->candyAt(4, 4)->getScale(), 1.0f);
}

}  // namespace
