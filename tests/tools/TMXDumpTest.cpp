// tmx-dump against Tiled's own JSON export: the same layers, cells and tile properties.
#include <gtest/gtest.h>
#include <jansson.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/JsonPtr.h"

namespace {

// Checks the tool's tmx-dump by exporting the same map with Tiled and comparing the two JSON
// documents. The two differ in form, so each side is first brought to common types: cells become
// 64-bit gids, properties become maps of text, and tile properties are keyed by global tile id.
// The layer and tile set helpers then compare those, pairing entries by position. Without Tiled on
// PATH the comparison is skipped, while the test of a bad map needs only the tool.
constexpr uint64_t kFlagBits = 0xF0000000u;

std::string fixture(const std::string& name) { return std::string(LUMORA_TEST_FIXTURES) + "/tmx/" + name; }

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty entry, as in "/bin::/usr/bin", is passed over; joined with the program it would
    // name a file in the root folder.
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Runs a shell command; its stdout, and whether it exited with status 0.
bool runCommand(const std::string& command, std::string& out) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // pclose returns the wait status, which is 0 only for a normal exit with code 0, so no unpacking
  // is needed here.
  return pclose(pipe) == 0;
}

using Json = engine::JsonPtr;

// Bad JSON records a failure and returns an empty pointer, so the caller must check the result
// before using it. EXPECT is used because ASSERT cannot stand in a function that returns a value.
Json parseJson(const std::string& text) {
  json_error_t error;
  Json json(json_loads(text.c_str(), 0, &error));
  EXPECT_TRUE(json) << error.text << " at line " << error.line;
  return json;
}

// Tiled keeps a layer's encoding in its JSON: base64 (maybe zlib or gzip) data comes back as a
// string. Decoded here on its own, apart from the engine's reader.
std::vector<uint64_t> decodeTiledData(const json_t* layer) {
  const json_t* data = json_object_get(layer, "data");
  std::vector<uint64_t> gids;
  // A layer stored as CSV is exported as a plain array of gids and needs no decoding.
  if (json_is_array(data)) {
    for (size_t i = 0; i < json_array_size(data); ++i) gids.push_back(json_integer_value(json_array_get(data, i)));
    return gids;
  }
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  uint32_t bits = 0;
  int count = 0;
  // Padding ends the loop; a missing string makes it run zero times.
  for (const char* c = json_string_value(data); c && *c && *c != '='; ++c) {
    bits = (bits << 6) | static_cast<uint32_t>(alphabet.find(*c));
    // Each character adds 6 bits, and a byte is taken from the top as soon as 8 are waiting. For
    // "AQAAAA==", A is 0 and Q is 16: after two characters count is 12, drops to 4, and 16 >> 4
    // gives byte 1. The rest gives three zero bytes, so the cell is gid 1; the 4 bits left over
    // are dropped.
    if ((count += 6) >= 8) bytes.push_back(static_cast<char>((bits >> (count -= 8)) & 0xFF));
  }
  const char* compression = json_string_value(json_object_get(layer, "compression"));
  if (compression && *compression) {
    // Room for 1,048,576 cells. The data is inflated in a single call, so a larger layer would not
    // reach Z_STREAM_END and would fail the check below.
    std::string inflated(4 * 1024 * 1024, '\0');
    z_stream stream{};
    inflateInit2(&stream, 32 + MAX_WBITS);  // zlib or gzip, told by the header
    stream.next_in = reinterpret_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(inflated.data());
    stream.avail_out = static_cast<uInt>(inflated.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    // Cut to the bytes really written; the zeros left in the buffer would otherwise be read as
    // extra empty cells.
    inflated.resize(stream.total_out);
    inflateEnd(&stream);
    bytes.swap(inflated);
  }
  // Each cell is four bytes, lowest first: 05 00 00 80 is 0x80000005. The bytes are read unsigned
  // and widened before the shift, so a set top bit does not turn into a sign.
  for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
    const auto* b = reinterpret_cast<const unsigned char*>(&bytes[i]);
    gids.push_back(uint64_t(b[0]) | uint64_t(b[1]) << 8 | uint64_t(b[2]) << 16 | uint64_t(b[3]) << 24);
  }
  return gids;
}

using Properties = std::map<std::string, std::string>;

