// bench_autoplay: the bot's move as `lumora-tool autoplay` plays it — a random valid swap resolved
// through the real game on the clock that jumps from event to event, in a run that never draws,
// never sounds and keeps its settings in memory (goal: at least 30,000 moves a second on levels 30,
// 45 and 100) — against its floor: the bare board rules on a plain 9 x 9 array (swap, clear the lines
// of three or more, let the pieces fall, refill, until the board is at rest). A level that ends is
// built anew, untimed.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "BenchGame.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/SettingsStore.h"
#include "runners/AutoPlay.h"

namespace {

void BM_BotMove(benchmark::State& state) {
  engine::Director::getInstance().setNeverDraws(true);
  BenchGame game("autoplay");
  engine::Audio::getInstance().runSilent();
  engine::SettingsStore::getInstance().open(":memory:");
  const int level = static_cast<int>(state.range(0));
  GameData::getInstance()->setMaxLevel(level);
  const int64_t moves = playRandomMoves(state, game, level);
  state.counters["moves_per_s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
  engine::Audio::getInstance().close();
  engine::Director::getInstance().setNeverDraws(false);
}
BENCHMARK(BM_BotMove)->ArgName("level")->Arg(30)->Arg(45)->Arg(100)->Unit(benchmark::kMicrosecond);

// The floor: six colours on a plain array, the same kind of random valid swap, and the rules that
// need no special pieces.
class BareBoard {
 public:
  explicit BareBoard(uint64_t seed) : m_state(seed) {
    for (int& cell : m_cells) cell = colour();
    settle();
  }

  // Plays one random valid swap to rest; false when the board has none (it is then dealt again).
  bool playMove() {
    std::vector<std::array<int, 2>> swaps;
    for (int i = 0; i < kCells; ++i) {
      if (i % kSize + 1 < kSize && swapMakesLine(i, i + 1)) swaps.push_back({i, i + 1});
      if (i + kSize < kCells && swapMakesLine(i, i + kSize)) swaps.push_back({i, i + kSize});
    }
    if (swaps.empty()) {
      for (int& cell : m_cells) cell = colour();
      settle();
      return false;
    }
    const auto& swap = swaps[next() % swaps.size()];
    std::swap(m_cells[swap[0]], m_cells[swap[1]]);
    settle();
    return true;
  }

  int score() const { return m_score; }

 private:
  static constexpr int kSize = 9;
  static constexpr int kCells = kSize * kSize;

  uint64_t next() {
    uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  int colour() { return 1 + static_cast<int>(next() % 6); }

  // Row-major cells, row 0 at the bottom.
  int at(int x, int y) const { return x < 0 || y < 0 || x >= kSize || y >= kSize ? 0 : m_cells[y * kSize + x]; }

  bool lineThrough(int i) const {
    const int x = i % kSize, y = i / kSize, c = m_cells[i];
    int h = 1, v = 1;
    for (int k = x - 1; at(k, y) == c; --k) ++h;
    for (int k = x + 1; at(k, y) == c; ++k) ++h;
    for (int k = y - 1; at(x, k) == c; --k) ++v;
    for (int k = y + 1; at(x, k) == c; ++k) ++v;
    return h >= 3 || v >= 3;
  }

  bool swapMakesLine(int a, int b) {
    std::swap(m_cells[a], m_cells[b]);
    const bool line = lineThrough(a) || lineThrough(b);
    std::swap(m_cells[a], m_cells[b]);
    return line;
  }

  // Clears every line, drops the pieces and refills from the top until nothing matches.
  void settle() {
    for (;;) {
      std::array<bool, kCells> clear{};
      bool any = false;
      for (int i = 0; i < kCells; ++i) any |= clear[i] = lineThrough(i);
      if (!any) return;
      for (int x = 0; x < kSize; ++x) {
        int to = 0;
        for (int y = 0; y < kSize; ++y) {
          if (clear[y * kSize + x]) {
            m_score += 60;
            continue;
          }
          m_cells[to++ * kSize + x] = m_cells[y * kSize + x];
        }
        for (; to < kSize; ++to) m_cells[to * kSize + x] = colour();
      }
    }
  }

  std::array<int, kCells> m_cells{};
  uint64_t m_state;
  int m_score = 0;
};

void BM_BareBoardRules(benchmark::State& state) {
  BareBoard board(17);
  for (auto _ : state) {
    while (!board.playMove()) {
    }
  }
  benchmark::DoNotOptimize(board.score());
  state.counters["moves_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareBoardRules)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
