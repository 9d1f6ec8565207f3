// Effects and cascades that meet moving, waiting or already removed pieces: a special fires once, a
// waiting bomb blasts only while it holds its cell, timed effects hold the turn open, and nothing reads
// a piece that has gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runners/BoardScenario.h"
#include "board/BoardTestSupport.h"
#include "engine/Actions.h"
#include "engine/Director.h"

namespace {

using engine::Director;

class EffectSafetyTest : public boardtest::BoardFixture {
 protected:
  // A playable screen of the given rows (bottom row first, the rest holes).
  GameScene* play(const std::vector<std::string>& rowsFromBottom) {
    const std::string board = boardtest::boardRowsJson(rowsFromBottom);
    const std::string text =
        R"({"level": {"stageid": 50, "move": 20, "onestar": 1000, "twostar": 2000, "threestar": 3000,
            "passtype": 1, "fruit": "0,0", "candy": "0", "candynum": 6}, "seed": 3, "board": )" +
        board + "}";
    return boardtest::playScenarioText(run, text);
  }

  // Sets a piece moving as a fall does: busy, listed, with a long fall action under the fall tag.
  static void setMoving(GameScene* s, Candy* candy) {
    candy->busy = true;
    s->turn.movingCandies.emplace_back(candy);
    engine::RefPtr<engine::MoveBy> fall = engine::MoveBy::create(10.0, engine::Vec2(0, -1));
    fall->setTag(102);
    candy->runAction(fall.get());
  }

  // Whether a list of the turn (moving pieces, waiting bombs) holds the piece.
  template <typename List>
  static bool listed(const List& list, const Candy* candy) {
    for (const auto& entry : list) {
      if (entry.get() == candy) return true;
    }
    return false;
  }

  bool rest() {
    return Director::getInstance().advanceUntil(
        [this] { return !run.screen()->turn.poping && Director::getInstance().isAtRest(); }, 60);
  }

  ScenarioRun run;
};

TEST_F(EffectSafetyTest, TwoMovingRowStripesInOneRowFireOnceEach) {
  GameScene* s = play({"1h 2 3 4h 5 6"});
  ASSERT_NE(s, nullptr);
  Candy* first = s->candyAt(0, 0);
  Candy* second = s->candyAt(3, 0);
  setMoving(s, first);
  setMoving(s, second);
  s->turn.setMoveLock(true);
  s->popH(0, 0);  // used to strike each other for ever
  for (int x = 0; x < 6; ++x) EXPECT_EQ(s->candyAt(x, 0), nullptr) << "column " << x;
  EXPECT_FALSE(listed(s->turn.movingCandies, first));
  EXPECT_FALSE(listed(s->turn.movingCandies, second));
  EXPECT_EQ(s->goals.removedCount, 6);
}

TEST_F(EffectSafetyTest, MovingBombLeavesItsCellToTheWaitingBomb) {
  GameScene* s = play({"2 3 4", "5 1b 6", "3 4 5"});
  ASSERT_NE(s, nullptr);
  Candy* bomb = s->candyAt(1, 1);
  setMoving(s, bomb);
  s->turn.setMoveLock(true);
  s->popBZ(1, 1);
  Candy* waiting = s->candyAt(1, 1);
  ASSERT_NE(waiting, nullptr);
  EXPECT_NE(waiting, bomb);
  EXPECT_EQ(waiting->power, Power::kBomb);
  EXPECT_EQ(waiting->state, 1);
  EXPECT_FALSE(s->isObjectValid(bomb));
  EXPECT_FALSE(listed(s->turn.movingCandies, bomb));
  ASSERT_EQ(s->turn.pendingBombs.size(), 1u);
  EXPECT_EQ(s->turn.pendingBombs.front().get(), waiting);
  for (int x = 0; x < 3; ++x) {
    for (int y = 0; y < 3; ++y) {
      if (x == 1 && y == 1) continue;
      EXPECT_EQ(s->candyAt(x, y), nullptr) << x << "," << y;
    }
  }
}

TEST_F(EffectSafetyTest, SettleBlastsOnlyBombsStillHoldingTheirCell) {
  GameScene* s = play({"2 3 4", "5 1b 6", "3 4 5"});
  ASSERT_NE(s, nullptr);
  s->turn.pendingBombs.emplace_back(s->candyAt(1, 1));
  // The bomb is matched away and another piece takes its cell before the board settles.
  s->candyAt(1, 1)->power = Power::kPlain;
  s->removeCandy(1, 1);
  s->addCandy(1, 1, 2, 0);
  s->turn.setMoveLock(true);
  EXPECT_TRUE(s->onClearEndFinish(1));
  EXPECT_TRUE(s->turn.pendingBombs.empty());
  for (int x = 0; x < 3; ++x) {
    for (int y = 0; y < 3; ++y) EXPECT_NE(s->candyAt(x, y), nullptr) << x << "," << y;
  }
}

