// BoardInvariants on a real screen: a settled board passes, and each fault the soak looks for, planted
// by hand, is told by a line naming it.
#include "runners/BoardInvariants.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/BoardTestSupport.h"
#include "board/Candy.h"
#include "board/GameScene.h"

namespace {

// Looks for a fragment, so a fault line may carry more detail than the test spells out.
bool mentions(const std::vector<std::string>& faults, const std::string& text) {
  for (const std::string& fault : faults) {
    if (fault.find(text) != std::string::npos) return true;
  }
  return false;
}

std::string joined(const std::vector<std::string>& faults) {
  std::string all;
  for (const std::string& fault : faults) all += fault + "\n";
  return all;
}

class BoardInvariantsTest : public boardtest::BoardFixture {
 protected:
  // The base fixture has to be ready before a screen is built. A failed ASSERT here keeps the test
  // body from running, so the tests may use the screen without checking it. Waiting until it is
  // playable matters because the checks below treat the board as settled.
  void SetUp() override {
    BoardFixture::SetUp();
    build(boardtest::makeLevel(30, 1, 6), "random.tmx");
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(runUntilPlayable());
  }
};

// A fault and its repair travel together: plant changes the screen and returns a function holding
// what it needs to undo the change.
struct PlantedFault {
  const char* name;
  // Breaks the screen, and returns what puts it right again (the fixture tears the screen down).
  std::function<std::function<void()>(GameScene&)> plant;
  const char* told;
};

TEST_F(BoardInvariantsTest, ASettledBoardPassesAndEachPlantedFaultIsTold) {
  runners::InvariantWatch clean(*screen);
  // The second argument says whether the move came to rest. The check in the failure message runs
  // only when the expectation fails.
  EXPECT_TRUE(clean.check(*screen, true).empty()) << joined(clean.check(*screen, true));

  const PlantedFault faults[] = {
      {"a piece in two cells",
       [](GameScene& s) {
         // The piece is remembered before its cell is overwritten, as the repair needs it to
         // restore the cell.
         Candy* second = s.cells.board[GameScene::cellIndex(1, 0)];
         s.cells.setPiece(GameScene::cellIndex(1, 0), s.cells.board[GameScene::cellIndex(0, 0)]);
         return [&s, second] { s.cells.setPiece(GameScene::cellIndex(1, 0), second); };
       },
       "another cell too"},
      {"a piece on a hole",
       [](GameScene& s) {
         // The piece stays where it is and only the mask under it changes, which leaves a piece
         // standing on a hole.
         const int before = s.cells.cellMask[GameScene::cellIndex(4, 4)];
         s.cells.setMask(GameScene::cellIndex(4, 4), 0);
         return [&s, before] { s.cells.setMask(GameScene::cellIndex(4, 4), before); };
       },
       "cell (4,4) is a hole"},
      {"two pieces in one cell",
       [](GameScene& s) {
         engine::RefPtr<Candy> extra = Candy::create(2, 0);
         // The extra piece is given the position of cell (3,3) and added to the layer, but never
         // entered in the board array, so the watch can find it only through the layer.
         extra->boardPos = {3, 3};
         s.display.candyLayer->addChild(extra.get());
         // Capturing the RefPtr keeps the piece alive until the repair has taken it off the layer.
         return [extra] { extra->removeFromParent(); };
       },
       "cell (3,3) holds two pieces"},
      {"a score that fell",
       [](GameScene& s) {
         // The score is not put back. The next fault gets a new watch, which starts from the
         // lowered score.
         s.goals.setScore(s.goals.score - 10);
         return [] {};
       },
       "the score fell"},
      {"moves that grew",
       [](GameScene& s) {
         s.goals.setMovesLeft(s.goals.leftStep + 1);
         return [] {};
       },
       "the moves left grew"},
      {"a goal counter below zero",
       [](GameScene& s) {
         // Targets are indexed from 0 but told from 1, so index 1 appears as target 2.
         s.goals.setTargetLeft(1, -1);
         return [&s] { s.goals.setTargetLeft(1, 0); };
       },
       "collect target 2 left is below zero"},
      {"the lock held at rest",
       [](GameScene& s) {
         s.turn.setMoveLock(true);
         return [&s] { s.turn.setMoveLock(false); };
       },
       "the move lock is held"},
  };
  for (const PlantedFault& fault : faults) {
    SCOPED_TRACE(fault.name);
    // The watch must be made before the fault is planted, because a fallen score or a grown move
    // count shows only against the earlier value.
    runners::InvariantWatch watch(*screen);
    const std::function<void()> putRight = fault.plant(*screen);
    const std::vector<std::string> told = watch.check(*screen, true);
    // The repair comes before the expectation, so the next fault starts from a mended board
    // whatever the outcome.
    putRight();
    EXPECT_TRUE(mentions(told, fault.told)) << joined(told);
  }
}

// Passing false reports a move that did not settle. The lock is held so that the line has a reason
// to give in its brackets, and it is released before the fixture tears the screen down.
TEST_F(BoardInvariantsTest, AMoveThatNeverRestsIsTold) {
  runners::InvariantWatch watch(*screen);
  screen->turn.setMoveLock(true);
  const std::vector<std::string> told = watch.check(*screen, false);
  screen->turn.setMoveLock(false);
  EXPECT_TRUE(mentions(told, "never came to rest (the move lock is held)")) << joined(told);
}

}  // namespace
