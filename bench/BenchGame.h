// BenchGame: the game run headless for the board benchmarks — the shipped assets (or $LUMORA_ASSETS),
// a data folder of its own removed at the end, the host bridge recorded, a fixed seed, and a level
// built and run through its intro.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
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
#include "runners/AutoPlay.h"
#include "services/HostBridge.h"
#include "services/RecordingTransport.h"

class BenchGame {
 public:
  // `renderer` draws the frames (null: nothing is drawn). `name` tells the data folders apart.
  explicit BenchGame(const std::string& name, engine::Renderer* renderer = nullptr, int width = 640,
                     int height = 960) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::setLogThreshold(engine::LogLevel::Error);
    engine::initMediaLibraries();
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const char* assets = std::getenv("LUMORA_ASSETS");
    files.setAssetRoot(assets ? assets : LUMORA_SOURCE_ASSETS);
    std::string pattern = "/tmp/lumora-bench-" + name + "-XXXXXX";
    if (mkdtemp(pattern.data())) dataDir = pattern;
    files.setWritablePath(dataDir);
    engine::Director& director = engine::Director::getInstance();
    director.reset();
    director.setFrameSize(width, height);
    director.setRenderer(renderer);
    HostBridge::markMainThread();
    RandomSource::setFixedSeed(5);
    GameData::getInstance()->setMaxLevel(50);
    LevelCatalog::loadOnce();
  }
  ~BenchGame() {
    screen = nullptr;
    scene.reset();
    engine::Director::getInstance().reset();
    engine::Director::getInstance().setRenderer(nullptr);
    engine::SettingsStore::getInstance().close();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
  }
  BenchGame(const BenchGame&) = delete;
  BenchGame& operator=(const BenchGame&) = delete;

  // Builds the stored level and runs it until its intro has ended; null (and no screen) when it
  // cannot be built.
  GameScene* startLevel(int level) {
    screen = nullptr;
    scene = GameScene::createScene(level);
    GameScene* built =
        scene && !scene->getChildren().empty() ? dynamic_cast<GameScene*>(scene->getChildren()[0].get()) : nullptr;
    if (!built || !built->map.tileMap) return nullptr;
    engine::Director& director = engine::Director::getInstance();
    director.runWithScene(scene.get());
    director.advanceUntil([built, &director] { return built->turn.hasShowIn && director.isAtRest(); }, 30);
    return screen = built;
  }

  std::string dataDir;
  ScopedRecordingTransport transport;
  engine::RefPtr<engine::Scene> scene;
  GameScene* screen = nullptr;
};

// Plays one seeded random valid move of `level` per benchmark iteration, starting the level again
// (untimed) when it ends or has no move left; returns the moves played.
inline int64_t playRandomMoves(benchmark::State& state, BenchGame& game, int level,
                               engine::Director::Clock clock = engine::Director::Clock::Jump) {
  GameScene* screen = game.startLevel(level);
  if (!screen) {
    state.SkipWithError("the level did not build (assets missing?)");
    return 0;
  }
  autoplay::Picker picker(17);
  int64_t moves = 0;
  for (auto _ : state) {
    std::vector<autoplay::Swap> swaps = autoplay::validSwaps(*screen);
    if (swaps.empty() || screen->outcome.finished || screen->outcome.isFinish) {
      state.PauseTiming();
      screen = game.startLevel(level);
      state.ResumeTiming();
      if (!screen) break;
      swaps = autoplay::validSwaps(*screen);
      if (swaps.empty()) continue;
    }
    autoplay::playSwap(*screen, swaps[picker.pick(swaps.size())], 120, clock);
    ++moves;
  }
  return moves;
}
