// bench_map: turning a page of the level map (one page of 16 buttons removed, one built; goal: at
// most 2 ms) and opening a popup from its layout document to its first frame drawn (goal: at most
// 3 ms), on the shipped assets with a software-rendered 640 x 960 canvas. On that renderer the first
// frame is mostly blending: the popup's full-screen darkening, its stretched 9-slice panel and its
// labels, each on the renderer's short cuts (its own fill, plain copies of opaque slices,
// stretches before blending, labels trimmed to their text).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/RenderSurface.h"
#include "engine/SettingsStore.h"
#include "popups/LevelDetailLayer.h"
#include "popups/PauseLayer.h"
#include "progress/GameData.h"
#include "screens/AppDelegate.h"
#include "screens/LevelLayer.h"
#include "screens/MainScene.h"
#include "services/OnlineParams.h"

namespace {

// The map's screen on a fresh data folder: the player has reached level 120, so pages show open,
// won and locked buttons alike.
class MapBench {
 public:
  MapBench() {
    engine::setLogSink([](engine::LogLevel, const std::string&) {});
    m_dir = "/tmp/lumora-bench-map-" + std::to_string(::getpid());
    std::system(("rm -rf '" + m_dir + "' && mkdir -p '" + m_dir + "'").c_str());
    m_surface = engine::RenderSurface::createHeadless(640, 960);
    engine::Director& director = engine::Director::getInstance();
    director.reset();
    director.setFrameSize(640, 960);
    director.setRenderer(&m_surface->renderer());
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setAssetRoot(LUMORA_SOURCE_ASSETS);
    files.setWritablePath(m_dir);
    AppDelegate::setSearchPathsForLanguage("en");
    engine::SettingsStore::getInstance().open(m_dir + "/settings.sqlite");
    OnlineParams::reload();
    MainScene::initLevels();
    GameData::getInstance()->setMaxLevel(120);
    GameData::getInstance()->setCurrentLevel(120);
    for (int level = 1; level < 120; ++level)
      GameData::getInstance()->setLevelMaxScore(level, 1000 * (1 + level % 3) * level);
    m_scene = engine::Scene::create();
    director.runWithScene(m_scene.get());
    director.mainLoop(engine::Director::kFrameInterval);
  }
  ~MapBench() {
    engine::Director& director = engine::Director::getInstance();
    m_scene.reset();
    director.reset();
    director.setRenderer(nullptr);
    engine::SettingsStore::getInstance().close();
    std::system(("rm -rf '" + m_dir + "'").c_str());
    engine::setLogSink(nullptr);
  }
  engine::Scene* scene() const { return m_scene.get(); }

 private:
  std::string m_dir;
  std::unique_ptr<engine::RenderSurface> m_surface;
  engine::RefPtr<engine::Scene> m_scene;
};

// The level map on the bench's screen, or null (and the benchmark skipped) when it does not load.
engine::RefPtr<LevelLayer> openMap(MapBench& bench, benchmark::State& state) {
  engine::RefPtr<LevelLayer> map = LevelLayer::getLayer();
  if (!map) {
    state.SkipWithError("the level map did not load");
    return nullptr;
  }
  bench.scene()->addChild(map.get());
  return map;
}

// One page turn as the map does it when a swipe lands on the next page: the page that falls out of
// the three kept is removed and the one coming into reach is built (its 16 buttons, stars, locks).
void BM_TurnMapPage(benchmark::State& state) {
  MapBench bench;
  engine::RefPtr<LevelLayer> map = openMap(bench, state);
  if (!map) return;
  const int page = 4;  // a middle page: levels 65..80, a mix of won, open and locked buttons
  map->addPageSprite(page);
  for (auto _ : state) {
    map->removePageSprite(page);
    map->addPageSprite(page);
  }
  state.counters["children"] = static_cast<double>(map->getContainer()->getChildrenCount());
}
BENCHMARK(BM_TurnMapPage)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One frame of the level map alone, the screen a popup usually opens over: its background, the
// pages' buttons and the current level's turning light.
void BM_DrawMapFrame(benchmark::State& state) {
  MapBench bench;
  if (!openMap(bench, state)) return;
  engine::Director& director = engine::Director::getInstance();
  director.mainLoop(engine::Director::kFrameInterval);
  for (auto _ : state) director.drawScene();
}
BENCHMARK(BM_DrawMapFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Opening a popup: its layout document read from disk, its nodes bound and localized, added over the
// screen and the first frame drawn; closed again outside the timing.
template <typename Open>
void openToFirstFrame(benchmark::State& state, Open open) {
  MapBench bench;
  engine::Director& director = engine::Director::getInstance();
  // draw 2: over the level map, as the player opens it, the map's own drawing included.
  if (state.range(0) == 2) {
    if (!openMap(bench, state)) return;
    director.mainLoop(engine::Director::kFrameInterval);
  }
  for (auto _ : state) {
    engine::RefPtr<engine::Node> popup = open();
    if (!popup) {
      state.SkipWithError("the popup did not load");
      break;
    }
    bench.scene()->addChild(popup.get(), 200);
    // draw 0: the document alone; 1: and its first frame; 2: that frame over the map.
    if (state.range(0) == 0) state.PauseTiming();
    director.drawScene();
    if (state.range(0) == 0) state.ResumeTiming();
    state.PauseTiming();
    popup->removeFromParent();
    director.mainLoop(engine::Director::kFrameInterval);
    state.ResumeTiming();
  }
}

// Each popup is timed with its document alone, with its first frame and with that frame over the map.
void popupRuns(benchmark::internal::Benchmark* b) {
  b->ArgName("draw")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

void BM_OpenLevelDetailPopup(benchmark::State& state) {
  openToFirstFrame(state, [] { return engine::RefPtr<engine::Node>(LevelDetailLayer::getLayer(12)); });
}
BENCHMARK(BM_OpenLevelDetailPopup)->Apply(popupRuns);

void BM_OpenSettingsPopup(benchmark::State& state) {
  openToFirstFrame(state, [] { return engine::RefPtr<engine::Node>(PauseLayer::getLayer()); });
}
BENCHMARK(BM_OpenSettingsPopup)->Apply(popupRuns);

}  // namespace

BENCHMARK_MAIN();
