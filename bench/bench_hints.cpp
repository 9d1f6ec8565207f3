// bench_hints: the hint and dead-board search on a real level's board — once as the level starts (a
// move found early in the scan), once on a board with no move at all (every cell and pattern tried) —
// and the shuffle's recolouring with its grow-in. The search runs after every turn, so it must stay a
// small part of a move (a whole move is bench_moves).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

constexpr int kLevel = 45;

struct Headless {
  std::string dataDir;
  ScopedRecordingTransport transport;
  engine::RefPtr<engine::Scene> scene;
  GameScene* screen = nullptr;

  Headless() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::setLogThreshold(engine::LogLevel::Error);
    engine::initMediaLibraries();
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const char* assets = std::getenv("LUMORA_ASSETS");
    files.setAssetRoot(assets ? assets : LUMORA_SOURCE_ASSETS);
    char pattern[] = "/tmp/lumora-bench-hints-XXXXXX";
    if (mkdtemp(pattern)) dataDir = pattern;
    files.setWritablePath(dataDir);
    engine::Director& director = engine::Director::getInstance();
    director.reset();
    director.setFrameSize(640, 960);
    director.setRenderer(nullptr);
    HostBridge::markMainThread();
    RandomSource::setFixedSeed(5);
    GameData::getInstance()->setMaxLevel(50);
    LevelCatalog::loadOnce();
    scene = GameScene::createScene(kLevel);
    screen = scene && !scene->getChildren().empty() ? dynamic_cast<GameScene*>(scene->getChildren()[0].get())
                                                    : nullptr;
    if (!screen || !screen->tileMap) {
      screen = nullptr;
      return;
    }
    director.runWithScene(scene.get());
    director.advanceUntil([this, &director] { return screen->hasShowIn && director.isAtRest(); }, 30);
  }
  ~Headless() {
    screen = nullptr;
    scene.reset();
    engine::Director::getInstance().reset();
    engine::SettingsStore::getInstance().close();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
  }
};

void BM_FindSolutionOnALevelBoard(benchmark::State& state) {
  Headless headless;
  if (!headless.screen) {
    state.SkipWithError("the level did not build (assets missing?)");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(headless.screen->findSolution());
}
BENCHMARK(BM_FindSolutionOnALevelBoard)->Unit(benchmark::kMicrosecond);

void BM_FindSolutionOnADeadBoard(benchmark::State& state) {
  Headless headless;
  if (!headless.screen) {
    state.SkipWithError("the level did not build (assets missing?)");
    return;
  }
  // Colours laid so that no swap makes a line: every cell runs every pattern and finds nothing.
  for (int x = 0; x < 9; ++x) {
    for (int y = 0; y < 9; ++y) {
      Candy* piece = headless.screen->candyAt(x, y);
      if (piece && piece->isBasicType()) piece->setType(1 + (x + 2 * y) % 4, piece->power);
    }
  }
  for (auto _ : state) {
    const bool found = headless.screen->findSolution();
    if (found) {
      state.SkipWithError("the board still has a move");
      break;
    }
  }
}
BENCHMARK(BM_FindSolutionOnADeadBoard)->Unit(benchmark::kMicrosecond);

void BM_ShuffleCandys(benchmark::State& state) {
  Headless headless;
  if (!headless.screen) {
    state.SkipWithError("the level did not build (assets missing?)");
    return;
  }
  engine::Director& director = engine::Director::getInstance();
  for (auto _ : state) {
    headless.screen->shuffleCandys();
    // Let the grow-in and the later search run, outside the timing.
    state.PauseTiming();
    director.advanceUntil([&] { return !headless.screen->poping && director.isAtRest(); }, 30);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ShuffleCandys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
