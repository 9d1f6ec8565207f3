// RenderTexture: an off-screen RGBA image that nodes are drawn into, shown as a sprite,
// read back pixel by pixel, or saved as a PNG or JPEG file.
//
//   auto shot = RenderTexture::create(size.width, size.height);
//   shot->beginWithClear({0, 0, 0, 255});
//   shot->render(scene);
//   shot->end();
//   shot->saveToFile("/sdcard/image-1.jpg", RenderTexture::Format::JPEG);
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

struct SDL_Surface;

namespace engine {

class Renderer;

class RenderTexture : public Node {
 public:
  enum class Format { PNG, JPEG };

  // An image of width x height design units at the renderer's pixels per unit, truncated to
  // whole pixels (a 320 x 480 image is 640 x 960 pixels on a 640-pixel-wide frame). Needs the
  // director's renderer; null and a logged error without one or for an empty size.
  static RefPtr<RenderTexture> create(float width, float height);
  // The same with a size in pixels.
  static RefPtr<RenderTexture> createWithPixels(int widthPx, int heightPx);

  int getPixelsWide() const { return m_texture->getPixelsWide(); }
  int getPixelsHigh() const { return m_texture->getPixelsHigh(); }
  Texture* getTexture() const { return m_texture.get(); }
  // The sprite that shows the image; it is this node's child.
  Sprite* getSprite() const { return m_sprite.get(); }

  // Every call draws with the director's renderer, the one the image was made for; the image
  // is lost (calls log an error and do nothing) once that renderer goes away.

  // Starts drawing into the image, first filling it with a colour (begin() keeps what is there).
  void beginWithClear(Color4B color);
  void begin();
  // Draws a node and its subtree as if it were the root: its own transform only, so design
  // point (0, 0) lands on the image's bottom-left corner.
  void render(Node* node);
  void end();
  // Fills the whole image with one colour.
  void clear(Color4B color);

  // The pixels (rows top to bottom, bytes R, G, B, A); the caller frees it with SDL_FreeSurface.
  // Null and a logged error when they cannot be read.
  SDL_Surface* newImage() const;
  // Writes the image; a relative path is taken inside the writable path. JPEG drops alpha
  // (clear parts come out black) and uses `quality` 1..100. False and a logged error when
  // the file cannot be written.
  bool saveToFile(const std::string& path, Format format, int quality = 90) const;

 protected:
  RenderTexture() = default;

 private:
  // The director's renderer when the image still belongs to it, else null (logged).
  Renderer* usableRenderer(const char* what) const;

  RefPtr<Texture> m_texture;
  RefPtr<Sprite> m_sprite;
  bool m_drawing = false;
};

}  // namespace engine
