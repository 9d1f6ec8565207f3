// RandomSource: the one seedable source of every random draw of the game.
//
// A seed plus the player's inputs replays a level exactly. The level set-up reseeds it from the
// time unless a fixed seed is in force (the host's --seed, or LUMORA_SEED in the environment).
#pragma once

#include <cstdint>
#include <optional>

class RandomSource {
 public:
  // The process-wide source.
  static RandomSource& shared();

  // Restarts the sequence from a seed.
  void seed(uint64_t seed);
  // Where the sequence stands: seed(state()) later goes on from here (the bot's trial swaps).
  uint64_t state() const { return m_state; }
  // A uniformly distributed 32-bit number.
  uint32_t next32();
  // A uniformly distributed number in [0, 1) with 48 bits of precision.
  double nextDouble();
  // A uniform choice among `count` (next32() modulo count); 0 when count is not positive.
  int nextIndex(int count);

  // The level set-up's seeding: the fixed seed when one is in force, else the given time.
  // Returns the seed used.
  uint64_t seedForLevel(int64_t nowSeconds);
  // The launch's seeding, so draws made before any level (the challenge's level) differ from one
  // launch to the next: the fixed seed when one is in force, else the clock to the nanosecond.
  // Returns the seed used.
  uint64_t seedForLaunch();

  // A seed that every level set-up uses instead of the time; nullopt returns to the time.
  static void setFixedSeed(std::optional<uint64_t> seed);
  // The fixed seed: set by setFixedSeed, else LUMORA_SEED when it is a decimal number.
  static std::optional<uint64_t> fixedSeed();

 private:
  uint64_t m_state = 0x853c49e6748fea9bULL;
};
