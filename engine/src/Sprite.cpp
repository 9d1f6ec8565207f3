// Sprite: frame geometry (trim offsets, rotated packing, flips) turned into one quad.
#include "engine/Sprite.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/TextureCache.h"

namespace engine {

// Turns sprite frames into textured quads, and layers into plain colour quads. A frame name, a
// file or a texture all lead to setSpriteFrame(SpriteFrame*), which keeps the frame and derives
// the content size from it. draw later reads that frame: quadCorners gives positions in points,
// the frame's pixel rectangle gives texture coordinates, and the context supplies transform,
// colour and opacity. Corners run bottom-left, bottom-right, top-left, top-right throughout, so
// positions and texture coordinates must keep that order together.
Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

RefPtr<Sprite> Sprite::createEmpty() { return RefPtr<Sprite>(new Sprite()); }

RefPtr<Sprite> Sprite::create(const std::string& fileName) {
  RefPtr<Sprite> sprite = createEmpty();
  if (!sprite->initWithFile(fileName)) return nullptr;
  return sprite;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frameName) {
  SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
  return frame ? createWithSpriteFrame(frame) : nullptr;
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  if (!frame) return nullptr;
  RefPtr<Sprite> sprite = createEmpty();
  sprite->setSpriteFrame(frame);
  return sprite;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture* texture) {
  if (!texture) return nullptr;
  return createWithSpriteFrame(SpriteFrame::createWithTexture(texture).get());
}

bool Sprite::initWithFile(const std::string& fileName) {
  RefPtr<Texture> texture = TextureCache::getInstance().addImage(fileName);
  if (!texture) return false;
  setSpriteFrame(SpriteFrame::createWithTexture(texture.get()).get());
  return true;
}

// Content size comes from the untrimmed size, so a trimmed frame takes the same room as its source
// picture: 100 x 80 pixels at scale 2 gives 50 x 40. A null frame leaves the old size and makes
// draw skip the sprite.
void Sprite::setSpriteFrame(SpriteFrame* frame) {
  m_frame = frame;
  if (!frame) return;
  const float scale = Director::getInstance().getContentScaleFactor();
  const Size original = frame->getOriginalSizeInPixels();
  setContentSize({original.width / scale, original.height / scale});
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
  SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
  if (!frame) return false;
  setSpriteFrame(frame);
  return true;
}

bool Sprite::setSpriteFrameOrFile(const std::string& name) {
  // Asks hasFrame first because looking up an unknown name logs an error. A cached frame wins over
  // a file of the same name.
  if (SpriteFrameCache::getInstance().hasFrame(name)) return setSpriteFrame(name);
  return initWithFile(name);
}

void Sprite::setTextureRect(const Rect& rectPx) {
  if (!m_frame) return;
  setSpriteFrame(SpriteFrame::create(m_frame->getTexture(), rectPx, false, {0, 0}, rectPx.size).get());
}

// Needs a frame; draw checks for one before calling. For a 60 x 40 picture trimmed from 100 x 80
// with offset (5, -10) at scale 2, x0 is (20 + 5) / 2 = 12.5 and y0 is (20 - 10) / 2 = 5, so the
// far corner is (42.5, 25).
void Sprite::quadCorners(Vec2 out[4]) const {
  const float scale = Director::getInstance().getContentScaleFactor();
  const Rect& r = m_frame->getRectInPixels();
  const Size original = m_frame->getOriginalSizeInPixels();
  const Vec2 offset = m_frame->getOffsetInPixels();
  // The trimmed picture sits centred in the untrimmed size, moved by the offset (y up).
  const float x0 = ((original.width - r.size.width) / 2 + offset.x) / scale;
  const float y0 = ((original.height - r.size.height) / 2 + offset.y) / scale;
  const float x1 = x0 + r.size.width / scale, y1 = y0 + r.size.height / scale;
  out[0] = {x0, y0};
  out[1] = {x1, y0};
  out[2] = {x0, y1};
  out[3] = {x1, y1};
}

void Sprite::draw(Renderer& renderer, const DrawContext& self) {
  if (!m_frame || self.opacity == 0) return;
  Texture* texture = m_frame->getTexture();
  const float tw = static_cast<float>(texture->getPixelsWide()), th = static_cast<float>(texture->getPixelsHigh());
  const Rect& r = m_frame->getRectInPixels();
  Vec2 uv[4];  // bottom-left, bottom-right, top-left, top-right of the picture
  // The rectangle keeps the picture's upright size, so width and height trade places in the
  // texture. A 30 x 50 picture at (10, 20) covers 10 to 60 across and 20 to 50 down before the
  // division.
  if (m_frame->isRotated()) {
    // Stored a quarter turn clockwise: the picture's left edge is the region's top edge.
    const float u0 = r.minX() / tw, u1 = (r.minX() + r.size.height) / tw;
    const float v0 = r.minY() / th, v1 = (r.minY() + r.size.width) / th;
    uv[0] = {u0, v0};
    uv[1] = {u0, v1};
    uv[2] = {u1, v0};
    uv[3] = {u1, v1};
  } else {
    const float u0 = r.minX() / tw, u1 = r.maxX() / tw, v0 = r.minY() / th, v1 = r.maxY() / th;
    // v grows downwards in the image while the corners' y grows upwards, hence v1 for the bottom
    // pair.
    uv[0] = {u0, v1};
    uv[1] = {u1, v1};
    uv[2] = {u0, v0};
    uv[3] = {u1, v0};
  }
  // Both branches above fill uv in the same corner order, so one swap mirrors upright and rotated
  // frames alike.
  if (m_flipX) {
    std::swap(uv[0], uv[1]);
    std::swap(uv[2], uv[3]);
  }
  if (m_flipY) {
    std::swap(uv[0], uv[2]);
    std::swap(uv[1], uv[3]);
  }
  Vec2 corners[4];
  quadCorners(corners);
  const Color4B color{self.color.r, self.color.g, self.color.b, self.opacity};
  Vertex quad[4];
  for (int i = 0; i < 4; ++i) quad[i] = {self.transform.apply(corners[i]), uv[i], color};
  renderer.drawQuad(texture, quad, m_blend);
}

RefPtr<LayerColor> LayerColor::create(Color4B color) {
  const Size size = Director::getInstance().getVisibleSize();
  return create(color, size.width, size.height);
}

RefPtr<LayerColor> LayerColor::create(Color4B color, float width, float height) {
  RefPtr<LayerColor> layer(new LayerColor());
  layer->setColor({color.r, color.g, color.b});
  layer->setOpacity(color.a);
  layer->setContentSize({width, height});
  return layer;
}

void LayerColor::draw(Renderer& renderer, const DrawContext& self) {
  if (self.opacity == 0) return;
  // Same corner order as a sprite's quad, already transformed when fillQuad gets them.
  const Size s = getContentSize();
  const Vec2 corners[4] = {self.transform.apply({0, 0}), self.transform.apply({s.width, 0}),
                           self.transform.apply({0, s.height}), self.transform.apply({s.width, s.height})};
  renderer.fillQuad(corners, {self.color.r, self.color.g, self.color.b, self.opacity}, m_blend);
}

}  // namespace engine
