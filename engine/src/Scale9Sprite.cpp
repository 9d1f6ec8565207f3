// Scale9Sprite: sixteen grid vertices, nine quads, one batch; corners squeeze only when the size is too small for them.
#include "engine/Scale9Sprite.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"

namespace engine {
namespace {

// Splits `length` into [0, near, length - far, length], shrinking both caps alike when they do not fit.
void gridLines(float length, float nearCap, float farCap, float out[4]) {
  const float caps = nearCap + farCap;
  const float squeeze = caps > length && caps > 0 ? length / caps : 1.0f;
  out[0] = 0;
  out[1] = nearCap * squeeze;
  out[2] = length - farCap * squeeze;
  out[3] = length;
}

float clampInset(float value, float room) { return std::clamp(value, 0.0f, std::max(0.0f, room)); }

}  // namespace

Scale9Sprite::Scale9Sprite() { setAnchorPoint({0.5f, 0.5f}); }

RefPtr<Scale9Sprite> Scale9Sprite::create(const std::string& fileName) {
  RefPtr<Texture> texture = TextureCache::getInstance().addImage(fileName);
  if (!texture) {
    LOG_ERROR("9-slice sprite: image '%s' not found", fileName.c_str());
    return nullptr;
  }
  return createWithSpriteFrame(SpriteFrame::createWithTexture(texture.get()).get(),
                               defaultInsets(texture->getContentSize()));
}

RefPtr<Scale9Sprite> Scale9Sprite::create(const std::string& fileName, const CapInsets& insets) {
  RefPtr<Scale9Sprite> sprite = create(fileName);
  if (sprite) sprite->setCapInsets(insets);
  return sprite;
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithSpriteFrameName(const std::string& frameName) {
  SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
  if (!frame) {
    LOG_ERROR("9-slice sprite: frame '%s' not found", frameName.c_str());
    return nullptr;
  }
  const float scale = Director::getInstance().getContentScaleFactor();
  return createWithSpriteFrame(frame, defaultInsets(frame->getRectInPixels().size * (1 / scale)));
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithSpriteFrameName(const std::string& frameName, const CapInsets& insets) {
  RefPtr<Scale9Sprite> sprite = createWithSpriteFrameName(frameName);
  if (sprite) sprite->setCapInsets(insets);
  return sprite;
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const CapInsets& insets) {
  if (!frame || !frame->getTexture()) {
    LOG_ERROR("9-slice sprite: no picture to slice");
    return nullptr;
  }
  RefPtr<Scale9Sprite> sprite(new Scale9Sprite());
  sprite->m_frame = frame;
  sprite->m_insets = insets;
  sprite->setContentSize(sprite->getOriginalSize());
  return sprite;
}

CapInsets Scale9Sprite::defaultInsets(Size picture) {
  return {picture.width / 3, picture.height / 3, picture.width / 3, picture.height / 3};
}

Size Scale9Sprite::getOriginalSize() const {
  const float scale = Director::getInstance().getContentScaleFactor();
  return m_frame->getRectInPixels().size * (1 / scale);
}

Vec2 Scale9Sprite::textureCoord(float px, float py) const {
  const Texture* texture = m_frame->getTexture();
  const float tw = static_cast<float>(texture->getPixelsWide()), th = static_cast<float>(texture->getPixelsHigh());
  const Rect& r = m_frame->getRectInPixels();
  // A rotated frame is stored a quarter turn clockwise: the picture's left edge is the region's top.
  if (m_frame->isRotated()) return {(r.minX() + r.size.height - py) / tw, (r.minY() + px) / th};
  return {(r.minX() + px) / tw, (r.minY() + py) / th};
}

void Scale9Sprite::draw(Renderer& renderer, const DrawContext& self) {
  const Size target = getContentSize();
  if (self.opacity == 0 || target.width <= 0 || target.height <= 0) return;
  const float scale = Director::getInstance().getContentScaleFactor();
  const Size picture = getOriginalSize();
  const float left = clampInset(m_insets.left, picture.width);
  const float right = clampInset(m_insets.right, picture.width - left);
  const float bottom = clampInset(m_insets.bottom, picture.height);
  const float top = clampInset(m_insets.top, picture.height - bottom);

  float xs[4], ys[4];
  gridLines(target.width, left, right, xs);
  gridLines(target.height, bottom, top, ys);
  // The same grid in picture pixels, measured from its top-left corner.
  const float pxs[4] = {0, left * scale, (picture.width - right) * scale, picture.width * scale};
  const float pys[4] = {picture.height * scale, (picture.height - bottom) * scale, top * scale, 0};

  const Color4B color{self.color.r, self.color.g, self.color.b, self.opacity};
  Vertex vertices[16];
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      vertices[j * 4 + i] = {self.transform.apply({xs[i], ys[j]}), textureCoord(pxs[i], pys[j]), color};
  // Each slice is its own quad: upright slices then become exact copies whose shared edges round
  // to the same pixel, where one batch of triangles left a one-pixel seam on the software renderer.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      const int bl = j * 4 + i;
      const Vertex quad[4] = {vertices[bl], vertices[bl + 1], vertices[bl + 4], vertices[bl + 5]};
      renderer.drawQuad(m_frame->getTexture(), quad, BlendMode::Alpha);
    }
}

}  // namespace engine
