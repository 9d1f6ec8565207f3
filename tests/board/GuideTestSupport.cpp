// GuideTestSupport: the guide fixture's search paths, screens and touches.
#include "board/GuideTestSupport.h"

#include <variant>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"
#include "engine/Touch.h"
#include "services/Analytics.h"
#include "services/RecordingAnalytics.h"

namespace guidetest {

namespace {

// Puts a guide test on a running board screen and reads back the analytics it caused. play builds
// the screen, waits until it takes input and drops the reports made so far; the cell helpers need
// the screen it leaves behind. Without a recording backend this gives null, so reports come back
// empty and clearing does nothing.
RecordingAnalytics* recorded() { return dynamic_cast<RecordingAnalytics*>(Analytics::getBackend()); }

// A map becomes key=value pairs joined by commas, such as "a=1,b=2"; a value of a type not handled
// here becomes empty text.
std::string textOf(const AnalyticsValue& value) {
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
  if (const auto* map = std::get_if<AnalyticsParams>(&value)) {
    std::string joined;
    for (const auto& [key, text] : *map) joined += (joined.empty() ? "" : ",") + key + "=" + text;
    return joined;
  }
  return {};
}

}  // namespace

void GuideFixture::SetUp() {
  BoardFixture::SetUp();
  // The store may still be bound to a path an earlier test opened it at: bind it to this test's dir.
  engine::SettingsStore& settings = engine::SettingsStore::getInstance();
  settings.close();
  settings.open(engine::FileUtils::getInstance().getWritablePath() + engine::SettingsStore::kFileName);
  engine::FileUtils::getInstance().setSearchPaths(
      {std::string(LUMORA_TEST_FIXTURES) + "/guide", std::string(LUMORA_TEST_FIXTURES) + "/board"});
}

GameScene* GuideFixture::play(int stage, int moves) {
  build(boardtest::makeLevel(stage, LevelItem::kPassScore, 6, moves), "random.tmx");
  if (!screen) return nullptr;
  // EXPECT rather than ASSERT, because ASSERT needs a function returning void; a screen that never
  // becomes playable fails the test but is still returned.
  EXPECT_TRUE(runUntilPlayable());
  clearReports();
  return screen;
}

void GuideFixture::tap(engine::Vec2 at) {
  engine::TouchDispatcher& touches = engine::TouchDispatcher::getInstance();
  // Down and up must carry the same id, and each tap takes a new one so it counts as a separate
  // finger.
  const int id = nextTouchId++;
  touches.touchBegan(id, at);
  touches.touchEnded(id, at);
}

engine::Vec2 GuideFixture::cellCentre(int x, int y) const {
  return screen->display.bottomLayer->convertToWorldSpace(GameScene::xyToBoxPos(x, y));
}

void GuideFixture::tapCell(int x, int y) { tap(cellCentre(x, y)); }

std::vector<std::string> GuideFixture::reports() const {
  std::vector<std::string> lines;
  RecordingAnalytics* r = recorded();
  if (!r) return lines;
  for (const AnalyticsCall& call : r->calls) {
    std::string line = call.call;
    // The arguments are read in this fixed order and absent ones skipped, so a line's layout
    // doesn't depend on how the call stored them.
    for (const char* key : {"name", "item", "price", "params"}) {
      if (const AnalyticsValue* value = call.arg(key)) line += " " + textOf(*value);
    }
    lines.push_back(line);
  }
  return lines;
}

void GuideFixture::clearReports() {
  if (RecordingAnalytics* r = recorded()) r->calls.clear();
}

}  // namespace guidetest