// Tiled writes typed values; the reader keeps every value as the text the file holds.
Properties tiledProperties(const json_t* owner) {
  // An owner without a property list gives an empty map, since jansson reports size 0 for a
  // missing array.
  Properties properties;
  const json_t* list = json_object_get(owner, "properties");
  for (size_t i = 0; i < json_array_size(list); ++i) {
    const json_t* p = json_array_get(list, i);
    const json_t* value = json_object_get(p, "value");
    std::string text;
    if (json_is_string(value)) text = json_string_value(value);
    else if (json_is_integer(value)) text = std::to_string(json_integer_value(value));
    else if (json_is_boolean(value)) text = json_is_true(value) ? "true" : "false";
    else ADD_FAILURE() << "no fixture uses a property of that type";
    properties[json_string_value(json_object_get(p, "name"))] = text;
  }
  return properties;
}

// The dump keeps properties as one object of name to text, not as Tiled's list. A missing object
// gives an empty map, equal to what tiledProperties returns for a missing list. The cast is there
// because jansson's loop macro takes a non-const object; nothing is changed.
Properties dumpProperties(const json_t* object) {
  Properties properties;
  const char* key;
  json_t* value;
  json_object_foreach(const_cast<json_t*>(object), key, value) properties[key] = json_string_value(value);
  return properties;
}

// A missing key reads as 0, so a field that one side leaves out equals a 0 written by the other.
long long integerAt(const json_t* object, const char* key) { return json_integer_value(json_object_get(object, key)); }
std::string stringAt(const json_t* object, const char* key) {
  const char* s = json_string_value(json_object_get(object, key));
  return s ? s : "";
}

void expectSameLayers(const json_t* tiled, const json_t* ours) {
  const json_t* tiledLayers = json_object_get(tiled, "layers");
  const json_t* ourLayers = json_object_get(ours, "layers");
  // Stops here on a different count, because the loop below pairs layers by index.
  ASSERT_EQ(json_array_size(ourLayers), json_array_size(tiledLayers));
  for (size_t i = 0; i < json_array_size(tiledLayers); ++i) {
    const json_t* t = json_array_get(tiledLayers, i);
    const json_t* o = json_array_get(ourLayers, i);
    const std::string name = stringAt(t, "name");
    SCOPED_TRACE("layer " + name);
    EXPECT_EQ(stringAt(o, "name"), name);
    EXPECT_EQ(json_is_true(json_object_get(o, "visible")), json_is_true(json_object_get(t, "visible")));
    // json_number_value takes integers and reals alike, so an opacity written as 1 equals one
    // written as 1.0.
    EXPECT_DOUBLE_EQ(json_number_value(json_object_get(o, "opacity")), json_number_value(json_object_get(t, "opacity")));
    EXPECT_EQ(integerAt(o, "width"), integerAt(t, "width"));
    EXPECT_EQ(integerAt(o, "height"), integerAt(t, "height"));
    EXPECT_EQ(dumpProperties(json_object_get(o, "properties")), tiledProperties(t));

    const std::vector<uint64_t> tiledCells = decodeTiledData(t);
    const json_t* data = json_object_get(o, "data");
    const json_t* raw = json_object_get(o, "rawdata");
    ASSERT_EQ(json_array_size(data), tiledCells.size());
    ASSERT_EQ(json_array_size(raw), tiledCells.size());
    for (size_t c = 0; c < tiledCells.size(); ++c) {
      // The dump gives each cell twice: data without the top four bits, where Tiled keeps its flip
      // and rotation flags, and rawdata with them. For 0x80000005, data must hold 5 and rawdata
      // 2147483653.
      EXPECT_EQ(uint64_t(json_integer_value(json_array_get(data, c))), tiledCells[c] & ~kFlagBits) << "cell " << c;
      EXPECT_EQ(uint64_t(json_integer_value(json_array_get(raw, c))), tiledCells[c]) << "cell " << c;
    }
  }
}

