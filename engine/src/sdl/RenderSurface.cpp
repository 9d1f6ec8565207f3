// RenderSurface: the SDL window and headless canvas backends.
#include "engine/RenderSurface.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/Director.h"
#include "engine/Log.h"

namespace engine {

// Sets up the two places a Renderer can draw: a memory surface for headless runs or an SDL window.
// Both factories start the media libraries first, then build a RenderSurface step by step and
// return null on failure, leaving its destructor to release whatever was already made. The library
// start runs once per process; later calls get the first result back, even a failed one.
bool initMediaLibraries() {
  static bool done = false;
  static bool ok = false;
  if (done) return ok;
  done = true;
  ok = SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS) == 0;
  if (!ok) LOG_ERROR("cannot start SDL: %s", SDL_GetError());
  const int wanted = IMG_INIT_PNG | IMG_INIT_JPG;
  // IMG_Init returns the codecs it has ready, so a missing one shows up in the mask; it only warns
  // and leaves the result unchanged.
  if ((IMG_Init(wanted) & wanted) != wanted) LOG_WARN("image codecs incomplete: %s", IMG_GetError());
  return ok;
}

std::unique_ptr<RenderSurface> RenderSurface::createHeadless(int widthPx, int heightPx) {
  initMediaLibraries();
  std::unique_ptr<RenderSurface> surface(new RenderSurface());
  // ARGB8888: the pixel order SDL's software blending and filling have fast paths for.
  surface->m_canvas = SDL_CreateRGBSurfaceWithFormat(0, widthPx, heightPx, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = surface->m_canvas ? SDL_CreateSoftwareRenderer(surface->m_canvas) : nullptr;
  // Also reached when the surface itself could not be made, since sdl is then null too.
  if (!sdl) {
    LOG_ERROR("cannot make a %dx%d headless canvas: %s", widthPx, heightPx, SDL_GetError());
    return nullptr;
  }
  surface->m_renderer = std::make_unique<Renderer>(sdl, widthPx, heightPx, widthPx / Director::kDesignWidth);
  // Gives the Renderer the surface behind its SDL renderer, so its own loops can write those
  // pixels directly.
  surface->m_renderer->setSoftwareCanvas(surface->m_canvas);
  return surface;
}

std::unique_ptr<RenderSurface> RenderSurface::createWindow(const std::string& title, int widthPx, int heightPx) {
  initMediaLibraries();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    LOG_ERROR("no display available (%s); run with --headless", SDL_GetError());
    return nullptr;
  }
  // Without a display SDL may fall back to a driver that shows nothing; a window nobody can see
  // is no window. An explicit SDL_VIDEODRIVER is the user's choice and stands.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool invisible = driver && (!SDL_strcmp(driver, "offscreen") || !SDL_strcmp(driver, "dummy") ||
                                    !SDL_strcmp(driver, "evdev") || !SDL_strcmp(driver, "KMSDRM"));
  if (invisible && !SDL_getenv("SDL_VIDEODRIVER")) {
    LOG_ERROR("no display available (SDL found only its '%s' video driver); run with --headless", driver);
    // Undoes the SDL_InitSubSystem above, as SDL counts the starts of each subsystem.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  std::unique_ptr<RenderSurface> surface(new RenderSurface());
  surface->m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, widthPx,
                                       heightPx, SDL_WINDOW_SHOWN);
  if (!surface->m_window) {
    LOG_ERROR("cannot open a window (%s); run with --headless", SDL_GetError());
    return nullptr;
  }
  SDL_Renderer* sdl = SDL_CreateRenderer(surface->m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  // Falls back to software drawing when no accelerated renderer with target textures can be had.
  if (!sdl) sdl = SDL_CreateRenderer(surface->m_window, -1, SDL_RENDERER_SOFTWARE);
  if (!sdl) {
    LOG_ERROR("cannot make a renderer: %s", SDL_GetError());
    return nullptr;
  }
  surface->m_renderer = std::make_unique<Renderer>(sdl, widthPx, heightPx, widthPx / Director::kDesignWidth);
  surface->m_renderer->setPresentOnEnd(true);
  return surface;
}

RenderSurface::~RenderSurface() {
  // Fetched before the reset, because the Renderer's destructor still needs a live SDL renderer to
  // destroy its textures. The canvas and window go last, as the SDL renderer draws into them.
  SDL_Renderer* sdl = m_renderer ? m_renderer->sdl() : nullptr;
  m_renderer.reset();
  if (sdl) SDL_DestroyRenderer(sdl);
  if (m_canvas) SDL_FreeSurface(m_canvas);
  if (m_window) SDL_DestroyWindow(m_window);
}

}  // namespace engine
