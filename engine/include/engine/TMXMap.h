// TMXMap: the data of an orthogonal Tiled tile map (tile sets, tile layers, properties) and its reader.
//
// Gids are the map's global tile numbers (0 = no tile). A stored gid carries flip flags in its
// top four bits; every lookup masks them, and the raw value stays available. Layer cells are
// addressed as Tiled does: x is the column from the left, y the row from the TOP.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace engine {

// Flag bits of a stored gid.
inline constexpr uint32_t kTMXFlippedHorizontally = 0x80000000u;
inline constexpr uint32_t kTMXFlippedVertically = 0x40000000u;
inline constexpr uint32_t kTMXFlippedDiagonally = 0x20000000u;
inline constexpr uint32_t kTMXRotatedHexagonal120 = 0x10000000u;
inline constexpr uint32_t kTMXFlagsMask = 0xF0000000u;

// The tile number of a stored gid, flip flags masked.
constexpr uint32_t tmxTileNumber(uint32_t rawGid) { return rawGid & ~kTMXFlagsMask; }

// Named string values, as written in the file (typed properties keep their text form).
using TMXProperties = std::map<std::string, std::string>;

// A tile set: a grid of equal tiles cut from one image, numbered from `firstGid`.
struct TMXTileSet {
  std::string name;
  uint32_t firstGid = 0;
  int tileWidth = 0, tileHeight = 0;  // pixels
  int spacing = 0, margin = 0;        // pixels between tiles, around the grid
  int tileCount = 0;
  int columns = 0;
  std::string imageSource;  // as written in the file
  std::string imagePath;    // resolved against the file that names it
  int imageWidth = 0, imageHeight = 0;
  std::string sourcePath;  // the external .tsx it came from; empty when inline in the map
  // By local tile id (gid - firstGid); never null. An external file's are read once and shared by
  // every map that uses the file unchanged.
  std::shared_ptr<const std::map<uint32_t, TMXProperties>> tileProperties =
      std::make_shared<const std::map<uint32_t, TMXProperties>>();

  // Whether the (masked) gid is one of this set's tiles.
  bool containsGID(uint32_t gid) const;
  // The tile's properties; empty when it has none or is not in this set.
  const TMXProperties& propertiesForGID(uint32_t gid) const;

  // Where a tile sits in the image, in pixels from the image's top-left corner.
  struct PixelRect { int x = 0, y = 0, width = 0, height = 0; };
  PixelRect imageRectForGID(uint32_t gid) const;
};

class TMXMap;

// One tile layer: a grid of stored gids, row by row from the top.
class TMXLayerData {
 public:
  const std::string& name() const { return m_name; }
  int width() const { return m_width; }
  int height() const { return m_height; }
  bool isVisible() const { return m_visible; }
  void setVisible(bool visible) { m_visible = visible; }
  float opacity() const { return m_opacity; }
  const TMXProperties& properties() const { return m_properties; }

  // Whether (x, y) is a cell of the layer.
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
  // The tile number at a cell, flags masked; 0 for an empty cell (or, logged, one outside).
  uint32_t tileGIDAt(int x, int y) const;
  // The stored gid with its flip flags.
  uint32_t rawTileGIDAt(int x, int y) const;
  // Every stored gid, row-major from the top.
  const std::vector<uint32_t>& rawGIDs() const { return m_gids; }

  // Empties a cell; false (logged) outside the layer.
  bool removeTileAt(int x, int y);
  // Stores a gid (flags allowed; 0 empties); false (logged) outside the layer or when the
  // tile number belongs to no tile set of the map.
  bool setTileGID(uint32_t gid, int x, int y);

  // The tile set of the layer's tiles (that of its first tile when loaded), or null when empty.
  const TMXTileSet* tileSet() const { return m_tileSet; }
  // That tile set's first gid, 0 when the layer has none.
  uint32_t firstGID() const { return m_tileSet ? m_tileSet->firstGid : 0; }

 private:
  friend class TMXReader;
  bool checkCell(int x, int y, const char* what) const;

  const TMXMap* m_map = nullptr;
  std::string m_name;
  int m_width = 0, m_height = 0;
  bool m_visible = true;
  float m_opacity = 1;
  TMXProperties m_properties;
  std::vector<uint32_t> m_gids;
  const TMXTileSet* m_tileSet = nullptr;
};

// A whole map. Loaded once; its tile sets never change afterwards, its layers' cells may.
class TMXMap : public Ref {
 public:
  // Reads a .tmx file (looked up through the search paths); null, with a logged error naming
  // the file and the fault, when it is malformed or a tile set file is missing.
  static RefPtr<TMXMap> loadFile(const std::string& path);
  // Reads a map from its text; `mapPath` names it in errors and anchors relative tile set files.
  static RefPtr<TMXMap> loadFromString(const std::string& xml, const std::string& mapPath);

  const std::string& path() const { return m_path; }
  const std::string& orientation() const { return m_orientation; }
  // Size in tiles, and the grid's tile size in pixels.
  int width() const { return m_width; }
  int height() const { return m_height; }
  int tileWidth() const { return m_tileWidth; }
  int tileHeight() const { return m_tileHeight; }
  const TMXProperties& properties() const { return m_properties; }

  // Tile sets in ascending first gid.
  const std::vector<TMXTileSet>& tileSets() const { return m_tileSets; }
  // Tile layers in file order.
  const std::vector<TMXLayerData>& layers() const { return m_layers; }
  // The layer at a file-order index, or null past the end; cells may be changed through it.
  TMXLayerData* layerAt(size_t index) { return index < m_layers.size() ? &m_layers[index] : nullptr; }

  // The first layer with that name, or null.
  const TMXLayerData* layerNamed(const std::string& name) const;
  TMXLayerData* layerNamed(const std::string& name);

  // The tile set holding a gid (flags masked), or null.
  const TMXTileSet* tileSetForGID(uint32_t gid) const;
  // A tile's properties by gid (flags masked); empty when it has none.
  const TMXProperties& propertiesForGID(uint32_t gid) const;

 private:
  friend class TMXReader;
  TMXMap() = default;

  std::string m_path;
  std::string m_orientation = "orthogonal";
  int m_width = 0, m_height = 0;
  int m_tileWidth = 0, m_tileHeight = 0;
  TMXProperties m_properties;
  std::vector<TMXTileSet> m_tileSets;
  std::vector<TMXLayerData> m_layers;
};

}  // namespace engine
