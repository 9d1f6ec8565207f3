// RenderSurface: where frames go — a desktop window, or an off-screen image when headless.
#pragma once

#include <memory>
#include <string>

#include "engine/Renderer.h"

struct SDL_Window;
struct SDL_Surface;

namespace engine {

class RenderSurface {
 public:
  // An off-screen RGBA image of that size, drawn by SDL's software renderer.
  static std::unique_ptr<RenderSurface> createHeadless(int widthPx, int heightPx);
  // A window with an accelerated renderer where available, software otherwise; null with a
  // logged reason when there is no display.
  static std::unique_ptr<RenderSurface> createWindow(const std::string& title, int widthPx, int heightPx);
  ~RenderSurface();

  Renderer& renderer() { return *m_renderer; }
  bool isHeadless() const { return m_window == nullptr; }
  SDL_Window* window() const { return m_window; }
  // The last drawn frame as a PNG file.
  bool screenshot(const std::string& path) const { return m_renderer->savePNG(path); }

 private:
  RenderSurface() = default;
  SDL_Window* m_window = nullptr;
  SDL_Surface* m_canvas = nullptr;
  std::unique_ptr<Renderer> m_renderer;
};

// Starts SDL's video-less parts and the image codecs once; safe to call again.
bool initMediaLibraries();

}  // namespace engine
