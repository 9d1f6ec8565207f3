// Texture: CPU pixels plus a lazily made GPU copy per renderer.
#include "engine/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <unordered_set>

#include "DecodeAhead.h"
#include "PixelOrder.h"
#include "engine/Director.h"
#include "engine/Log.h"

namespace engine {
namespace {

// Keeps an image as CPU pixels, as an SDL texture or as both, and moves between the forms on
// demand. hasPixels carries out a postponed decode, and sdlTexture uploads at the first request
// from a renderer. One GPU copy exists at a time, so a second renderer makes releaseGpu bring the
// pixels back before upload runs again. The set here owns nothing: the factories insert, the
// destructor erases, and forgetRenderer walks it to free what one renderer owns.
std::unordered_set<Texture*>& liveTextures() {
  static std::unordered_set<Texture*> textures;
  return textures;
}

}  // namespace

// Reads just 24 bytes: signature, chunk length, the IHDR name, width and height. On false both
// outputs are left as they were.
bool Texture::readPngSize(const std::string& path, int& width, int& height) {
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  if (!file) return false;
  unsigned char head[24];
  const size_t got = SDL_RWread(file, head, 1, sizeof head);
  SDL_RWclose(file);
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (got != sizeof head || !std::equal(kSignature, kSignature + 8, head) || !std::equal(head + 12, head + 16, "IHDR")) {
    return false;
  }
  // PNG puts the high byte first: 00 00 01 2C is 256 + 44 = 300. The casts come before the shifts
  // because a byte promoted to int would overflow at << 24 from 0x80 up.
  const auto bigEndian = [&head](int at) {
    return static_cast<uint32_t>(head[at]) << 24 | static_cast<uint32_t>(head[at + 1]) << 16 |
           static_cast<uint32_t>(head[at + 2]) << 8 | head[at + 3];
  };
  const uint32_t w = bigEndian(16), h = bigEndian(20);
  if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

namespace {

// The file's pixels, from a decode started ahead for it when there is one.
SDL_Surface* decodeFile(const std::string& fullPath) {
  std::string why;
  bool startedAhead = false;
  SDL_Surface* rgba = takeDecodedAhead(fullPath, startedAhead, why);
  // A decode started ahead that gave no picture is not tried again here; the failure is only
  // logged.
  if (!startedAhead) rgba = decodePicture(fullPath, why);
  if (!rgba) LOG_ERROR("texture: %s", why.c_str());
  return rgba;
}

// The CPU's pixels written in the canvas's ARGB order to `to` (rows `toPitch` bytes apart). Its own
// RGBA order is swapped word by word here, which costs a fraction of SDL's general conversion.
bool copyAsArgb(const SDL_Surface* from, void* to, int toPitch) {
  if (from->format->format != SDL_PIXELFORMAT_ABGR8888) {
    return SDL_ConvertPixels(from->w, from->h, from->format->format, from->pixels, from->pitch,
                             SDL_PIXELFORMAT_ARGB8888, to, toPitch) == 0;
  }
  for (int row = 0; row < from->h; ++row) {
    abgrRowToArgb(
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(from->pixels) + static_cast<size_t>(row) * from->pitch),
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(to) + static_cast<size_t>(row) * toPitch), from->w);
  }
  return true;
}

}  // namespace

RefPtr<Texture> Texture::createFromFile(const std::string& fullPath) {
  int width = 0, height = 0;
  // When nothing is ever drawn, a PNG's header is enough for the size and hasPixels decodes later
  // if asked. Other files fail readPngSize and are decoded at once, so a bad one is refused here.
  const bool deferred = Director::getInstance().neverDraws() && readPngSize(fullPath, width, height);
  SDL_Surface* rgba = deferred ? nullptr : decodeFile(fullPath);
  if (!deferred && !rgba) return nullptr;
  RefPtr<Texture> texture(new Texture());
  texture->m_surface = rgba;
  texture->m_decodePending = deferred;
  texture->m_width = deferred ? width : rgba->w;
  texture->m_height = deferred ? height : rgba->h;
  texture->m_path = fullPath;
  liveTextures().insert(texture.get());
  return texture;
}

RefPtr<Texture> Texture::createFromSurface(SDL_Surface* surface) {
  if (!surface) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
  if (!rgba) {
    LOG_ERROR("texture: cannot convert surface: %s", SDL_GetError());
    return nullptr;
  }
  RefPtr<Texture> texture(new Texture());
  texture->m_surface = rgba;
  texture->m_width = rgba->w;
  texture->m_height = rgba->h;
  liveTextures().insert(texture.get());
  return texture;
}

