// bench_cascade: one headless 640 x 960 frame of a real level in the middle of a big cascade — two
// colour bombs set off, their strikes flying, 60 particle systems alive — drawn by the engine on the
// software renderer, against a bare SDL loop that makes exactly the SDL calls that frame makes
// (recorded from the engine's own frame), in the same run. Goal: the engine at most 1.3x the bare loop.
// LUMORA_BENCH_SHOT=FILE.png writes the frame to look at.
//
// The recording: this program defines the SDL drawing functions itself, so the engine's calls come
// here first; while recording they are noted (with their arguments) and passed on to SDL.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "board/GameScene.h"
#include "engine/Director.h"
#include "engine/ParticleSystem.h"
#include "engine/RenderSurface.h"
#include "engine/Renderer.h"
#include "engine/Touch.h"

namespace {

// --- the recorder ---

bool g_recording = false;
std::vector<std::function<void()>> g_calls;  // the frame's SDL calls, to replay them bare

template <typename F>
F real(const char* name) {
  static_assert(sizeof(F) == sizeof(void*));
  void* symbol = dlsym(RTLD_NEXT, name);
  if (!symbol) std::abort();
  F fn;
  std::memcpy(&fn, &symbol, sizeof fn);
  return fn;
}

}  // namespace

#define RECORDED(ret, name, params, args, capture)                      \
  extern "C" ret name params {                                          \
    using Fn = ret(*) params;                                           \
    static const Fn next = real<Fn>(#name);                             \
    if (g_recording) g_calls.push_back(capture);                        \
    return next args;                                                   \
  }

RECORDED(int, SDL_SetRenderTarget, (SDL_Renderer * r, SDL_Texture* t), (r, t), ([r, t] { next(r, t); }))
RECORDED(int, SDL_RenderSetClipRect, (SDL_Renderer * r, const SDL_Rect* rect), (r, rect),
         ([r, c = rect ? *rect : SDL_Rect{}, has = rect != nullptr] { next(r, has ? &c : nullptr); }))
RECORDED(int, SDL_SetRenderDrawBlendMode, (SDL_Renderer * r, SDL_BlendMode m), (r, m), ([r, m] { next(r, m); }))
RECORDED(int, SDL_SetRenderDrawColor, (SDL_Renderer * r, Uint8 cr, Uint8 cg, Uint8 cb, Uint8 ca), (r, cr, cg, cb, ca),
         ([=] { next(r, cr, cg, cb, ca); }))
RECORDED(int, SDL_RenderClear, (SDL_Renderer * r), (r), ([r] { next(r); }))
RECORDED(int, SDL_SetTextureColorMod, (SDL_Texture * t, Uint8 cr, Uint8 cg, Uint8 cb), (t, cr, cg, cb),
         ([=] { next(t, cr, cg, cb); }))
RECORDED(int, SDL_SetTextureAlphaMod, (SDL_Texture * t, Uint8 a), (t, a), ([t, a] { next(t, a); }))
RECORDED(int, SDL_SetTextureBlendMode, (SDL_Texture * t, SDL_BlendMode m), (t, m), ([t, m] { next(t, m); }))
RECORDED(int, SDL_RenderCopy, (SDL_Renderer * r, SDL_Texture* t, const SDL_Rect* s, const SDL_Rect* d), (r, t, s, d),
         ([r, t, sv = s ? *s : SDL_Rect{}, dv = d ? *d : SDL_Rect{}, hs = s != nullptr, hd = d != nullptr] {
           next(r, t, hs ? &sv : nullptr, hd ? &dv : nullptr);
         }))
RECORDED(int, SDL_RenderCopyF, (SDL_Renderer * r, SDL_Texture* t, const SDL_Rect* s, const SDL_FRect* d), (r, t, s, d),
         ([r, t, sv = s ? *s : SDL_Rect{}, dv = d ? *d : SDL_FRect{}, hs = s != nullptr, hd = d != nullptr] {
           next(r, t, hs ? &sv : nullptr, hd ? &dv : nullptr);
         }))
RECORDED(int, SDL_RenderCopyEx,
         (SDL_Renderer * r, SDL_Texture* t, const SDL_Rect* s, const SDL_Rect* d, double angle, const SDL_Point* c,
          SDL_RendererFlip f),
         (r, t, s, d, angle, c, f),
         ([=, sv = s ? *s : SDL_Rect{}, dv = d ? *d : SDL_Rect{}, cv = c ? *c : SDL_Point{}] {
           next(r, t, s ? &sv : nullptr, d ? &dv : nullptr, angle, c ? &cv : nullptr, f);
         }))
RECORDED(int, SDL_RenderCopyExF,
         (SDL_Renderer * r, SDL_Texture* t, const SDL_Rect* s, const SDL_FRect* d, double angle, const SDL_FPoint* c,
          SDL_RendererFlip f),
         (r, t, s, d, angle, c, f),
         ([=, sv = s ? *s : SDL_Rect{}, dv = d ? *d : SDL_FRect{}, cv = c ? *c : SDL_FPoint{}] {
           next(r, t, s ? &sv : nullptr, d ? &dv : nullptr, angle, c ? &cv : nullptr, f);
         }))
RECORDED(int, SDL_RenderGeometry,
         (SDL_Renderer * r, SDL_Texture* t, const SDL_Vertex* v, int n, const int* idx, int ni), (r, t, v, n, idx, ni),
         ([r, t, vs = std::vector<SDL_Vertex>(v, v + n), is = idx ? std::vector<int>(idx, idx + ni) : std::vector<int>(),
           ni] { next(r, t, vs.data(), static_cast<int>(vs.size()), is.empty() ? nullptr : is.data(), ni); }))
RECORDED(int, SDL_RenderFillRectF, (SDL_Renderer * r, const SDL_FRect* rect), (r, rect),
         ([r, c = rect ? *rect : SDL_FRect{}, has = rect != nullptr] { next(r, has ? &c : nullptr); }))
RECORDED(int, SDL_RenderFillRect, (SDL_Renderer * r, const SDL_Rect* rect), (r, rect),
         ([r, c = rect ? *rect : SDL_Rect{}, has = rect != nullptr] { next(r, has ? &c : nullptr); }))
RECORDED(int, SDL_UpdateTexture, (SDL_Texture * t, const SDL_Rect* rect, const void* pixels, int pitch),
         (t, rect, pixels, pitch),
         ([t, c = rect ? *rect : SDL_Rect{}, has = rect != nullptr, pitch,
           data = std::vector<char>(static_cast<const char*>(pixels),
                                    static_cast<const char*>(pixels) +
                                        static_cast<size_t>(pitch) * static_cast<size_t>(rect ? rect->h : 0))] {
           next(t, has ? &c : nullptr, data.data(), pitch);
         }))
RECORDED(int, SDL_RenderReadPixels, (SDL_Renderer * r, const SDL_Rect* rect, Uint32 format, void* pixels, int pitch),
         (r, rect, format, pixels, pitch),
         ([r, c = rect ? *rect : SDL_Rect{}, has = rect != nullptr, format, pitch,
           scratch = std::make_shared<std::vector<char>>(static_cast<size_t>(pitch) * static_cast<size_t>(rect ? rect->h : 1))] {
           next(r, has ? &c : nullptr, format, scratch->data(), pitch);
         }))

namespace {

constexpr int kWidth = 640, kHeight = 960, kLevel = 45, kParticleSystems = 60;

int countParticleSystems(const engine::Node* node) {
  int n = dynamic_cast<const engine::ParticleSystem*>(node) ? 1 : 0;
  for (const auto& child : node->getChildren()) n += countParticleSystems(child.get());
  return n;
}

// A level under way on the software renderer, frozen in the middle of a two-colour-bomb cascade.
struct Cascade : BenchGame {
  std::unique_ptr<engine::RenderSurface> surface;
  int systems = 0, particles = 0;

  Cascade() : BenchGame("cascade") {
    surface = engine::RenderSurface::createHeadless(kWidth, kHeight);
    engine::Director& director = engine::Director::getInstance();
    director.setFrameSize(kWidth, kHeight);
    director.setRenderer(&surface->renderer());
    if (!startLevel(kLevel) || !screen->display.effectLayer) {
      screen = nullptr;
      return;
    }
    // The level's tutorial card is closed by a tap, as a player does.
    engine::TouchDispatcher::getInstance().touchBegan(0, {160, 240});
    director.advance(engine::Director::kFrameInterval);
    engine::TouchDispatcher::getInstance().touchEnded(0, {160, 240});
    director.advanceUntil([&director] { return director.isAtRest(); }, 5);
    // Two colour bombs go off on the two commonest colours.
    int counts[7] = {};
    for (int x = 0; x < GameScene::kBoardSize; ++x)
      for (int y = 0; y < GameScene::kBoardSize; ++y)
        if (const Candy* c = screen->candyAt(x, y); c && c->type >= 1 && c->type <= 6) ++counts[c->type];
    int first = 1, second = 2;
    for (int t = 1; t <= 6; ++t) {
      if (counts[t] > counts[first]) second = first, first = t;
      else if (t != first && counts[t] > counts[second]) second = t;
    }
    screen->turn.setMoveLock(true);
    const int bombs[2][3] = {{2, 2, first}, {6, 6, second}};
    for (const auto& b : bombs) screen->popCS(b[0], b[1], b[2]);
    // Into the strikes: pieces bursting, glows flying. Top the effects up to the figure asked for.
    director.advance(0.32);
    const char* bursts[] = {"share/particle/bzbase.plist", "share/particle/shanliang.plist",
                            "share/particle/baozhuangbaozha1.plist"};
    for (int i = 0; countParticleSystems(scene.get()) < kParticleSystems; ++i) {
      engine::RefPtr<engine::ParticleSystem> p = engine::ParticleSystem::create(bursts[i % 3]);
      if (!p) break;
      const engine::Vec2 cell = GameScene::xyToBoxPos(i % 9, (i / 9) % 9);
      p->setPosition(screen->display.bottomLayer ? screen->display.effectLayer->convertToNodeSpace(
                                                       screen->display.bottomLayer->convertToWorldSpace(cell))
                                                 : cell);
      p->setSeed(static_cast<uint64_t>(i) + 1);
      screen->display.effectLayer->addChild(p.get());
    }
    director.advance(3 * engine::Director::kFrameInterval);
    systems = countParticleSystems(scene.get());
    countParticles(scene.get());
    // LUMORA_BENCH_SHOT=FILE.png writes the frame measured, to look at.
    if (const char* shot = std::getenv("LUMORA_BENCH_SHOT")) {
      director.drawScene();
      surface->renderer().savePNG(shot);
    }
  }
  void countParticles(const engine::Node* node) {
    if (auto* p = dynamic_cast<const engine::ParticleSystem*>(node)) particles += p->getParticleCount();
    for (const auto& child : node->getChildren()) countParticles(child.get());
  }
  ~Cascade() {
    // The level's pictures go before the renderer they were uploaded to.
    screen = nullptr;
    scene.reset();
    engine::Director::getInstance().reset();
    engine::Director::getInstance().setRenderer(nullptr);
  }
};

Cascade& cascade() {
  static Cascade world;
  return world;
}

void BM_CascadeFrameEngine(benchmark::State& state) {
  Cascade& world = cascade();
  if (!world.screen) {
    state.SkipWithError("the level did not build (assets missing?)");
    return;
  }
  engine::Renderer& renderer = world.surface->renderer();
  for (auto _ : state) {
    engine::Director::getInstance().drawScene();
    SDL_RenderFlush(renderer.sdl());
  }
  state.counters["particle_systems"] = world.systems;
  state.counters["particles"] = world.particles;
  state.counters["quads"] = static_cast<double>(renderer.stats().quads);
  state.counters["geometry"] = static_cast<double>(renderer.stats().geometryCalls);
}
BENCHMARK(BM_CascadeFrameEngine)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The same frame's SDL calls, recorded once from the engine and replayed with nothing around them.
void BM_CascadeFrameBareSdl(benchmark::State& state) {
  Cascade& world = cascade();
  if (!world.screen) {
    state.SkipWithError("the level did not build (assets missing?)");
    return;
  }
  engine::Renderer& renderer = world.surface->renderer();
  if (g_calls.empty()) {
    g_recording = true;
    engine::Director::getInstance().drawScene();
    g_recording = false;
  }
  for (auto _ : state) {
    for (const auto& call : g_calls) call();
    SDL_RenderFlush(renderer.sdl());
  }
  state.counters["sdl_calls"] = static_cast<double>(g_calls.size());
}
BENCHMARK(BM_CascadeFrameBareSdl)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
