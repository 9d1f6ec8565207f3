// TMXTiledMap: a Tiled map as a node whose children are its tile layers, in file order.
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/TMXLayer.h"
#include "engine/TMXMap.h"

namespace engine {

// Its content size is the whole map in design units (tile pixels over the content scale).
class TMXTiledMap : public Node {
 public:
  // Loads and builds a map found through the search paths; null (and a logged error naming
  // the file and the fault) when the map or one of its tile set images cannot be read.
  static RefPtr<TMXTiledMap> create(const std::string& tmxFile);
  // Builds the nodes of a map already loaded.
  static RefPtr<TMXTiledMap> createWithMap(TMXMap* map);

  // The layer node of that name, or null.
  TMXLayer* getLayer(const std::string& name) const;
  // A tile's properties by gid (flip flags masked); empty when it has none.
  const TMXProperties& getPropertiesForGID(uint32_t gid) const { return m_map->propertiesForGID(gid); }
  const TMXProperties& getProperties() const { return m_map->properties(); }
  // Size in tiles, and one tile's size in design units.
  Size getMapSize() const { return {float(m_map->width()), float(m_map->height())}; }
  Size getTileSize() const;
  TMXMap* getMap() const { return m_map.get(); }

 protected:
  TMXTiledMap() = default;

 private:
  bool init(TMXMap* map);

  RefPtr<TMXMap> m_map;
};

}  // namespace engine
