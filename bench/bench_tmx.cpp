// bench_tmx: loading a 9 x 9 level map of six layers (goal: at most 0.5 ms a map).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/TMXMap.h"

namespace {

std::string fixture(const char* name) { return std::string(LUMORA_TEST_FIXTURES) + "/tmx/" + name; }

// From the file: reading, parsing, the external tile set and the layer decoding.
void loadBoardMap(benchmark::State& state, const char* name) {
  const std::string path = fixture(name);
  for (auto _ : state) {
    engine::RefPtr<engine::TMXMap> map = engine::TMXMap::loadFile(path);
    if (!map) {
      state.SkipWithError("the map did not load");
      break;
    }
    benchmark::DoNotOptimize(map.get());
  }
}

// From text already in memory, so the disk is out of the measure.
void parseBoardMap(benchmark::State& state, const char* name) {
  const std::string path = fixture(name);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string xml = text.str();
  for (auto _ : state) {
    engine::RefPtr<engine::TMXMap> map = engine::TMXMap::loadFromString(xml, path);
    if (!map) {
      state.SkipWithError("the map did not parse");
      break;
    }
    benchmark::DoNotOptimize(map.get());
  }
}

BENCHMARK_CAPTURE(loadBoardMap, csv, "board-csv.tmx")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(loadBoardMap, zlib, "board-zlib.tmx")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(parseBoardMap, csv, "board-csv.tmx")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(parseBoardMap, zlib, "board-zlib.tmx")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
