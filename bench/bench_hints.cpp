// bench_hints: the hint and dead-board search on a real level's board — once as the level starts (a
// move found early in the scan), once on a board with no move at all (every cell and pattern tried) —
// and the shuffle's recolouring with its grow-in. The search runs after every turn, so it must stay a
// small part of a move (a whole move is bench_moves).
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "board/GameScene.h"
#include "engine/Director.h"

namespace {

constexpr int kLevel = 45;

// Level 45 at the end of its intro: the board the first search of the level looks at.
struct Headless : BenchGame {
  Headless() : BenchGame("hints") { startLevel(kLevel); }
};

void BM_FindSolutionOnALevelBoard(benchmark::State& state) {
  Headless headless;
  if (!headless.screen) {
    state.SkipWithError("the level did not build (assets missing?)");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(headless.screen->findSolution());
}
BENCHMARK(BM_FindSolutionOnALevelBoard)->Unit(benchmark::kMicrosecond);

void BM_FindSolutionOnADeadBoard(benchmark::State& state) {
  Headless headless;
  if (!headless.screen) {
    state.SkipWithError("the level did not build (assets missing?)");
    return;
  }
  // Colours laid so that no swap makes a line: every cell runs every pattern and finds nothing.
  for (int x = 0; x < 9; ++x) {
    for (int y = 0; y < 9; ++y) {
      Candy* piece = headless.screen->candyAt(x, y);
      if (piece && piece->isBasicType()) piece->setType(1 + (x + 2 * y) % 4, piece->power);
    }
  }
  for (auto _ : state) {
    const bool found = headless.screen->findSolution();
    if (found) {
      state.SkipWithError("the board still has a move");
      break;
    }
  }
}
BENCHMARK(BM_FindSolutionOnADeadBoard)->Unit(benchmark::kMicrosecond);

void BM_ShuffleCandys(benchmark::State& state) {
  Headless headless;
  if (!headless.screen) {
    state.SkipWithError("the level did not build (assets missing?)");
    return;
  }
  engine::Director& director = engine::Director::getInstance();
  for (auto _ : state) {
    headless.screen->shuffleCandys();
    // Let the grow-in and the later search run, outside the timing.
    state.PauseTiming();
    director.advanceUntil([&] { return !headless.screen->turn.poping && director.isAtRest(); }, 30);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ShuffleCandys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
