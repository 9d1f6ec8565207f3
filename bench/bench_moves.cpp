// bench_moves: resolving one whole move headless on a real level — the swap, every removal and effect,
// the refill and cascade to rest and the end of turn with its hint search — with random valid swaps, no
// drawing (goal: at least 5,000 moves a second on one core), on the clock that jumps from event to event
// as the bot plays; the same frame by frame for comparison. A level that ends is built anew.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "board/AutoPlay.h"
#include "board/GameScene.h"
#include "board/RandomSource.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/RenderSurface.h"
#include "engine/SettingsStore.h"
#include "progress/GameData.h"
#include "progress/LevelCatalog.h"
#include "services/HostBridge.h"
#include "services/RecordingTransport.h"

namespace {

struct Headless {
  std::string dataDir;
  ScopedRecordingTransport transport;

  Headless() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::setLogThreshold(engine::LogLevel::Error);
    engine::initMediaLibraries();
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const char* assets = std::getenv("LUMORA_ASSETS");
    files.setAssetRoot(assets ? assets : LUMORA_SOURCE_ASSETS);
    char pattern[] = "/tmp/lumora-bench-moves-XXXXXX";
    if (mkdtemp(pattern)) dataDir = pattern;
    files.setWritablePath(dataDir);
    engine::Director& director = engine::Director::getInstance();
    director.reset();
    director.setFrameSize(640, 960);
    director.setRenderer(nullptr);
    HostBridge::markMainThread();
    RandomSource::setFixedSeed(5);
  }
  ~Headless() {
    engine::Director::getInstance().reset();
    engine::SettingsStore::getInstance().close();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
  }
};

GameScene* startLevel(int level, engine::RefPtr<engine::Scene>& scene) {
  scene = GameScene::createScene(level);
  GameScene* screen =
      scene && !scene->getChildren().empty() ? dynamic_cast<GameScene*>(scene->getChildren()[0].get()) : nullptr;
  if (!screen || !screen->tileMap) return nullptr;
  engine::Director& director = engine::Director::getInstance();
  director.runWithScene(scene.get());
  director.advanceUntil([screen, &director] { return screen->hasShowIn && director.isAtRest(); }, 30);
  return screen;
}

void BM_ResolveOneMove(benchmark::State& state) {
  Headless headless;
  GameData::getInstance()->setMaxLevel(50);
  LevelCatalog::loadOnce();
  const int level = static_cast<int>(state.range(0));
  const auto clock = state.range(1) ? engine::Director::Clock::Jump : engine::Director::Clock::Frames;
  engine::RefPtr<engine::Scene> scene;
  GameScene* screen = startLevel(level, scene);
  if (!screen) {
    state.SkipWithError("the level did not build (assets missing?)");
    return;
  }
  autoplay::Picker picker(17);
  int64_t moves = 0;
  for (auto _ : state) {
    std::vector<autoplay::Swap> swaps = autoplay::validSwaps(*screen);
    if (swaps.empty() || screen->finished || screen->isFinish) {
      state.PauseTiming();
      screen = startLevel(level, scene);
      state.ResumeTiming();
      if (!screen) break;
      swaps = autoplay::validSwaps(*screen);
      if (swaps.empty()) continue;
    }
    autoplay::playSwap(*screen, swaps[picker.pick(swaps.size())], 120, clock);
    ++moves;
  }
  state.counters["moves_per_s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResolveOneMove)
    ->ArgNames({"level", "jump"})
    ->Args({45, 1})
    ->Args({45, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
