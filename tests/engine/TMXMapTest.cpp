// TMX reader tests: encodings, tile sets, flip flags, properties, cell edits and malformed maps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/TMXMap.h"

namespace {

using engine::RefPtr;
using engine::TMXLayerData;
using engine::TMXMap;
using engine::TMXProperties;

// LUMORA_TEST_FIXTURES comes from the build as a string and is joined to the name by plain
// concatenation. Tests compare loader paths and logged lines with this exact spelling, so a tidied
// form of the same path would not match.
std::string fixture(const std::string& name) { return std::string(LUMORA_TEST_FIXTURES) + "/tmx/" + name; }

// The fixtures' two layers, rows from the top (written by make_fixtures.py).
const std::vector<uint32_t> kGround = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0, 0, 1, 2};
// Cell (x, y) sits at index y * 5 + x. The 6 at index 14, for example, is the tile at (4, 2).
const std::vector<uint32_t> kItems = {0, 0, 3, 0, 0, 0, 4, 0, 5, 0, 0, 0, 0, 0, 6, 7, 0, 0, 0, 0};

// Collects error lines while alive.
class ErrorLog {
 public:
  // The sink keeps a pointer to this object, so the log must stay where it was built for as long
  // as the sink is set. Lines below or above Error level are dropped, which lets a test demand an
  // exact number of errors.
  ErrorLog() {
    engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
      if (level == engine::LogLevel::Error) lines.push_back(line);
    });
  }
  // Clearing the sink keeps later log lines from reaching a destroyed object. It sets null instead
  // of putting an earlier sink back, so two of these logs should not overlap: the end of one would
  // silence the other.
  ~ErrorLog() { engine::setLogSink(nullptr); }
  std::vector<std::string> lines;
};

// Walks row by row from the top left, the same order as kGround and kItems, so a whole layer can
// be compared with one vector. It reads through tileGIDAt, so flip flags do not show up in the
// result.
std::vector<uint32_t> cellsOf(const TMXLayerData& layer) {
  std::vector<uint32_t> cells;
  for (int y = 0; y < layer.height(); ++y) {
    for (int x = 0; x < layer.width(); ++x) cells.push_back(layer.tileGIDAt(x, y));
  }
  return cells;
}

class TmxEncodingTest : public testing::TestWithParam<const char*> {};

