// Hostile asset files: numbers far out of range, NaN and names that leave the asset folders are
// bounded or refused with an error naming the file and the field, never an undefined cast, a
// runaway allocation or a file read from elsewhere.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "engine/FileUtils.h"
#include "engine/LabelBMFont.h"
#include "engine/LayoutReader.h"
#include "engine/ParticleSystem.h"
#include "engine/Plist.h"
#include "engine/SpriteFrame.h"
#include "engine/TMXMap.h"
#include "support/LogCapture.h"

using namespace engine;
using testsupport::LogCapture;

namespace {

std::string plistDict(const std::string& body) {
  return "<plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}

std::string realKey(const std::string& key, const std::string& value) {
  return "<key>" + key + "</key><real>" + value + "</real>";
}

// A folder of its own for files a test writes, put first on the search paths while it lives.
class ScratchAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    m_paths = FileUtils::getInstance().getSearchPaths();
    m_folder = std::filesystem::path(testing::TempDir()) /
               ("hostile-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(m_folder);
    FileUtils::getInstance().addSearchPath(m_folder.string(), true);
  }
  void TearDown() override {
    FileUtils::getInstance().setSearchPaths(m_paths);
    SpriteFrameCache::getInstance().removeAll();
    BitmapFont::purgeCache();
    std::filesystem::remove_all(m_folder);
  }
  std::string write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = m_folder / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
    return path.string();
  }
  std::filesystem::path m_folder;

 private:
  std::vector<std::string> m_paths;
};

// --- particle files ---

struct ParticleBound {
  const char* key;
  const char* value;
  float (*read)(const ParticleConfig&);
  float expected;
};
void PrintTo(const ParticleBound& c, std::ostream* os) { *os << c.key << " = " << c.value; }

class ParticleFileBounds : public ::testing::TestWithParam<ParticleBound> {};

TEST_P(ParticleFileBounds, EveryNumberIsClampedAndTheKeyNamed) {
  const ParticleBound& c = GetParam();
  LogCapture log(LogLevel::Warn);
  ParticleConfig config;
  Vec2 source;
  readParticleConfig(parsePlist(plistDict(realKey(c.key, c.value)), "fx.plist"), config, source, "fx.plist");
  EXPECT_FLOAT_EQ(c.read(config), c.expected);
  EXPECT_TRUE(log.mentions("particle 'fx.plist': " + std::string(c.key))) << log.all();
}

using P = const ParticleConfig&;
INSTANTIATE_TEST_SUITE_P(
    Engine, ParticleFileBounds,
    ::testing::Values(
        // Two billion particles grew the list until memory ran out; 1e30 was an undefined cast.
        ParticleBound{"maxParticles", "2e9", [](P c) { return float(c.totalParticles); }, ParticleConfig::kMaxParticles},
        ParticleBound{"maxParticles", "1e30", [](P c) { return float(c.totalParticles); }, ParticleConfig::kMaxParticles},
        ParticleBound{"maxParticles", "-5", [](P c) { return float(c.totalParticles); }, 0},
        // A particle 42945 units across made the software renderer ask for 26 GB.
        ParticleBound{"startParticleSize", "42945", [](P c) { return c.startSize; }, ParticleConfig::kMaxSize},
        ParticleBound{"finishParticleSizeVariance", "1e9", [](P c) { return c.endSizeVar; }, ParticleConfig::kMaxSize},
        ParticleBound{"startColorRed", "nan", [](P c) { return c.startColor.r; }, 1},
        ParticleBound{"finishColorAlpha", "inf", [](P c) { return c.endColor.a; }, 0},
        ParticleBound{"particleLifespan", "1e300", [](P c) { return c.life; }, 3600},
        ParticleBound{"emissionRate", "-1e30", [](P c) { return c.emissionRate; }, 0},
        ParticleBound{"speed", "-1e38", [](P c) { return c.speed; }, -100000}));

TEST(ParticleFileBounds, BlendFactorsBeyondTheirRangeAreNoUndefinedCast) {
  LogCapture log(LogLevel::Warn);
  ParticleConfig config;
  Vec2 source;
  readParticleConfig(parsePlist(plistDict(realKey("blendFuncSource", "1e20") + realKey("blendFuncDestination", "1")),
                                "fx.plist"),
                     config, source, "fx.plist");
  EXPECT_EQ(config.blend, BlendMode::Alpha);  // 65535 onto ONE is not a light-adding pair
  EXPECT_TRUE(log.mentions("blendFuncSource 1e+20 is outside 0..65535")) << log.all();
}

TEST(ParticleFileBounds, NaNColoursDrawAsBytes) {
  EXPECT_EQ(Color4F({NAN, 2, -1, 0.5f}).toColor4B(), (Color4B{0, 255, 0, 128}));
}

class EmbeddedPicture : public ScratchAssets {};

