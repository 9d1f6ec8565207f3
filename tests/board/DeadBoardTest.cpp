// A board with no move: the no-swap banner, the shuffle and its recolouring rules, the move lock held
// from the failed search until a search succeeds, the loss after five failed searches in a row, and
// the boosters' turns that leave a board to be searched again.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "board/HintFixture.h"
#include "popups/GameBackLayer.h"
#include "popups/GameFailLayer.h"

namespace {

// Colours 1..4 laid so that no line of three stands and no swap makes one.
int deadColour(int x, int y) { return 1 + (x + 2 * y) % 4; }

// The full board of deadColour, bottom row first, with some cells replaced by other tokens.
std::vector<std::string> fullBoard(const std::vector<std::pair<hinttest::Cell, std::string>>& replaced = {}) {
  std::vector<std::string> rows;
  for (int y = 0; y < 9; ++y) {
    std::string row;
    for (int x = 0; x < 9; ++x) {
      std::string token = std::to_string(deadColour(x, y));
      for (const auto& [cell, other] : replaced) {
        if (cell.x == x && cell.y == y) token = other;
      }
      row += (x ? " " : "") + token;
    }
    rows.push_back(row);
  }
  return rows;
}

class DeadBoard : public hinttest::HintFixture {
 protected:
  template <typename T>
  int popupsOf() const {
    int count = 0;
    for (const auto& child : screen->getChildren()) {
      if (dynamic_cast<T*>(child.get())) ++count;
    }
    return count;
  }
  // Drags that would be swaps on any open board: none of them may start one.
  void expectEveryDragRefused(const char* when) {
    const size_t before = logged("swapCandy");
    drag(1, 0, 40, 0);
    drag(4, 4, 0, 40);
    drag(8, 8, -40, 0);
    EXPECT_EQ(static_cast<size_t>(logged("swapCandy")), before) << "a swap started " << when;
  }
};

TEST_F(DeadBoard, ABoardWithNoMoveIsShuffledUnderTheLock) {
  // A lone stripe of a fifth colour among four: no line, no pair, nothing a swap would resolve.
  ASSERT_TRUE(play(fullBoard({{{4, 4}, "5s"}}), R"(, "candynum": 4)"));
  EXPECT_EQ(screen->turn.noSolutionCount, 1);
  EXPECT_TRUE(screen->turn.poping);
  Candy* stripe = screen->candyAt(4, 4);
  // The banner drops in over half a second, stays a second and leaves over half a second.
  advance(0.5);
  ASSERT_TRUE(bannerShown());
  expectEveryDragRefused("during the banner");
  const engine::Node* banner = screen->display.topLayer->getChildByName("noSwapBanner");
  const engine::Size window = engine::Director::getInstance().getWinSize();
  EXPECT_NEAR(banner->getPosition().y, window.height / 2, 1.0f) << "at the centre after 0.5 s";
  EXPECT_NEAR(banner->getPosition().x, window.width / 2, 1.0f);
  EXPECT_EQ(logged("shuffleCandys"), 0);
  advance(1.55);
  EXPECT_FALSE(bannerShown());
  EXPECT_EQ(logged("shuffleCandys"), 1);
  // The pieces grow back in, the stripe among them, keeping its kind; the lock is still held.
  EXPECT_EQ(stripe, screen->candyAt(4, 4));
  EXPECT_EQ(stripe->type, 5);
  EXPECT_EQ(stripe->power, Power::kColumnStripe);
  EXPECT_TRUE(screen->turn.poping);
  expectEveryDragRefused("during the shuffle");
  // One second after the shuffle the search runs again and finds a move on the new colours.
  ASSERT_TRUE(advanceUntil([&] { return !screen->turn.poping; }, 1.5));
  EXPECT_EQ(screen->turn.noSolutionCount, 0);
  EXPECT_NE(screen->turn.hintCandies[0].get(), nullptr);
  EXPECT_FALSE(screen->outcome.finished);
  EXPECT_EQ(logged("findSolutionRetry not find solution"), 1);
}

TEST_F(DeadBoard, FiveFailedSearchesInARowLoseTheLevelOnceWithoutAContinueOffer) {
  // Two pieces can never make a line: every search fails. Stage 50 would offer more moves at an
  // ordinary loss.
  ASSERT_TRUE(play({"1 2"}));
  ASSERT_TRUE(advanceUntil([&] { return screen->outcome.finished; }, 20));
  EXPECT_EQ(screen->turn.noSolutionCount, 5);
  EXPECT_EQ(logged("findSolutionRetry not find solution"), 5);
  EXPECT_EQ(logged("shuffleCandys"), 4) << "four shuffles that did not help";
  EXPECT_FALSE(screen->outcome.levelWon);
  EXPECT_TRUE(screen->outcome.isFinish);
  EXPECT_FALSE(screen->turn.poping) << "a lost level holds no lock";
  EXPECT_FALSE(bannerShown());
  ASSERT_NE(screen->display.topLayer->getChildByName("finishBanner"), nullptr) << "the failure banner";
  // The failure banner leads to the failed popup; nothing decides the level a second time.
  advance(5.0);
  EXPECT_EQ(popupsOf<GameFailLayer>(), 1);
  EXPECT_EQ(popupsOf<GameBackLayer>(), 0);
  EXPECT_EQ(logged("GameScene::decideLevel"), 1);
  EXPECT_EQ(logged("findSolutionRetry not find solution"), 5) << "no search after the loss";
}

TEST_F(DeadBoard, ALevelDecidedDuringTheBannerIsNotShuffled) {
  ASSERT_TRUE(play(fullBoard({{{4, 4}, "5s"}}), R"(, "candynum": 4)"));
  advance(1.0);
  ASSERT_TRUE(bannerShown());
  // The quit popup's 'end the level' decides the loss while the banner is still up.
  screen->failLevelAtOnce();
  advance(1.5);
  EXPECT_FALSE(bannerShown());
  EXPECT_EQ(logged("shuffleCandys"), 0);
  EXPECT_FALSE(screen->turn.poping);
  EXPECT_EQ(screen->candyAt(0, 0)->type, deadColour(0, 0));
}

TEST_F(DeadBoard, TimeThatRunsOutWhileTheShuffleHoldsTheLockEndsTheLevel) {
  ASSERT_TRUE(play(fullBoard({{{4, 4}, "5s"}}), R"(, "candynum": 4, "passtype": 4)"));
  ASSERT_TRUE(screen->turn.poping);
  screen->goals.setSecondsLeft(2);  // runs out during the banner
  advance(2.2);
  EXPECT_TRUE(screen->outcome.clockRanOut);
  EXPECT_FALSE(screen->outcome.finished) << "the move lock defers the end of turn";
  // The search after the shuffle releases the lock, and the end of turn it owes decides the level.
  ASSERT_TRUE(advanceUntil([&] { return screen->outcome.finished; }, 10));
  EXPECT_EQ(screen->goals.lefttime, 0);
}

// The recolouring of every plain piece, checked cell by cell in the order it is made: a new colour
// never repeats the two pieces lying beside it in one direction at that moment (cells already visited
// show their new colours, later ones their old).
TEST_F(DeadBoard, ShuffleRecoloursPlainPiecesOnlyAndNeverBesideTwoOfTheirColour) {
  using hinttest::Cell;
  const std::vector<std::pair<Cell, std::string>> specials = {
      {{0, 0}, "1s"}, {{1, 3}, "2h"}, {{2, 5}, "3b"}, {{3, 1}, "4c"}, {{4, 4}, "2l"}, {{5, 2}, "B2"},
      {{6, 6}, "FA"}, {{8, 0}, "X"},  {{8, 3}, "3t5"}, {{0, 8}, "1+"}, {{6, 0}, "3k"}, {{2, 2}, "Q"},
      {{7, 7}, "1"}};  // (7, 7) into column 8 is a move, so the level starts with a hint
  ASSERT_TRUE(play(fullBoard(specials)));
  ASSERT_FALSE(screen->turn.poping);
  std::array<int, 81> typeBefore{}, powerBefore{};
  for (int i = 0; i < 81; ++i) {
    typeBefore[i] = screen->cells.board[i]->type;
    powerBefore[i] = screen->cells.board[i]->power;
  }
  screen->shuffleCandys();
  EXPECT_TRUE(screen->turn.poping) << "the shuffle holds the lock until its later search";
  EXPECT_EQ(logged("shuffleCandys"), 1);
  int recoloured = 0;
  for (int i = 0; i < 81; ++i) {
    const Candy* piece = screen->cells.board[i];
    const int x = i / 9, y = i % 9;
    const bool plain = typeBefore[i] >= 1 && typeBefore[i] <= 6 && powerBefore[i] == 0;
    if (!plain) {
      EXPECT_EQ(piece->type, typeBefore[i]) << "(" << x << "," << y << ") keeps its type";
      EXPECT_EQ(piece->power, powerBefore[i]) << "(" << x << "," << y << ") keeps its power";
      continue;
    }
    EXPECT_EQ(piece->power, 0);
    EXPECT_GE(piece->type, 1);
    EXPECT_LE(piece->type, 6);
    if (piece->type != typeBefore[i]) ++recoloured;
    // The board as the recolouring of cell i saw it.
    auto seen = [&](int cx, int cy) {
      const int j = cx * 9 + cy;
      return j < i ? screen->cells.board[j]->type : typeBefore[j];
    };
    const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& d : steps) {
      const int fx = x + 2 * d[0], fy = y + 2 * d[1];
      if (fx < 0 || fx > 8 || fy < 0 || fy > 8) continue;
      const int far = seen(fx, fy), near = seen(x + d[0], y + d[1]);
      if (far >= 1 && far <= 6 && far == near) {
        EXPECT_NE(piece->type, far) << "(" << x << "," << y << ") took the colour of the two beside it";
      }
    }
  }
  EXPECT_GT(recoloured, 20);
  // Every piece starts transparent at half size and has grown back in within 0.65 s.
  for (const Candy* piece : screen->cells.board) {
    EXPECT_EQ(piece->getOpacity(), 0);
    EXPECT_FLOAT_EQ(piece->getScale(), 0.5f);
  }
  advance(0.7);
  for (const Candy* piece : screen->cells.board) {
    EXPECT_EQ(piece->getOpacity(), 255);
    EXPECT_FLOAT_EQ(piece->getScale(), 1.0f);
  }
  EXPECT_TRUE(screen->turn.poping);
  ASSERT_TRUE(advanceUntil([&] { return !screen->turn.poping; }, 0.5))
      << "the search one second after the shuffle";
}

