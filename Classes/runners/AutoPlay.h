// AutoPlay: the random-play bot's core — lists every valid swap of a board (one that makes a line,
// a special pair, or a colour bomb with a colour) and plays one through the real swap on the clock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Director.h"

class GameScene;

namespace autoplay {

// A swap of the pieces of cells (x1, y1) and (x2, y2).
using Swap = std::array<int, 4>;

// Whether swapping the pieces of two neighbouring cells does something (pieces at rest only).
bool swapWorks(const GameScene& screen, int ax, int ay, int bx, int by);
// Every valid swap, cells scanned column by column, right neighbour before the upper one.
std::vector<Swap> validSwaps(const GameScene& screen);

// A small seeded generator of the bot's own, so its choices never draw from the game's source.
class Picker {
 public:
  explicit Picker(uint32_t seed) : m_state(seed) {}
  // A uniform index in [0, count).
  std::size_t pick(std::size_t count);

 private:
  uint64_t m_state;
};

// Plays one swap and runs the virtual clock until the board is at rest (or the level ends);
// false when the board did not come to rest within `limitSeconds`. The bot's clock jumps from
// event to event; frame by frame gives the very same game, only slower.
bool playSwap(GameScene& screen, const Swap& swap, double limitSeconds = 120,
              engine::Director::Clock clock = engine::Director::Clock::Jump);

}  // namespace autoplay
