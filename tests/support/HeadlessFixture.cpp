// HeadlessFixture: pixel probes on the headless canvas.
#include "support/HeadlessFixture.h"

#include <SDL.h>

namespace testsupport {

// Reads the canvas back and picks out one pixel, giving all zeros when the read fails or the point
// lies outside.
engine::Color4B HeadlessFixture::pixelAt(int x, int y) const {
  SDL_Surface* pixels = surface->renderer().readPixels();
  engine::Color4B c{0, 0, 0, 0};
  if (pixels && x >= 0 && y >= 0 && x < pixels->w && y < pixels->h) {
    // Rows lie pitch bytes apart, which can be more than w * 4.
    const auto* p = static_cast<const uint8_t*>(pixels->pixels) + y * pixels->pitch + x * 4;
    c = {p[0], p[1], p[2], p[3]};
  }
  SDL_FreeSurface(pixels);
  return c;
}

// Converts to pixels, dropping fractions.
engine::Color4B HeadlessFixture::pixelAtDesign(float x, float y) const {
  const engine::Vec2 p = surface->renderer().toPixels({x, y});
  return pixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
}

}  // namespace testsupport