TEST_F(DeadBoard, TheSameSeedShufflesAlike) {
  auto shuffled = [&] {
    EXPECT_TRUE(play(fullBoard({{{7, 7}, "1"}})));
    screen->shuffleCandys();
    std::string colours;
    for (const Candy* piece : screen->cells.board) colours += static_cast<char>('0' + piece->type);
    return colours;
  };
  const std::string first = shuffled();
  EXPECT_EQ(shuffled(), first);
}

class BoosterTurn : public DeadBoard {
 protected:
  static constexpr const char* kCoins = R"(, "settings": {"coins": 50, "prop_intro_1001": true,
      "prop_intro_1002": true, "prop_intro_1003": true})";
};

TEST_F(BoosterTurn, AHammerThatTakesTheLastMoveAwayLeadsToAShuffle) {
  ASSERT_TRUE(play({"1 1 2 1 3"}, "", kCoins));
  ASSERT_NE(screen->turn.hintCandies[0].get(), nullptr);
  screen->onBoosterButton(GameScene::kTagHammer);
  ASSERT_EQ(screen->boosters.m_propType, GameScene::kPropHammer);
  ASSERT_TRUE(screen->useArmedProp(screen->candyAt(3, 0)));
  EXPECT_EQ(hintCells(), (std::vector<hinttest::Cell>{{-1, -1}, {-1, -1}, {-1, -1}})) << "the hammer cancels the hint";
  ASSERT_TRUE(advanceUntil([&] { return bannerShown(); }, 2));
  EXPECT_EQ(screen->turn.noSolutionCount, 1);
  EXPECT_TRUE(screen->turn.poping);
  EXPECT_EQ(screen->goals.leftStep, 20) << "the hammer takes no move";
  advance(2.0);
  EXPECT_EQ(logged("shuffleCandys"), 1);
}

