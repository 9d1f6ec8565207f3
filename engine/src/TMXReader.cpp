// TMXReader: reads a .tmx map and its external .tsx tile sets into a TMXMap, checking every part.
#include <tinyxml2.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <unordered_map>

#include "FileVersion.h"
#include "TMXDecode.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TMXMap.h"

namespace engine {

using tinyxml2::XMLElement;

namespace {

// Cells per layer beyond which a map is taken as corrupt rather than allocated.
constexpr int64_t kMaxLayerCells = 1 << 24;
// Tile-set sizes in pixels (tile, spacing, margin, image) beyond which a file is taken as corrupt.
constexpr int kMaxTileSetPixels = 1 << 16;
// The tile grid, margins and spacing included, stays within this many pixels each way, so every
// tile's place in the image is an int.
constexpr int64_t kMaxTileGridPixels = 1 << 20;
// Tile numbers live below the flag bits.
constexpr uint64_t kGidLimit = kTMXFlagsMask ^ 0xFFFFFFFFu;

std::string directoryOf(const std::string& path) {
  // The slash is kept so that a name can be appended directly: "maps/a.tmx" gives "maps/", and a
  // bare "a.tmx" gives an empty string.
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string resolveAgainst(const std::string& directory, const std::string& relative) {
  if (relative.empty() || relative.front() == '/') return relative;
  return directory + relative;
}

const char* attributeOr(const XMLElement& e, const char* name, const char* fallback) {
  const char* value = e.Attribute(name);
  return value ? value : fallback;
}

// An external tile set file as it was last read, for every map that names it: 400 level maps share
// two files. A set that failed to read is not kept, so its fault is reported each time.
struct SharedTileSet {
  // Compared with the file's present version on each lookup; a difference means the file is read
  // again.
  FileVersion version;
  TMXTileSet set;  // all but the first gid, which is the naming map's
};

// By the file's full path and the folder the map named it from (which bounds where its image may be).
std::unordered_map<std::string, SharedTileSet>& sharedTileSets() {
  static std::unordered_map<std::string, SharedTileSet> sets;
  return sets;
}

}  // namespace

// Reads one map from start to end: header and properties, tile sets, layers, then the check of
// each layer's gids against the sorted sets. Each step returns false once a fault is found, and
// read() then gives up the whole map, so a caller gets a complete map or null.
class TMXReader {
 public:
  explicit TMXReader(std::string mapPath) : m_mapPath(std::move(mapPath)) {}

  RefPtr<TMXMap> read(const std::string& xml);