bool Texture::hasPixels() const {
  if (m_decodePending) {
    // Cleared before the decode, so a file that fails is tried once; after that the texture has a
    // size but no pixels.
    m_decodePending = false;
    m_surface = decodeFile(m_path);
    // The header's size is already given out, and alphaAt and alphaSummary check their bounds
    // against it, not against the surface.
    if (m_surface && (m_surface->w != m_width || m_surface->h != m_height)) {
      LOG_ERROR("texture: '%s' decoded at %dx%d, not the %dx%d its header gave", m_path.c_str(), m_surface->w,
                m_surface->h, m_width, m_height);
      SDL_FreeSurface(m_surface);
      m_surface = nullptr;
    }
  }
  return m_surface != nullptr || m_gpuPixels != nullptr;
}

// Gives the ABGR8888 CPU copy or the ARGB8888 view of the GPU copy, so a caller must not assume
// one colour order. Alpha is the top byte of both, the fourth in little-endian memory.
const SDL_Surface* Texture::pixels() const {
  if (!hasPixels()) return nullptr;
  return m_surface ? m_surface : m_gpuPixels;
}

SDL_Surface* Texture::getSurface() const {
  if (!hasPixels()) return nullptr;
  // The pointer goes out to the caller, so upload must no longer free m_surface. The texture still
  // owns it.
  m_keepsCpuCopy = true;
  if (!m_surface) {
    m_surface = SDL_ConvertSurfaceFormat(m_gpuPixels, SDL_PIXELFORMAT_ABGR8888, 0);
    if (!m_surface) LOG_ERROR("texture: cannot copy '%s' back to the CPU: %s", m_path.c_str(), SDL_GetError());
  }
  return m_surface;
}

// A target has neither CPU pixels nor a file to rebuild from: once released, or asked for by
// another renderer, it gives null from sdlTexture.
RefPtr<Texture> Texture::createRenderTarget(SDL_Renderer* renderer, int widthPx, int heightPx) {
  if (!renderer || widthPx <= 0 || heightPx <= 0) {
    LOG_ERROR("texture: render target %dx%d needs a renderer", widthPx, heightPx);
    return nullptr;
  }
  SDL_Texture* gpu =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, widthPx, heightPx);
  if (!gpu) {
    LOG_ERROR("texture: cannot make a %dx%d render target: %s", widthPx, heightPx, SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(gpu, SDL_BLENDMODE_BLEND);
  RefPtr<Texture> texture(new Texture());
  texture->m_gpu = gpu;
  texture->m_gpuOwner = renderer;
  texture->m_width = widthPx;
  texture->m_height = heightPx;
  texture->m_isTarget = true;
  liveTextures().insert(texture.get());
  return texture;
}

Texture::~Texture() {
  liveTextures().erase(this);
  if (m_gpuPixels) SDL_FreeSurface(m_gpuPixels);  // before the texture whose pixels it shows
  if (m_gpu) SDL_DestroyTexture(m_gpu);
  if (m_surface) SDL_FreeSurface(m_surface);
}

Size Texture::getContentSize() const {
  const float scale = Director::getInstance().getContentScaleFactor();
  return {m_width / scale, m_height / scale};
}

uint8_t Texture::alphaAt(int x, int y) const {
  // Bounds are tested before pixels() runs, so a point outside answers 0 without setting off a
  // postponed decode.
  const SDL_Surface* held = x < 0 || y < 0 || x >= m_width || y >= m_height ? nullptr : pixels();
  if (!held) return 0;
  const auto* row = static_cast<const uint8_t*>(held->pixels) + static_cast<size_t>(y) * held->pitch;
  return row[x * 4 + 3];
}

Texture::AlphaSummary Texture::alphaSummary(int x, int y, int w, int h) const {
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(m_width, x + w), y1 = std::min(m_height, y + h);
  const SDL_Surface* held = pixels();
  // Without pixels the answer is the widest one: not opaque, the whole clipped rectangle, alpha
  // from 0 to 255. It is not stored.
  if (!held) return {false, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0), 0, 255};
  if (x1 <= x0 || y1 <= y0) return {false, 0, 0, 0, 0, 255, 0};
  // Sixteen bits for each clipped edge: 1, 2, 3, 4 give 0x0001000200030004. Clipping first lets
  // requests that differ only outside the texture share an entry.
  const uint64_t key = static_cast<uint64_t>(x0) << 48 | static_cast<uint64_t>(y0) << 32 |
                       static_cast<uint64_t>(x1) << 16 | static_cast<uint64_t>(y1);
  if (auto found = m_alphaSummaries.find(key); found != m_alphaSummaries.end()) return found->second;
  // Row by row: the row's lowest and highest alpha in one tight pass, then, only in a row that shows
  // something, its first and last pixel that does, looked for from either end.
  uint8_t lowest = 255, highest = 0;
  // The box starts inside out, so maxX stays below minX when no pixel shows.
  int minX = x1, minY = y1, maxX = x0 - 1, maxY = y0 - 1;
  for (int row = y0; row < y1; ++row) {
    const uint8_t* alphas = static_cast<const uint8_t*>(held->pixels) + static_cast<size_t>(row) * held->pitch + 3;
    uint8_t rowLowest = 255, rowHighest = 0;
    for (int col = x0; col < x1; ++col) {
      const uint8_t alpha = alphas[col * 4];
      rowLowest = std::min(rowLowest, alpha), rowHighest = std::max(rowHighest, alpha);
    }
    lowest = std::min(lowest, rowLowest), highest = std::max(highest, rowHighest);
    // The two searches below have no bound of their own; they end because this row has a pixel
    // with alpha above 0.
    if (rowHighest == 0) continue;
    int first = x0, last = x1 - 1;
    while (alphas[first * 4] == 0) ++first;
    while (alphas[last * 4] == 0) --last;
    minX = std::min(minX, first), maxX = std::max(maxX, last);
    minY = std::min(minY, row), maxY = row;
  }
  const bool opaque = lowest == 255;
  AlphaSummary summary{opaque, 0, 0, 0, 0, lowest, highest};
  // Both ends count, hence the + 1: columns 12 to 15 are 4 wide.
  if (maxX >= minX) summary = {opaque, minX, minY, maxX - minX + 1, maxY - minY + 1, lowest, highest};
  m_alphaSummaries.emplace(key, summary);
  return summary;
}

