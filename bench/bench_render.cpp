// bench_render: one headless 640 x 960 frame on the software renderer — 300 sprites (a tenth
// of them turned) and two particle systems of 100 particles — drawn through the engine, and the
// same quads drawn by a bare SDL loop as the baseline (goal: the engine at most 1.3x the bare loop).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/ParticleSystem.h"
#include "engine/RenderSurface.h"
#include "engine/Sprite.h"

namespace {

using namespace engine;

constexpr int kWidth = 640, kHeight = 960, kSprites = 300, kPieceSide = 60, kParticles = 100;

// A soft-edged disc of one colour: alpha varies as a piece picture's does.
SDL_Surface* discSurface(int side, Color4B c) {
  // On a little-endian machine this format lies in memory as R, G, B, A, the byte order written
  // below. The caller owns the surface and must free it.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ABGR8888);
  const float r = side / 2.0f;
  for (int y = 0; y < side; ++y) {
    // The pitch is the row length in bytes and may include padding, so rows are stepped by it and
    // not by side * 4.
    auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < side; ++x) {
      // Distances are taken from pixel centres, hence the half, which keeps the disc symmetric for
      // even and odd sides.
      const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
      // Alpha falls from full to zero over the outer two pixels. With side 60, r is 30, so a pixel
      // at distance 29 gets 0.5, stored as 127, and one beyond 30 is clear.
      const float a = std::clamp((r - d) / 2, 0.0f, 1.0f);
      row[x * 4 + 0] = c.r;
      row[x * 4 + 1] = c.g;
      row[x * 4 + 2] = c.b;
      row[x * 4 + 3] = static_cast<uint8_t>(a * 255);
    }
  }
  return s;
}

struct Placement {
  Vec2 position;
  float rotation;
  int picture;
};

// Where the sprites go: a loose grid over the screen; every tenth one turned.
std::vector<Placement> placements() {
  std::vector<Placement> out;
  // Fifteen to a row makes 20 rows, in points at two pixels each. Sprite 10 sits at (220, 15)
  // turned by 27 degrees; sprite 11 is upright.
  for (int i = 0; i < kSprites; ++i)
    out.push_back({{15 + (i % 15) * 20.5f, 15 + (i / 15) * 23.0f}, i % 10 == 0 ? 17.0f + i : 0.0f, i % 3});
  return out;
}

const Color4B kPictureColours[3] = {{255, 80, 80, 255}, {80, 255, 80, 255}, {80, 80, 255, 255}};

ParticleConfig sparkConfig() {
  ParticleConfig c;
  c.totalParticles = kParticles;
  // At 1000 a second the 100 particles need about a tenth of a second, well inside the one second
  // of warm-up the scene gives each system.
  c.emissionRate = 1000;
  c.life = 100;  // they stay out for the whole run
  c.angleVar = 180;
  c.speed = 60;
  c.speedVar = 30;
  c.startSize = c.endSize = 12;
  c.startSpinVar = 90;
  c.startColor = {1, 0.8f, 0.3f, 1};
  c.endColor = {1, 0.8f, 0.3f, 1};
  c.blend = BlendMode::Additive;
  return c;
}

// The engine's scene: sprites and two particle systems, their particles out and frozen.
struct EngineScene {
  // Members are destroyed in reverse order, so the surface, declared first, goes last and its
  // renderer outlives the scene and particle systems that were built with it. Keep it at the top.
  std::unique_ptr<RenderSurface> surface = RenderSurface::createHeadless(kWidth, kHeight);
  RefPtr<Scene> scene;
  RefPtr<ParticleSystem> systems[2];

