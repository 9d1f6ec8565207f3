// bench_board: the level set-up of a full 9 x 9 map with ice, blockers and portals (goal: at most
// 2 ms), and one headless frame of the game screen with a full board against a bare SDL loop drawing
// the same sprite quads on the same software renderer (goal: at most 1.3 times the bare loop).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "board/GameScene.h"
#include "board/RandomSource.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/LabelBMFont.h"
#include "engine/Log.h"
#include "engine/RenderSurface.h"
#include "engine/Scale9Sprite.h"
#include "engine/Renderer.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "services/HostBridge.h"
#include "services/RecordingTransport.h"

namespace {

const std::string kBusyMap = std::string(LUMORA_TEST_FIXTURES) + "/board/share/map/busy.tmx";

// A headless director over the game's assets, drawing on a software canvas of its own.
struct Headless {
  std::unique_ptr<engine::RenderSurface> surface = engine::RenderSurface::createHeadless(640, 960);
  BenchGame game{"board", &surface->renderer()};
};

std::shared_ptr<LevelItem> busyLevel() {
  auto level = std::make_shared<LevelItem>();
  level->data[LevelItem::kStageId] = 120;
  level->data[LevelItem::kMoves] = 30;
  level->data[LevelItem::kOneStar] = 1000;
  level->data[LevelItem::kPassType] = LevelItem::kPassIce;
  level->data[LevelItem::kCandyNum] = 6;
  return level;
}

engine::RefPtr<engine::Scene> busyScene() {
  GameScene::LevelPreset preset;
  preset.levelItem = busyLevel();
  preset.tileMap = engine::TMXTiledMap::create(kBusyMap);
  return GameScene::sceneWithPreset(std::move(preset));
}

GameScene* screenOf(engine::Scene* scene) {
  return scene && !scene->getChildren().empty() ? dynamic_cast<GameScene*>(scene->getChildren()[0].get()) : nullptr;
}

// The whole set-up a player waits for: map read, layout read, cells, pieces, outline, labels.
void BM_LevelSetUpBusyMap(benchmark::State& state) {
  Headless headless;
  for (auto _ : state) {
    engine::RefPtr<engine::Scene> scene = busyScene();
    GameScene* screen = screenOf(scene.get());
    if (!screen || !screen->map.tileMap) {
      state.SkipWithError("the game screen did not build (layout or art missing?)");
      break;
    }
    benchmark::DoNotOptimize(screen->cells.board.data());
  }
}
BENCHMARK(BM_LevelSetUpBusyMap)->Unit(benchmark::kMillisecond);

// A played screen after its intro: every cell holds a piece and the HUD is up.
struct PlayingScreen {
  Headless headless;
  engine::RefPtr<engine::Scene> scene = busyScene();
  GameScene* screen = screenOf(scene.get());
  bool ready = false;
  PlayingScreen() {
    if (!screen) return;
    engine::Director& director = engine::Director::getInstance();
    director.runWithScene(scene.get());
    ready = director.advanceUntil(
        [this] { return screen->turn.hasShowIn && engine::Director::getInstance().isAtRest(); }, 10);
  }
};

void BM_GameScreenFrame(benchmark::State& state) {
  PlayingScreen playing;
  if (!playing.ready) {
    state.SkipWithError("the game screen did not reach play");
    return;
  }
  engine::Director& director = engine::Director::getInstance();
  for (auto _ : state) director.drawScene();
  const engine::RenderStats& stats = playing.headless.surface->renderer().stats();
  state.counters["quads"] = static_cast<double>(stats.quads);
  state.counters["copies"] = static_cast<double>(stats.fastCopies);
  state.counters["geometry"] = static_cast<double>(stats.geometryCalls);
  state.counters["culled"] = static_cast<double>(stats.culled);
}
BENCHMARK(BM_GameScreenFrame)->Unit(benchmark::kMicrosecond);

// Every visible picture of the tree as texture rectangles copied onto pixel rectangles: sprites one
// copy each, text labels one, 9-slice sprites nine, character-map and bitmap-font labels one per
// character — the quads the game screen's frame draws, without the scene graph or the clipping.
struct BareQuad {
  SDL_Texture* texture;
  SDL_Rect source;
  SDL_FRect target;
};

SDL_FRect pixelBox(engine::Node* node, engine::Renderer& renderer, engine::Vec2 lo, engine::Vec2 hi) {
  const engine::AffineTransform world = node->nodeToWorldTransform();
  const engine::Vec2 a = renderer.toPixels(world.apply(lo));
  const engine::Vec2 b = renderer.toPixels(world.apply(hi));
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// Splits a box into n x n equal parts (source and target alike).
void addSlices(std::vector<BareQuad>& out, SDL_Texture* texture, SDL_Rect source, SDL_FRect target, int n, int count) {
  for (int k = 0; k < count; ++k) {
    const int i = k % n, j = (k / n) % n;
    out.push_back({texture,
                   {source.x + source.w * i / n, source.y + source.h * j / n, std::max(source.w / n, 1),
                    std::max(source.h / n, 1)},
                   {target.x + target.w * i / n, target.y + target.h * j / n, target.w / n, target.h / n}});
  }
}

void collectQuads(engine::Node* node, engine::Renderer& renderer, std::vector<BareQuad>& out) {
  if (!node->isVisible()) return;
  SDL_Renderer* sdl = renderer.sdl();
  const engine::Size size = node->getContentSize();
  if (auto* sprite = dynamic_cast<engine::Sprite*>(node); sprite && sprite->getSpriteFrame()) {
    engine::Vec2 corners[4];
    sprite->quadCorners(corners);
    const engine::Rect& r = sprite->getSpriteFrame()->getRectInPixels();
    out.push_back({sprite->getTexture()->sdlTexture(sdl),
                   {int(r.origin.x), int(r.origin.y), int(r.size.width), int(r.size.height)},
                   pixelBox(node, renderer, corners[0], corners[3])});
  } else if (auto* label = dynamic_cast<engine::Label*>(node); label && label->getTexture()) {
    engine::Texture* t = label->getTexture();
    out.push_back({t->sdlTexture(sdl), {0, 0, t->getPixelsWide(), t->getPixelsHigh()},
                   pixelBox(node, renderer, {0, 0}, {size.width, size.height})});
  } else if (auto* slices = dynamic_cast<engine::Scale9Sprite*>(node); slices && slices->getSpriteFrame()) {
    const engine::Rect& r = slices->getSpriteFrame()->getRectInPixels();
    addSlices(out, slices->getSpriteFrame()->getTexture()->sdlTexture(sdl),
              {int(r.origin.x), int(r.origin.y), int(r.size.width), int(r.size.height)},
              pixelBox(node, renderer, {0, 0}, {size.width, size.height}), 3, 9);
  } else if (auto* atlas = dynamic_cast<engine::LabelAtlas*>(node); atlas && atlas->getTexture()) {
    engine::Texture* t = atlas->getTexture();
    const int n = static_cast<int>(atlas->getString().size());
    addSlices(out, t->sdlTexture(sdl), {0, 0, t->getPixelsWide(), t->getPixelsHigh()},
              pixelBox(node, renderer, {0, 0}, {size.width, size.height}), std::max(n, 1), n);
  } else if (auto* font = dynamic_cast<engine::LabelBMFont*>(node); font && font->getFont()) {
    engine::Texture* t = font->getFont()->page(0);
    const int n = static_cast<int>(font->getQuadCount());
    if (t) {
      addSlices(out, t->sdlTexture(sdl), {0, 0, t->getPixelsWide(), t->getPixelsHigh()},
                pixelBox(node, renderer, {0, 0}, {size.width, size.height}), std::max(n, 1), n);
    }
  }
  for (const auto& child : node->getChildren()) collectQuads(child.get(), renderer, out);
}

// The floor: the same sprite pictures copied straight with SDL, no scene graph, no clipping.
void BM_BareSdlSameQuads(benchmark::State& state) {
  PlayingScreen playing;
  if (!playing.ready) {
    state.SkipWithError("the game screen did not reach play");
    return;
  }
  engine::Renderer& renderer = playing.headless.surface->renderer();
  std::vector<BareQuad> quads;
  collectQuads(playing.scene.get(), renderer, quads);
  SDL_Renderer* sdl = renderer.sdl();
  for (auto _ : state) {
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    for (const BareQuad& q : quads) SDL_RenderCopyF(sdl, q.texture, &q.source, &q.target);
    SDL_RenderFlush(sdl);
  }
  state.counters["quads"] = static_cast<double>(quads.size());
}
BENCHMARK(BM_BareSdlSameQuads)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
