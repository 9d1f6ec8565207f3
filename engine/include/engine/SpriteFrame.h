// SpriteFrame: a rectangle of a texture as a picture, and the cache of sheet frames by name.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/Texture.h"
#include "engine/Types.h"

namespace engine {

class SpriteFrame : public Ref {
 public:
  // `rectPx` is where the (trimmed) picture lies in the texture, in pixels as unrotated
  // width and height; a rotated frame is stored turned a quarter clockwise. `offsetPx` moves
  // the trimmed picture from the centre of its untrimmed `originalSizePx`.
  static RefPtr<SpriteFrame> create(Texture* texture, Rect rectPx, bool rotated, Vec2 offsetPx,
                                    Size originalSizePx);
  // The whole texture.
  static RefPtr<SpriteFrame> createWithTexture(Texture* texture);

  Texture* getTexture() const { return m_texture.get(); }
  const Rect& getRectInPixels() const { return m_rect; }
  bool isRotated() const { return m_rotated; }
  Vec2 getOffsetInPixels() const { return m_offset; }
  Size getOriginalSizeInPixels() const { return m_originalSize; }

 private:
  SpriteFrame() = default;
  RefPtr<Texture> m_texture;
  Rect m_rect;
  bool m_rotated = false;
  Vec2 m_offset;
  Size m_originalSize;
};

class SpriteFrameCache {
 public:
  static SpriteFrameCache& getInstance();
  // Loads a sprite-sheet plist (texture packer format 0-3) and its image; returns how many
  // frames it added (0 and a logged error when the sheet or its image is missing).
  size_t addSpriteFramesWithFile(const std::string& plistName);
  void addSpriteFrame(SpriteFrame* frame, const std::string& name);
  // Null (and a logged error) for an unknown name.
  SpriteFrame* getSpriteFrameByName(const std::string& name) const;
  bool hasFrame(const std::string& name) const { return m_frames.count(name) != 0; }
  void removeAll();

 private:
  std::unordered_map<std::string, RefPtr<SpriteFrame>> m_frames;
  std::unordered_map<std::string, size_t> m_loadedSheets;
};

}  // namespace engine
