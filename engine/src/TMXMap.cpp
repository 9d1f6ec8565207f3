// TMXMap: queries and cell edits on a loaded map; the reading is TMXReader.cpp.
#include "engine/TMXMap.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {
namespace {

// Lets a lookup that finds nothing still return a reference: the static set lives as long as the
// program and stays empty.
const TMXProperties& noProperties() {
  static const TMXProperties empty;
  return empty;
}

}  // namespace

bool TMXTileSet::containsGID(uint32_t gid) const {
  const uint32_t number = tmxTileNumber(gid);
  // The first test keeps the unsigned subtraction from wrapping. With a first gid of 5 and 3
  // tiles, 7 passes (2 < 3) and 8 does not.
  return number >= firstGid && number - firstGid < static_cast<uint32_t>(tileCount);
}

const TMXProperties& TMXTileSet::propertiesForGID(uint32_t gid) const {
  if (!containsGID(gid)) return noProperties();
  // Properties are keyed by the tile's id within its set, so gid 7 in a set starting at 5 looks up
  // id 2.
  const auto found = tileProperties->find(tmxTileNumber(gid) - firstGid);
  return found == tileProperties->end() ? noProperties() : found->second;
}

TMXTileSet::PixelRect TMXTileSet::imageRectForGID(uint32_t gid) const {
  // Zero columns can come from a set whose image size is unknown; the test also guards the
  // division below.
  if (!containsGID(gid) || columns <= 0) return {};
  const int local = static_cast<int>(tmxTileNumber(gid) - firstGid);
  const int column = local % columns;
  const int row = local / columns;
  // With 4 columns of 32 pixel tiles, margin 1 and spacing 2, local tile 5 is column 1, row 1, at
  // (35, 35).
  return {margin + column * (tileWidth + spacing), margin + row * (tileHeight + spacing), tileWidth, tileHeight};
}

bool TMXLayerData::checkCell(int x, int y, const char* what) const {
  if (contains(x, y)) return true;
  LOG_ERROR("tmx: %s: layer '%s': %s (%d, %d) is outside its %d x %d cells",
            m_map ? m_map->path().c_str() : "?", m_name.c_str(), what, x, y, m_width, m_height);
  return false;
}

uint32_t TMXLayerData::tileGIDAt(int x, int y) const { return tmxTileNumber(rawTileGIDAt(x, y)); }

uint32_t TMXLayerData::rawTileGIDAt(int x, int y) const {
  if (!checkCell(x, y, "tile at")) return 0;
  // Cells run row by row: in a layer 10 wide, (3, 2) is index 23.
  return m_gids[static_cast<size_t>(y) * m_width + x];
}

bool TMXLayerData::removeTileAt(int x, int y) { return setTileGID(0, x, y); }

bool TMXLayerData::setTileGID(uint32_t gid, int x, int y) {
  if (!checkCell(x, y, "set tile at")) return false;
  // Number 0 clears the cell and needs no tile set; any other gid is refused unless the map can
  // place it.
  if (tmxTileNumber(gid) != 0 && (!m_map || !m_map->tileSetForGID(gid))) {
    LOG_ERROR("tmx: %s: layer '%s': gid %u is in no tile set of the map",
              m_map ? m_map->path().c_str() : "?", m_name.c_str(), tmxTileNumber(gid));
    return false;
  }
  m_gids[static_cast<size_t>(y) * m_width + x] = gid;
  return true;
}

const TMXLayerData* TMXMap::layerNamed(const std::string& name) const {
  const auto found = std::find_if(m_layers.begin(), m_layers.end(),
                                  [&](const TMXLayerData& layer) { return layer.name() == name; });
  return found == m_layers.end() ? nullptr : &*found;
}

TMXLayerData* TMXMap::layerNamed(const std::string& name) {
  // The cast to const picks the other overload; without it this would call itself forever.
  return const_cast<TMXLayerData*>(static_cast<const TMXMap*>(this)->layerNamed(name));
}

const TMXTileSet* TMXMap::tileSetForGID(uint32_t gid) const {
  const uint32_t number = tmxTileNumber(gid);
  if (number == 0) return nullptr;
  // Tile sets are sorted by first gid: the last one starting at or below the number holds it.
  const auto after = std::upper_bound(m_tileSets.begin(), m_tileSets.end(), number,
                                      [](uint32_t n, const TMXTileSet& set) { return n < set.firstGid; });
  // With sets starting at 1, 101 and 201, number 150 finds 201 and steps back to 101. The range
  // check then catches gaps between sets.
  if (after == m_tileSets.begin()) return nullptr;
  const TMXTileSet& candidate = *(after - 1);
  return candidate.containsGID(number) ? &candidate : nullptr;
}

const TMXProperties& TMXMap::propertiesForGID(uint32_t gid) const {
  const TMXTileSet* set = tileSetForGID(gid);
  return set ? set->propertiesForGID(gid) : noProperties();
}

}  // namespace engine
