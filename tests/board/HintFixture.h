// HintFixture: a playable game screen over a board written as scenario rows (bottom row first, the
// rest holes), with the debug log lines captured, for the hint search, the no-swap banner and the
// shuffle.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runners/BoardScenario.h"
#include "board/BoardTestSupport.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Touch.h"
#include "support/LogCapture.h"

namespace hinttest {

struct Cell {
  int x, y;
  bool operator==(const Cell& other) const { return x == other.x && y == other.y; }
};
inline void PrintTo(const Cell& c, std::ostream* os) { *os << "(" << c.x << "," << c.y << ")"; }

class HintFixture : public boardtest::BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    m_log.emplace();
  }
  void TearDown() override {
    m_log.reset();
    BoardFixture::TearDown();
  }

  // Builds the screen of the rows (bottom row first, tokens of docs/scenario-format.md) and runs it
  // until its intro has ended; `level` holds extra fields of the level record ("passtype", "move" ...).
  GameScene* play(const std::vector<std::string>& rowsFromBottom, const std::string& level = "",
                  const std::string& extra = "") {
    const std::string board = boardtest::boardRowsJson(rowsFromBottom);
    const std::string text = R"({"level": {"stageid": 50, "move": 20, "onestar": 1000, "twostar": 2000,
        "threestar": 3000, "fruit": "0,0", "candy": "0")" +
                             (level.find("passtype") == std::string::npos ? std::string(R"(, "passtype": 1)") : "") +
                             (level.find("candynum") == std::string::npos ? std::string(R"(, "candynum": 6)") : "") +
                             level + R"(}, "seed": 7, "board": )" + board + extra + "}";
    std::string error;
    std::optional<BoardScenario> scenario = BoardScenario::parse(text, error);
    EXPECT_TRUE(scenario) << error << "\n" << text;
    if (!scenario) return nullptr;
    ScenarioRun::prepare(*scenario);
    scene = GameScene::sceneWithPreset(ScenarioRun::makePreset(*scenario));
    screen = scene->getChildren().empty() ? nullptr : dynamic_cast<GameScene*>(scene->getChildren()[0].get());
    EXPECT_NE(screen, nullptr);
    if (!screen) return nullptr;
    EXPECT_TRUE(runUntilPlayable());
    return screen;
  }

  // The cells of the hint slots 0..2 ((-1, -1) for an empty slot).
  std::vector<Cell> hintCells() const {
    std::vector<Cell> cells;
    for (int slot = 0; slot < 3; ++slot) {
      const Candy* piece = screen->turn.hintCandies[slot].get();
      cells.push_back(piece ? Cell{piece->getX(), piece->getY()} : Cell{-1, -1});
    }
    return cells;
  }
  // Pieces on the board running the hint's blinking.
  int blinkingPieces() const {
    int count = 0;
    for (const Candy* piece : screen->cells.board) {
      if (piece && piece->getActionByTag(GameScene::kHintBlinkTag)) ++count;
    }
    return count;
  }
  int logged(const std::string& prefix) const { return m_log->count(prefix); }
  bool bannerShown() const {
    return screen->display.topLayer && screen->display.topLayer->getChildByName("noSwapBanner");
  }

  // A finger dragged from the centre of cell (x, y) by (dx, dy) screen points, as the host delivers it.
  void drag(int x, int y, float dx, float dy) {
    engine::TouchDispatcher& touches = engine::TouchDispatcher::getInstance();
    const engine::Vec2 from = screen->display.bottomLayer->convertToWorldSpace(GameScene::xyToBoxPos(x, y));
    const int id = m_nextTouch++;
    touches.touchBegan(id, from);
    touches.touchMoved(id, from + engine::Vec2(dx, dy));
    touches.touchEnded(id, from + engine::Vec2(dx, dy));
  }
  void advance(double seconds) { engine::Director::getInstance().advance(seconds); }
  bool advanceUntil(const std::function<bool()>& condition, double limit) {
    return engine::Director::getInstance().advanceUntil(condition, limit);
  }


 private:
  std::optional<testsupport::LogCapture> m_log;  // every debug line of the test
  int m_nextTouch = 1;
};

}  // namespace hinttest
