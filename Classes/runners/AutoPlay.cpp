// AutoPlay: valid swaps found on a copy of the board's colours, played through GameScene::swapCandy.
#include "runners/AutoPlay.h"

#include <utility>

#include "board/GameScene.h"
#include "engine/Director.h"

namespace autoplay {

namespace {

using Types = std::array<int, GameScene::kCellCount>;

// The colour of each resting piece, -1 for empty cells and moving pieces.
Types restingTypes(const GameScene& s) {
  Types types{};
  for (int x = 0; x < GameScene::kBoardSize; ++x) {
    for (int y = 0; y < GameScene::kBoardSize; ++y) {
      const Candy* c = s.candyAt(x, y);
      types[GameScene::cellIndex(x, y)] = c && !c->busy ? c->type : -1;
    }
  }
  return types;
}

// `types` is the board's restingTypes(); it is swapped for the test and swapped back.
bool swapWorks(const GameScene& s, Types& types, int ax, int ay, int bx, int by) {
  const Candy* a = s.candyAt(ax, ay);
  const Candy* b = s.candyAt(bx, by);
  if (!a || !b || a->busy || b->busy || !a->canMove() || !b->canMove()) return false;
  if (a->isSpecial() && b->isSpecial()) return true;
  if ((a->power == Power::kColourBomb && b->isBasicType()) || (b->power == Power::kColourBomb && a->isBasicType())) {
    return true;
  }
  const int ia = GameScene::cellIndex(ax, ay), ib = GameScene::cellIndex(bx, by);
  std::swap(types[ia], types[ib]);
  auto at = [&](int x, int y) { return GameScene::isValidXY(x, y) ? types[GameScene::cellIndex(x, y)] : -1; };
  auto lineThrough = [&](int x, int y) {
    const int t = at(x, y);
    if (t < 1 || t > 6) return false;
    int h = 1, v = 1;
    for (int i = x - 1; at(i, y) == t; --i) ++h;
    for (int i = x + 1; at(i, y) == t; ++i) ++h;
    for (int j = y - 1; at(x, j) == t; --j) ++v;
    for (int j = y + 1; at(x, j) == t; ++j) ++v;
    return h >= 3 || v >= 3;
  };
  const bool works = lineThrough(ax, ay) || lineThrough(bx, by);
  std::swap(types[ia], types[ib]);
  return works;
}

}  // namespace

bool swapWorks(const GameScene& s, int ax, int ay, int bx, int by) {
  if (!GameScene::isValidXY(ax, ay) || !GameScene::isValidXY(bx, by)) return false;
  Types types = restingTypes(s);
  return swapWorks(s, types, ax, ay, bx, by);
}

std::vector<Swap> validSwaps(const GameScene& s) {
  std::vector<Swap> swaps;
  Types types = restingTypes(s);
  for (int x = 0; x < GameScene::kBoardSize; ++x) {
    for (int y = 0; y < GameScene::kBoardSize; ++y) {
      if (x + 1 < GameScene::kBoardSize && swapWorks(s, types, x, y, x + 1, y)) swaps.push_back({x, y, x + 1, y});
      if (y + 1 < GameScene::kBoardSize && swapWorks(s, types, x, y, x, y + 1)) swaps.push_back({x, y, x, y + 1});
    }
  }
  return swaps;
}

size_t Picker::pick(size_t count) {
  if (count == 0) return 0;
  // SplitMix64 step: plenty for choosing among at most 144 swaps.
  uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  return static_cast<size_t>((z >> 32) % count);
}

bool playSwap(GameScene& s, const Swap& swap, double limitSeconds, engine::Director::Clock clock) {
  s.swapCandy(s.candyAt(swap[0], swap[1]), s.candyAt(swap[2], swap[3]), false);
  engine::Director& director = engine::Director::getInstance();
  const engine::Director::Clock before = director.getClock();
  director.setClock(clock);
  const bool rested = director.advanceUntil(
      [&s, &director] { return (!s.poping && director.isAtRest()) || s.finished; }, limitSeconds);
  director.setClock(before);
  return rested;
}

}  // namespace autoplay
