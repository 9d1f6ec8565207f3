// AutoPlay: valid swaps are those the game resolves (GameScene::swapResolves), played through
// GameScene::swapCandy.
#include "runners/AutoPlay.h"

#include <utility>

#include "board/GameScene.h"
#include "engine/Director.h"

namespace autoplay {

// Lists the swaps the game would resolve, draws an index from a private generator and plays a swap
// on the director's clock.
bool swapWorks(const GameScene& s, int ax, int ay, int bx, int by) { return s.swapResolves(ax, ay, bx, by); }

std::vector<Swap> validSwaps(const GameScene& s) {
  std::vector<Swap> swaps;
  GameScene::RestingColours colours = s.restingColours();  // read once for all 144 pairs
  for (int x = 0; x < GameScene::kBoardSize; ++x) {
    for (int y = 0; y < GameScene::kBoardSize; ++y) {
      // Each pair is tested once, from its left or lower cell: 9 lines of 8 pairs in two
      // directions make the 144.
      if (x + 1 < GameScene::kBoardSize && s.swapResolves(colours, x, y, x + 1, y)) swaps.push_back({x, y, x + 1, y});
      if (y + 1 < GameScene::kBoardSize && s.swapResolves(colours, x, y, x, y + 1)) swaps.push_back({x, y, x, y + 1});
    }
  }
  return swaps;
}

size_t Picker::pick(size_t count) {
  // Keeps the modulo below from dividing by zero; the 0 is no valid index of an empty list, so
  // callers check for one first.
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
  // A decided level ends the wait even with pieces still moving; otherwise the move lock must be
  // free and the director at rest.
  const bool rested = director.advanceUntil(
      [&s, &director] { return (!s.turn.poping && director.isAtRest()) || s.outcome.finished; },
      limitSeconds);
  // The previous clock comes back whether or not the board came to rest.
  director.setClock(before);
  return rested;
}

}  // namespace autoplay
