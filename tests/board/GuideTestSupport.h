// GuideTestSupport: a playable game screen for the tutorial and booster tests, over the board fixtures
// with a booster bar of real buttons, and touches fed through the dispatcher like the host's.
#pragma once

#include <string>
#include <vector>

#include "board/BoardTestSupport.h"
#include "board/GuideLayer.h"

namespace guidetest {

class GuideFixture : public boardtest::BoardFixture {
 protected:
  void SetUp() override;

  // Builds and runs a screen for stage `stage` (score goal) until it takes input.
  GameScene* play(int stage, int moves = 20);
  // A whole tap (down and up) at a screen point.
  void tap(engine::Vec2 at);
  // Finger down and up on the centre of board cell (x, y).
  void tapCell(int x, int y);
  // The screen point of the centre of board cell (x, y).
  engine::Vec2 cellCentre(int x, int y) const;
  // The analytics reports since the last clear, one line each: "logEvent click_prop type=hammer".
  std::vector<std::string> reports() const;
  void clearReports();
  int nextTouchId = 1;
};

}  // namespace guidetest
