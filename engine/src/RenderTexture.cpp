// RenderTexture: a render-target texture pushed on the renderer while nodes are drawn into it.
#include "engine/RenderTexture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/PngWriter.h"
#include "engine/Renderer.h"

namespace engine {

// Draws nodes into an off-screen texture, shows the result through a child sprite, and can read it
// back or save it. Drawing runs as begin, render, end: begin pushes the texture as the renderer's
// target, and end pops it. m_drawing records that this object's target is pushed, and clear and
// newImage consult it so they push and pop only when no drawing is open. The renderer is fetched
// from the Director each time and checked against the texture before a push.
RefPtr<RenderTexture> RenderTexture::create(float width, float height) {
  Renderer* renderer = Director::getInstance().getRenderer();
  if (!renderer) {
    LOG_ERROR("RenderTexture: no renderer to draw with");
    return nullptr;
  }
  // Units become whole pixels with the fraction cut off: 100.5 units at scale 1.5 is 150.75, so
  // 150 pixels. A size that falls below one pixel is refused by createWithPixels.
  return createWithPixels(static_cast<int>(width * renderer->getScale()), static_cast<int>(height * renderer->getScale()));
}

RefPtr<RenderTexture> RenderTexture::createWithPixels(int widthPx, int heightPx) {
  Renderer* renderer = Director::getInstance().getRenderer();
  if (!renderer) {
    LOG_ERROR("RenderTexture: no renderer to draw with");
    return nullptr;
  }
  if (widthPx <= 0 || heightPx <= 0) {
    LOG_ERROR("RenderTexture: an image of %d x %d pixels is empty", widthPx, heightPx);
    return nullptr;
  }
  RefPtr<Texture> texture = Texture::createRenderTarget(renderer->sdl(), widthPx, heightPx);
  if (!texture) return nullptr;
  RefPtr<RenderTexture> node(new RenderTexture());
  node->m_texture = texture;
  node->m_sprite = Sprite::createWithTexture(texture.get());
  node->m_sprite->setAnchorPoint({0, 0});
  node->addChild(node->m_sprite.get());
  node->setContentSize(node->m_sprite->getContentSize());
  // A new render target's contents are undefined until something is drawn, so it starts out
  // transparent.
  node->clear({0, 0, 0, 0});
  return node;
}

// `what` completes the logged sentence, as in "cannot begin drawing". A null result means the
// texture has no usable form on the current renderer.
Renderer* RenderTexture::usableRenderer(const char* what) const {
  Renderer* renderer = Director::getInstance().getRenderer();
  if (!renderer || !m_texture->sdlTexture(renderer->sdl())) {
    LOG_ERROR("RenderTexture: cannot %s: the renderer it was made for is gone", what);
    return nullptr;
  }
  return renderer;
}

void RenderTexture::begin() {
  // Calls don't nest: a second begin does nothing, and a single end closes the drawing.
  if (m_drawing) return;
  Renderer* renderer = usableRenderer("begin drawing");
  if (!renderer) return;
  renderer->pushTarget(m_texture.get());
  m_drawing = true;
}

void RenderTexture::beginWithClear(Color4B color) {
  begin();
  // m_drawing is still false if begin failed, and then clearing would hit whatever target the
  // renderer has.
  if (m_drawing) Director::getInstance().getRenderer()->clearTarget(color);
}

void RenderTexture::render(Node* node) {
  if (!node) return;
  if (!m_drawing) {
    LOG_ERROR("RenderTexture: render() outside begin() and end()");
    return;
  }
  // The node is visited with a default DrawContext, not with one handed down by a parent.
  node->visit(*Director::getInstance().getRenderer(), DrawContext{});
}

void RenderTexture::end() {
  if (!m_drawing) return;
  // Reset before the renderer is checked, so a lost renderer doesn't leave this object stuck in
  // the drawing state.
  m_drawing = false;
  if (Renderer* renderer = usableRenderer("finish drawing")) renderer->popTarget();
}

void RenderTexture::clear(Color4B color) {
  const bool wasDrawing = m_drawing;
  if (!wasDrawing) begin();
  if (m_drawing) Director::getInstance().getRenderer()->clearTarget(color);
  if (!wasDrawing) end();
}

// The caller owns the surface and must free it with SDL_FreeSurface. It may be null.
SDL_Surface* RenderTexture::newImage() const {
  Renderer* renderer = usableRenderer("read its pixels");
  if (!renderer) return nullptr;
  // Between begin and end the target is already pushed, so the pixels are read directly and
  // drawing can go on.
  if (m_drawing) return renderer->readPixels();
  renderer->pushTarget(m_texture.get());
  SDL_Surface* pixels = renderer->readPixels();
  renderer->popTarget();
  return pixels;
}

bool RenderTexture::saveToFile(const std::string& path, Format format, int quality) const {
  if (path.empty()) {
    LOG_ERROR("RenderTexture: no file name to save to");
    return false;
  }
  // The two parts are joined as they are, so the writable path has to end in a separator.
  const std::string fullPath = path.front() == '/' ? path : FileUtils::getInstance().getWritablePath() + path;
  SDL_Surface* pixels = newImage();
  if (!pixels) return false;
  std::string error;
  bool ok = false;
  if (format == Format::PNG) {
    ok = writePng(pixels, fullPath, error);
  } else {
    // Blending into a clear image leaves every colour as it looks over black, so dropping
    // the alpha shows clear parts as black.
    ok = IMG_SaveJPG(pixels, fullPath.c_str(), std::clamp(quality, 1, 100)) == 0;
    if (!ok) error = IMG_GetError();
  }
  // `quality` matters only for JPG, where 0 becomes 1 and 150 becomes 100. Either format leaves
  // its reason in `error` for this message.
  if (!ok) LOG_ERROR("RenderTexture: cannot write '%s': %s", fullPath.c_str(), error.c_str());
  SDL_FreeSurface(pixels);
  return ok;
}

}  // namespace engine
