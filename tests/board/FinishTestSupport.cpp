// FinishTestSupport: screens over the fixture map and readers of the recorded reports.
#include "board/FinishTestSupport.h"

#include "engine/Director.h"
#include "engine/SettingsStore.h"
#include "services/Analytics.h"
#include "services/RecordingAnalytics.h"

namespace finishtest {

namespace {

// Null when the installed backend is not a RecordingAnalytics; the readers below then return an
// empty result instead of failing.
RecordingAnalytics* recorded() { return dynamic_cast<RecordingAnalytics*>(Analytics::getBackend()); }

// Only strings and int64_t values become text. Null or any other kind gives an empty string, which
// reports() takes as "leave this key out".
std::string textOf(const AnalyticsValue* value) {
  if (!value) return {};
  if (const auto* s = std::get_if<std::string>(value)) return *s;
  if (const auto* i = std::get_if<int64_t>(value)) return std::to_string(*i);
  return {};
}

}  // namespace

void FinishFixture::SetUp() {
  BoardFixture::SetUp();
  engine::SettingsStore::getInstance().open(dataDir + "/settings.sqlite");
}

GameScene* FinishFixture::play(int stage, int passType, int moves, int colours) {
  build(boardtest::makeLevel(stage, passType, colours, moves), "random.tmx");
  if (!screen) return nullptr;
  // EXPECT, not ASSERT: gtest's ASSERT macros need a void function, and this one returns the
  // screen.
  EXPECT_TRUE(runUntilPlayable());
  // Drops whatever the build and the intro reported, so reports() starts with what the test itself
  // does.
  clearReports();
  return screen;
}

void FinishFixture::clearReports() {
  if (RecordingAnalytics* r = recorded()) r->calls.clear();
}

std::vector<std::string> FinishFixture::reports() const {
  std::vector<std::string> lines;
  RecordingAnalytics* r = recorded();
  if (!r) return lines;
  for (const AnalyticsCall& call : r->calls) {
    std::string line = call.call;
    // The order of the keys fixes the order of the words: onFailed with mission "mission3" and
    // cause "fail" reads "onFailed mission3 fail", whatever order the arguments were recorded in.
    for (const char* key : {"name", "mission", "cause", "amount", "reason", "item", "price"}) {
      const std::string text = textOf(call.arg(key));
      if (!text.empty()) line += " " + text;
    }
    lines.push_back(line);
  }
  return lines;
}

AnalyticsParams FinishFixture::eventParams(const std::string& name) const {
  AnalyticsParams found;
  RecordingAnalytics* r = recorded();
  if (!r) return found;
  for (const AnalyticsCall& call : r->calls) {
    if (call.call != "logEvent" || textOf(call.arg("name")) != name) continue;
    // No early exit: a later match overwrites an earlier one.
    if (const AnalyticsValue* params = call.arg("params"))
      if (const auto* map = std::get_if<AnalyticsParams>(params)) found = *map;
  }
  return found;
}

std::vector<PopupLayer*> FinishFixture::popups() const {
  std::vector<PopupLayer*> shown;
  if (!screen) return shown;
  // Looks at direct children of the screen only, so a popup nested deeper is not found.
  for (const engine::RefPtr<engine::Node>& child : screen->getChildren())
    if (auto* p = dynamic_cast<PopupLayer*>(child.get())) shown.push_back(p);
  return shown;
}

engine::Node* FinishFixture::finishBanner() const {
  return screen && screen->display.topLayer ? screen->display.topLayer->getChildByName("finishBanner")
                                            : nullptr;
}

void FinishFixture::runBanner() { engine::Director::getInstance().advance(3.6); }

}  // namespace finishtest
