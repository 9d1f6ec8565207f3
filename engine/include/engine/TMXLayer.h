// TMXLayer: one tile layer of a map as a node, each tile a sprite cut from its tile set image.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/TMXMap.h"

namespace engine {

// Cells are addressed as in the map file: x the column from the left, y the row from the TOP.
// The layer's own space has y up, with cell (0, height - 1) at the origin.
class TMXLayer : public Node {
 public:
  // Draws layer `index` of the map; null (and a logged error) when a tile set image is missing.
  static RefPtr<TMXLayer> create(TMXMap* map, size_t index);

  const std::string& getLayerName() const { return m_data->name(); }
  // The layer's cells and properties, as edited so far.
  const TMXLayerData& getLayerData() const { return *m_data; }
  const TMXProperties& getProperties() const { return m_data->properties(); }
  // Size in cells, and one cell's size in design units.
  Size getLayerSize() const { return {float(m_data->width()), float(m_data->height())}; }
  Size getMapTileSize() const { return m_cellSize; }

  // The tile number at a cell (flip flags masked); 0 when empty or (logged) outside.
  uint32_t tileGIDAt(int x, int y) const { return m_data->tileGIDAt(x, y); }
  // The sprite showing a cell, or null when the cell is empty or outside.
  Sprite* tileAt(int x, int y) const;
  // Empties a cell and drops its sprite; false (logged) outside the layer.
  bool removeTileAt(int x, int y);
  // Shows another tile in a cell (flip flags honoured, 0 empties); false (logged) outside the
  // layer, for a gid of no tile set, or when its tile set image cannot be loaded.
  bool setTileGID(uint32_t gid, int x, int y);

  // The tile set of the layer's tiles, or null for a layer loaded empty.
  const TMXTileSet* getTileSet() const { return m_data->tileSet(); }
  // That tile set's first gid, 0 when there is none.
  uint32_t getFirstGID() const { return m_data->firstGID(); }
  // A tile's properties by gid; empty when it has none.
  const TMXProperties& getPropertiesForGID(uint32_t gid) const { return m_map->propertiesForGID(gid); }

  // The bottom-left corner of a cell in the layer's space.
  Vec2 getPositionAt(int x, int y) const;

 protected:
  TMXLayer() = default;

 private:
  bool init(TMXMap* map, size_t index);
  // Makes, changes or drops the sprite of a cell to show a stored gid.
  bool showTile(uint32_t rawGid, int x, int y);
  SpriteFrame* frameForGID(uint32_t gid);
  size_t cellIndex(int x, int y) const { return static_cast<size_t>(y) * m_data->width() + x; }

  RefPtr<TMXMap> m_map;
  TMXLayerData* m_data = nullptr;
  Size m_cellSize;
  std::vector<WeakPtr<Sprite>> m_tiles;
  std::unordered_map<uint32_t, RefPtr<SpriteFrame>> m_frames;
};

}  // namespace engine
