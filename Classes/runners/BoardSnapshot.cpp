// BoardSnapshot: pieces are compared cell by cell on restore; the ones that still match are reset in
// place (actions stopped, position, opacity and scale back), the others are made again through
// GameScene::addCandy, as the level's set-up makes them.
#include "runners/BoardSnapshot.h"

#include <algorithm>

#include "board/RandomSource.h"

using namespace engine;

BoardSnapshot BoardSnapshot::take(const GameScene& s) {
  BoardSnapshot snap;
  for (int idx = 0; idx < GameScene::kCellCount; ++idx) {
    if (const Candy* c = s.cells.board[idx]) snap.m_pieces[idx] = {c->type, c->power, c->state, c->countDown, true};
    snap.m_cellMask[idx] = s.cells.cellMask[idx];
    if (s.map.mapIceLayer) {
      snap.m_iceTiles[idx] = s.map.mapIceLayer->tileGIDAt(idx / GameScene::kBoardSize,
                                                         GameScene::posYToTileCoorY(idx % GameScene::kBoardSize));
    }
  }
  // Banners go to topLayer, popups (the continue offer of a lost trial) onto the screen itself.
  if (s.display.topLayer) {
    for (const auto& child : s.display.topLayer->getChildren()) snap.m_topChildren.push_back(child.get());
  }
  for (const auto& child : s.getChildren()) snap.m_topChildren.push_back(child.get());
  snap.m_counters = {s.goals, s.turn, s.cells.dlCountDown, s.boosters.m_propType, s.outcome, s.m_lossBooked};
  snap.m_random = RandomSource::shared().state();
  return snap;
}

namespace {

// Stops everything a node and its children run, so no call back of a trial reaches the screen later.
void stopAll(Node* node) {
  node->stopAllActions();
  for (const auto& child : node->getChildren()) stopAll(child.get());
}

}  // namespace

void BoardSnapshot::restore(GameScene& s) const {
  removeTrialNodes(s);
  restorePieces(s);
  restoreCells(s);
  restoreCounters(s);
  clearInFlight(s);
  RandomSource::shared().seed(m_random);
  s.updateScore();
}

void BoardSnapshot::removeTrialNodes(GameScene& s) const {
  s.stopAllActions();  // the screen's own timed call backs (strikes, delayed searches)
  if (s.display.effectLayer) s.display.effectLayer->removeAllChildren();
  if (s.display.scoreLayer) {
    for (const auto& label : s.display.scoreLayer->getChildren()) {
      label->stopAllActions();
      label->setVisible(false);
    }
  }
  std::vector<Node*> added;
  auto collectAdded = [&](const Node* parent) {
    for (const auto& child : parent->getChildren()) {
      if (std::find(m_topChildren.begin(), m_topChildren.end(), child.get()) == m_topChildren.end()) {
        added.push_back(child.get());
      }
    }
  };
  if (s.display.topLayer) collectAdded(s.display.topLayer);
  collectAdded(&s);
  for (Node* node : added) {
    stopAll(node);
    node->removeFromParent();
  }
  // Pieces off the board (fading out, taken for an effect) leave; the others are checked by cell.
  if (s.display.candyLayer) {
    std::vector<Node*> stray;
    for (const auto& child : s.display.candyLayer->getChildren()) {
      const Candy* piece = dynamic_cast<const Candy*>(child.get());
      const bool onBoard = piece && GameScene::isValidXY(piece->getX(), piece->getY()) && s.cells.board[piece->getIdx()] == piece;
      if (!onBoard) stray.push_back(child.get());
    }
    for (Node* node : stray) {
      stopAll(node);
      node->removeFromParent();
    }
  }
}

void BoardSnapshot::restorePieces(GameScene& s) const {
  s.cells.setDog(nullptr);
  for (int idx = 0; idx < GameScene::kCellCount; ++idx) {
    const Piece& want = m_pieces[idx];
    Candy* have = s.cells.board[idx];
    const bool keep = have && want.present && have->type == want.type && have->power == want.power &&
                      have->countDown == want.countDown;
    if (have && !keep) {
      stopAll(have);
      have->removeFromParent();
      s.cells.setPiece(idx, nullptr);
      have = nullptr;
    }
    const int x = idx / GameScene::kBoardSize, y = idx % GameScene::kBoardSize;
    if (!have && want.present) {
      s.addCandy(x, y, want.type, want.power, want.countDown);
      have = s.cells.board[idx];
    }
    if (!have) continue;
    stopAll(have);
    have->busy = false;
    have->hintSlot = -1;
    have->state = want.state;
    have->setVisible(true);
    have->setOpacity(255);
    have->setScale(1.0f);
    have->setPosition(GameScene::xyToBoxPos(x, y));
    if (have->type == PieceType::kDog) s.cells.setDog(have);  // the dog
  }
}

void BoardSnapshot::restoreCells(GameScene& s) const {
  for (int idx = 0; idx < GameScene::kCellCount; ++idx) {
    s.cells.setMask(idx, m_cellMask[idx]);
    if (!s.map.mapIceLayer) continue;
    const int x = idx / GameScene::kBoardSize, row = GameScene::posYToTileCoorY(idx % GameScene::kBoardSize);
    if (s.map.mapIceLayer->tileGIDAt(x, row) == m_iceTiles[idx]) continue;
    s.map.mapIceLayer->setTileGID(m_iceTiles[idx], x, row);
  }
}

void BoardSnapshot::restoreCounters(GameScene& s) const {
  const Counters& c = m_counters;
  s.goals.resumeFrom(c.goals);
  s.turn.resumeFrom(c.turn);
  s.outcome.resumeFrom(c.outcome);
  s.cells.setTimeBombCountDown(c.dlCountDown);
  s.boosters.arm(c.propType);
  s.m_lossBooked = c.lossBooked;
}

void BoardSnapshot::clearInFlight(GameScene& s) {
  // Nothing is in flight at rest.
  s.turn.dropInFlight();
  s.m_inRun.fill(false);
  s.m_spentBombs.clear();
  s.m_chainDepth = 0;
  s.m_pendingEffects = 0;
}
