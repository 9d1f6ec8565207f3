// CanvasQuads: textured quads blended straight onto the headless canvas's pixels, for particle bursts
// of hundreds of small quads, where SDL's software triangles cost many times more per pixel.
#pragma once

#include <SDL.h>

#include "engine/Types.h"

namespace engine {

// One quad of a whole texture: its corners in canvas pixels (y down) in the order bottom-left,
// bottom-right, top-left, top-right, showing the texture's top-left texel at the top-left corner;
// one colour modulating every texel.
struct CanvasQuad {
  Vec2 corners[4];
  Color4B color;
};

// Blends the quad's texels (ABGR8888 `texels`) onto an ARGB8888 `canvas`, touching only pixels inside
// `window` (already inside the canvas). Each texel is modulated by the colour, then added (additive)
// or alpha-blended, with SDL's software blitter's integer arithmetic. An upright quad samples as SDL's
// scaled copy onto the rectangle its rounded edges give, so it lands exactly as that copy would;
// a turned one samples the texel under each pixel's centre.
void blendQuadOntoCanvas(SDL_Surface* canvas, const SDL_Rect& window, const SDL_Surface* texels, const CanvasQuad& quad,
                         bool additive);

}  // namespace engine
