// bench_moves: resolving one whole move headless on a real level — the swap, every removal and effect,
// the refill and cascade to rest and the end of turn with its hint search — with random valid swaps, no
// drawing (goal: at least 5,000 moves a second on one core), on the clock that jumps from event to event
// as the bot plays; the same frame by frame for comparison. A level that ends is built anew.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchGame.h"
#include "runners/AutoPlay.h"
#include "engine/Director.h"

namespace {

void BM_ResolveOneMove(benchmark::State& state) {
  BenchGame game("moves");
  const int level = static_cast<int>(state.range(0));
  const auto clock = state.range(1) ? engine::Director::Clock::Jump : engine::Director::Clock::Frames;
  const int64_t moves = playRandomMoves(state, game, level, clock);
  state.counters["moves_per_s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResolveOneMove)
    ->ArgNames({"level", "jump"})
    ->Args({45, 1})
    ->Args({45, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