void expectSameTileSets(const json_t* tiled, const json_t* ours) {
  const json_t* tiledSets = json_object_get(tiled, "tilesets");
  const json_t* ourSets = json_object_get(ours, "tilesets");
  ASSERT_EQ(json_array_size(ourSets), json_array_size(tiledSets));
  // Gathered over all tile sets, because the dump holds one tileproperties object for the whole
  // map.
  std::map<std::string, Properties> tiledTiles;
  for (size_t i = 0; i < json_array_size(tiledSets); ++i) {
    const json_t* t = json_array_get(tiledSets, i);
    const json_t* o = json_array_get(ourSets, i);
    SCOPED_TRACE("tile set " + stringAt(t, "name"));
    for (const char* key : {"firstgid", "tilecount", "columns", "tilewidth", "tileheight", "margin", "spacing",
                            "imagewidth", "imageheight"}) {
      EXPECT_EQ(integerAt(o, key), integerAt(t, key)) << key;
    }
    EXPECT_EQ(stringAt(o, "name"), stringAt(t, "name"));
    const json_t* tiles = json_object_get(t, "tiles");
    for (size_t k = 0; k < json_array_size(tiles); ++k) {
      const json_t* tile = json_array_get(tiles, k);
      const Properties properties = tiledProperties(tile);
      if (!properties.empty()) {
        // Tiled numbers tiles within their set, the dump across the map: id 3 in a set with
        // firstgid 17 is "20". Tiles listed without properties are left out.
        tiledTiles[std::to_string(integerAt(t, "firstgid") + integerAt(tile, "id"))] = properties;
      }
    }
  }
  std::map<std::string, Properties> ourTiles;
  const char* gid;
  json_t* properties;
  json_object_foreach(json_object_get(ours, "tileproperties"), gid, properties) {
    ourTiles[gid] = dumpProperties(properties);
  }
  // Comparing whole maps also catches a tile that only one side has.
  EXPECT_EQ(ourTiles, tiledTiles);
}

class TmxDumpTest : public testing::TestWithParam<const char*> {};

TEST_P(TmxDumpTest, MatchesTiledsOwnExport) {
  if (!onPath("tiled")) GTEST_SKIP() << "tiled is not on PATH";
  const std::string map = fixture(GetParam());
  const std::string exported = testing::TempDir() + "tmx-dump-" + std::to_string(getpid()) + "-" + GetParam() + ".json";

  std::string ignored;
  // The offscreen platform lets Tiled run without a display. Embedding writes external tile sets
  // into the export in full; otherwise it would hold only a reference to them, with no fields to
  // compare.
  ASSERT_TRUE(runCommand("QT_QPA_PLATFORM=offscreen tiled --export-map json --embed-tilesets '" + map + "' '" +
                             exported + "' 2>/dev/null",
                         ignored))
      << "tiled could not export " << map;
  std::ifstream exportedFile(exported);
  const std::string tiledText((std::istreambuf_iterator<char>(exportedFile)), std::istreambuf_iterator<char>());
  exportedFile.close();
  // Removed before the checks, so a failed one leaves no file behind.
  std::remove(exported.c_str());
  std::string ourText;
  ASSERT_TRUE(runCommand(std::string(LUMORA_TOOL_PATH) + " tmx-dump '" + map + "'", ourText));

  const Json tiled = parseJson(tiledText);
  const Json ours = parseJson(ourText);
  ASSERT_TRUE(tiled && ours);
  for (const char* key : {"width", "height", "tilewidth", "tileheight"}) {
    EXPECT_EQ(integerAt(ours.get(), key), integerAt(tiled.get(), key)) << key;
  }
  EXPECT_EQ(stringAt(ours.get(), "orientation"), stringAt(tiled.get(), "orientation"));
  EXPECT_EQ(dumpProperties(json_object_get(ours.get(), "properties")), tiledProperties(tiled.get()));
  // An ASSERT inside a helper ends only that helper, so the tile sets are still compared after a
  // layer mismatch.
  expectSameLayers(tiled.get(), ours.get());
  expectSameTileSets(tiled.get(), ours.get());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TmxDumpTest,
                         testing::Values("csv.tmx", "base64.tmx", "zlib.tmx", "gzip.tmx", "opacity.tmx", "external.tmx", "flips.tmx",
                                         "hexflag.tmx", "board-csv.tmx", "board-zlib.tmx"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "board-csv.tmx" becomes "board_csv".
                           std::string name = info.param;
                           name = name.substr(0, name.find('.'));
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

TEST(TmxDumpToolTest, BadMapExitsWithStatusOneAndSaysWhy) {
  std::string out;
  // The closing echo makes the shell itself exit with 0, so runCommand succeeds although the tool
  // fails; the tool's own status is read from the printed text.
  const std::string command =
      std::string(LUMORA_TOOL_PATH) + " tmx-dump '" + fixture("bad-gid-range.tmx") + "' 2>&1; echo \"status $?\"";
  ASSERT_TRUE(runCommand(command, out));
  EXPECT_NE(out.find("gid 40 at (4, 3) is in no tile set"), std::string::npos) << out;
  EXPECT_NE(out.find("status 1"), std::string::npos) << out;
}

}  // namespace
