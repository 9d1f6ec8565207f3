// RandomSource: a SplitMix64 stream; 32-bit draws take the high half, doubles the high 48 bits.
#include "board/RandomSource.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace {

// The slot is a function-local static, built on first use, so setFixedSeed and fixedSeed share one
// value whichever runs first.
std::optional<uint64_t>& fixedSeedSlot() {
  static std::optional<uint64_t> slot;
  return slot;
}

uint64_t splitMix(uint64_t& state) {
  // The state moves by a fixed step, wrapping at 64 bits, and the mixing below works on a copy;
  // the state alone therefore decides every later draw.
  uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

RandomSource& RandomSource::shared() {
  static RandomSource source;
  return source;
}

void RandomSource::seed(uint64_t seed) { m_state = seed; }

uint32_t RandomSource::next32() { return static_cast<uint32_t>(splitMix(m_state) >> 32); }

double RandomSource::nextDouble() {
  // Dropping 16 bits leaves at most 2^48 - 1, which a double holds exactly, so the quotient stays
  // below 1.
  return static_cast<double>(splitMix(m_state) >> 16) / static_cast<double>(1ULL << 48);
}

int RandomSource::nextIndex(int count) {
  // Returns before drawing, so an empty choice leaves the sequence where it was and the modulo
  // never divides by zero.
  if (count <= 0) return 0;
  return static_cast<int>(next32() % static_cast<uint32_t>(count));
}

uint64_t RandomSource::seedForLevel(int64_t nowSeconds) {
  const uint64_t chosen = fixedSeed().value_or(static_cast<uint64_t>(nowSeconds));
  seed(chosen);
  return chosen;
}

uint64_t RandomSource::seedForLaunch() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const uint64_t chosen =
      fixedSeed().value_or(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count()));
  seed(chosen);
  return chosen;
}

void RandomSource::setFixedSeed(std::optional<uint64_t> seed) { fixedSeedSlot() = seed; }

std::optional<uint64_t> RandomSource::fixedSeed() {
  if (fixedSeedSlot()) return fixedSeedSlot();
  const char* text = std::getenv("LUMORA_SEED");
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // Overflow sets errno, "12x" stops at the x, and "-1" needs its own test because strtoull
  // accepts it and wraps it.
  if (errno != 0 || *end != '\0' || *text == '-') return std::nullopt;
  return static_cast<uint64_t>(value);
}
