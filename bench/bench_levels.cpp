// bench_levels: reading the shipped levels — all 400 maps with their tile sets (goal: at most twice
// the floor beside it, a bare reader of the same files: the file read, the XML parsed, each layer's
// csv split into numbers), and the stage catalogue.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include <cstdint>
#include <cstdlib>

#include "engine/TMXMap.h"
#include "progress/LevelCatalog.h"
#include "progress/LevelItem.h"

namespace {

std::string asset(const std::string& name) { return std::string(LUMORA_SOURCE_ASSETS) + "/" + name; }

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every map from disk: file reads, XML, both external tile sets, six csv layers each.
void loadAllLevelMaps(benchmark::State& state) {
  std::vector<std::string> paths;
  for (int level = 1; level <= 400; ++level) paths.push_back(asset("share/map/" + std::to_string(level) + ".tmx"));
  for (auto _ : state) {
    for (const std::string& path : paths) {
      engine::RefPtr<engine::TMXMap> map = engine::TMXMap::loadFromString(readFile(path), path);
      if (!map) {
        state.SkipWithError(("the map did not load: " + path).c_str());
        return;
      }
      benchmark::DoNotOptimize(map.get());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}
BENCHMARK(loadAllLevelMaps)->Unit(benchmark::kMillisecond);

// The floor: the same 400 files read and parsed by tinyxml2, every layer's csv split into numbers,
// nothing checked and no tile set read.
void readAllLevelMapsFloor(benchmark::State& state) {
  std::vector<std::string> paths;
  for (int level = 1; level <= 400; ++level) paths.push_back(asset("share/map/" + std::to_string(level) + ".tmx"));
  std::vector<uint32_t> cells;
  for (auto _ : state) {
    for (const std::string& path : paths) {
      const std::string xml = readFile(path);
      tinyxml2::XMLDocument doc;
      if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) {
        state.SkipWithError(("the map did not parse: " + path).c_str());
        return;
      }
      for (const tinyxml2::XMLElement* layer = doc.RootElement()->FirstChildElement("layer"); layer;
           layer = layer->NextSiblingElement("layer")) {
        const tinyxml2::XMLElement* data = layer->FirstChildElement("data");
        const char* text = data ? data->GetText() : nullptr;
        cells.clear();
        for (const char* next = text; next && *next;) {
          char* end = nullptr;
          cells.push_back(static_cast<uint32_t>(std::strtoul(next, &end, 10)));
          if (end == next) break;
          next = end;
          while (*next == ',' || *next == '\n' || *next == '\r' || *next == ' ') ++next;
        }
        benchmark::DoNotOptimize(cells.data());
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}
BENCHMARK(readAllLevelMapsFloor)->Unit(benchmark::kMillisecond);

// The catalogue of 401 records, parsed from text already in memory.
void parseStageCatalogue(benchmark::State& state) {
  const std::string xml = readFile(asset("share/stage.xml"));
  for (auto _ : state) {
    std::vector<LevelItem*> records;
    if (LevelCatalog::parse(xml, records) < 401) {
      state.SkipWithError("the catalogue did not parse");
      return;
    }
    for (LevelItem* item : records) delete item;
  }
}
BENCHMARK(parseStageCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
