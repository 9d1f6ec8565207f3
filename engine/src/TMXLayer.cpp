// TMXLayer: keeps one sprite per non-empty cell in step with the layer's stored gids.
#include "engine/TMXLayer.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"

namespace engine {
namespace {

// How a sprite shows a tile's flip flags: a horizontal flip of the picture, then a turn
// (degrees clockwise). Tiled swaps the axes first, then flips horizontally, then vertically;
// each of the eight outcomes is one of these.
struct TileTurn {
  bool flipX;
  float rotation;
};

TileTurn turnForFlags(uint32_t rawGid) {
  const bool h = rawGid & kTMXFlippedHorizontally;
  const bool v = rawGid & kTMXFlippedVertically;
  const bool d = rawGid & kTMXFlippedDiagonally;
  static constexpr TileTurn kTurns[8] = {
      {false, 0},   // none
      {true, 270},  // diagonal
      {true, 180},  // vertical
      {false, 270}, // vertical + diagonal
      {true, 0},    // horizontal
      {false, 90},  // horizontal + diagonal
      {false, 180}, // horizontal + vertical
      {true, 90},   // all three
  };
  return kTurns[(h ? 4 : 0) | (v ? 2 : 0) | (d ? 1 : 0)];
}

}  // namespace

RefPtr<TMXLayer> TMXLayer::create(TMXMap* map, size_t index) {
  RefPtr<TMXLayer> layer(new TMXLayer());
  return layer->init(map, index) ? layer : nullptr;
}

bool TMXLayer::init(TMXMap* map, size_t index) {
  if (!map || !map->layerAt(index)) {
    LOG_ERROR("tmx: %s: no layer %zu to draw", map ? map->path().c_str() : "?", index);
    return false;
  }
  m_map = map;
  m_data = map->layerAt(index);
  const float scale = Director::getInstance().getContentScaleFactor();
  m_cellSize = {map->tileWidth() / scale, map->tileHeight() / scale};
  setName(m_data->name());
  setContentSize({m_cellSize.width * m_data->width(), m_cellSize.height * m_data->height()});
  setVisible(m_data->isVisible());
  setOpacity(static_cast<uint8_t>(std::lround(std::fmin(std::fmax(m_data->opacity(), 0.f), 1.f) * 255)));
  m_tiles.resize(m_data->rawGIDs().size());
  for (int y = 0; y < m_data->height(); ++y) {
    for (int x = 0; x < m_data->width(); ++x) {
      if (!showTile(m_data->rawGIDs()[cellIndex(x, y)], x, y)) return false;
    }
  }
  return true;
}

Vec2 TMXLayer::getPositionAt(int x, int y) const {
  return {x * m_cellSize.width, (m_data->height() - 1 - y) * m_cellSize.height};
}

Sprite* TMXLayer::tileAt(int x, int y) const {
  if (!m_data->contains(x, y)) return nullptr;
  Sprite* sprite = m_tiles[cellIndex(x, y)].get();
  // Someone may have taken the sprite off the layer.
  return sprite && sprite->getParent() == this ? sprite : nullptr;
}

bool TMXLayer::removeTileAt(int x, int y) { return setTileGID(0, x, y); }

bool TMXLayer::setTileGID(uint32_t gid, int x, int y) {
  if (tmxTileNumber(gid) != 0 && !frameForGID(gid)) return false;
  if (!m_data->setTileGID(gid, x, y)) return false;
  return showTile(gid, x, y);
}

bool TMXLayer::showTile(uint32_t rawGid, int x, int y) {
  WeakPtr<Sprite>& slot = m_tiles[cellIndex(x, y)];
  Sprite* sprite = tileAt(x, y);
  if (tmxTileNumber(rawGid) == 0) {
    if (sprite) removeChild(sprite);
    slot.reset();
    return true;
  }
  SpriteFrame* frame = frameForGID(rawGid);
  if (!frame) return false;
  if (!sprite) {
    RefPtr<Sprite> made = Sprite::createWithSpriteFrame(frame);
    if (!made) return false;
    // Drawn in Tiled's order, rows from the top, so taller tiles overlap the row above.
    addChild(made, static_cast<int>(cellIndex(x, y)));
    sprite = made.get();
    slot = sprite;
  } else {
    sprite->setSpriteFrame(frame);
  }
  // A tile taller or wider than the grid stands on its cell's bottom-left corner, as in Tiled.
  const Size tileSize = sprite->getContentSize();
  const TileTurn turn = turnForFlags(rawGid);
  sprite->setAnchorPoint({0.5f, 0.5f});
  sprite->setPosition(getPositionAt(x, y) + Vec2(tileSize.width / 2, tileSize.height / 2));
  sprite->setFlippedX(turn.flipX);
  sprite->setFlippedY(false);
  sprite->setRotation(turn.rotation);
  return true;
}

SpriteFrame* TMXLayer::frameForGID(uint32_t gid) {
  const uint32_t number = tmxTileNumber(gid);
  if (const auto known = m_frames.find(number); known != m_frames.end()) return known->second.get();
  const TMXTileSet* set = m_map->tileSetForGID(number);
  if (!set) {
    LOG_ERROR("tmx: %s: layer '%s': gid %u is in no tile set of the map", m_map->path().c_str(),
              m_data->name().c_str(), number);
    return nullptr;
  }
  const TMXTileSet::PixelRect rect = set->imageRectForGID(number);
  if (set->imagePath.empty() || rect.width <= 0) {
    LOG_ERROR("tmx: %s: tile set '%s' has no tile image to draw gid %u", m_map->path().c_str(), set->name.c_str(),
              number);
    return nullptr;
  }
  const RefPtr<Texture> texture = TextureCache::getInstance().addImage(set->imagePath);
  if (!texture) {
    LOG_ERROR("tmx: %s: tile set '%s': cannot load its image '%s'", m_map->path().c_str(), set->name.c_str(),
              set->imagePath.c_str());
    return nullptr;
  }
  // The file's tile count may promise more tiles than the picture holds.
  if (rect.x + rect.width > texture->getPixelsWide() || rect.y + rect.height > texture->getPixelsHigh()) {
    LOG_ERROR("tmx: %s: tile set '%s': gid %u lies outside its %d x %d image", m_map->path().c_str(),
              set->name.c_str(), number, texture->getPixelsWide(), texture->getPixelsHigh());
    return nullptr;
  }
  const Rect pixels(float(rect.x), float(rect.y), float(rect.width), float(rect.height));
  RefPtr<SpriteFrame> frame = SpriteFrame::create(texture.get(), pixels, false, {0, 0}, pixels.size);
  SpriteFrame* result = frame.get();
  m_frames.emplace(number, std::move(frame));
  return result;
}

}  // namespace engine
