// BoardInvariants: the checks of a settled board, each fault told as one line naming the cell or counter.
#include "runners/BoardInvariants.h"

#include <set>
#include <string>

#include "board/Candy.h"
#include "board/GameScene.h"

namespace runners {
namespace {

std::string cellName(int x, int y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

std::string pieceName(const Candy& piece) {
  return "type " + std::to_string(piece.type) + " power " + std::to_string(piece.power);
}

// Every piece the board holds: it sits on a cell of the shape, knows its own cell, fills no second
// cell and lives on the layer of pieces.
void checkBoardCells(const GameScene& screen, std::set<const Candy*>& held, std::vector<std::string>& faults) {
  for (int x = 0; x < GameScene::kBoardSize; ++x) {
    for (int y = 0; y < GameScene::kBoardSize; ++y) {
      const int index = GameScene::cellIndex(x, y);
      const Candy* piece = screen.cells.board[index];
      if (!piece) continue;
      const std::string cell = cellName(x, y);
      if (screen.cells.cellMask[index] <= 0) faults.push_back("cell " + cell + " is a hole yet holds a piece (" + pieceName(*piece) + ")");
      if (piece->getX() != x || piece->getY() != y)
        faults.push_back("the piece in cell " + cell + " takes itself for " + cellName(piece->getX(), piece->getY()));
      if (!held.insert(piece).second) faults.push_back("one piece fills cell " + cell + " and another cell too");
      if (piece->getParent() != screen.display.candyLayer)
        faults.push_back("the piece in cell " + cell + " is not on the board's layer");
    }
  }
}

// A settled board has no piece on its layer that holds no cell: one that claims an occupied cell is a
// second piece in that cell, one that claims an empty cell a piece the board lost.
void checkLayerPieces(const GameScene& screen, const std::set<const Candy*>& held, std::vector<std::string>& faults) {
  if (!screen.display.candyLayer) return;
  for (const auto& child : screen.display.candyLayer->getChildren()) {
    const auto* piece = dynamic_cast<const Candy*>(child.get());
    if (!piece || held.count(piece)) continue;
    const int x = piece->getX(), y = piece->getY();
    const Candy* holder = screen.candyAt(x, y);
    if (holder) {
      faults.push_back("cell " + cellName(x, y) + " holds two pieces (" + pieceName(*holder) + " and " + pieceName(*piece) + ")");
    } else {
      faults.push_back("a piece (" + pieceName(*piece) + ") at " + cellName(x, y) + " is on the layer but holds no cell");
    }
  }
}

void requireNotNegative(const char* name, int value, std::vector<std::string>& faults) {
  if (value < 0) faults.push_back(std::string(name) + " is below zero: " + std::to_string(value));
}

}  // namespace

PlayCounters countersOf(const GameScene& screen) { return {screen.goals.score, screen.goals.leftStep}; }

InvariantWatch::InvariantWatch(const GameScene& screen) : m_last(countersOf(screen)) {}

std::vector<std::string> InvariantWatch::checkCells(const GameScene& screen) {
  std::vector<std::string> faults;
  std::set<const Candy*> held;
  checkBoardCells(screen, held, faults);
  checkLayerPieces(screen, held, faults);
  return faults;
}

std::vector<std::string> InvariantWatch::checkGoalCounters(const GameScene& screen) {
  std::vector<std::string> faults;
  requireNotNegative("the moves left", screen.goals.leftStep, faults);
  requireNotNegative("the seconds left", screen.goals.lefttime, faults);
  requireNotNegative("the ice left", screen.goals.leftJelly, faults);
  for (size_t i = 0; i < screen.goals.leftFruit.size(); ++i) {
    requireNotNegative(("fruit " + std::to_string(i + 1) + " left").c_str(), screen.goals.leftFruit[i],
                       faults);
  }
  for (size_t i = 0; i < screen.goals.targetLeft.size(); ++i) {
    requireNotNegative(("collect target " + std::to_string(i + 1) + " left").c_str(),
                       screen.goals.targetLeft[i], faults);
  }
  return faults;
}

std::vector<std::string> InvariantWatch::check(const GameScene& screen, bool atRest) {
  // A move that decided the level hands over with its pieces still moving: its cells are checked once
  // they have settled (checkSettledEnd).
  std::vector<std::string> faults = screen.outcome.finished ? std::vector<std::string>() : checkCells(screen);
  for (std::string& fault : checkGoalCounters(screen)) faults.push_back(std::move(fault));
  const PlayCounters now = countersOf(screen);
  if (now.score < m_last.score)
    faults.push_back("the score fell from " + std::to_string(m_last.score) + " to " + std::to_string(now.score));
  // Nothing here buys moves, so they may only fall. (Time may grow: bonus pieces add seconds.)
  if (now.movesLeft > m_last.movesLeft)
    faults.push_back("the moves left grew from " + std::to_string(m_last.movesLeft) + " to " + std::to_string(now.movesLeft));
  if (!atRest && !screen.outcome.finished) {
    faults.push_back(std::string("the move never came to rest (the move lock is ") +
                     (screen.turn.poping ? "held" : "free") + ")");
  } else if (!screen.outcome.finished && screen.turn.poping) {
    faults.push_back("the move lock is held on a board at rest");
  }
  m_last = now;
  return faults;
}

}  // namespace runners