  EngineScene() {
    Director& director = Director::getInstance();
    // The director is a singleton that every scene here shares, so leftovers of an earlier run are
    // cleared before this scene's size and renderer are set.
    director.reset();
    director.setFrameSize(kWidth, kHeight);
    // Texture creation below is given no renderer, so the director gets its renderer before any
    // texture is made.
    director.setRenderer(&surface->renderer());
    scene = Scene::create();
    RefPtr<Texture> pictures[3];
    for (int i = 0; i < 3; ++i) {
      SDL_Surface* s = discSurface(kPieceSide, kPictureColours[i]);
      pictures[i] = Texture::createFromSurface(s);
      SDL_FreeSurface(s);
    }
    for (const Placement& p : placements()) {
      RefPtr<Sprite> sprite = Sprite::createWithTexture(pictures[p.picture].get());
      sprite->setPosition(p.position);
      sprite->setRotation(p.rotation);
      scene->addChild(sprite);
    }
    SDL_Surface* spark = discSurface(16, {255, 255, 255, 255});
    RefPtr<Texture> sparkTexture = Texture::createFromSurface(spark);
    SDL_FreeSurface(spark);
    const Vec2 places[2] = {{100, 300}, {220, 150}};
    for (int i = 0; i < 2; ++i) {
      systems[i] = ParticleSystem::createWithConfig(sparkConfig(), sparkTexture.get());
      // Fixed seeds give the same particles each time a scene is built. The bare SDL benchmark
      // relies on this when it copies its quads from a scene of its own.
      systems[i]->setSeed(11 + i);
      systems[i]->setPosition(places[i]);
      // Sixty steps of 1/60 s advance each system by one second. The timed loop only draws, so
      // this is the state each frame shows.
      for (int step = 0; step < 60; ++step) systems[i]->update(1.0f / 60);
      scene->addChild(systems[i]);
    }
    director.runWithScene(scene);
  }
  ~EngineScene() {
    // This runs before the members are released: the director lets go of the scene first, then of
    // the renderer, so it keeps no pointer into the surface about to be destroyed.
    Director::getInstance().reset();
    Director::getInstance().setRenderer(nullptr);
  }
};

