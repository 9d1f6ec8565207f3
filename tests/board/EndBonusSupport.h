// EndBonusSupport: small boards for the end-of-level bonus tests, built through the scenario runner on a
// real game screen, with a capture of the debug log and the lookups the tests share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runners/BoardScenario.h"
#include "board/BoardTestSupport.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/LabelBMFont.h"
#include "engine/Log.h"
#include "support/LogCapture.h"

namespace bonustest {

using engine::Director;

struct Rules {
  int passtype = 1;
  int moves = 20;
  int oneStar = 1000;
  std::string fruit = "0,0";
  std::string candy = "0";
};

using testsupport::LogCapture;

inline std::string labelText(engine::Node* label) {
  if (auto* ttf = dynamic_cast<engine::Label*>(label)) return ttf->getString();
  if (auto* bm = dynamic_cast<engine::LabelBMFont*>(label)) return bm->getString();
  if (auto* atlas = dynamic_cast<engine::LabelAtlas*>(label)) return atlas->getString();
  return "?";
}

class EndBonusTest : public boardtest::BoardFixture {
 protected:
  // A playable screen of the given rows (bottom row first, the rest holes) under the given rules.
  // `iceFromBottom`: rows of digits (0, 1 or 2 layers), bottom row first; cells not given have none.
  GameScene* play(const Rules& rules, const std::vector<std::string>& rowsFromBottom,
                  const std::vector<std::string>& iceFromBottom = {}) {
    std::string board = boardtest::boardRowsJson(rowsFromBottom);
    if (!iceFromBottom.empty()) {
      board += R"(, "ice": [)";
      for (int y = 8; y >= 0; --y) {
        std::string row = y < static_cast<int>(iceFromBottom.size()) ? iceFromBottom[y] : "";
        row.resize(9, '0');
        board += std::string(y == 8 ? "" : ", ") + "\"" + row + "\"";
      }
      board += "]";
    }
    const std::string text = R"({"level": {"stageid": 50, "move": )" + std::to_string(rules.moves) +
                             R"(, "onestar": )" + std::to_string(rules.oneStar) +
                             R"(, "twostar": 200000, "threestar": 300000, "passtype": )" +
                             std::to_string(rules.passtype) + R"(, "fruit": ")" + rules.fruit +
                             R"(", "candy": ")" + rules.candy + R"(", "candynum": 6}, "seed": 5, "board": )" +
                             board + "}";
    return boardtest::playScenarioText(run, text);
  }

  // The player's swap through the game's own swap; then time passes, `watch` seeing every frame,
  // until the level is decided and the board is at rest (false on a timeout).
  bool swapAndFinish(GameScene* s, int x1, int y1, int x2, int y2,
                     const std::function<void()>& watch = [] {}) {
    s->swapCandy(s->candyAt(x1, y1), s->candyAt(x2, y2), false);
    return Director::getInstance().advanceUntil(
        [&] {
          watch();
          return s->outcome.finished && Director::getInstance().isAtRest();
        },
        60);
  }

  // The falling markers of the drop bonus now in the effect layer.
  static std::vector<Candy*> markers(GameScene* s) {
    std::vector<Candy*> found;
    if (!s->display.effectLayer) return found;
    for (const auto& child : s->display.effectLayer->getChildren()) {
      auto* piece = dynamic_cast<Candy*>(child.get());
      if (piece && piece->power == GameScene::kAwardMarkerPower) found.push_back(piece);
    }
    return found;
  }

  static int specialsOnBoard(const GameScene* s) {
    int n = 0;
    for (const Candy* piece : s->cells.board) n += piece && piece->power >= 1 && piece->power <= 4;
    return n;
  }

  ScenarioRun run;
};

}  // namespace bonustest
