// bench_fx_assets: the game's own fonts and particle effects. Goals: the finish banner's font, which
// loads as a level ends, loads cold in under 15 ms, the others (loaded with their screens) under 40 ms;
// the board-wide burst of 81 piece effects, when two colour bombs clear every cell, keeps a frame
// under 16 ms (60 per second) even on the software renderer.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/LabelBMFont.h"
#include "engine/ParticleSystem.h"
#include "engine/RenderSurface.h"
#include "engine/TextureCache.h"

namespace {

using namespace engine;

const char* const kFonts[] = {"font/font_bomb.fnt", "font/font_banner_small.fnt", "font_banner_finish.fnt",
                              "share/prim30.fnt"};

void useAssets() {
  static const bool ready = [] {
    initMediaLibraries();
    FileUtils::getInstance().setAssetRoot(LUMORA_SOURCE_ASSETS);
    return true;
  }();
  (void)ready;
}

// A font read from disk with its page pictures, nothing cached.
void BM_LoadFontCold(benchmark::State& state) {
  useAssets();
  const char* file = kFonts[state.range(0)];
  state.SetLabel(file);
  for (auto _ : state) {
    BitmapFont::purgeCache();
    TextureCache::getInstance().removeAll();
    RefPtr<BitmapFont> font = BitmapFont::load(file);
    if (!font) state.SkipWithError("font did not load");
    benchmark::DoNotOptimize(font.get());
  }
}
BENCHMARK(BM_LoadFontCold)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Making the 81 piece bursts of a board cleared at once (plist read and texture look-up each time).
void BM_CreateBoardBursts(benchmark::State& state) {
  useAssets();
  for (auto _ : state) {
    std::vector<RefPtr<ParticleSystem>> bursts;
    for (int i = 0; i < 81; ++i) bursts.push_back(ParticleSystem::create("share/particle/bzbase.plist"));
    benchmark::DoNotOptimize(bursts.data());
  }
}
BENCHMARK(BM_CreateBoardBursts)->Unit(benchmark::kMillisecond);

// One frame of the 81 bursts at their busiest (0.05 s in): simulate 1/60 s and draw, per iteration.
void BM_BoardBurstFrame(benchmark::State& state) {
  useAssets();
  auto surface = RenderSurface::createHeadless(640, 960);
  Director& director = Director::getInstance();
  director.reset();
  director.setFrameSize(640, 960);
  director.setRenderer(&surface->renderer());
  RefPtr<Scene> scene = Scene::create();
  std::vector<ParticleSystem*> bursts;
  for (int x = 0; x < 9; ++x) {
    for (int y = 0; y < 9; ++y) {
      RefPtr<ParticleSystem> burst = ParticleSystem::create("share/particle/bzbase.plist");
      burst->setPosition((x + 0.5f) * 35 + 2.5f, (y + 0.5f) * 35 + 80);
      burst->setDuration(ParticleConfig::kForever);  // keep it busy for as long as the benchmark runs
      bursts.push_back(burst.get());
      scene->addChild(burst);
    }
  }
  director.runWithScene(scene);
  director.advance(0.05);
  for (auto _ : state) {
    for (ParticleSystem* burst : bursts) burst->update(1.0f / 60);
    director.drawScene();
  }
  director.reset();
  director.setRenderer(nullptr);
}
BENCHMARK(BM_BoardBurstFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