TEST_F(EmbeddedPicture, AStreamThatInflatesWithoutEndIsCutOff) {
  const std::string bomb = LUMORA_SOURCE_ASSETS "/../fuzz/regressions/particle/embedded-inflates-16mib";
  std::ifstream in(bomb);
  write("bomb.plist", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  LogCapture log(LogLevel::Error);
  EXPECT_FALSE(ParticleSystem::create("bomb.plist"));
  EXPECT_TRUE(log.mentions("particle 'bomb.plist': textureImageData inflates past 8388608 bytes")) << log.all();
}

// --- plist numbers and sheets ---

TEST(PlistNumbers, IntegersStayExactAndSaturateAsInt) {
  const PlistValue big = parsePlist("<plist><integer>9223372036854775807</integer></plist>", "n.plist");
  EXPECT_EQ(big.asString(), "9223372036854775807");
  EXPECT_EQ(big.asInt(), std::numeric_limits<int>::max());
  EXPECT_EQ(parsePlist("<plist><real>-1e300</real></plist>", "n.plist").asInt(), std::numeric_limits<int>::min());
  EXPECT_EQ(parsePlist("<plist><real>nan</real></plist>", "n.plist").asInt(), 0);
  EXPECT_EQ(parsePlist("<plist><string>12.9</string></plist>", "n.plist").asInt(), 12);
}

class SheetFormats : public ScratchAssets, public ::testing::WithParamInterface<const char*> {};

TEST_P(SheetFormats, AFormatOutsideZeroToThreeIsRefused) {
  const std::string frame = "<key>a.png</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>";
  write("sheet.plist", plistDict("<key>frames</key><dict>" + frame +
                                 "</dict><key>metadata</key><dict><key>format</key>" + GetParam() +
                                 "<key>textureFileName</key><string>pixel.png</string></dict>"));
  write("pixel.png", "");  // never opened: the format is refused first
  LogCapture log(LogLevel::Error);
  EXPECT_EQ(SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheet.plist"), 0u);
  EXPECT_TRUE(log.mentions("sprite sheet 'sheet.plist': metadata format")) << log.all();
}

INSTANTIATE_TEST_SUITE_P(Engine, SheetFormats,
                         ::testing::Values("<real>1e20</real>", "<integer>-1</integer>", "<integer>4</integer>",
                                           "<real>2.5</real>", "<real>nan</real>"));

// --- TMX tile-set grids ---

struct GridCase {
  const char* tileSet;
  const char* fault;
};
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.tileSet; }

class TmxTileSetGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(TmxTileSetGrid, AbsurdSizesAreRefusedWithoutOverflow) {
  const std::string map = std::string("<map width=\"1\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">") +
                          GetParam().tileSet + "<layer width=\"1\" height=\"1\"><data encoding=\"csv\">1</data></layer></map>";
  LogCapture log(LogLevel::Error);
  EXPECT_FALSE(TMXMap::loadFromString(map, "grid.tmx"));
  EXPECT_TRUE(log.mentions(GetParam().fault)) << log.all();
}

INSTANTIATE_TEST_SUITE_P(
    Engine, TmxTileSetGrid,
    ::testing::Values(
        GridCase{"<tileset firstgid=\"1\" tilewidth=\"2147483647\" tileheight=\"8\" spacing=\"1\" tilecount=\"1\"/>",
                 "tilewidth 2147483647 is larger than 65536 pixels"},
        GridCase{"<tileset firstgid=\"1\" tilewidth=\"8\" tileheight=\"8\" margin=\"1500000000\">"
                 "<image source=\"t.png\" width=\"64\" height=\"64\"/></tileset>",
                 "margin 1500000000 is larger"},
        GridCase{"<tileset firstgid=\"1\" tilewidth=\"65536\" tileheight=\"65536\" tilecount=\"65536\" columns=\"65536\"/>",
                 "is larger than 1048576 pixels"},
        GridCase{"<tileset firstgid=\"1\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"100000000\" columns=\"1\"/>",
                 "a grid of 1 columns and 100000000 rows"}));

TEST(TmxTileSetGrid, TheGameTileSetsStillRead) {
  const RefPtr<TMXMap> map = TMXMap::loadFile(std::string(LUMORA_TEST_FIXTURES) + "/tmx/external.tmx");
  ASSERT_TRUE(map);
  EXPECT_EQ(map->tileSets()[1].tileCount, 16);
}

// --- names outside the asset folders ---

TEST(AssetNames, OnlyNamesInsideTheirFolderPass) {
  struct Case {
    const char* name;
    bool contained;
  };
  const Case cases[] = {{"tiles.png", true},          {"share/particle/spark.png", true}, {"a/../b.png", true},
                        {"./a/./b.png", true},        {"a/b/../../c.png", true},          {"/etc/passwd", false},
                        {"../tiles.png", false},      {"a/../../b.png", false},           {"a/b/../../../c", false},
                        {"//server/share/x", false}, {"..", false}};
  for (const Case& c : cases) {
    LogCapture log(LogLevel::Error);
    EXPECT_EQ(FileUtils::isContainedName(c.name, "owner.plist", "picture"), c.contained) << c.name;
    EXPECT_EQ(log.mentions("file 'owner.plist': picture '" + std::string(c.name) + "' lies outside"), !c.contained)
        << c.name;
  }
}

class AssetNamesRefused : public ScratchAssets {};

TEST_F(AssetNamesRefused, ATileSetOrImageOutsideTheMapFolder) {
  const std::string head = "<map width=\"1\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">";
  const std::string layer = "<layer width=\"1\" height=\"1\"><data encoding=\"csv\">0</data></layer></map>";
  for (const char* source : {"/etc/passwd", "../../outside.tsx"}) {
    LogCapture log(LogLevel::Error);
    EXPECT_FALSE(TMXMap::loadFromString(head + "<tileset firstgid=\"1\" source=\"" + source + "\"/>" + layer,
                                        write("maps/m.tmx", "")));
    EXPECT_TRUE(log.mentions("tile set source '" + std::string(source) + "' lies outside")) << log.all();
  }
  // A tile set in a sub-folder may name a picture one step up, still inside the map's folder;
  // one more step leaves it.
  write("maps/sets/ok.tsx", "<tileset tilewidth=\"8\" tileheight=\"8\" tilecount=\"1\"><image source=\"../t.png\"/></tileset>");
  write("maps/sets/out.tsx", "<tileset tilewidth=\"8\" tileheight=\"8\" tilecount=\"1\"><image source=\"../../t.png\"/></tileset>");
  const std::string mapPath = (m_folder / "maps/m.tmx").string();
  EXPECT_TRUE(TMXMap::loadFromString(head + "<tileset firstgid=\"1\" source=\"sets/ok.tsx\"/>" + layer, mapPath));
  LogCapture log(LogLevel::Error);
  EXPECT_FALSE(TMXMap::loadFromString(head + "<tileset firstgid=\"1\" source=\"sets/out.tsx\"/>" + layer, mapPath));
  EXPECT_TRUE(log.mentions("tile set image 'sets/../../t.png' lies outside")) << log.all();
}

TEST_F(AssetNamesRefused, ASheetParticleFontOrLayoutNamingAFileOutside) {
  const std::string outside = (m_folder.parent_path() / "secret.png").string();
  write("sheet.plist", plistDict("<key>frames</key><dict/><key>metadata</key><dict><key>textureFileName</key><string>" +
                                 outside + "</string></dict>"));
  write("fx.plist", plistDict("<key>textureFileName</key><string>../secret.png</string>"));
  write("font.fnt", "common lineHeight=10 base=8\npage id=0 file=\"../../secret.png\"\n");
  LogCapture log(LogLevel::Error);
  EXPECT_EQ(SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheet.plist"), 0u);
  EXPECT_FALSE(ParticleSystem::create("fx.plist"));
  EXPECT_FALSE(BitmapFont::load("font.fnt"));
  RefPtr<LayoutReader> reader = LayoutReader::create(LayoutLoaderLibrary::newDefaultLibrary().get());
  EXPECT_FALSE(reader->readNodeGraphFromString(
      R"({"format": "lumora-layout", "version": 1, "root": {"class": "Sprite", "properties": {"image": "/etc/x.png"}}})",
      "screen.ccbi"));
  EXPECT_TRUE(log.mentions("file 'sheet.plist': texture file name '" + outside + "' lies outside")) << log.all();
  EXPECT_TRUE(log.mentions("file 'fx.plist': textureFileName '../secret.png' lies outside")) << log.all();
  EXPECT_TRUE(log.mentions("page file '../../secret.png' lies outside")) << log.all();
  EXPECT_TRUE(log.mentions("file 'screen.ccbi': image '/etc/x.png' lies outside")) << log.all();
}

// A layout file is checked whole when it is parsed and its nodes are not checked again when it is
// built from the cache: a node naming a file outside must still be left out of every build.
TEST_F(AssetNamesRefused, ALayoutNodeNamingAFileOutsideIsLeftOutOfEveryBuild) {
  write("popup.ccbi", R"({"format": "lumora-layout", "version": 1, "root": {"class": "Node", "children": [
      {"class": "Node", "properties": {"tag": 1}},
      {"class": "Node", "children": [{"class": "Sprite", "properties": {"image": "../secret.png"}}]}]}})");
  for (int build = 0; build < 2; ++build) {
    SCOPED_TRACE("build " + std::to_string(build));
    LogCapture log(LogLevel::Error);
    RefPtr<LayoutReader> reader = LayoutReader::create(LayoutLoaderLibrary::newDefaultLibrary().get());
    const RefPtr<Node> root = reader->readNodeGraphFromFile("popup.ccbi");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->getChildrenCount(), 2u);
    EXPECT_EQ(root->getChildren()[1]->getChildrenCount(), 0u) << "the sprite naming a file outside is not built";
    EXPECT_TRUE(log.mentions("file 'popup.ccbi': image '../secret.png' lies outside")) << log.all();
  }
}

}  // namespace
