// FinishTestSupport: a playable game screen for the finish tests, and readers for what the finish
// reported (analytics in order, the popups on the screen, the finish banner).
#pragma once

#include <string>
#include <vector>

#include "board/BoardTestSupport.h"
#include "popups/PopupLayer.h"
#include "services/AnalyticsBackend.h"

namespace finishtest {

class FinishFixture : public boardtest::BoardFixture {
 protected:
  // The stored progress lives in this test's own folder, whatever an earlier test opened.
  void SetUp() override;
  // Builds and runs a screen for stage `stage` of goal `passType` until it takes input.
  GameScene* play(int stage, int passType, int moves = 20, int colours = 6);

  // One line per analytics report from the first on: "logEvent game_finish_fail", "onFailed mission3 fail".
  std::vector<std::string> reports() const;
  // The parameters of the last logEvent named `name` (empty when none).
  AnalyticsParams eventParams(const std::string& name) const;
  // The popups on the screen, in child order.
  std::vector<PopupLayer*> popups() const;
  template <typename T>
  T* popup() const {
    for (PopupLayer* p : popups())
      if (auto* typed = dynamic_cast<T*>(p)) return typed;
    return nullptr;
  }
  engine::Node* finishBanner() const;
  // Runs until the banner has left and its callback ran (4 s is the whole banner).
  void runBanner();
  void clearReports();
};

}  // namespace finishtest
