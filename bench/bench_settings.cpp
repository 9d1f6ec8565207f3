// Settings store speed: a read must stay under 20 us, a committed (synced) write under 2 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/SettingsStore.h"

namespace {

constexpr int kKeys = 200;

// A store in a scratch folder, filled the way a player's progress fills it (best scores per level).
class ScratchStore {
 public:
  ScratchStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumora-bench-XXXXXX").string();
    m_dir = ::mkdtemp(pattern.data()) ? pattern : std::string();
    m_store.open(m_dir + "/settings.sqlite");
    for (int level = 0; level < kKeys; ++level) m_store.setIntegerForKey(key(level), level * 100);
    m_store.setStringForKey("mycode", "A7K2Q9");
  }
  ~ScratchStore() {
    m_store.close();
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  ScratchStore(const ScratchStore&) = delete;
  ScratchStore& operator=(const ScratchStore&) = delete;

  static std::string key(int level) { return "score" + std::to_string(level); }
  engine::SettingsStore& store() { return m_store; }

 private:
  std::string m_dir;
  engine::SettingsStore m_store;
};

void BM_SettingsReadInteger(benchmark::State& state) {
  ScratchStore scratch;
  const std::string key = ScratchStore::key(kKeys / 2);
  for (auto _ : state) benchmark::DoNotOptimize(scratch.store().getIntegerForKey(key));
}
BENCHMARK(BM_SettingsReadInteger)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SettingsReadAbsentKey(benchmark::State& state) {
  ScratchStore scratch;
  for (auto _ : state) benchmark::DoNotOptimize(scratch.store().getIntegerForKey("lvs_999", 7));
}
BENCHMARK(BM_SettingsReadAbsentKey)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SettingsReadString(benchmark::State& state) {
  ScratchStore scratch;
  for (auto _ : state) benchmark::DoNotOptimize(scratch.store().getStringForKey("mycode"));
}
BENCHMARK(BM_SettingsReadString)->Repetitions(5)->ReportAggregatesOnly(true);

// Each write is its own transaction synced to disk, so the wall clock is what counts.
void BM_SettingsCommittedWrite(benchmark::State& state) {
  ScratchStore scratch;
  int coins = 0;
  for (auto _ : state) benchmark::DoNotOptimize(scratch.store().setIntegerForKey("coins", ++coins));
}
BENCHMARK(BM_SettingsCommittedWrite)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A reward: its coins and its once-only flag in one transaction, against the single write above as
// its floor (the same one sync to disk, a second row written).
void BM_SettingsRewardCommit(benchmark::State& state) {
  ScratchStore scratch;
  int coins = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(scratch.store().commit(
        engine::SettingsStore::Batch().setInteger("coins", ++coins).setBool("apk:com.example.app", true)));
  }
}
BENCHMARK(BM_SettingsRewardCommit)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
