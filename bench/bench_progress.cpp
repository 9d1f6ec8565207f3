// Progress benchmarks: parsing the stage catalogue (goal: 401 records in at most 5 ms), reading the
// localized texts, and a text lookup.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "progress/LevelCatalog.h"
#include "services/LocalizedTextTable.h"

namespace {

// The shipped catalogue, or 401 generated records like it when the assets lack one.
std::string catalogueText() {
  std::string xml;
  // Both the existence check and the read must succeed. Otherwise control falls through to the
  // generated text, and the assignment there replaces whatever a failed read left in xml.
  if (engine::FileUtils::getInstance().isFileExist(LevelCatalog::kFileName) &&
      engine::FileUtils::getInstance().getContents(LevelCatalog::kFileName, xml)) {
    return xml;
  }
  xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<stages>\n";
  // The bound is inclusive, so ids 0 to 400 give 401 records. Moves cycle through 20 to 34 and
  // pass types through 1 to 5: record 17 gets 22 moves and pass type 3.
  for (int i = 0; i <= 400; ++i) {
    xml += " <stage>\n  <stageid>" + std::to_string(i) + "</stageid>\n  <move>" + std::to_string(20 + i % 15) +
           "</move>\n  <onestar>5000</onestar>\n  <twostar>7600</twostar>\n  <threestar>10500</threestar>\n"
           "  <passtype>" + std::to_string(1 + i % 5) + "</passtype>\n  <fruit>2,1</fruit>\n"
           "  <candy>2,3,20,7,4</candy>\n  <candynum>5</candynum>\n </stage>\n";
  }
  return xml + "</stages>\n";
}

void BM_ParseCatalogue(benchmark::State& state) {
  const std::string xml = catalogueText();
  std::vector<LevelItem*> items;
  for (auto _ : state) {
    // Only pointers are dropped here; the items they point to were deleted at the end of the
    // previous pass.
    items.clear();
    const int count = LevelCatalog::parse(xml, items);
    benchmark::DoNotOptimize(count);
    // Freeing the items is kept off the clock. The vector keeps its size afterwards, which is all
    // the records counter reads; its pointers must not be followed.
    state.PauseTiming();
    for (LevelItem* item : items) delete item;
    state.ResumeTiming();
  }
  state.counters["records"] = static_cast<double>(items.size());
}
BENCHMARK(BM_ParseCatalogue)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

std::string textFile() {
  std::string text = "/* texts */\n";
  for (int i = 0; i < 300; ++i) {
    // The doubled backslash puts the two characters \n into the text, so each entry stays on one
    // line and carries an escape sequence.
    text += "\"key_" + std::to_string(i) + "\" = \"The text number " + std::to_string(i) + " with a\\nbreak\";\n";
  }
  return text;
}

void BM_ParseTexts(benchmark::State& state) {
  const std::string text = textFile();
  for (auto _ : state) benchmark::DoNotOptimize(LocalizedTextTable::parse(text));
}
BENCHMARK(BM_ParseTexts)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LookUpText(benchmark::State& state) {
  const LocalizedTextTable::Table table = LocalizedTextTable::parse(textFile());
  // The generated keys run from key_0 to key_299, so this lookup is a hit.
  const std::string key = "key_150";
  for (auto _ : state) benchmark::DoNotOptimize(table.find(key));
}
BENCHMARK(BM_LookUpText)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