TEST_F(BoosterTurn, AHammerThatLeavesAMoveShowsItsHintAndFreesTheBoard) {
  ASSERT_TRUE(play({". . 1 4", "1 1 2 1", ". . 3"}, "", kCoins));
  screen->onBoosterButton(GameScene::kTagHammer);
  ASSERT_TRUE(screen->useArmedProp(screen->candyAt(3, 0)));
  ASSERT_TRUE(
      advanceUntil([&] { return !screen->turn.poping && engine::Director::getInstance().isAtRest(); }, 3));
  EXPECT_EQ(screen->boosters.m_propType, GameScene::kPropNone);
  EXPECT_EQ(hintCells(), (std::vector<hinttest::Cell>{{0, 1}, {1, 1}, {2, 0}}));
  EXPECT_EQ(screen->turn.noSolutionCount, 0);
}

TEST_F(BoosterTurn, TheShuffleBoosterHoldsTheLockUntilItsSearchFindsAMove) {
  ASSERT_TRUE(play(fullBoard({{{7, 7}, "1"}}), "", kCoins));
  screen->onBoosterButton(GameScene::kTagShuffle);
  EXPECT_EQ(screen->boosters.shuffleBought, 1);
  EXPECT_TRUE(screen->turn.poping);
  advance(0.8);
  expectEveryDragRefused("before the shuffle's search");
  screen->onBoosterButton(GameScene::kTagShuffle);
  EXPECT_EQ(screen->boosters.shuffleBought, 1) << "a second shuffle waits for the first one's search";
  ASSERT_TRUE(advanceUntil([&] { return !screen->turn.poping; }, 0.5));
  EXPECT_NE(screen->turn.hintCandies[0].get(), nullptr);
}

}  // namespace