TEST_F(EffectSafetyTest, BombsMadeBySettleBlastsWaitForTheNextSettle) {
  GameScene* s = play({"2 3 4 5", "5 1b 2b 6", "3 4 5 6"});
  ASSERT_NE(s, nullptr);
  Candy* waiting = s->candyAt(1, 1);
  waiting->state = 1;
  s->turn.pendingBombs.emplace_back(waiting);
  s->turn.setMoveLock(true);
  EXPECT_TRUE(s->onClearEndFinish(1));
  // The fresh bomb at (2, 1) went off once inside the blast; its own waiting bomb is left for later.
  ASSERT_EQ(s->turn.pendingBombs.size(), 1u);
  Candy* next = s->turn.pendingBombs.front().get();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->type, 2);
  EXPECT_EQ(next->state, 1);
  ASSERT_TRUE(rest());
  EXPECT_TRUE(s->turn.pendingBombs.empty());
  EXPECT_FALSE(s->isObjectValid(next));
}

TEST_F(EffectSafetyTest, ColourBombStrikesCellsLaterAndHoldsTheTurnOpen) {
  GameScene* s = play({"1c 3 5 3 6 3", "2 4 6 2 4 6", "1 1 2 1"});
  ASSERT_NE(s, nullptr);
  s->turn.setMoveLock(true);
  s->popCS(0, 0, 3);
  EXPECT_EQ(s->pendingEffects(), 1);
  EXPECT_FALSE(s->onClearEndFinish(1));
  // A piece of another colour takes a target cell before the strike: the strike aims at the cell.
  s->candyAt(5, 0)->type = 4;
  Director& director = Director::getInstance();
  director.advance(0.25);
  EXPECT_NE(s->candyAt(1, 0), nullptr);
  director.advance(0.1);
  EXPECT_EQ(s->candyAt(1, 0), nullptr);
  EXPECT_EQ(s->candyAt(3, 0), nullptr);
  EXPECT_EQ(s->candyAt(5, 0), nullptr);
  EXPECT_NE(s->candyAt(2, 0), nullptr);
  EXPECT_EQ(s->goals.leftStep, 20);
  EXPECT_TRUE(s->turn.poping);
  director.advance(0.1);
  EXPECT_EQ(s->pendingEffects(), 0);
  EXPECT_EQ(s->goals.leftStep, 19);
  ASSERT_TRUE(rest());
  EXPECT_EQ(s->goals.leftStep, 19);
}

TEST_F(EffectSafetyTest, MatchCheckOnARemovedPieceFindsNothing) {
  GameScene* s = play({"1 1 1 1 2"});
  ASSERT_NE(s, nullptr);
  engine::RefPtr<Candy> gone(s->candyAt(1, 0));
  s->removeCandy(1, 0);
  EXPECT_FALSE(s->getResult(gone.get(), 1));
  EXPECT_NE(s->candyAt(0, 0), nullptr);
  EXPECT_NE(s->candyAt(2, 0), nullptr);
  EXPECT_NE(s->candyAt(3, 0), nullptr);
}

TEST_F(EffectSafetyTest, SwapRefusesAMovingPiece) {
  GameScene* s = play({"1 2 1 1"});
  ASSERT_NE(s, nullptr);
  Candy* a = s->candyAt(0, 0);
  Candy* b = s->candyAt(1, 0);
  a->busy = true;
  s->swapCandy(a, b, false);
  EXPECT_FALSE(s->turn.poping);
  EXPECT_EQ(s->candyAt(0, 0), a);
  EXPECT_EQ(s->candyAt(1, 0), b);
}

TEST_F(EffectSafetyTest, ScreenTornDownMidCascadeLeavesNoCallbackBehind) {
  GameScene* s = play({"1 1 2 1 3", "4 5 6 2 3", "5 6 4 3 2", "6 4 5 2 3"});
  ASSERT_NE(s, nullptr);
  s->swapCandy(s->candyAt(3, 0), s->candyAt(2, 0), false);
  Director& director = Director::getInstance();
  director.advance(0.25);  // the line is gone and the pieces above are falling
  ASSERT_FALSE(s->turn.movingCandies.empty());
  director.runWithScene(engine::Scene::create().get());
  run = ScenarioRun();
  director.advance(1.0);
  SUCCEED();
}

}  // namespace