SDL_Texture* Texture::sdlTexture(SDL_Renderer* renderer) {
  if (m_gpu && m_gpuOwner == renderer) return m_gpu;
  if (m_isTarget || !renderer || !hasPixels()) return m_gpuOwner == renderer ? m_gpu : nullptr;
  // Must come before upload: if the CPU copy was let go, the pixels live only in the old
  // renderer's texture, and this brings them back to m_surface.
  releaseGpu();
  upload(renderer);
  if (!m_gpu) LOG_ERROR("texture: cannot upload '%s': %s", m_path.c_str(), SDL_GetError());
  else SDL_SetTextureBlendMode(m_gpu, SDL_BLENDMODE_BLEND);
  return m_gpu;
}

// The software renderer blends and stretches between equal pixel orders on its fast paths only, so
// the copy it draws from matches its canvas. Its copy is plain memory: the pixels are written into
// it through a lock and the CPU copy is let go; the view keeps the address the lock gave, which
// stays the texture's own pixels for its whole life in that renderer.
void Texture::upload(SDL_Renderer* renderer) {
  m_gpuOwner = renderer;
  SDL_RendererInfo info{};
  const bool software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (software && !m_keepsCpuCopy) {
    m_gpu = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, m_width, m_height);
    void* held = nullptr;
    int pitch = 0;
    if (m_gpu && SDL_LockTexture(m_gpu, nullptr, &held, &pitch) == 0) {
      const bool copied = copyAsArgb(m_surface, held, pitch);
      SDL_UnlockTexture(m_gpu);
      if (copied) m_gpuPixels = SDL_CreateRGBSurfaceWithFormatFrom(held, m_width, m_height, 32, pitch,
                                                                   SDL_PIXELFORMAT_ARGB8888);
    }
    if (m_gpuPixels) {
      SDL_FreeSurface(m_surface);
      m_surface = nullptr;
      return;
    }
    // A step above failed. The half-made texture goes, and the ordinary upload below still has
    // m_surface to work from.
    if (m_gpu) SDL_DestroyTexture(m_gpu);
    m_gpu = nullptr;
  }
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(m_surface, SDL_PIXELFORMAT_ARGB8888, 0);
  m_gpu = converted ? SDL_CreateTextureFromSurface(renderer, converted) : nullptr;
  if (converted) SDL_FreeSurface(converted);
}

void Texture::releaseGpu() const {
  if (m_gpuPixels) {
    // The pixels are copied back while the view and its texture still exist; a kept CPU copy makes
    // this needless.
    if (!m_surface) m_surface = SDL_ConvertSurfaceFormat(m_gpuPixels, SDL_PIXELFORMAT_ABGR8888, 0);
    if (!m_surface) LOG_ERROR("texture: the pixels of '%s' are lost: %s", m_path.c_str(), SDL_GetError());
    SDL_FreeSurface(m_gpuPixels);
    m_gpuPixels = nullptr;
  }
  if (m_gpu) SDL_DestroyTexture(m_gpu);
  m_gpu = nullptr;
  m_gpuOwner = nullptr;
}

// Call it while the renderer still exists, since SDL destroys a renderer's textures along with it.
void Texture::forgetRenderer(SDL_Renderer* renderer) {
  for (Texture* t : liveTextures()) {
    if (t->m_gpuOwner == renderer) t->releaseGpu();
  }
}

}  // namespace engine
