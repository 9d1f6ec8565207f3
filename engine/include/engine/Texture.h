// Texture: an image in memory (kept on the CPU side too) or an off-screen render target,
// uploaded to whichever renderer draws it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/Ref.h"
#include "engine/Types.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class Texture : public Ref {
 public:
  // Loads a PNG or JPEG from a full path; null (and a logged error) when it cannot. In a run that
  // never draws (Director::neverDraws) a PNG is only measured here and decoded when its pixels are
  // first asked for; a file that then fails to decode is logged and shows nothing.
  static RefPtr<Texture> createFromFile(const std::string& fullPath);
  // Takes a copy of the surface's pixels.
  static RefPtr<Texture> createFromSurface(SDL_Surface* surface);
  // The size a PNG file's header gives, without decoding it; false for a file that does not start
  // as a PNG does.
  static bool readPngSize(const std::string& fullPath, int& width, int& height);
  // An off-screen RGBA target of that many pixels; needs a renderer.
  static RefPtr<Texture> createRenderTarget(SDL_Renderer* renderer, int widthPx, int heightPx);

  int getPixelsWide() const { return m_width; }
  int getPixelsHigh() const { return m_height; }
  // Size in design units at the content scale factor.
  Size getContentSize() const;
  const std::string& getPath() const { return m_path; }
  bool isRenderTarget() const { return m_isTarget; }

  // The pixels on the CPU (ABGR8888 order as bytes R,G,B,A), or null for render targets. A
  // picture a software renderer has drawn keeps its pixels in that renderer's copy only (see
  // pixels); asking for them here makes the CPU copy again, kept from then on.
  SDL_Surface* getSurface() const;
  // The pixels wherever they are kept, without making a copy: the CPU's (ABGR8888) or, once a
  // software renderer has drawn the picture, that renderer's own (ARGB8888, the canvas's order;
  // alpha is the fourth byte in both). Null for render targets and pictures that failed to decode.
  const SDL_Surface* pixels() const;
  // Alpha of one pixel (0 outside), for hit tests and stencil thresholds.
  uint8_t alphaAt(int x, int y) const;
  // What the alpha of a rectangle of pixels (clipped to the texture) says about drawing it:
  // whether every pixel is fully opaque, and the smallest rectangle holding every pixel that is
  // not fully transparent (empty when none is). Render targets, whose pixels live on the
  // renderer, report nothing opaque and everything visible. Remembered per rectangle.
  struct AlphaSummary {
    bool opaque = false;
    int x = 0, y = 0, w = 0, h = 0;  // the visible part
    uint8_t minAlpha = 255, maxAlpha = 0;  // over the whole rectangle (255 and 0 when it is empty)
  };
  AlphaSummary alphaSummary(int x, int y, int w, int h) const;
  // The GPU copy for this renderer, made on first use, in the pixel order renderers blend fastest
  // (ARGB8888, as the headless canvas). A software renderer's copy lives in memory like the CPU
  // copy, so the picture is kept there alone instead of twice.
  SDL_Texture* sdlTexture(SDL_Renderer* renderer);
  // Forgets GPU copies made for a renderer that is going away.
  static void forgetRenderer(SDL_Renderer* renderer);

 protected:
  Texture() = default;
  ~Texture() override;

 private:
  // Decodes a picture whose decoding was put off; false when there are no pixels anywhere.
  bool hasPixels() const;
  // Makes the renderer's copy; for a software renderer the CPU copy then goes.
  void upload(SDL_Renderer* renderer);
  // Destroys the renderer's copy, first taking the pixels back to the CPU when only it held them.
  void releaseGpu() const;

  mutable SDL_Surface* m_surface = nullptr;
  // The software renderer's copy seen as a surface (it owns no pixels), while the pixels live there alone.
  mutable SDL_Surface* m_gpuPixels = nullptr;
  // Someone reads the CPU copy itself: it is kept beside the renderer's from then on.
  mutable bool m_keepsCpuCopy = false;
  mutable bool m_decodePending = false;
  mutable SDL_Texture* m_gpu = nullptr;
  mutable SDL_Renderer* m_gpuOwner = nullptr;
  int m_width = 0, m_height = 0;
  bool m_isTarget = false;
  std::string m_path;
  mutable std::unordered_map<uint64_t, AlphaSummary> m_alphaSummaries;
};

}  // namespace engine
