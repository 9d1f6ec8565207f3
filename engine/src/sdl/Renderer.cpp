// Renderer: design-space quads and triangles onto an SDL_Renderer (window or software).
#include "engine/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <optional>

#include "CanvasQuads.h"
#include "../PixelOrder.h"
#include "engine/Log.h"
#include "engine/PngWriter.h"

namespace engine {
namespace {

SDL_BlendMode sdlBlend(BlendMode blend) {
  switch (blend) {
    case BlendMode::Additive: return SDL_BLENDMODE_ADD;
    case BlendMode::None: return SDL_BLENDMODE_NONE;
    case BlendMode::Alpha: break;
  }
  return SDL_BLENDMODE_BLEND;
}

bool sameColor(const Vertex* v, int n) {
  for (int i = 1; i < n; ++i)
    if (!(v[i].color == v[0].color)) return false;
  return true;
}

bool nearly(float a, float b) { return std::fabs(a - b) < 1e-3f; }

// x / 255, truncated, for every x up to 255 * 255, without a division.
constexpr uint16_t div255(unsigned x) { return static_cast<uint16_t>((x + 1 + (x >> 8)) >> 8); }

// SDL's software triangles truncate vertex positions to whole pixels; half a pixel more makes
// that rounding, so the two triangles of a slightly turned quad meet instead of tearing apart.
constexpr float kGeometryNudge = 0.5f;

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, int widthPx, int heightPx, float scale)
    : m_sdl(renderer), m_width(widthPx), m_height(heightPx), m_scale(scale) {}

Renderer::~Renderer() {
  m_keptStretch = {};  // its picture, if nobody else holds it, is freed rather than copied back
  if (m_upload) SDL_DestroyTexture(m_upload);
  if (m_stretch) SDL_DestroyTexture(m_stretch);
  Texture::forgetRenderer(m_sdl);
}

void Renderer::beginFrame() {
  m_stats = {};
  // A kept stretch the last frame did not show is let go, with its picture.
  if (m_keptStretch.texture && m_keptStretch.lastFrame < m_frames) m_keptStretch = {};
  ++m_frames;
  SDL_SetRenderTarget(m_sdl, nullptr);
  m_targets.clear();
  m_clipStack.clear();
  SDL_RenderSetClipRect(m_sdl, nullptr);
  SDL_SetRenderDrawBlendMode(m_sdl, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(m_sdl, m_clear.r, m_clear.g, m_clear.b, m_clear.a);
  SDL_RenderClear(m_sdl);
}

void Renderer::endFrame() {
  if (m_present) SDL_RenderPresent(m_sdl);
}

Vec2 Renderer::toPixels(Vec2 design) const {
  if (m_targets.empty()) return {design.x * m_scale, m_height - design.y * m_scale};
  const TargetState& t = m_targets.back();
  return {design.x * m_scale - t.offsetX, t.baseHeightPx - design.y * m_scale - t.offsetY};
}

int Renderer::targetWidth() const { return m_targets.empty() ? m_width : m_targets.back().texture->getPixelsWide(); }
int Renderer::targetHeight() const { return m_targets.empty() ? m_height : m_targets.back().texture->getPixelsHigh(); }

Rect Renderer::drawablePixels() const {
  float x0 = 0, y0 = 0, x1 = static_cast<float>(targetWidth()), y1 = static_cast<float>(targetHeight());
  if (!m_clipStack.empty()) {
    // Whole pixels, rounded the way applyClip rounds them for SDL.
    const Rect& r = m_clipStack.back();
    x0 = std::max(x0, std::round(r.minX()));
    y0 = std::max(y0, std::round(r.minY()));
    x1 = std::min(x1, std::round(r.maxX()));
    y1 = std::min(y1, std::round(r.maxY()));
  }
  return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

bool Renderer::outsideDrawable(float x0, float y0, float x1, float y1) const {
  const Rect d = drawablePixels();
  return x1 <= d.minX() || x0 >= d.maxX() || y1 <= d.minY() || y0 >= d.maxY();
}

void Renderer::setBlend(Texture* texture, BlendMode blend) {
  if (SDL_Texture* t = texture ? texture->sdlTexture(m_sdl) : nullptr) SDL_SetTextureBlendMode(t, sdlBlend(blend));
}

void Renderer::drawQuad(Texture* texture, const Vertex quad[4], BlendMode blend) {
  ++m_stats.quads;
  const Vec2 bl = toPixels(quad[0].position), br = toPixels(quad[1].position);
  const Vec2 tl = toPixels(quad[2].position), tr = toPixels(quad[3].position);
  if (outsideDrawable(std::min({bl.x, br.x, tl.x, tr.x}), std::min({bl.y, br.y, tl.y, tr.y}),
                      std::max({bl.x, br.x, tl.x, tr.x}), std::max({bl.y, br.y, tl.y, tr.y}))) {
    ++m_stats.culled;
    return;
  }
  if (m_maskMode == MaskMode::Solid) {
    const Vec2 corners[4] = {quad[0].position, quad[1].position, quad[2].position, quad[3].position};
    fillQuad(corners, {255, 255, 255, 255}, BlendMode::Alpha);
    return;
  }
  if (m_maskMode == MaskMode::Coverage) blend = BlendMode::Alpha;
  SDL_Texture* gpu = texture ? texture->sdlTexture(m_sdl) : nullptr;
  const Vec2 corners[4] = {bl, br, tl, tr};
  if (gpu && copyQuad(texture, gpu, quad, corners, blend)) return;
  static const int kQuadIndices[6] = {0, 1, 2, 1, 3, 2};
  drawTriangles(texture, quad, 4, kQuadIndices, 6, blend);
}

namespace {

// One copy of a texture rectangle that draws a quad: the source texels, the whole-pixel screen
// bounds, and how SDL turns and flips the picture to fit.
struct QuadCopy {
  SDL_Rect src;
  int x0, y0, x1, y1;
  bool turned;  // a quarter turn
  int flip;     // SDL_RendererFlip bits, applied before the turn
};

// The copy that draws a straight or quarter-turned quad showing an upright rectangle of a texture
// `tw` x `th` texels; none when the quad is anything else.
std::optional<QuadCopy> planCopy(const Vertex quad[4], const Vec2 px[4], int tw, int th) {
  const bool straight = nearly(px[0].y, px[1].y) && nearly(px[2].y, px[3].y) && nearly(px[0].x, px[2].x) &&
                        nearly(px[1].x, px[3].x);
  const bool quarter = nearly(px[0].x, px[1].x) && nearly(px[2].x, px[3].x) && nearly(px[0].y, px[2].y) &&
                       nearly(px[1].y, px[3].y);
  if (!straight && !quarter) return std::nullopt;
  // The uv corners must form a rectangle whose sides run along u and v.
  const Vec2 alongA = quad[1].uv - quad[0].uv, alongB = quad[2].uv - quad[0].uv;
  const Vec2 farCorner = quad[3].uv - quad[0].uv;
  if (!nearly(farCorner.x, alongA.x + alongB.x) || !nearly(farCorner.y, alongA.y + alongB.y)) return std::nullopt;
  const bool uAlongA = nearly(alongA.y, 0) && nearly(alongB.x, 0) && !nearly(alongA.x, 0) && !nearly(alongB.y, 0);
  const bool uAlongB = nearly(alongA.x, 0) && nearly(alongB.y, 0) && !nearly(alongB.x, 0) && !nearly(alongA.y, 0);
  if (!uAlongA && !uAlongB) return std::nullopt;
  // The screen directions in which u and v grow.
  const Vec2 edgeA = px[1] - px[0], edgeB = px[2] - px[0];
  const Vec2 dirU = uAlongA ? edgeA * (alongA.x > 0 ? 1.0f : -1.0f) : edgeB * (alongB.x > 0 ? 1.0f : -1.0f);
  const Vec2 dirV = uAlongA ? edgeB * (alongB.y > 0 ? 1.0f : -1.0f) : edgeA * (alongA.y > 0 ? 1.0f : -1.0f);
  QuadCopy copy{};
  // SDL flips first, then turns clockwise: unturned, u runs right and v down; a quarter turn
  // makes u run down and v left.
  copy.turned = std::fabs(dirU.y) > std::fabs(dirU.x);
  copy.flip = SDL_FLIP_NONE;
  if (!copy.turned) {
    if (dirU.x < 0) copy.flip |= SDL_FLIP_HORIZONTAL;
    if (dirV.y < 0) copy.flip |= SDL_FLIP_VERTICAL;
  } else {
    if (dirU.y < 0) copy.flip |= SDL_FLIP_HORIZONTAL;
    if (dirV.x > 0) copy.flip |= SDL_FLIP_VERTICAL;
  }
  const float u0 = std::min({quad[0].uv.x, quad[1].uv.x, quad[2].uv.x}),
              u1 = std::max({quad[0].uv.x, quad[1].uv.x, quad[2].uv.x});
  const float v0 = std::min({quad[0].uv.y, quad[1].uv.y, quad[2].uv.y}),
              v1 = std::max({quad[0].uv.y, quad[1].uv.y, quad[2].uv.y});
  copy.src = {static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
              static_cast<int>(std::lround((u1 - u0) * tw)), static_cast<int>(std::lround((v1 - v0) * th))};
  // Whole pixels, edges rounded: a width of 69.99 must not lose a column to truncation.
  copy.x0 = static_cast<int>(std::lround(std::min({px[0].x, px[1].x, px[2].x, px[3].x})));
  copy.x1 = static_cast<int>(std::lround(std::max({px[0].x, px[1].x, px[2].x, px[3].x})));
  copy.y0 = static_cast<int>(std::lround(std::min({px[0].y, px[1].y, px[2].y, px[3].y})));
  copy.y1 = static_cast<int>(std::lround(std::max({px[0].y, px[1].y, px[2].y, px[3].y})));
  return copy;
}

}  // namespace

// Straight and quarter-turned quads showing an upright rectangle of the texture become one
// copy: every texel lands whole, where the software renderer's triangles sample a texel off.
bool Renderer::copyQuad(Texture* texture, SDL_Texture* gpu, const Vertex quad[4], const Vec2 px[4], BlendMode blend) {
  if (!sameColor(quad, 4)) return false;
  const std::optional<QuadCopy> copy = planCopy(quad, px, texture->getPixelsWide(), texture->getPixelsHigh());
  if (!copy) return false;
  const auto [src, x0, y0, x1, y1, turned, flip] = *copy;
  ++m_stats.fastCopies;
  if (x1 <= x0 || y1 <= y0) return true;
  const Color4B c = quad[0].color;
  SDL_SetTextureColorMod(gpu, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(gpu, c.a);
  if (!turned && flip == SDL_FLIP_NONE) {
    SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
    copyUnturned(texture, gpu, src, dst, c, blend);
    return true;
  }
  SDL_SetTextureBlendMode(gpu, sdlBlend(blend));
  if (!turned) {
    const SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderCopyEx(m_sdl, gpu, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    return true;
  }
  // Before the turn the picture is as tall as the screen area is wide; both share the centre.
  const SDL_FRect dst{(x0 + x1) / 2.0f - (y1 - y0) / 2.0f, (y0 + y1) / 2.0f - (x1 - x0) / 2.0f,
                      static_cast<float>(y1 - y0), static_cast<float>(x1 - x0)};
  SDL_RenderCopyExF(m_sdl, gpu, &src, &dst, 90, nullptr, static_cast<SDL_RendererFlip>(flip));
  return true;
}

// One unturned, unflipped copy, drawn the cheapest way that gives the same pixels: SDL's
// software renderer blends and stretches per pixel in its generic code, many times slower than
// its plain copies and its unscaled blending.
void Renderer::copyUnturned(Texture* texture, SDL_Texture* gpu, SDL_Rect src, SDL_Rect dst, Color4B c,
                            BlendMode blend) {
  if (blend == BlendMode::None) {
    SDL_SetTextureBlendMode(gpu, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(m_sdl, gpu, &src, &dst);
    return;
  }
  const Texture::AlphaSummary alpha = texture->alphaSummary(src.x, src.y, src.w, src.h);
  if (alpha.w == 0) return;  // fully transparent pixels neither blend nor add anything
  // An opaque picture at full opacity blends to itself: a plain copy.
  if (blend == BlendMode::Alpha && c.a == 255 && alpha.opaque) {
    const bool white = c.r == 255 && c.g == 255 && c.b == 255;
    if (white && (src.w != dst.w || src.h != dst.h) && stretchOntoCanvas(texture, src, dst)) return;
    SDL_SetTextureBlendMode(gpu, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(m_sdl, gpu, &src, &dst);
    return;
  }
  SDL_SetTextureBlendMode(gpu, sdlBlend(blend));
  if (src.w == dst.w && src.h == dst.h) {
    // Unscaled: only the part with something to show, such as a label's text in its wide box.
    dst = {dst.x + alpha.x - src.x, dst.y + alpha.y - src.y, alpha.w, alpha.h};
    src = {alpha.x, alpha.y, alpha.w, alpha.h};
    SDL_RenderCopy(m_sdl, gpu, &src, &dst);
    return;
  }
  // Scaled and blended onto the canvas: stretched first as a plain copy into scratch, then
  // blended unscaled. Pictures larger than the canvas go SDL's own way.
  if (drawsOnCanvas() && static_cast<long>(dst.w) * dst.h <= static_cast<long>(m_width) * m_height &&
      prepareStretch(dst.w, dst.h)) {
    SDL_SetTextureColorMod(gpu, 255, 255, 255);
    SDL_SetTextureAlphaMod(gpu, 255);
    SDL_SetTextureBlendMode(gpu, SDL_BLENDMODE_NONE);
    const SDL_Rect at{0, 0, dst.w, dst.h};
    SDL_SetRenderTarget(m_sdl, m_stretch);
    SDL_RenderCopy(m_sdl, gpu, &src, &at);
    // Back on the canvas SDL restores its clip rectangle.
    SDL_SetRenderTarget(m_sdl, nullptr);
    SDL_SetTextureColorMod(m_stretch, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(m_stretch, c.a);
    SDL_SetTextureBlendMode(m_stretch, sdlBlend(blend));
    SDL_RenderCopy(m_sdl, m_stretch, &at, &dst);
    return;
  }
  SDL_RenderCopy(m_sdl, gpu, &src, &dst);
}

namespace {

// Nearest-pixel stretch of `src` of a picture (RGBA bytes or the canvas's ARGB), as if drawn at `dst`, into the pixels of the
// window `shown` (inside dst) at `out` (ARGB words, rows `outPitch` bytes apart). Each column and row
// samples the texel SDL's stretch would: steps of (src << 16) / dst, starting half a step in.
void stretchPixels(const SDL_Surface* pixels, const SDL_Rect& src, const SDL_Rect& dst, const SDL_Rect& shown,
                   uint8_t* out, size_t outPitch) {
  const bool canvasOrder = pixels->format->format == SDL_PIXELFORMAT_ARGB8888;
  const uint32_t stepX = (static_cast<uint32_t>(src.w) << 16) / static_cast<uint32_t>(dst.w);
  const uint32_t stepY = (static_cast<uint32_t>(src.h) << 16) / static_cast<uint32_t>(dst.h);
  thread_local std::vector<int> columns;
  columns.resize(static_cast<size_t>(shown.w));
  for (int x = shown.x; x < shown.x + shown.w; ++x)
    columns[x - shown.x] = src.x + static_cast<int>((stepX / 2 + static_cast<uint64_t>(x - dst.x) * stepX) >> 16);
  const int* cols = columns.data();
  int lastRow = -1;
  const uint32_t* lastOut = nullptr;
  for (int y = shown.y; y < shown.y + shown.h; ++y) {
    const int sy = src.y + static_cast<int>((stepY / 2 + static_cast<uint64_t>(y - dst.y) * stepY) >> 16);
    auto* to = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y - shown.y) * outPitch);
    if (sy == lastRow) {  // a row stretched taller repeats the row above
      std::memcpy(to, lastOut, static_cast<size_t>(shown.w) * 4);
      continue;
    }
    // Bytes R, G, B, A, read as a little-endian word, become the canvas's ARGB; its own order is copied.
    const auto* from = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels->pixels) +
                                                         static_cast<size_t>(sy) * pixels->pitch);
    if (canvasOrder) {
      for (int i = 0; i < shown.w; ++i) to[i] = from[cols[i]];
    } else {
      for (int i = 0; i < shown.w; ++i) to[i] = abgrToArgb(from[cols[i]]);
    }
    lastRow = sy;
    lastOut = to;
  }
}

}  // namespace

// The texture's own pixels stretched straight onto the canvas, only where the picture shows: a
// background larger than the screen is not stretched whole first. A large stretch (a screen's
// background) is kept and copied again on the frames after, until its picture, its place, its size
// or the clip changes. One is kept, so its memory is one canvas at most: the first large stretch of a
// frame takes the place (the next screen's background), a later one in the same frame (a popup's
// card over the background) is done afresh on each frame.
bool Renderer::stretchOntoCanvas(Texture* texture, const SDL_Rect& src, const SDL_Rect& dst) {
  const SDL_Surface* pixels = texture->pixels();
  // Bytes R, G, B, A (the CPU's order) are turned into the canvas's; the canvas's own order is copied.
  const bool canvasOrder = pixels && pixels->format->format == SDL_PIXELFORMAT_ARGB8888;
  if (!drawsOnCanvas() || !pixels || (!canvasOrder && pixels->format->format != SDL_PIXELFORMAT_ABGR8888) || src.x < 0 || src.y < 0 || src.x + src.w > pixels->w ||
      src.y + src.h > pixels->h || src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0 || src.w >= 32768 ||
      src.h >= 32768)
    return false;
  const SDL_Rect shown = canvasWindow(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h);
  if (shown.w <= 0 || shown.h <= 0) return true;
  SDL_RenderFlush(m_sdl);  // what is queued lands first
  uint8_t* at = static_cast<uint8_t*>(m_canvas->pixels) + static_cast<size_t>(shown.y) * m_canvas->pitch +
                static_cast<size_t>(shown.x) * 4;
  const size_t pitch = static_cast<size_t>(m_canvas->pitch);
  if (static_cast<long>(shown.w) * shown.h < static_cast<long>(m_width) * m_height / kKeptStretchShare) {
    stretchPixels(pixels, src, dst, shown, at, pitch);
    return true;
  }
  const std::array<int, 12> key{src.x, src.y, src.w, src.h, dst.x, dst.y, dst.w, dst.h, shown.x, shown.y, shown.w, shown.h};
  KeptStretch& kept = m_keptStretch;
  if (kept.texture.get() == texture && kept.key == key) {
    ++m_stats.keptStretches;
  } else if (kept.texture && kept.lastFrame == m_frames) {
    // The kept one shows in this frame (a popup's card over the background): this one is stretched each time.
    stretchPixels(pixels, src, dst, shown, at, pitch);
    return true;
  } else {
    kept.texture = texture;
    kept.key = key;
    const size_t needed = static_cast<size_t>(shown.w) * shown.h;
    if (kept.capacity < needed) {
      // new[] without an initialiser leaves the pixels unset, as the stretch writes each of them (the
      // browser build's library lacks make_unique_for_overwrite).
      kept.pixels.reset(new uint32_t[needed]);
      kept.capacity = needed;
    }
    stretchPixels(pixels, src, dst, shown, reinterpret_cast<uint8_t*>(kept.pixels.get()),
                  static_cast<size_t>(shown.w) * 4);
  }
  kept.lastFrame = m_frames;
  for (int row = 0; row < shown.h; ++row)
    std::memcpy(at + row * pitch, kept.pixels.get() + static_cast<size_t>(row) * shown.w,
                static_cast<size_t>(shown.w) * 4);
  return true;
}

bool Renderer::prepareStretch(int w, int h) {
  int haveW = 0, haveH = 0;
  if (m_stretch) SDL_QueryTexture(m_stretch, nullptr, nullptr, &haveW, &haveH);
  if (m_stretch && haveW >= w && haveH >= h) return true;
  if (m_stretch) SDL_DestroyTexture(m_stretch);
  m_stretch = SDL_CreateTexture(m_sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, std::max(w, haveW),
                                std::max(h, haveH));
  if (!m_stretch) LOG_WARN("renderer: no scratch for stretched copies (%s); SDL stretches them", SDL_GetError());
  return m_stretch != nullptr;
}

void Renderer::drawTriangles(Texture* texture, const Vertex* vertices, int count, const int* indices,
                             int indexCount, BlendMode blend) {
  if (count <= 0) return;
  const bool solid = m_maskMode == MaskMode::Solid;
  if (solid) texture = nullptr;
  if (m_maskMode != MaskMode::Normal) blend = BlendMode::Alpha;
  thread_local std::vector<SDL_Vertex> scratch;
  scratch.resize(static_cast<size_t>(count));
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (int i = 0; i < count; ++i) {
    const Vec2 p = toPixels(vertices[i].position);
    const Color4B c = solid ? Color4B{255, 255, 255, 255} : vertices[i].color;
    scratch[i] = SDL_Vertex{{p.x + kGeometryNudge, p.y + kGeometryNudge}, {c.r, c.g, c.b, c.a},
                            {vertices[i].uv.x, vertices[i].uv.y}};
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  if (outsideDrawable(x0, y0, x1, y1)) {
    ++m_stats.culled;
    return;
  }
  SDL_Texture* gpu = texture ? texture->sdlTexture(m_sdl) : nullptr;
  if (gpu) {
    // Geometry ignores colour and alpha modulation: the vertex colours carry them.
    SDL_SetTextureColorMod(gpu, 255, 255, 255);
    SDL_SetTextureAlphaMod(gpu, 255);
    SDL_SetTextureBlendMode(gpu, sdlBlend(blend));
  } else {
    SDL_SetRenderDrawBlendMode(m_sdl, sdlBlend(blend));
  }
  SDL_RenderGeometry(m_sdl, gpu, scratch.data(), count, indices, indexCount);
  ++m_stats.geometryCalls;
}

void Renderer::drawQuadBatch(Texture* texture, const Vertex* vertices, int count, BlendMode blend) {
  if (count <= 0) return;
  if (blendQuadsOntoCanvas(texture, vertices, count, blend)) return;
  thread_local std::vector<int> indices;
  if (indices.size() < static_cast<size_t>(count) * 6) {
    indices.resize(static_cast<size_t>(count) * 6);
    for (int i = 0; i < count; ++i) {
      const int v = i * 4;
      const int quad[6] = {v, v + 1, v + 2, v + 1, v + 3, v + 2};
      std::copy(quad, quad + 6, indices.begin() + static_cast<std::ptrdiff_t>(i) * 6);
    }
  }
  drawTriangles(texture, vertices, count * 4, indices.data(), count * 6, blend);
}

bool Renderer::blendQuadsOntoCanvas(Texture* texture, const Vertex* vertices, int count, BlendMode blend) {
  if (m_maskMode != MaskMode::Normal || blend == BlendMode::None || !texture || !drawsOnCanvas()) return false;
  const SDL_Surface* texels = texture->getSurface();
  if (!texels || texels->format->format != SDL_PIXELFORMAT_ABGR8888) return false;
  const SDL_Rect window = canvasWindow(0, 0, m_width, m_height);
  SDL_RenderFlush(m_sdl);  // what is queued lands first
  for (int i = 0; i < count; ++i) {
    const Vertex* v = vertices + static_cast<ptrdiff_t>(i) * 4;
    CanvasQuad quad{{toPixels(v[0].position), toPixels(v[1].position), toPixels(v[2].position), toPixels(v[3].position)},
                    v[0].color};
    blendQuadOntoCanvas(m_canvas, window, texels, quad, blend == BlendMode::Additive);
  }
  m_stats.canvasQuads += static_cast<size_t>(count);
  return true;
}

void Renderer::fillQuad(const Vec2 corners[4], Color4B color, BlendMode blend) {
  if (m_maskMode == MaskMode::Solid) color = {255, 255, 255, 255};
  if (m_maskMode != MaskMode::Normal) blend = BlendMode::Alpha;
  const Vec2 bl = toPixels(corners[0]), br = toPixels(corners[1]), tl = toPixels(corners[2]), tr = toPixels(corners[3]);
  if (nearly(bl.y, br.y) && nearly(tl.y, tr.y) && nearly(bl.x, tl.x) && nearly(br.x, tr.x)) {
    SDL_FRect r{std::min(bl.x, br.x), std::min(tl.y, bl.y), std::fabs(br.x - bl.x), std::fabs(bl.y - tl.y)};
    if (blend == BlendMode::Alpha && blendFillOnCanvas(r, color)) return;
    SDL_SetRenderDrawBlendMode(m_sdl, sdlBlend(blend));
    SDL_SetRenderDrawColor(m_sdl, color.r, color.g, color.b, color.a);
    SDL_RenderFillRectF(m_sdl, &r);
    return;
  }
  Vertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = {corners[i], {0, 0}, color};
  static const int kQuadIndices[6] = {0, 1, 2, 1, 3, 2};
  drawTriangles(nullptr, v, 4, kQuadIndices, 6, blend);
}

bool Renderer::drawsOnCanvas() const {
  return m_canvas && m_targets.empty() && m_canvas->format->format == SDL_PIXELFORMAT_ARGB8888 &&
         !SDL_MUSTLOCK(m_canvas);
}

SDL_Rect Renderer::canvasWindow(int x0, int y0, int x1, int y1) const {
  if (!m_clipStack.empty()) {
    // Whole pixels, rounded the way applyClip rounds them for SDL.
    const Rect& c = m_clipStack.back();
    x0 = std::max(x0, static_cast<int>(std::lround(c.minX())));
    y0 = std::max(y0, static_cast<int>(std::lround(c.minY())));
    x1 = std::min(x1, static_cast<int>(std::lround(c.maxX())));
    y1 = std::min(y1, static_cast<int>(std::lround(c.maxY())));
  }
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, m_canvas->w), y1 = std::min(y1, m_canvas->h);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool Renderer::blendFillOnCanvas(const SDL_FRect& rect, Color4B color) {
  if (!drawsOnCanvas()) return false;
  // The rectangle in whole pixels as SDL's software renderer takes it: truncated, at least one
  // pixel each way; then cut to the clip and the canvas.
  const int left = static_cast<int>(rect.x), top = static_cast<int>(rect.y);
  const SDL_Rect shown = canvasWindow(left, top, left + std::max(static_cast<int>(rect.w), 1),
                                      top + std::max(static_cast<int>(rect.h), 1));
  if (shown.w <= 0 || shown.h <= 0) return true;
  const int x0 = shown.x, y0 = shown.y, x1 = shown.x + shown.w, y1 = shown.y + shown.h;
  // What is queued must land first.
  SDL_RenderFlush(m_sdl);
  // SDL's blend: each channel becomes dst * (255 - a) / 255 + src * a / 255, alpha blending the
  // same way with src alpha a, every division truncating.
  const unsigned a = color.a, keep = 255 - a;
  // ARGB8888 words lie in memory as bytes B, G, R, A; sixteen bytes (four pixels) at a time make a
  // loop the compiler turns into vector code.
  const uint16_t add[4] = {div255(color.b * a), div255(color.g * a), div255(color.r * a), static_cast<uint16_t>(a)};
  uint16_t pattern[16];
  for (int i = 0; i < 16; ++i) pattern[i] = add[i & 3];
  const size_t bytes = static_cast<size_t>(x1 - x0) * 4;
  for (int y = y0; y < y1; ++y) {
    uint8_t* row = static_cast<uint8_t*>(m_canvas->pixels) + static_cast<size_t>(y) * m_canvas->pitch + x0 * 4;
    size_t i = 0;
    for (; i + 16 <= bytes; i += 16)
      for (int k = 0; k < 16; ++k) row[i + k] = static_cast<uint8_t>(div255(row[i + k] * keep) + pattern[k]);
    for (; i < bytes; ++i) row[i] = static_cast<uint8_t>(div255(row[i] * keep) + pattern[i & 15]);
  }
  return true;
}

void Renderer::pushClipRect(const Rect& world) {
  const Vec2 a = toPixels(world.origin), b = toPixels({world.maxX(), world.maxY()});
  pushClipRectPixels(Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)));
}

void Renderer::pushClipRectPixels(const Rect& pixels) {
  Rect px = pixels;
  if (!m_clipStack.empty()) {
    const Rect& outer = m_clipStack.back();
    const float x0 = std::max(px.minX(), outer.minX()), y0 = std::max(px.minY(), outer.minY());
    const float x1 = std::min(px.maxX(), outer.maxX()), y1 = std::min(px.maxY(), outer.maxY());
    px = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
  }
  m_clipStack.push_back(px);
  applyClip();
}

void Renderer::popClipRect() {
  if (!m_clipStack.empty()) m_clipStack.pop_back();
  applyClip();
}

void Renderer::applyClip() {
  if (m_clipStack.empty()) {
    SDL_RenderSetClipRect(m_sdl, nullptr);
    return;
  }
  const Rect& r = m_clipStack.back();
  const int x0 = static_cast<int>(std::lround(r.minX())), y0 = static_cast<int>(std::lround(r.minY()));
  const int x1 = static_cast<int>(std::lround(r.maxX())), y1 = static_cast<int>(std::lround(r.maxY()));
  // An empty SDL clip rectangle means "no clipping": keep one off-screen pixel instead.
  SDL_Rect clip = (x1 > x0 && y1 > y0) ? SDL_Rect{x0, y0, x1 - x0, y1 - y0} : SDL_Rect{-2, -2, 1, 1};
  SDL_RenderSetClipRect(m_sdl, &clip);
}

void Renderer::pushTarget(Texture* target) {
  if (!target || !target->isRenderTarget()) {
    LOG_ERROR("renderer: pushTarget needs a render-target texture");
    return;
  }
  m_targets.push_back({target, target->getPixelsHigh(), 0, 0, m_clipStack});
  m_clipStack.clear();
  SDL_SetRenderTarget(m_sdl, target->sdlTexture(m_sdl));
  SDL_RenderSetClipRect(m_sdl, nullptr);
}

void Renderer::pushRegionTarget(Texture* target, int x, int y) {
  if (!target || !target->isRenderTarget()) {
    LOG_ERROR("renderer: pushRegionTarget needs a render-target texture");
    return;
  }
  TargetState state{target, m_height, static_cast<float>(x), static_cast<float>(y), m_clipStack};
  if (!m_targets.empty()) {
    const TargetState& outer = m_targets.back();
    state.baseHeightPx = outer.baseHeightPx;
    state.offsetX += outer.offsetX;
    state.offsetY += outer.offsetY;
  }
  m_targets.push_back(state);
  m_clipStack.clear();
  SDL_SetRenderTarget(m_sdl, target->sdlTexture(m_sdl));
  SDL_RenderSetClipRect(m_sdl, nullptr);
}

void Renderer::clearTarget(Color4B color) {
  SDL_SetRenderDrawBlendMode(m_sdl, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(m_sdl, color.r, color.g, color.b, color.a);
  SDL_RenderClear(m_sdl);
}

void Renderer::popTarget() {
  if (m_targets.empty()) return;
  m_clipStack = m_targets.back().savedClips;
  m_targets.pop_back();
  SDL_SetRenderTarget(m_sdl, m_targets.empty() ? nullptr : m_targets.back().texture->sdlTexture(m_sdl));
  applyClip();
}

SDL_Surface* Renderer::readPixels() const { return readPixels(0, 0, targetWidth(), targetHeight()); }

SDL_Surface* Renderer::readPixels(int x, int y, int w, int h) const {
  if (w <= 0 || h <= 0) return nullptr;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  if (!surface) return nullptr;
  if (!readPixelsInto(surface, x, y)) {
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return surface;
}

bool Renderer::readPixelsInto(SDL_Surface* into, int x, int y) const {
  const SDL_Rect area{x, y, into->w, into->h};
  if (SDL_RenderReadPixels(m_sdl, &area, SDL_PIXELFORMAT_ABGR8888, into->pixels, into->pitch) != 0) {
    LOG_ERROR("renderer: cannot read pixels: %s", SDL_GetError());
    return false;
  }
  return true;
}

void Renderer::writePixels(SDL_Surface* pixels, int x, int y) {
  if (!pixels) return;
  int w = 0, h = 0;
  if (m_upload) SDL_QueryTexture(m_upload, nullptr, nullptr, &w, &h);
  if (!m_upload || w != pixels->w || h != pixels->h) {
    if (m_upload) SDL_DestroyTexture(m_upload);
    m_upload = SDL_CreateTexture(m_sdl, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, pixels->w, pixels->h);
    if (!m_upload) {
      LOG_ERROR("renderer: cannot upload pixels: %s", SDL_GetError());
      return;
    }
    SDL_SetTextureBlendMode(m_upload, SDL_BLENDMODE_NONE);
  }
  SDL_UpdateTexture(m_upload, nullptr, pixels->pixels, pixels->pitch);
  const SDL_Rect area{x, y, pixels->w, pixels->h};
  SDL_RenderCopy(m_sdl, m_upload, nullptr, &area);
}

bool Renderer::savePNG(const std::string& path) const {
  SDL_Surface* surface = readPixels();
  if (!surface) return false;
  std::string error;
  const bool ok = writePng(surface, path, error);
  if (!ok) LOG_ERROR("renderer: cannot write '%s': %s", path.c_str(), error.c_str());
  SDL_FreeSurface(surface);
  return ok;
}

bool Renderer::saveJPEG(const std::string& path, int quality) const {
  SDL_Surface* surface = readPixels();
  if (!surface) return false;
  const bool ok = IMG_SaveJPG(surface, path.c_str(), quality) == 0;
  if (!ok) LOG_ERROR("renderer: cannot write '%s': %s", path.c_str(), IMG_GetError());
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace engine