void BM_EngineFrame(benchmark::State& state) {
  initMediaLibraries();
  EngineScene world;
  Renderer& renderer = world.surface->renderer();
  for (auto _ : state) {
    Director::getInstance().drawScene();
    // SDL may queue draw commands. Flushing inside the loop makes the software rasterizing count
    // towards this iteration; without it the time could leave out the actual drawing.
    SDL_RenderFlush(renderer.sdl());
  }
  state.counters["quads"] = static_cast<double>(renderer.stats().quads);
  state.counters["geometry"] = static_cast<double>(renderer.stats().geometryCalls);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The same quads straight through SDL: copies for upright sprites, one geometry call per turned
// sprite and per particle system.
void BM_BareSdlFrame(benchmark::State& state) {
  initMediaLibraries();
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ABGR8888);
  // The software renderer draws straight into the canvas pixels, so the canvas has to stay alive
  // until the renderer is destroyed.
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(canvas);
  SDL_Texture* pictures[3];
  for (int i = 0; i < 3; ++i) {
    SDL_Surface* s = discSurface(kPieceSide, kPictureColours[i]);
    pictures[i] = SDL_CreateTextureFromSurface(sdl, s);
    SDL_SetTextureBlendMode(pictures[i], SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(s);
  }
  SDL_Surface* sparkSurface = discSurface(16, {255, 255, 255, 255});
  SDL_Texture* spark = SDL_CreateTextureFromSurface(sdl, sparkSurface);
  // Additive blending matches the blend mode in the particle configuration, so both benchmarks do
  // the same work per pixel.
  SDL_SetTextureBlendMode(spark, SDL_BLENDMODE_ADD);
  SDL_FreeSurface(sparkSurface);

  // The particle quads, taken from the engine's own systems so both draw the same.
  std::vector<SDL_Vertex> sparkQuads[2];
  std::vector<int> sparkIndices;
  {
    // The scene lives only in this block. Its particles are copied into plain vertices, and it is
    // torn down before timing starts.
    EngineScene world;
    for (int s = 0; s < 2; ++s) {
      const Vec2 origin = world.systems[s]->getPosition();
      for (const ParticleSystem::Particle& p : world.systems[s]->getParticles()) {
        // Points become pixels by doubling, and y is flipped because the engine counts upwards and
        // SDL downwards. A particle at the origin (100, 300) lands at pixel (200, 360). Half of
        // its side in points, doubled, is simply its size, so h needs no factor.
        const float cx = (origin.x + p.pos.x) * 2, cy = kHeight - (origin.y + p.pos.y) * 2, h = p.size;
        // Sine and cosine are already scaled by the half side, so each corner is the centre plus
        // or minus both. At angle 0, cs is h and sn is 0, and the four vertices are bottom left,
        // bottom right, top left and top right.
        const float a = p.rotation * static_cast<float>(M_PI / 180), cs = std::cos(a) * h, sn = std::sin(a) * h;
        const Color4B c = p.color.toColor4B();
        const SDL_Color colour{c.r, c.g, c.b, c.a};
        sparkQuads[s].push_back({{cx - cs - sn, cy - sn + cs}, colour, {0, 1}});
        sparkQuads[s].push_back({{cx + cs - sn, cy + sn + cs}, colour, {1, 1}});
        sparkQuads[s].push_back({{cx - cs + sn, cy - sn - cs}, colour, {0, 0}});
        sparkQuads[s].push_back({{cx + cs + sn, cy + sn - cs}, colour, {1, 0}});
      }
    }
    // Each quad becomes two triangles that share an edge: quad 1 uses 4, 5, 6 and 5, 7, 6. Both
    // systems hold the same number of particles, so one list of 600 indices serves both.
    for (int i = 0; i < kParticles; ++i)
      for (int k : {0, 1, 2, 1, 3, 2}) sparkIndices.push_back(i * 4 + k);
  }

  const std::vector<Placement> layout = placements();
  const int quadIndices[6] = {0, 1, 2, 1, 3, 2};
  for (auto _ : state) {
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    for (const Placement& p : layout) {
      // The picture's 60 pixels are used unscaled. Sprite 1, at (35.5, 15), has its centre at
      // pixel (71, 930), so its copy starts at (41, 900).
      const float cx = p.position.x * 2, cy = kHeight - p.position.y * 2, h = kPieceSide / 2.0f;
      // Comparing with exact zero works because upright placements are given the literal 0.
      if (p.rotation == 0) {
        const SDL_FRect dst{cx - h, cy - h, 2 * h, 2 * h};
        SDL_RenderCopyF(sdl, pictures[p.picture], nullptr, &dst);
        continue;
      }
      const float a = p.rotation * static_cast<float>(M_PI / 180), cs = std::cos(a) * h, sn = std::sin(a) * h;
      // Vertex colours multiply the texture's, so white leaves the picture unchanged.
      const SDL_Color white{255, 255, 255, 255};
      const SDL_Vertex quad[4] = {{{cx - cs - sn, cy - sn + cs}, white, {0, 1}},
                                  {{cx + cs - sn, cy + sn + cs}, white, {1, 1}},
                                  {{cx - cs + sn, cy - sn - cs}, white, {0, 0}},
                                  {{cx + cs + sn, cy + sn - cs}, white, {1, 0}}};
      SDL_RenderGeometry(sdl, pictures[p.picture], quad, 4, quadIndices, 6);
    }
    // Four vertices and six indices per quad: 400 vertices use 600 indices.
    for (const std::vector<SDL_Vertex>& quads : sparkQuads)
      SDL_RenderGeometry(sdl, spark, quads.data(), static_cast<int>(quads.size()), sparkIndices.data(),
                         static_cast<int>(quads.size() / 4 * 6));
    SDL_RenderFlush(sdl);
  }
  // Textures go before their renderer, since destroying an SDL renderer also frees its textures,
  // and the canvas goes after both.
  for (SDL_Texture* t : pictures) SDL_DestroyTexture(t);
  SDL_DestroyTexture(spark);
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(canvas);
}
BENCHMARK(BM_BareSdlFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// A board frame: 81 pieces under a stencil of cell masks with a few cells missing (cut by clip
// rectangles), and the tutorial's darkening through an inverted window.
void BM_ClippedBoardFrame(benchmark::State& state) {
  initMediaLibraries();
  // Being declared before the board's nodes and textures, it is destroyed after those handles, so
  // the renderer is still there when they are released.
  EngineScene world;  // for its renderer; the board replaces its scene
  RefPtr<Scene> board = Scene::create();
  SDL_Surface* s = discSurface(70, kPictureColours[0]);
  RefPtr<Texture> piece = Texture::createFromSurface(s);
  SDL_FreeSurface(s);
  SDL_Surface* m = SDL_CreateRGBSurfaceWithFormat(0, 70, 70, 32, SDL_PIXELFORMAT_ABGR8888);
  SDL_FillRect(m, nullptr, SDL_MapRGBA(m->format, 255, 255, 255, 255));
  RefPtr<Texture> mask = Texture::createFromSurface(m);
  SDL_FreeSurface(m);
  RefPtr<Node> cells = Node::create();
  // The stencil node is handed over while still empty; the loop below fills it with cell masks
  // through the same node.
  RefPtr<ClippingNode> clip = ClippingNode::create(cells.get());
  // Nine cells of 35 points are 315 wide, so a margin of 2.5 centres the board on the 320-point
  // screen.
  clip->setPosition(2.5f, 80);
  for (int x = 0; x < 9; ++x)
    for (int y = 0; y < 9; ++y) {
      const Vec2 centre{(x + 0.5f) * 35, (y + 0.5f) * 35};
      // Two cells at the top and two at the bottom of both outer columns are left out: 8 holes,
      // leaving 73 masks. Pieces are still added there, so the clip has something to cut.
      const bool hole = (x == 0 || x == 8) && (y < 2 || y > 6);  // a board with cut corners
      if (!hole) {
        RefPtr<Sprite> cell = Sprite::createWithTexture(mask.get());
        cell->setPosition(centre);
        cells->addChild(cell);
      }
      RefPtr<Sprite> p = Sprite::createWithTexture(piece.get());
      // Raised by 20, a top-row piece reaches 335 in board coordinates while the cells end at 315,
      // so its upper part has to be cut off.
      p->setPosition(centre + Vec2{0, y == 8 ? 20.0f : 0.0f});  // the top row is still falling in
      clip->addChild(p);
    }
  board->addChild(clip);
  RefPtr<DrawNode> window = DrawNode::create();
  window->drawSolidRect({40, 150}, {145, 185}, {1, 1, 1, 1});
  RefPtr<ClippingNode> darkening = ClippingNode::create(window.get());
  // Inverted, the clip draws its child outside the window and leaves the window itself bright.
  darkening->setInverted(true);
  darkening->addChild(LayerColor::create({0, 0, 0, 200}));
  board->addChild(darkening);
  Director::getInstance().replaceScene(board);
  // One step is run after the scene is replaced and before timing, so the loop measures drawing
  // alone.
  Director::getInstance().advance(1.0 / 60);
  Renderer& renderer = world.surface->renderer();
  for (auto _ : state) {
    Director::getInstance().drawScene();
    SDL_RenderFlush(renderer.sdl());
  }
  // Reports 1 when the last frame was clipped by rectangles and 0 otherwise, showing whether the
  // timing belongs to the intended path.
  state.counters["rectangles"] = clip->getLastClipPath() == ClippingNode::ClipPath::Rectangles;
}
BENCHMARK(BM_ClippedBoardFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The same darkening when its window is turned, so it goes through a full-screen mask.
void BM_MaskClipFrame(benchmark::State& state) {
  initMediaLibraries();
  EngineScene world;
  RefPtr<Scene> screen = Scene::create();
  screen->addChild(LayerColor::create({40, 90, 160, 255}));
  RefPtr<DrawNode> window = DrawNode::create();
  // The sides slope, for example from (100, 150) to (200, 170), so an axis-aligned clip rectangle
  // cannot describe this window.
  window->drawSolidPolygon({{100, 150}, {200, 170}, {190, 230}, {90, 210}}, {1, 1, 1, 1});
  RefPtr<ClippingNode> darkening = ClippingNode::create(window.get());
  darkening->setInverted(true);
  darkening->addChild(LayerColor::create({0, 0, 0, 200}));
  screen->addChild(darkening);
  Director::getInstance().replaceScene(screen);
  Director::getInstance().advance(1.0 / 60);
  Renderer& renderer = world.surface->renderer();
  for (auto _ : state) {
    Director::getInstance().drawScene();
    SDL_RenderFlush(renderer.sdl());
  }
  // Reports 1 only if the last frame went through the mask; at 0 the timing describes another clip
  // path.
  state.counters["mask"] = darkening->getLastClipPath() == ClippingNode::ClipPath::Mask;
}
BENCHMARK(BM_MaskClipFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
