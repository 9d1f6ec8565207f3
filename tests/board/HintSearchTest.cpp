// The hint search: which move is shown when several exist (the fixed order of the patterns, column by
// column), the moves beyond the patterns (locked lines, special pairs) that keep a board from being
// shuffled, what may fill a pattern, the idle hint's five seconds and its blinking, and what clears it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "board/HintFixture.h"

namespace {

using hinttest::Cell;

struct OrderCase {
  const char* name;
  std::vector<std::string> rows;  // bottom row first
  std::vector<Cell> hint;         // slots 0, 1, 2: P, Q and the piece moved into the gap
  const char* log;                // the search's own line, or "" when the pattern logs none
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

const OrderCase kOrderCases[] = {
    // A horizontal pair first looks to its right, and there above before below.
    {"PairRightAboveFirst", {". . 1", "1 1 2 1", ". . 1"}, {{0, 1}, {1, 1}, {2, 2}},
     "findSolution x: 0, y: 1, newx: 2, newy: 2"},
    {"PairRightBelowWithNothingAbove", {". . 1", "1 1 2 1"}, {{0, 1}, {1, 1}, {2, 0}}, ""},
    {"PairRightFarInLine", {"", "1 1 2 1"}, {{0, 1}, {1, 1}, {3, 1}}, ""},
    {"PairLeftWhenTheRightIsAHole", {"", "1 2 1 1"}, {{2, 1}, {3, 1}, {0, 1}}, ""},
    {"GapFilledFromAbove", {"", "1 2 1", ". 1"}, {{0, 1}, {2, 1}, {1, 2}}, ""},
    {"GapFilledFromBelow", {". 1", "1 2 1"}, {{0, 1}, {2, 1}, {1, 0}}, ""},
    {"VerticalPairGapAboveFromTheRight", {"1", "1", "2 1"}, {{0, 0}, {0, 1}, {1, 2}},
     "findSolution x: 0, y: 0, newx: 1, newy: 2"},
    {"VerticalPairGapAboveFromTheLeft", {". 1", ". 1", "1 2"}, {{1, 0}, {1, 1}, {0, 2}}, ""},
    {"VerticalPairGapBelow", {"2 1", "1", "1"}, {{0, 1}, {0, 2}, {1, 0}},
     "findSolution x: 0, y: 1, newx: 1, newy: 0"},
    {"VerticalGap", {"1", "2 1", "1"}, {{0, 0}, {0, 2}, {1, 1}}, ""},
    // Columns first: a move in column 0 high up wins over one in column 1 at the bottom.
    {"EarlierColumnWins", {". 1 1 2 1", "", "", "", "1", "1", "2 1"}, {{0, 4}, {0, 5}, {1, 6}},
     "findSolution x: 0, y: 4, newx: 1, newy: 6"},
    // The partner Q is only tested for its colour: a locked one counts; a stripe may be moved in.
    {"LockedPartner", {"", "1 1l 2 1"}, {{0, 1}, {1, 1}, {3, 1}}, ""},
    {"StripeMovedIn", {"", "1 1 2 1s"}, {{0, 1}, {1, 1}, {3, 1}}, ""},
};

class HintOrder : public hinttest::HintFixture, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(HintOrder, TheFirstMoveInSearchOrderIsHinted) {
  const OrderCase& c = GetParam();
  ASSERT_TRUE(play(c.rows));
  EXPECT_EQ(hintCells(), c.hint);
  for (int slot = 0; slot < 3; ++slot) {
    const Candy* piece = screen->turn.hintCandies[slot].get();
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->hintSlot, slot);
  }
  EXPECT_EQ(blinkingPieces(), 3);
  EXPECT_EQ(screen->turn.noSolutionCount, 0);
  EXPECT_FALSE(screen->turn.poping) << "a hint found leaves the board to the player";
  EXPECT_EQ(logged("findSolution x:"), *c.log ? 1 : 0);
  if (*c.log) {
    EXPECT_EQ(logged(c.log), 1) << c.log;
  }
  char line[96];
  std::snprintf(line, sizeof line, "promptCandys candy1: %d,%d, candy2: %d,%d, candy3: %d,%d", c.hint[0].x,
                c.hint[0].y, c.hint[1].x, c.hint[1].y, c.hint[2].x, c.hint[2].y);
  EXPECT_EQ(logged(line), 1) << line;
}

INSTANTIATE_TEST_SUITE_P(Hints, HintOrder, ::testing::ValuesIn(kOrderCases),
                         [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// Patterns that look like moves but are not: the search finds nothing and the no-swap banner comes.
struct NoMoveCase {
  const char* name;
  std::vector<std::string> rows;
};

void PrintTo(const NoMoveCase& c, std::ostream* os) { *os << c.name; }

const NoMoveCase kNoMoveCases[] = {
    {"GapIsAHole", {". . 1", "1 1 . 1", ". . 1"}},
    {"GapIsAnEmptyCell", {". . 1", "1 1 _ 1", ". . 1"}},
    {"GapHoldsALockedPiece", {". . 1", "1 1 2l 1", ". . 1"}},
    {"GapHoldsABlocker", {". . 1", "1 1 B2 1", ". . 1"}},
    {"SourceIsLocked", {"", "1 1 2 1l"}},
    {"SourceAcrossAHole", {"1 1 2 . 1"}},
};

class NoMove : public hinttest::HintFixture, public ::testing::WithParamInterface<NoMoveCase> {};

TEST_P(NoMove, FindsNoHintAndHoldsTheBoard) {
  ASSERT_TRUE(play(GetParam().rows));
  EXPECT_EQ(hintCells(), (std::vector<Cell>{{-1, -1}, {-1, -1}, {-1, -1}}));
  EXPECT_EQ(blinkingPieces(), 0);
  EXPECT_EQ(screen->turn.noSolutionCount, 1);
  EXPECT_TRUE(screen->turn.poping) << "the lock is held through the banner and the shuffle";
  EXPECT_EQ(logged("findSolutionRetry not find solution"), 1);
  // The banner is on its way in.
  advance(0.1);
  EXPECT_TRUE(bannerShown());
}

INSTANTIATE_TEST_SUITE_P(Hints, NoMove, ::testing::ValuesIn(kNoMoveCases),
                         [](const ::testing::TestParamInfo<NoMoveCase>& info) { return std::string(info.param.name); });

// Moves the patterns cannot see, as they start from a movable piece and make lines only: the search
// still finds them, so a board holding a swap the game resolves is never shuffled (nor lost).
struct BeyondPatternCase {
  const char* name;
  std::vector<std::string> rows;  // bottom row first
  std::vector<Cell> hint;         // the two swapped pieces, then a piece of the line ((-1, -1) for a pair)
};

void PrintTo(const BeyondPatternCase& c, std::ostream* os) { *os << c.name; }

const BeyondPatternCase kBeyondPatternCases[] = {
    {"PieceBetweenTwoLockedOfItsColour", {". 1", "1l 2 1l"}, {{1, 0}, {1, 1}, {0, 1}}},
    {"StartingPieceIsLocked", {". 1", "1l 2 1"}, {{1, 0}, {1, 1}, {0, 1}}},
    {"TwoAdjacentSpecials", {"1s 2b 3 4"}, {{0, 0}, {1, 0}, {-1, -1}}},
    {"TwoColourBombs", {"2c 3c"}, {{0, 0}, {1, 0}, {-1, -1}}},
    {"ColourBombWithAColour", {"4c 1 2 1 2 3"}, {{0, 0}, {1, 0}, {-1, -1}}},
};

class BeyondPatterns : public hinttest::HintFixture, public ::testing::WithParamInterface<BeyondPatternCase> {};

TEST_P(BeyondPatterns, TheMoveIsHintedAndTheBoardIsNotShuffled) {
  const BeyondPatternCase& c = GetParam();
  ASSERT_TRUE(play(c.rows));
  EXPECT_EQ(hintCells(), c.hint);
  EXPECT_EQ(screen->turn.noSolutionCount, 0);
  EXPECT_FALSE(screen->turn.poping) << "the board is the player's";
  advance(3.0);
  EXPECT_FALSE(bannerShown());
  EXPECT_EQ(logged("shuffleCandys"), 0);
  // The hinted swap is one the game resolves: it takes a move instead of going back.
  const Cell a = c.hint[0], b = c.hint[1];
  screen->swapCandy(screen->candyAt(a.x, a.y), screen->candyAt(b.x, b.y), false);
  EXPECT_TRUE(advanceUntil([&] { return screen->goals.leftStep == 19; }, 2));
}

INSTANTIATE_TEST_SUITE_P(Hints, BeyondPatterns, ::testing::ValuesIn(kBeyondPatternCases),
                         [](const ::testing::TestParamInfo<BeyondPatternCase>& info) {
                           return std::string(info.param.name);
                         });

using IdleHint = hinttest::HintFixture;

// Visibility of the hinted pieces frame by frame over `seconds`: whether any of them was hidden.
bool anyHintHidden(IdleHint& fixture, GameScene* screen, double seconds) {
  bool hidden = false;
  const int frames = static_cast<int>(seconds * 60 + 0.5);
  for (int i = 0; i < frames; ++i) {
    engine::Director::getInstance().advance(1.0 / 60);
    for (int slot = 0; slot < 3; ++slot) {
      const Candy* piece = screen->turn.hintCandies[slot].get();
      if (piece && !piece->isVisible()) hidden = true;
    }
  }
  (void)fixture;
  return hidden;
}

TEST_F(IdleHint, BlinksAfterFiveIdleSecondsAndAgainEverySeven) {
  ASSERT_TRUE(play({". . 1", "1 1 2 1"}));
  EXPECT_FALSE(anyHintHidden(*this, screen, 4.9)) << "no blink in the first five seconds";
  EXPECT_TRUE(anyHintHidden(*this, screen, 2.0)) << "two blinks over the next two seconds";
  // After the blinks every piece shows again, and the next round waits five more seconds.
  advance(0.2);
  for (int slot = 0; slot < 3; ++slot) EXPECT_TRUE(screen->turn.hintCandies[slot]->isVisible());
  EXPECT_FALSE(anyHintHidden(*this, screen, 4.6));
  EXPECT_TRUE(anyHintHidden(*this, screen, 2.2));
  // The blinking repeats forever: the board counts as at rest meanwhile.
  EXPECT_TRUE(engine::Director::getInstance().isAtRest());
}

TEST_F(IdleHint, ASwapCancelsItAndShowsThePiecesAgain) {
  ASSERT_TRUE(play({". . 1", "1 1 2 1", ". . 3"}));
  // Mid-blink, one of them may be hidden; the swap shows them all again.
  advance(5.2);
  std::vector<Candy*> hinted;
  for (int slot = 0; slot < 3; ++slot) hinted.push_back(screen->turn.hintCandies[slot].get());
  drag(2, 0, 0, 40);  // (2, 0) up into the gap: 1 1 1
  EXPECT_TRUE(screen->turn.poping);
  EXPECT_EQ(hintCells(), (std::vector<Cell>{{-1, -1}, {-1, -1}, {-1, -1}}));
  for (Candy* piece : hinted) {
    ASSERT_TRUE(screen->isObjectValid(piece));
    EXPECT_EQ(piece->hintSlot, -1);
    EXPECT_EQ(piece->getActionByTag(GameScene::kHintBlinkTag), nullptr);
    EXPECT_TRUE(piece->isVisible());
  }
}

TEST_F(IdleHint, CancellingStopsAStrayBlinkAndLogsIt) {
  ASSERT_TRUE(play({". . 1", "1 1 2 1", ". . 3"}));
  // A blink left on a piece outside the slots (the slots forgotten) is found on the board and stopped.
  Candy* stray = screen->candyAt(2, 2);
  engine::RefPtr<engine::Action> blink = engine::RepeatForever::create(engine::Blink::create(1.0, 1));
  blink->setTag(GameScene::kHintBlinkTag);
  stray->runAction(blink.get());
  stray->setVisible(false);
  screen->cancelPromptCandys();
  EXPECT_EQ(blinkingPieces(), 0);
  EXPECT_TRUE(stray->isVisible());
  EXPECT_EQ(logged("cancelPromptCandys: 2, 2"), 1);
  EXPECT_EQ(logged("cancelPromptCandys:"), 1) << "the slots' own pieces were stopped through the slots";
}

TEST_F(IdleHint, ARemovedHintedPieceLeavesNoSlotBehind) {
  ASSERT_TRUE(play({". . 1", "1 1 2 1", ". . 3"}));
  Candy* moved = screen->turn.hintCandies[2].get();
  ASSERT_NE(moved, nullptr);
  screen->removeCandy(moved->getX(), moved->getY());
  EXPECT_EQ(screen->turn.hintCandies[2].get(), nullptr);
  EXPECT_EQ(screen->turn.hintCandies[0].get(), screen->candyAt(0, 1)) << "the other slots stay";
  // Later cancelling and a new hint never reach the removed piece.
  advance(1.0);
  screen->cancelPromptCandys();
  EXPECT_EQ(hintCells(), (std::vector<Cell>{{-1, -1}, {-1, -1}, {-1, -1}}));
}

TEST_F(IdleHint, NoHintOnABusyPiece) {
  ASSERT_TRUE(play({". . 1", "1 1 2 1"}));
  Candy* p = screen->candyAt(0, 1);
  Candy* q = screen->candyAt(1, 1);
  Candy* s = screen->candyAt(2, 0);
  s->busy = true;
  screen->promptCandys(p, q, s);
  EXPECT_EQ(hintCells(), (std::vector<Cell>{{-1, -1}, {-1, -1}, {-1, -1}}));
  EXPECT_EQ(blinkingPieces(), 0);
  s->busy = false;
  screen->promptCandys(p, q, nullptr);
  EXPECT_EQ(blinkingPieces(), 0) << "nor with a piece missing";
}

TEST_F(IdleHint, ASwapBackKeepsTheLockUntilItsSearchFindsTheHintAgain) {
  ASSERT_TRUE(play({"3 4 1", "1 1 2 1", ". . 1"}));
  const std::vector<Cell> before = hintCells();
  drag(0, 0, 40, 0);  // 3 <-> 4: no line, it goes back
  EXPECT_TRUE(screen->turn.poping);
  // Through the forward swap, the swap back and its pause the lock stays held; the search at its end
  // releases it and shows the same hint again.
  int lockedFrames = 0;
  ASSERT_TRUE(advanceUntil(
      [&] {
        if (screen->turn.poping) ++lockedFrames;
        return !screen->turn.poping;
      },
      2.0));
  EXPECT_GE(lockedFrames, 29) << "0.2 s there, 0.2 s back and 0.1 s pause at 60 frames a second";
  EXPECT_EQ(hintCells(), before);
  EXPECT_EQ(screen->candyAt(0, 0)->type, 3);
  EXPECT_EQ(screen->goals.leftStep, 20);
}

TEST_F(IdleHint, ExtraMovesStartTheSearchAgain) {
  ASSERT_TRUE(play({". . 1", "1 1 2 1"}));
  screen->cancelPromptCandys();
  screen->decideLevel(false);
  screen->addStep(5);
  EXPECT_EQ(hintCells(), (std::vector<Cell>{{0, 1}, {1, 1}, {2, 0}}));
  EXPECT_FALSE(screen->turn.poping);
  EXPECT_EQ(screen->goals.leftStep, 25);
}

}  // namespace
