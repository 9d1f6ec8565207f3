// bench_layout: loading a popup's layout document of 15 nodes (goal: at most 1 ms a load).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/LayoutReader.h"
#include "engine/Log.h"
#include "engine/RenderSurface.h"

namespace {

class BenchPopup : public engine::Layer, public engine::LayoutSelectorResolver {
 public:
  static engine::RefPtr<engine::Node> create() { return engine::RefPtr<engine::Node>(new BenchPopup()); }
  engine::MenuHandler onResolveMenuItemSelector(engine::Node*, const std::string&) override {
    return [](engine::Node*) {};
  }
  engine::ControlHandler onResolveControlSelector(engine::Node*, const std::string&) override {
    return [](engine::Node*, engine::ControlEvent) {};
  }
};

size_t countNodes(engine::Node* node) {
  size_t n = 1;
  for (const auto& child : node->getChildren()) n += countNodes(child.get());
  return n;
}

// Loads the document from disk each time, as a popup does when it opens; textures and fonts
// stay cached after the first load, as they do in play.
void loadPopup(benchmark::State& state) {
  engine::setLogSink([](engine::LogLevel, const std::string&) {});
  auto surface = engine::RenderSurface::createHeadless(640, 960);
  engine::Director& director = engine::Director::getInstance();
  director.reset();
  director.setRenderer(&surface->renderer());
  director.setFrameSize(640, 960);
  engine::FileUtils::getInstance().addSearchPath(std::string(LUMORA_TEST_FIXTURES) + "/layout", true);
  engine::RefPtr<engine::LayoutLoaderLibrary> library = engine::LayoutLoaderLibrary::newDefaultLibrary();
  library->registerLoader("BenchPopup", &BenchPopup::create);
  size_t nodes = 0;
  for (auto _ : state) {
    engine::RefPtr<engine::LayoutReader> reader = engine::LayoutReader::create(library);
    engine::RefPtr<engine::Node> root = reader->readNodeGraphFromFile("popup15.ccbi");
    if (!root) {
      state.SkipWithError("the layout did not load");
      break;
    }
    nodes = countNodes(root.get());
    benchmark::DoNotOptimize(root.get());
  }
  state.counters["nodes"] = static_cast<double>(nodes);
  director.reset();
  engine::setLogSink(nullptr);
}
BENCHMARK(loadPopup)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
