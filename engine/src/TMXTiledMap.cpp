// TMXTiledMap: builds one TMXLayer child per tile layer of a loaded map.
#include "engine/TMXTiledMap.h"

#include "engine/Director.h"

namespace engine {

RefPtr<TMXTiledMap> TMXTiledMap::create(const std::string& tmxFile) {
  const RefPtr<TMXMap> map = TMXMap::loadFile(tmxFile);
  return map ? createWithMap(map.get()) : nullptr;
}

RefPtr<TMXTiledMap> TMXTiledMap::createWithMap(TMXMap* map) {
  if (!map) return nullptr;
  RefPtr<TMXTiledMap> node(new TMXTiledMap());
  return node->init(map) ? node : nullptr;
}

bool TMXTiledMap::init(TMXMap* map) {
  // Must come first, since getTileSize reads m_map.
  m_map = map;
  const Size tile = getTileSize();
  setContentSize({tile.width * map->width(), tile.height * map->height()});
  for (size_t i = 0; i < map->layers().size(); ++i) {
    const RefPtr<TMXLayer> layer = TMXLayer::create(map, i);
    // One layer that cannot be made fails the whole node, and createWithMap then returns null.
    if (!layer) return false;
    // The layer's index is its order among the children, so the map's own layer order is kept.
    addChild(layer, static_cast<int>(i));
  }
  return true;
}

TMXLayer* TMXTiledMap::getLayer(const std::string& name) const {
  for (const RefPtr<Node>& child : getChildren()) {
    // Children of other types are passed over; of two layers with one name, the first child wins.
    if (auto* layer = dynamic_cast<TMXLayer*>(child.get()); layer && layer->getLayerName() == name) return layer;
  }
  return nullptr;
}

Size TMXTiledMap::getTileSize() const {
  const float scale = Director::getInstance().getContentScaleFactor();
  // Pixels become points: a 32 pixel tile at scale 2 is 16 wide.
  return {m_map->tileWidth() / scale, m_map->tileHeight() / scale};
}

}  // namespace engine