// One set of expectations serves each fixture, so a fixture added to the list below must hold the
// same two layers, sizes and properties and differ just in how its cell data is stored.
TEST_P(TmxEncodingTest, ReadsBothLayersCellForCell) {
  ErrorLog errors;
  const RefPtr<TMXMap> map = TMXMap::loadFile(fixture(GetParam()));
  ASSERT_TRUE(map);
  EXPECT_TRUE(errors.lines.empty());
  EXPECT_EQ(map->width(), 5);
  EXPECT_EQ(map->height(), 4);
  EXPECT_EQ(map->tileWidth(), 8);
  EXPECT_EQ(map->tileHeight(), 8);
  ASSERT_EQ(map->layers().size(), 2u);

  const TMXLayerData* ground = map->layerNamed("ground");
  const TMXLayerData* items = map->layerNamed("items");
  ASSERT_TRUE(ground && items);
  // Compares addresses, not contents: layerNamed has to return the element inside layers(), so
  // that an edit made through it changes the map itself.
  EXPECT_EQ(&map->layers()[0], ground);  // file order
  EXPECT_EQ(cellsOf(*ground), kGround);
  EXPECT_EQ(cellsOf(*items), kItems);
  EXPECT_TRUE(ground->isVisible());
  EXPECT_FLOAT_EQ(ground->opacity(), 1.0f);
  EXPECT_FALSE(items->isVisible());
  EXPECT_FLOAT_EQ(items->opacity(), 0.5f);
  // The extra parentheses keep the preprocessor from splitting the braced list at its commas into
  // several macro arguments.
  EXPECT_EQ(items->properties(), (TMXProperties{{"kind", "items"}}));
  EXPECT_EQ(map->properties(), (TMXProperties{{"level", "7"}, {"title", "two layers"}}));
  EXPECT_EQ(map->layerNamed("absent"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TmxEncodingTest,
                         testing::Values("csv.tmx", "base64.tmx", "zlib.tmx", "gzip.tmx"));

TEST(TmxMapTest, CellsAreColumnFromLeftAndRowFromTop) {
  const RefPtr<TMXMap> map = TMXMap::loadFile(fixture("csv.tmx"));
  ASSERT_TRUE(map);
  const TMXLayerData& ground = *map->layerNamed("ground");
  EXPECT_EQ(ground.tileGIDAt(0, 0), 1u);
  EXPECT_EQ(ground.tileGIDAt(4, 0), 5u);   // top right
  // Row 3, column 0 is index 3 * 5 + 0 = 15 of kGround, which holds 16. The map is wider than it
  // is tall, so swapped arguments would not pass here.
  EXPECT_EQ(ground.tileGIDAt(0, 3), 16u);  // bottom left
  EXPECT_EQ(ground.tileGIDAt(2, 3), 0u);
}

TEST(TmxMapTest, TilePropertiesByGid) {
  const RefPtr<TMXMap> map = TMXMap::loadFile(fixture("csv.tmx"));
  ASSERT_TRUE(map);
  struct Case { uint32_t gid; TMXProperties expected; };
  // A tile without properties, an empty cell and a gid beyond the tile set all give the same empty
  // set, so a caller cannot tell them apart from the result. Tile 5 differs from these: its key is
  // there, with an empty string as the value.
  const Case cases[] = {
      {3, {{"color", "3"}}},
      {4, {{"b", "true"}}},
      {5, {{"t", ""}}},  // present with an empty value still counts
      {6, {{"dlcolor", "2"}, {"time", "5"}}},
      {7, {{"note", "first line\nsecond line"}}},
      {1, {}},
      {0, {}},
      {99, {}},
      {3 | engine::kTMXFlippedHorizontally, {{"color", "3"}}},  // flags do not change the tile
  };
  for (const Case& c : cases) EXPECT_EQ(map->propertiesForGID(c.gid), c.expected) << "gid " << c.gid;
}

TEST(TmxMapTest, ExternalTileSetAndOldStyleGrid) {
  ErrorLog errors;
  const RefPtr<TMXMap> map = TMXMap::loadFile(fixture("external.tmx"));
  ASSERT_TRUE(map);
  EXPECT_TRUE(errors.lines.empty());
  ASSERT_EQ(map->tileSets().size(), 2u);

  const engine::TMXTileSet& shared = map->tileSets()[0];
  EXPECT_EQ(shared.name, "shared");
  EXPECT_EQ(shared.firstGid, 1u);
  EXPECT_EQ(shared.sourcePath, fixture("tilesets/tiles.tsx"));
  EXPECT_EQ(shared.imageSource, "../tiles.png");
  // The folder of the .tsx and the image source are joined as they stand, with the ".." left in.
  // Code that compares image paths must expect this unreduced form.
  EXPECT_EQ(shared.imagePath, fixture("tilesets/../tiles.png"));  // relative to the .tsx
  EXPECT_EQ(map->propertiesForGID(3), (TMXProperties{{"color", "3"}}));

  // No tile count or columns in the file: the image, margin and spacing give 4 x 4.
  const engine::TMXTileSet& spaced = map->tileSets()[1];
  EXPECT_EQ(spaced.firstGid, 17u);
  EXPECT_EQ(spaced.tileCount, 16);
  EXPECT_EQ(spaced.columns, 4);
  EXPECT_EQ(spaced.imagePath, fixture("tiles.png"));
  // Local index 22 - 17 = 5 in a sheet of 4 columns gives column 5 % 4 = 1 and row 5 / 4 = 1. The
  // start is the margin of 1 plus one step of 8, so 9 on both axes; the step is a tile of 6 and a
  // gap of 2.
  const auto rect = spaced.imageRectForGID(17 + 5);  // column 1, row 1
  EXPECT_EQ(rect.x, 1 + 8);
  EXPECT_EQ(rect.y, 1 + 8);
  EXPECT_EQ(rect.width, 6);

  // The sets meet without a gap: the first ends at 16, and the second holds 16 tiles from 17, so
  // 32 is its last and 33 belongs to none. Both sides of each limit are tried to catch a range
  // that is off by one.
  EXPECT_EQ(map->tileSetForGID(16), &shared);
  EXPECT_EQ(map->tileSetForGID(17), &spaced);
  EXPECT_EQ(map->tileSetForGID(32), &spaced);
  EXPECT_EQ(map->tileSetForGID(33), nullptr);
  EXPECT_EQ(map->tileSetForGID(0), nullptr);

  const TMXLayerData& mixed = *map->layerNamed("mixed");
  EXPECT_EQ(mixed.tileSet(), &shared);  // the set of its first tile
  // The layer's firstGID follows that one set, although the cell checked next holds 32 from the
  // other set. Subtracting firstGID from a gid therefore gives a proper local number just for
  // tiles of the layer's own set.
  EXPECT_EQ(mixed.firstGID(), 1u);
  EXPECT_EQ(mixed.tileGIDAt(4, 0), 32u);
}

TEST(TmxMapTest, FlipFlagsAreMaskedAndKept) {
  const RefPtr<TMXMap> map = TMXMap::loadFile(fixture("flips.tmx"));
  ASSERT_TRUE(map);
  const uint32_t h = engine::kTMXFlippedHorizontally, v = engine::kTMXFlippedVertically,
                 d = engine::kTMXFlippedDiagonally;
  struct Case { int x, y; uint32_t raw; };
  // A raw cell is the tile number with flag bits or-ed in. The cases cover each flag alone, two
  // pairs of meanings in mixed form and all three together, so a mask that misses one bit leaves a
  // wrong number.
  const Case cases[] = {{0, 0, 1 | h}, {1, 0, 2 | v}, {2, 0, 3 | d}, {3, 0, 4 | h | v | d},
                        {4, 0, 5},     {1, 2, 10 | v | d},            {4, 3, 16 | v}};
  // Both layers must hold the same cells, so flags in the high bits have to survive either way of
  // storing the data.
  for (const char* name : {"flipped", "flipped-zlib"}) {
    const TMXLayerData& layer = *map->layerNamed(name);
    for (const Case& c : cases) {
      EXPECT_EQ(layer.rawTileGIDAt(c.x, c.y), c.raw) << name << " " << c.x << "," << c.y;
      EXPECT_EQ(layer.tileGIDAt(c.x, c.y), engine::tmxTileNumber(c.raw));
    }
  }
  const RefPtr<TMXMap> hex = TMXMap::loadFile(fixture("hexflag.tmx"));
  ASSERT_TRUE(hex);
  // The hexagonal rotation flag follows the same rule as the flips: kept in the raw value and
  // masked out of the tile number.
  EXPECT_EQ(hex->layerNamed("rotated")->rawTileGIDAt(2, 0), 3u | engine::kTMXRotatedHexagonal120);
  EXPECT_EQ(hex->layerNamed("rotated")->tileGIDAt(2, 0), 3u);
}

TEST(TmxMapTest, SetAndRemoveTiles) {
  const RefPtr<TMXMap> map = TMXMap::loadFile(fixture("csv.tmx"));
  ASSERT_TRUE(map);
  TMXLayerData& ground = *map->layerNamed("ground");
  // Created after the map has loaded, so the counts below cover the edits alone.
  ErrorLog errors;

  EXPECT_TRUE(ground.setTileGID(9, 2, 3));
  EXPECT_EQ(ground.tileGIDAt(2, 3), 9u);
  // The tile set check has to look at the number without its flags: the raw value lies far above
  // the last gid, yet the edit is accepted and the flag is stored.
  EXPECT_TRUE(ground.setTileGID(4 | engine::kTMXFlippedVertically, 1, 1));
  EXPECT_EQ(ground.tileGIDAt(1, 1), 4u);
  EXPECT_EQ(ground.rawTileGIDAt(1, 1), 4u | engine::kTMXFlippedVertically);
  EXPECT_TRUE(ground.removeTileAt(0, 0));
  EXPECT_EQ(ground.tileGIDAt(0, 0), 0u);
  EXPECT_TRUE(errors.lines.empty());

  // Refused, and the cell keeps its tile.
  EXPECT_FALSE(ground.setTileGID(17, 3, 0));  // no tile set holds 17
  EXPECT_EQ(ground.tileGIDAt(3, 0), 4u);
  EXPECT_EQ(errors.lines.size(), 1u);

  struct Outside { int x, y; };
  // Each cell lies one step beyond a different edge of the 5 x 4 layer.
  for (const Outside o : {Outside{-1, 0}, Outside{5, 0}, Outside{0, 4}, Outside{0, -1}}) {
    EXPECT_FALSE(ground.setTileGID(1, o.x, o.y));
    EXPECT_FALSE(ground.removeTileAt(o.x, o.y));
    EXPECT_EQ(ground.tileGIDAt(o.x, o.y), 0u);
  }
  // One refused gid, then four outside cells with three calls each, makes 13. Reading outside the
  // layer thus logs an error too, besides returning 0.
  EXPECT_EQ(errors.lines.size(), 1u + 4 * 3);
  EXPECT_NE(errors.lines.back().find("outside"), std::string::npos);
  // The other layer is untouched.
  EXPECT_EQ(cellsOf(*map->layerNamed("items")), kItems);
}

TEST(TmxMapTest, BoardMapWithSixLayers) {
  const RefPtr<TMXMap> map = TMXMap::loadFile(fixture("board-zlib.tmx"));
  ASSERT_TRUE(map);
  const char* names[] = {"title", "start", "ice", "block", "trans", "candy"};
  ASSERT_EQ(map->layers().size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(map->layers()[i].name(), names[i]);
  EXPECT_FALSE(map->layerNamed("start")->isVisible());
  EXPECT_FALSE(map->layerNamed("trans")->isVisible());
  EXPECT_EQ(map->layerNamed("title")->tileGIDAt(0, 0), 0u);
  EXPECT_EQ(map->layerNamed("title")->tileGIDAt(1, 0), 1u);
  const TMXLayerData& trans = *map->layerNamed("trans");
  // Adding 1 makes local numbers start at 1, so 3 stands for the gid firstGID + 2. The arithmetic
  // is unsigned, so an empty cell can wrap to a huge number when firstGID is above 1.
  EXPECT_EQ(trans.tileGIDAt(3, 2) - trans.firstGID() + 1, 3u);  // portal entrance by local number
}

struct BadMap {
  const char* file;
  const char* fault;  // a part of the logged line
};

class TmxBadMapTest : public testing::TestWithParam<BadMap> {};

TEST_P(TmxBadMapTest, IsNullWithOneErrorNamingFileAndFault) {
  const BadMap& c = GetParam();
  ErrorLog errors;
  const RefPtr<TMXMap> map = TMXMap::loadFile(fixture(c.file));
  EXPECT_FALSE(map);
  // Stops the test here on a wrong count, because the next lines index the first entry. A second
  // line for the same fault also fails, so the loader must report once and give up.
  ASSERT_EQ(errors.lines.size(), 1u);
  // The map's own path is required even when the fault lies in another file, as with a missing
  // .tsx.
  EXPECT_NE(errors.lines[0].find(fixture(c.file)), std::string::npos) << errors.lines[0];
  EXPECT_NE(errors.lines[0].find(c.fault), std::string::npos) << errors.lines[0];
}

// The expected sizes follow from 5 x 4 cells: 20 entries, or 80 bytes at 4 bytes a cell. So 84
// bytes is one cell too many and 72 is two too few. A reworded loader message has to be changed
// here as well.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, TmxBadMapTest,
    testing::Values(BadMap{"bad-xml.tmx", "bad XML"},
                    BadMap{"bad-length-csv.tmx", "data has 19 tiles, expected 20"},
                    BadMap{"bad-length-base64.tmx", "data has 84 bytes, expected 80"},
                    BadMap{"bad-length-zlib.tmx", "zlib data holds 72 bytes, expected 80"},
                    BadMap{"bad-length-gzip.tmx", "gzip data holds more than the expected 80 bytes"},
                    BadMap{"bad-encoding.tmx", "unknown encoding 'hex'"},
                    BadMap{"bad-compression.tmx", "unknown compression 'bogus'"},
                    BadMap{"bad-zlib-stream.tmx", "corrupt or truncated zlib data"},
                    BadMap{"bad-base64.tmx", "bad base64 data"},
                    BadMap{"bad-csv-entry.tmx", "bad entry '1x' at tile 12"},
                    BadMap{"bad-gid-range.tmx", "gid 40 at (4, 3) is in no tile set"},
                    BadMap{"bad-gid-below.tmx", "gid 1 at (0, 0) is in no tile set"},
                    BadMap{"bad-missing-tsx.tmx", "tilesets/nowhere.tsx': cannot find the tile set file"},
                    BadMap{"bad-layer-attribute.tmx", "layer 'ground': <layer> is missing the attribute 'height'"},
                    BadMap{"bad-tileset-attribute.tmx", "<tileset> is missing the attribute 'tilewidth'"},
                    BadMap{"bad-no-firstgid.tmx", "missing the attribute 'firstgid'"},
                    BadMap{"bad-no-data.tmx", "layer 'ground': no <data>"},
                    BadMap{"bad-map-attribute.tmx", "<map> is missing the attribute 'tilewidth'"},
                    BadMap{"bad-orientation.tmx", "orientation 'isometric' is not supported"},
                    BadMap{"bad-root.tmx", "not <map>"},
                    BadMap{"no-such-map.tmx", "cannot find the map file"}),
    [](const testing::TestParamInfo<BadMap>& info) {
      // GoogleTest accepts letters, digits and underscores in these names and needs them unique.
      // "bad-length-csv.tmx" becomes "bad_length_csv", so two files that differ just in extension,
      // or in '-' against '_', would clash.
      std::string name = info.param.file;
      name = name.substr(0, name.find('.'));
      for (char& ch : name) {
        if (ch == '-') ch = '_';
      }
      return name;
    });

TEST(TmxMapTest, MalformedTextNeverReadsPastItsData) {
  // Truncated and padded base64, stray commas and huge sizes: each is refused, none crashes.
  const std::string head =
      "<map orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"8\" tileheight=\"8\">"
      "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"4\" columns=\"2\"/>";
  // The map needs 4 cells, or 16 bytes. The first text is 16 base64 characters, which give 12
  // bytes and so 3 cells. The entry 99999999999 does not fit in 32 bits, and 100000 x 100000 is
  // 10,000,000,000 cells, more than a 32-bit count can hold, with a single entry supplied.
  const char* layers[] = {
      "<layer name=\"a\" width=\"2\" height=\"2\"><data encoding=\"base64\">AQAAAAIAAAADAAAA</data></layer>",
      "<layer name=\"a\" width=\"2\" height=\"2\"><data encoding=\"base64\">AQAAAAIAAAADAAAABA==A</data></layer>",
      "<layer name=\"a\" width=\"2\" height=\"2\"><data encoding=\"base64\">A</data></layer>",
      "<layer name=\"a\" width=\"2\" height=\"2\"><data encoding=\"csv\">1,2,3,4,</data></layer>",
      "<layer name=\"a\" width=\"2\" height=\"2\"><data encoding=\"csv\">1,,3,4</data></layer>",
      "<layer name=\"a\" width=\"2\" height=\"2\"><data encoding=\"csv\">1,2,3,99999999999</data></layer>",
      "<layer name=\"a\" width=\"2\" height=\"2\"><data encoding=\"csv\"></data></layer>",
      "<layer name=\"a\" width=\"2\" height=\"2\"><data encoding=\"base64\" compression=\"gzip\"></data></layer>",
      "<layer name=\"a\" width=\"2\" height=\"2\"><data><tile gid=\"1\"/><tile/><tile gid=\"2\"/></data></layer>",
      "<layer name=\"a\" width=\"100000\" height=\"100000\"><data encoding=\"csv\">1</data></layer>",
      "<layer name=\"a\" width=\"-2\" height=\"2\"><data encoding=\"csv\">1,2,3,4</data></layer>",
      "<layer name=\"a\" width=\"2\" height=\"2\"><data encoding=\"csv\" compression=\"zlib\">1,2,3,4</data></layer>",
  };
  for (const char* layer : layers) {
    // Built inside the loop so that each text starts with an empty list, and the old sink is
    // cleared before the next one is set.
    ErrorLog errors;
    EXPECT_FALSE(TMXMap::loadFromString(head + layer + "</map>", "inline.tmx")) << layer;
    EXPECT_EQ(errors.lines.size(), 1u) << layer;
  }
  // The older one-element-per-tile form, with a missing gid meaning an empty cell.
  const RefPtr<TMXMap> xmlTiles = TMXMap::loadFromString(
      head + "<layer name=\"a\" width=\"2\" height=\"2\"><data><tile gid=\"1\"/><tile/><tile gid=\"2\"/>"
             "<tile gid=\"4\"/></data></layer></map>",
      "inline.tmx");
  ASSERT_TRUE(xmlTiles);
  // The bare <tile/> still takes up a position: it becomes the 0 in the second cell, and the tiles
  // after it keep their places. The refused text above with the same form has three elements for
  // four cells.
  EXPECT_EQ(cellsOf(xmlTiles->layers()[0]), (std::vector<uint32_t>{1, 0, 2, 4}));
}

}  // namespace