 private:
  // Logs the fault against the map (and the part being read) and returns false.
  bool fail(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  bool requireInt(const XMLElement& e, const char* name, int& value);
  bool optionalInt(const XMLElement& e, const char* name, int& value);
  bool requirePositive(const XMLElement& e, const char* name, int& value);

  bool readMapHeader(const XMLElement& root, TMXMap& map);
  bool readProperties(const XMLElement& owner, TMXProperties& properties);
  bool readTileSetEntry(const XMLElement& entry, TMXTileSet& set);
  bool readExternalTileSet(const std::string& source, TMXTileSet& set);
  bool readTileSetBody(const XMLElement& e, const std::string& directory, TMXTileSet& set);
  bool readTileSetImage(const XMLElement& e, const std::string& directory, TMXTileSet& set);
  bool completeTileSetGrid(TMXTileSet& set);
  bool readTileProperties(const XMLElement& e, std::map<uint32_t, TMXProperties>& properties);
  bool readLayer(const XMLElement& e, TMXLayerData& layer);
  bool readLayerData(const XMLElement& data, TMXLayerData& layer);
  bool readXmlTiles(const XMLElement& data, TMXLayerData& layer);
  bool bindLayerTiles(const TMXMap& map, TMXLayerData& layer);

  std::string m_mapPath;
  std::string m_context;        // the part being read, e.g. "layer 'ice'"
  std::string m_tileSetFolder;  // the folder of the tile set file being read, from the map's folder
};

bool TMXReader::fail(const char* fmt, ...) {
  char fault[1024];
  va_list args;
  va_start(args, fmt);
  // A message too long for the buffer is cut short but still terminated.
  std::vsnprintf(fault, sizeof fault, fmt, args);
  va_end(args);
  if (m_context.empty()) {
    LOG_ERROR("tmx: %s: %s", m_mapPath.c_str(), fault);
  } else {
    LOG_ERROR("tmx: %s: %s: %s", m_mapPath.c_str(), m_context.c_str(), fault);
  }
  return false;
}

bool TMXReader::requireInt(const XMLElement& e, const char* name, int& value) {
  // Presence is tested here because optionalInt accepts a missing attribute.
  if (!e.Attribute(name)) return fail("<%s> is missing the attribute '%s'", e.Name(), name);
  return optionalInt(e, name, value);
}

// A missing attribute leaves the value as it was, so the caller must set its default before the
// call.
bool TMXReader::optionalInt(const XMLElement& e, const char* name, int& value) {
  const tinyxml2::XMLError result = e.QueryIntAttribute(name, &value);
  if (result == tinyxml2::XML_NO_ATTRIBUTE || result == tinyxml2::XML_SUCCESS) return true;
  return fail("<%s> attribute '%s' is not a number: '%s'", e.Name(), name, e.Attribute(name));
}

bool TMXReader::requirePositive(const XMLElement& e, const char* name, int& value) {
  if (!requireInt(e, name, value)) return false;
  if (value <= 0) return fail("<%s> attribute '%s' must be positive, not %d", e.Name(), name, value);
  return true;
}

RefPtr<TMXMap> TMXReader::read(const std::string& xml) {
  tinyxml2::XMLDocument doc;
  if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
    fail("bad XML: %s", doc.ErrorStr());
    return nullptr;
  }
  const XMLElement* root = doc.RootElement();
  if (!root || std::string_view(root->Name()) != "map") {
    fail("the root element is <%s>, not <map>", root ? root->Name() : "");
    return nullptr;
  }
  RefPtr<TMXMap> map(new TMXMap());
  map->m_path = m_mapPath;
  // Returning null on any fault also releases the half-built map, since the RefPtr is its only
  // owner here.
  if (!readMapHeader(*root, *map) || !readProperties(*root, map->m_properties)) return nullptr;

  for (const XMLElement* e = root->FirstChildElement("tileset"); e; e = e->NextSiblingElement("tileset")) {
    TMXTileSet set;
    if (!readTileSetEntry(*e, set)) return nullptr;
    map->m_tileSets.push_back(std::move(set));
  }
  // TMXMap::tileSetForGID does a binary search by first gid, so the order in the file cannot be
  // relied on. This has to come before the layers are bound.
  std::stable_sort(map->m_tileSets.begin(), map->m_tileSets.end(),
                   [](const TMXTileSet& a, const TMXTileSet& b) { return a.firstGid < b.firstGid; });

