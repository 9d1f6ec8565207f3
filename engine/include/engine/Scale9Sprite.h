// Scale9Sprite: a picture cut into a 3 x 3 grid whose corners keep their size while the
// edges and middle stretch to fill the node's content size (panels, buttons, text fields).
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"

namespace engine {

// How far the stretchable middle lies from each edge of the picture, in design units.
struct CapInsets {
  float left = 0, top = 0, right = 0, bottom = 0;
  constexpr bool operator==(const CapInsets&) const = default;
};

class Scale9Sprite : public Node {
 public:
  // From an image file, corners a third of the picture each way; null (and a logged error) if missing.
  static RefPtr<Scale9Sprite> create(const std::string& fileName);
  static RefPtr<Scale9Sprite> create(const std::string& fileName, const CapInsets& insets);
  // From a frame of a loaded sheet; null (and a logged error) for an unknown frame.
  static RefPtr<Scale9Sprite> createWithSpriteFrameName(const std::string& frameName);
  static RefPtr<Scale9Sprite> createWithSpriteFrameName(const std::string& frameName, const CapInsets& insets);
  static RefPtr<Scale9Sprite> createWithSpriteFrame(SpriteFrame* frame, const CapInsets& insets);

  // Insets beyond the picture are clamped into it; negative ones count as 0.
  void setCapInsets(const CapInsets& insets) { m_insets = insets; }
  CapInsets getCapInsets() const { return m_insets; }
  // The size the grid stretches to (the same as the content size).
  void setPreferredSize(Size size) { setContentSize(size); }
  Size getPreferredSize() const { return getContentSize(); }
  // The picture's own size in design units.
  Size getOriginalSize() const;
  SpriteFrame* getSpriteFrame() const { return m_frame.get(); }

  void draw(Renderer& renderer, const DrawContext& self) override;

 protected:
  Scale9Sprite();

 private:
  // A third of the picture on each side.
  static CapInsets defaultInsets(Size picture);
  // Texture coordinates (0..1) of a point given in picture pixels from its top-left.
  Vec2 textureCoord(float px, float py) const;

  RefPtr<SpriteFrame> m_frame;
  CapInsets m_insets;
};

}  // namespace engine
