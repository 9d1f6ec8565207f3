// Sprite: a picture node, from an image file or a sprite-sheet frame, tinted and blended.
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/SpriteFrame.h"

namespace engine {

class Renderer;

class Sprite : public Node {
 public:
  // From an image file; null (and a logged error) when it cannot be found or read.
  static RefPtr<Sprite> create(const std::string& fileName);
  // From a frame of a loaded sheet; null (and a logged error) for an unknown frame.
  static RefPtr<Sprite> createWithSpriteFrameName(const std::string& frameName);
  static RefPtr<Sprite> createWithSpriteFrame(SpriteFrame* frame);
  static RefPtr<Sprite> createWithTexture(Texture* texture);
  // An empty sprite that draws nothing until given a picture.
  static RefPtr<Sprite> createEmpty();

  // Re-initialises from another image file, keeping transform, tint and children.
  bool initWithFile(const std::string& fileName);
  void setSpriteFrame(SpriteFrame* frame);
  bool setSpriteFrame(const std::string& frameName);
  // The picture of a loaded sheet frame of that name or, when no sheet has one, the image file.
  bool setSpriteFrameOrFile(const std::string& name);
  SpriteFrame* getSpriteFrame() const { return m_frame.get(); }
  Texture* getTexture() const { return m_frame ? m_frame->getTexture() : nullptr; }
  // Shows only part of the texture: a rectangle in pixels.
  void setTextureRect(const Rect& rectPx);

  void setFlippedX(bool flipped) { m_flipX = flipped; }
  void setFlippedY(bool flipped) { m_flipY = flipped; }
  bool isFlippedX() const { return m_flipX; }
  bool isFlippedY() const { return m_flipY; }
  void setBlendMode(BlendMode blend) { m_blend = blend; }
  BlendMode getBlendMode() const { return m_blend; }
  // Additive blending (for glows and particles).
  void setAdditive(bool on) { m_blend = on ? BlendMode::Additive : BlendMode::Alpha; }

  void draw(Renderer& renderer, const DrawContext& self) override;
  // The picture's four corners in this node's space (bottom-left, bottom-right, top-left, top-right).
  void quadCorners(Vec2 out[4]) const;

 protected:
  Sprite();

 private:
  RefPtr<SpriteFrame> m_frame;
  bool m_flipX = false, m_flipY = false;
  BlendMode m_blend = BlendMode::Alpha;
};

// A flat-coloured rectangle the size of its content (full screen by default).
class LayerColor : public Layer {
 public:
  static RefPtr<LayerColor> create(Color4B color);
  static RefPtr<LayerColor> create(Color4B color, float width, float height);
  void draw(Renderer& renderer, const DrawContext& self) override;
  void setBlendMode(BlendMode blend) { m_blend = blend; }

 protected:
  LayerColor() = default;

 private:
  BlendMode m_blend = BlendMode::Alpha;
};

}  // namespace engine
