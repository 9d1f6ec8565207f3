// ChallengeFixture: the real assets, a fresh progress store, a fixed clock and recorded host
// messages and analytics, with helpers to find popups and read the running screen.
#pragma once

#include <memory>
#include <string>

#include "engine/Director.h"
#include "progress/GameData.h"
#include "services/AnalyticsBackend.h"
#include "services/RecordingAnalytics.h"
#include "services/RecordingTransport.h"
#include "support/GameFolderFixture.h"

namespace challengetest {

class ChallengeFixture : public testsupport::GameFolderFixture {
 protected:
  static constexpr int64_t kNow = 1'800'000'000;

  void SetUp() override;
  void TearDown() override;

  // The progress of a player with `maxLevel` open levels at challenge level `upLevel`.
  static void setProgress(int maxLevel, int upLevel);

  template <typename T>
  static T* childOf(engine::Node* parent) {
    if (!parent) return nullptr;
    for (const auto& child : parent->getChildren())
      if (auto* found = dynamic_cast<T*>(child.get())) return found;
    return nullptr;
  }
  // Runs one frame, so a scene replacement takes effect, and gives the running screen as a T.
  template <typename T>
  static T* screenAfterFrame() {
    engine::Director::getInstance().advance(engine::Director::kFrameInterval);
    return childOf<T>(engine::Director::getInstance().getRunningScene());
  }
  // The events logged under `name`, as their parameters (the last one wins).
  bool loggedEvent(const std::string& name, AnalyticsParams* params = nullptr) const;

  RecordingTransport& hostMessages() const { return **host; }

  RecordingAnalytics* analytics = nullptr;
  std::unique_ptr<ScopedRecordingTransport> host;

 private:
  std::unique_ptr<AnalyticsBackend> m_previousAnalytics;
};

}  // namespace challengetest
