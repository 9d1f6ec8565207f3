// bench_labels: changing label text and drawing labels (goal: a score label's new text well under 0.2 ms,
// a frame of thirty labels under 1 ms on the software renderer).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/LabelBMFont.h"
#include "engine/RenderSurface.h"
#include "engine/Scale9Sprite.h"

namespace {

using namespace engine;

// A scratch folder with the tiny bitmap font and a digit map, made once.
const std::string& artFolder() {
  static const std::string folder = [] {
    initMediaLibraries();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lumora-bench-labels";
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(std::string(LUMORA_TEST_FIXTURES) + "/labels/tiny.fnt", dir / "tiny.fnt",
                               std::filesystem::copy_options::overwrite_existing);
    SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_FillRect(page, nullptr, SDL_MapRGBA(page->format, 255, 255, 255, 255));
    IMG_SavePNG(page, (dir / "tiny.png").c_str());
    SDL_FreeSurface(page);
    SDL_Surface* digits = SDL_CreateRGBSurfaceWithFormat(0, 300, 40, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_FillRect(digits, nullptr, SDL_MapRGBA(digits->format, 255, 200, 0, 255));
    IMG_SavePNG(digits, (dir / "digits.png").c_str());
    SDL_FreeSurface(digits);
    return dir.string() + "/";
  }();
  return folder;
}

// The score label of the game screen getting a new number.
void BM_TrueTypeScoreChange(benchmark::State& state) {
  RefPtr<Label> label = Label::createWithSystemFont("0", "Arial", 16);
  int score = 0;
  for (auto _ : state) {
    score += 60;
    label->setString(std::to_string(score));
    benchmark::DoNotOptimize(label->getTexture());
  }
}
BENCHMARK(BM_TrueTypeScoreChange);

// A tutorial text of a few sentences wrapped into a 200-unit box.
void BM_TrueTypeWrappedParagraph(benchmark::State& state) {
  const std::string text =
      "Swap two neighbouring pieces to line up three of a colour. Four in a row make a stripe, "
      "five make a colour bomb, and an L or T shape makes a bomb. Clear the ice before the moves run out!";
  RefPtr<Label> label = Label::createWithSystemFont("", "Arial", 14, {200, 0});
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    label->setString(odd ? text : text + " ");
    benchmark::DoNotOptimize(label->getTexture());
  }
}
BENCHMARK(BM_TrueTypeWrappedParagraph);

// A bitmap-font countdown or title changing text.
void BM_BitmapFontTextChange(benchmark::State& state) {
  RefPtr<LabelBMFont> label = LabelBMFont::create("", artFolder() + "tiny.fnt");
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    label->setString(odd ? "ABC ABC ABC ABC ABC" : "CBA CBA CBA CBA CBA");
    benchmark::DoNotOptimize(label->getQuadCount());
  }
}
BENCHMARK(BM_BitmapFontTextChange);

// A frame with ten labels of each kind and a panel, on the 640 x 960 headless canvas.
void BM_DrawThirtyLabels(benchmark::State& state) {
  auto surface = RenderSurface::createHeadless(640, 960);
  Director& director = Director::getInstance();
  director.setFrameSize(640, 960);
  director.setRenderer(&surface->renderer());
  RefPtr<Scene> scene = Scene::create();
  for (int i = 0; i < 10; ++i) {
    RefPtr<Label> text = Label::createWithSystemFont("Score " + std::to_string(i * 1000), "Arial", 14);
    RefPtr<LabelBMFont> bitmap = LabelBMFont::create("ABCABC", artFolder() + "tiny.fnt");
    RefPtr<LabelAtlas> digits = LabelAtlas::create("120", artFolder() + "digits.png", 15, 20, '0');
    text->setPosition(60, 40 + i * 40);
    bitmap->setPosition(160, 40 + i * 40);
    digits->setPosition(260, 40 + i * 40);
    scene->addChild(text);
    scene->addChild(bitmap);
    scene->addChild(digits);
  }
  director.runWithScene(scene);
  for (auto _ : state) director.drawScene();
  director.reset();
  director.setRenderer(nullptr);
}
BENCHMARK(BM_DrawThirtyLabels)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
