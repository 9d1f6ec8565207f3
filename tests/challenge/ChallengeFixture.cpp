// ChallengeFixture: set-up on the real assets, one data folder per test.
#include "challenge/ChallengeFixture.h"

#include <cstdlib>
#include <variant>

#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"
#include "progress/WallClock.h"
#include "screens/AppDelegate.h"
#include "screens/MainScene.h"
#include "services/Analytics.h"
#include "services/OnlineParams.h"
#include "services/Toast.h"

namespace challengetest {

// Gives each challenge test loaded levels, a fixed wall clock, and analytics and host messages
// that are recorded for reading back, then undoes this in tear-down. The recorder is owned by
// Analytics while the fixture keeps a plain pointer to it, which is good only until tear-down. The
// base fixture is set up first and torn down last, so it surrounds everything done here.
void ChallengeFixture::SetUp() {
  GameFolderFixture::SetUp();
  MainScene::initLevels();
  WallClock::setNow(kNow);
  Toast::clearRecord();
  auto recorder = std::make_unique<RecordingAnalytics>();
  analytics = recorder.get();
  m_previousAnalytics = Analytics::setBackend(std::move(recorder));
  host = std::make_unique<ScopedRecordingTransport>();
}

void ChallengeFixture::TearDown() {
  host.reset();
  // The recorder handed back by this call is dropped and destroyed, which is why the plain pointer
  // is nulled next.
  Analytics::setBackend(std::move(m_previousAnalytics));
  analytics = nullptr;
  WallClock::clearNow();
  GameFolderFixture::TearDown();
}

void ChallengeFixture::setProgress(int maxLevel, int upLevel) {
  GameData* data = GameData::getInstance();
  data->setMaxLevel(maxLevel);
  data->setUpLevel(upLevel);
}

bool ChallengeFixture::loggedEvent(const std::string& name, AnalyticsParams* params) const {
  bool found = false;
  // The search does not stop at a match, so the last event of that name fills the parameters.
  for (const AnalyticsCall& call : analytics->named("logEvent")) {
    const AnalyticsValue* eventName = call.arg("name");
    const auto* text = eventName ? std::get_if<std::string>(eventName) : nullptr;
    if (!text || *text != name) continue;
    found = true;
    if (!params) continue;
    // Emptied for each match, so an event without parameters does not show those of an earlier
    // one. With no match at all the caller's map is left untouched.
    params->clear();
    if (const AnalyticsValue* value = call.arg("params"))
      if (const auto* map = std::get_if<AnalyticsParams>(value)) *params = *map;
  }
  return found;
}

}  // namespace challengetest