  // Only tile layers hold cells; object groups, image layers and groups are not read.
  for (const XMLElement* e = root->FirstChildElement("layer"); e; e = e->NextSiblingElement("layer")) {
    TMXLayerData layer;
    // Lets the layer check gids in setTileGID and name the map's file in its messages.
    layer.m_map = map.get();
    if (!readLayer(*e, layer)) return nullptr;
    map->m_layers.push_back(std::move(layer));
  }
  // Binding keeps pointers to elements of m_tileSets, so it waits until the sets are all read and
  // sorted; moving them afterwards would leave the layers pointing at the wrong ones.
  for (TMXLayerData& layer : map->m_layers) {
    if (!bindLayerTiles(*map, layer)) return nullptr;
  }
  return map;
}

bool TMXReader::readMapHeader(const XMLElement& root, TMXMap& map) {
  // A map that does not state its orientation is taken as orthogonal.
  map.m_orientation = attributeOr(root, "orientation", "orthogonal");
  if (map.m_orientation != "orthogonal") {
    return fail("orientation '%s' is not supported (orthogonal maps only)", map.m_orientation.c_str());
  }
  int infinite = 0;
  if (!optionalInt(root, "infinite", infinite)) return false;
  if (infinite != 0) return fail("infinite maps are not supported");
  return requirePositive(root, "width", map.m_width) && requirePositive(root, "height", map.m_height) &&
         requirePositive(root, "tilewidth", map.m_tileWidth) && requirePositive(root, "tileheight", map.m_tileHeight);
}

bool TMXReader::readProperties(const XMLElement& owner, TMXProperties& properties) {
  const XMLElement* list = owner.FirstChildElement("properties");
  if (!list) return true;
  for (const XMLElement* p = list->FirstChildElement("property"); p; p = p->NextSiblingElement("property")) {
    const char* name = p->Attribute("name");
    if (!name) return fail("<property> is missing the attribute 'name'");
    // Multi-line strings are written as the element's text instead of a value attribute.
    const char* value = p->Attribute("value");
    if (!value) value = p->GetText();
    // A property with neither value nor text becomes an empty string, and a repeated name keeps
    // its last value.
    properties[name] = value ? value : "";
  }
  return true;
}

bool TMXReader::readTileSetEntry(const XMLElement& entry, TMXTileSet& set) {
  // Both fields carry over from the set read before; clearing them keeps its name out of these
  // messages and its folder out of the image check of an embedded set.
  m_context.clear();
  m_tileSetFolder.clear();
  unsigned firstGid = 0;
  if (!entry.Attribute("firstgid")) return fail("<tileset> is missing the attribute 'firstgid'");
  // Gid 0 means an empty cell, so no set may start there, and a first gid at the limit or above
  // would run into the flag bits.
  if (entry.QueryUnsignedAttribute("firstgid", &firstGid) != tinyxml2::XML_SUCCESS || firstGid == 0 ||
      firstGid >= kGidLimit) {
    return fail("<tileset> has a bad first gid '%s'", entry.Attribute("firstgid"));
  }
  set.firstGid = firstGid;
  // An embedded set finds its image from the map's folder, an external one from the folder of its
  // own file.
  const bool ok = entry.Attribute("source") ? readExternalTileSet(entry.Attribute("source"), set)
                                            : readTileSetBody(entry, directoryOf(m_mapPath), set);
  // The sum is one past the set's last gid: 100 tiles from gid 1 end at 100 and give 101. It is
  // taken in 64 bits so that it cannot wrap.
  if (ok && set.firstGid + static_cast<uint64_t>(set.tileCount) > kGidLimit) {
    return fail("tile set '%s' runs past the largest gid", set.name.c_str());
  }
  m_context.clear();
  return ok;
}

bool TMXReader::readExternalTileSet(const std::string& source, TMXTileSet& set) {
  // The name is checked before a path is built from it, so a refused one never gets as far as
  // findFile.
  if (!FileUtils::isContainedName(source, m_mapPath, "tile set source")) return false;
  set.sourcePath = resolveAgainst(directoryOf(m_mapPath), source);
  // Taken from the source as the map wrote it, not from the resolved path: "sets/ice.tsx" gives
  // "sets/", and its image "ice.png" is then checked as "sets/ice.png".
  m_tileSetFolder = directoryOf(source);
  m_context = "tile set '" + set.sourcePath + "'";
  const FileUtils& files = FileUtils::getInstance();
  const std::string fullPath = files.findFile(set.sourcePath);
  // The version is taken before the contents are read. If the file changes in between, the kept
  // version is the older one, and the next lookup reads the file again instead of trusting a stale
  // entry.
  FileVersion version;
  if (fullPath.empty() || !versionOf(fullPath, version)) return fail("cannot find the tile set file");
  // The folder is part of the key because the image check depends on it; a hit skips that check,
  // so it may only serve maps that name the file from the same folder.
  const std::string key = fullPath + '\n' + m_tileSetFolder;
  auto& shared = sharedTileSets();
  if (const auto known = shared.find(key); known != shared.end() && known->second.version == version) {
    // The copy below overwrites the whole set, including the first gid of whichever map read the
    // file first, so this map's own is saved and put back. The tile properties are shared, not
    // copied.
    const uint32_t firstGid = set.firstGid;
    set = known->second.set;
    set.firstGid = firstGid;
    return true;
  }
  // From here on the set carries the full path, and the image is resolved from that file's folder.
  // The messages keep the shorter path already in m_context.
  set.sourcePath = fullPath;
  std::string xml;
  if (!files.getContents(set.sourcePath, xml)) return fail("cannot read the tile set file");
  tinyxml2::XMLDocument doc;
  if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return fail("bad XML: %s", doc.ErrorStr());
  const XMLElement* root = doc.RootElement();
  if (!root || std::string_view(root->Name()) != "tileset") {
    return fail("the root element is <%s>, not <tileset>", root ? root->Name() : "");
  }
  if (!readTileSetBody(*root, directoryOf(set.sourcePath), set)) {
    // An entry still under this key belongs to another version of the file, so it goes when the
    // present one cannot be read.
    shared.erase(key);
    return false;
  }
  // Stored only after the whole body has passed its checks. The first gid goes in too, but each
  // later hit replaces it.
  shared.insert_or_assign(key, SharedTileSet{version, set});
  return true;
}

bool TMXReader::readTileSetBody(const XMLElement& e, const std::string& directory, TMXTileSet& set) {
  set.name = attributeOr(e, "name", "");
  // An external set already has its path as context; an embedded one can only be told apart by its
  // name.
  if (set.sourcePath.empty()) m_context = "tile set '" + set.name + "'";
  // Minus one marks "not given", so that completeTileSetGrid can tell a missing count from a
  // stated 0 and work it out from the image.
  set.tileCount = -1;
  set.columns = -1;
  if (!requirePositive(e, "tilewidth", set.tileWidth) || !requirePositive(e, "tileheight", set.tileHeight) ||
      !optionalInt(e, "spacing", set.spacing) || !optionalInt(e, "margin", set.margin) ||
      !optionalInt(e, "tilecount", set.tileCount) || !optionalInt(e, "columns", set.columns)) {
    return false;
  }
  if (set.spacing < 0 || set.margin < 0) return fail("negative spacing or margin");
  // The image is optional, but a set without one must state its tile count, as there is nothing to
  // work it out from.
  if (const XMLElement* image = e.FirstChildElement("image")) {
    if (!readTileSetImage(*image, directory, set)) return false;
  }
  if (!completeTileSetGrid(set)) return false;
  // Made even when no tile has properties, because TMXTileSet::propertiesForGID follows the
  // pointer without a null test. Copies of the set share this one table.
  auto properties = std::make_shared<std::map<uint32_t, TMXProperties>>();
  for (const XMLElement* tile = e.FirstChildElement("tile"); tile; tile = tile->NextSiblingElement("tile")) {
    if (!readTileProperties(*tile, *properties)) return false;
  }
  set.tileProperties = std::move(properties);
  return true;
}

bool TMXReader::readTileSetImage(const XMLElement& e, const std::string& directory, TMXTileSet& set) {
  const char* source = e.Attribute("source");
  if (!source) return fail("<image> is missing the attribute 'source'");
  // Relative to the tile set's file, and so, through its folder, to the map's.
  if (!FileUtils::isContainedName(m_tileSetFolder + source, m_mapPath, "tile set image")) return false;
  set.imageSource = source;
  set.imagePath = resolveAgainst(directory, source);
  return optionalInt(e, "width", set.imageWidth) && optionalInt(e, "height", set.imageHeight);
}

// Older files leave out the tile count and columns; the image size gives them. The sums run in
// 64 bits and every size is bounded first, so no file can make them wrap.
bool TMXReader::completeTileSetGrid(TMXTileSet& set) {
  const std::pair<const char*, int> sizes[] = {{"tilewidth", set.tileWidth}, {"tileheight", set.tileHeight},
                                               {"spacing", set.spacing},     {"margin", set.margin},
                                               {"image width", set.imageWidth}, {"image height", set.imageHeight}};
  // Only the upper bound is tested: the caller has already refused tile sizes below 1 and negative
  // spacing or margin, and an image size of 0 or less counts as unknown in fit.
  for (const auto& [name, value] : sizes) {
    if (value > kMaxTileSetPixels) return fail("%s %d is larger than %d pixels", name, value, kMaxTileSetPixels);
  }
  const int64_t stepX = int64_t{set.tileWidth} + set.spacing;
  const int64_t stepY = int64_t{set.tileHeight} + set.spacing;
  // Tiles that fit along one side. The last tile has no spacing after it, so one spacing is added
  // back before dividing: a 136 pixel image with margin 1, spacing 2 and 32 pixel tiles gives (136
  // - 2 + 2) / 34 = 4. An unknown image size gives -1, one too small for a tile gives 0.
  auto fit = [&](int64_t image, int64_t step) -> int64_t {
    return image > 0 ? std::max<int64_t>(0, (image - 2 * int64_t{set.margin} + set.spacing) / step) : -1;
  };
  const int64_t fitX = fit(set.imageWidth, stepX), fitY = fit(set.imageHeight, stepY);
  // With no image width the columns become 0, which imageRectForGID answers with an empty
  // rectangle.
  if (set.columns < 0) set.columns = static_cast<int>(std::max<int64_t>(fitX, 0));
  if (set.tileCount < 0) {
    if (fitX < 0 || fitY < 0) return fail("no tile count and no image size to count the tiles");
    set.tileCount = static_cast<int>(fitX * fitY);  // each below 2^16, so the product fits
  }
  if (set.columns > 0) {
    // Rounded up so that a part-filled last row counts: 10 tiles in 4 columns make (10 + 3) / 4 =
    // 3 rows.
    const int64_t rows = (int64_t{set.tileCount} + set.columns - 1) / set.columns;
    // A step is at most 2^17, so even the largest int of columns or rows stays far inside 64 bits.
    const int64_t width = set.margin + set.columns * stepX, height = set.margin + rows * stepY;
    if (width > kMaxTileGridPixels || height > kMaxTileGridPixels) {
      return fail("a grid of %d columns and %lld rows of %d x %d tiles is larger than %lld pixels", set.columns,
                  static_cast<long long>(rows), set.tileWidth, set.tileHeight,
                  static_cast<long long>(kMaxTileGridPixels));
    }
  }
  return true;
}

bool TMXReader::readTileProperties(const XMLElement& e, std::map<uint32_t, TMXProperties>& properties) {
  int id = 0;
  if (!requireInt(e, "id", id)) return false;
  if (id < 0) return fail("<tile> has a negative id %d", id);
  TMXProperties own;
  if (!readProperties(e, own)) return false;
  // Tiles without properties get no entry, and lookups for them fall back to the shared empty set.
  // A repeated id replaces the earlier entry.
  if (!own.empty()) properties[static_cast<uint32_t>(id)] = std::move(own);
  return true;
}

bool TMXReader::readLayer(const XMLElement& e, TMXLayerData& layer) {
  layer.m_name = attributeOr(e, "name", "");
  m_context = "layer '" + layer.m_name + "'";
  // A layer is shown unless the file says otherwise.
  int visible = 1;
  if (!requirePositive(e, "width", layer.m_width) || !requirePositive(e, "height", layer.m_height) ||
      !optionalInt(e, "visible", visible)) {
    return false;
  }
  // Tested before any cell is stored, with the product in 64 bits. A layer of 4096 x 4096 is
  // exactly the limit and passes.
  if (static_cast<int64_t>(layer.m_width) * layer.m_height > kMaxLayerCells) {
    return fail("%d x %d cells is too large", layer.m_width, layer.m_height);
  }
  layer.m_visible = visible != 0;
  // A missing opacity is no fault and leaves the layer's default; only text that is not a number
  // fails.
  if (e.QueryFloatAttribute("opacity", &layer.m_opacity) == tinyxml2::XML_WRONG_ATTRIBUTE_TYPE) {
    return fail("<layer> attribute 'opacity' is not a number: '%s'", e.Attribute("opacity"));
  }
  if (!readProperties(e, layer.m_properties)) return false;
  const XMLElement* data = e.FirstChildElement("data");
  if (!data) return fail("no <data>");
  if (data->FirstChildElement("chunk")) return fail("chunked (infinite) data is not supported");
  if (!readLayerData(*data, layer)) return false;
  // Cleared only on success: after a fault the reader stops, and fail() has already used the
  // context.
  m_context.clear();
  return true;
}

// Without an encoding the cells are XML elements; otherwise the text goes to tmx::decodeLayerData.
// Compression names are settled here, while the encoding name is passed on as it stands.
bool TMXReader::readLayerData(const XMLElement& data, TMXLayerData& layer) {
  const char* encoding = data.Attribute("encoding");
  const char* compression = data.Attribute("compression");
  if (!encoding) {
    if (compression) return fail("compression '%s' without an encoding", compression);
    return readXmlTiles(data, layer);
  }
  tmx::Compression method = tmx::Compression::None;
  if (compression) {
    const std::string_view name(compression);
    if (name == "zlib") {
      method = tmx::Compression::Zlib;
    } else if (name == "gzip") {
      method = tmx::Compression::Gzip;
    } else {
      return fail("unknown compression '%s'", compression);
    }
  }
  // GetText gives null for an element without text, so an empty string is passed on in its place.
  const char* text = data.GetText();
  std::string fault;
  // The expected cell count goes to the decoder along with the text, and any fault it describes is
  // logged with this layer's name.
  const size_t cells = static_cast<size_t>(layer.m_width) * layer.m_height;
  if (!tmx::decodeLayerData(text ? text : "", encoding, method, cells, layer.m_gids, fault)) {
    return fail("%s", fault.c_str());
  }
  return true;
}

// The oldest form: one <tile gid="..."/> per cell.
bool TMXReader::readXmlTiles(const XMLElement& data, TMXLayerData& layer) {
  const size_t cells = static_cast<size_t>(layer.m_width) * layer.m_height;
  size_t count = 0;
  for (const XMLElement* tile = data.FirstChildElement("tile"); tile; tile = tile->NextSiblingElement("tile")) {
    // A <tile> without a gid attribute keeps this 0 and so is an empty cell.
    unsigned gid = 0;
    if (tile->QueryUnsignedAttribute("gid", &gid) == tinyxml2::XML_WRONG_ATTRIBUTE_TYPE) {
      return fail("<tile> has a bad gid '%s'", tile->Attribute("gid"));
    }
    // Extra tiles are counted but not stored, so the vector never outgrows the layer while the
    // message below can still give the true number.
    if (count < cells) layer.m_gids.push_back(gid);
    ++count;
  }
  if (count != cells) return fail("data has %zu tiles, expected %zu", count, cells);
  return true;
}

// Every tile must come from a tile set; the layer's own tile set is that of its first tile.
bool TMXReader::bindLayerTiles(const TMXMap& map, TMXLayerData& layer) {
  m_context = "layer '" + layer.m_name + "'";
  const TMXTileSet* last = nullptr;  // neighbouring cells mostly share their tile set
  for (size_t i = 0; i < layer.m_gids.size(); ++i) {
    const uint32_t number = tmxTileNumber(layer.m_gids[i]);
    // Empty cells belong to no set, and a gid in the same set as the one before skips the search.
    if (number == 0 || (last && last->containsGID(number))) continue;
    const TMXTileSet* set = last = map.tileSetForGID(number);
    if (!set) {
      // The index is turned back into a cell: in a layer 10 wide, index 23 is (3, 2).
      return fail("gid %u at (%zu, %zu) is in no tile set", number, i % layer.m_width, i / layer.m_width);
    }
    // Set once, by the first cell that is not empty; a layer of empty cells gets no tile set here.
    if (!layer.m_tileSet) layer.m_tileSet = set;
  }
  m_context.clear();
  return true;
}

// The path is not opened here: it names the map in messages, and its folder is where tile sets and
// embedded sets' images are looked for.
RefPtr<TMXMap> TMXMap::loadFromString(const std::string& xml, const std::string& mapPath) {
  return TMXReader(mapPath).read(xml);
}

RefPtr<TMXMap> TMXMap::loadFile(const std::string& path) {
  const FileUtils& files = FileUtils::getInstance();
  const std::string fullPath = files.findFile(path);
  if (fullPath.empty()) {
    LOG_ERROR("tmx: %s: cannot find the map file", path.c_str());
    return nullptr;
  }
  std::string xml;
  if (!files.getContents(fullPath, xml)) {
    LOG_ERROR("tmx: %s: cannot read the map file", fullPath.c_str());
    return nullptr;
  }
  // The full path is handed on, so external tile sets are looked up beside the file that was
  // actually found.
  return loadFromString(xml, fullPath);
}

}  // namespace engine
