// PixelOrder: turning the CPU's RGBA pixels (ABGR8888 words) into the software canvas's ARGB8888.
#pragma once

#include <cstdint>

namespace engine {

// One ABGR8888 word as ARGB8888: red and blue trade places, green and alpha stay.
inline uint32_t abgrToArgb(uint32_t v) { return (v & 0xFF00FF00u) | (v & 0xFFu) << 16 | (v >> 16 & 0xFFu); }

// `count` ABGR8888 words from `from` written as ARGB8888 to `to`; the two must not overlap.
inline void abgrRowToArgb(const uint32_t* __restrict from, uint32_t* __restrict to, int count) {
  // Blocks of a fixed width, which the compiler turns into vector steps at the usual optimisation level.
  constexpr int kBlock = 8;
  int i = 0;
  for (; i + kBlock <= count; i += kBlock)
    for (int k = 0; k < kBlock; ++k) to[i + k] = abgrToArgb(from[i + k]);
  for (; i < count; ++i) to[i] = abgrToArgb(from[i]);
}

}  // namespace engine
