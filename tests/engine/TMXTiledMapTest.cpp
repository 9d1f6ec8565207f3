// TMX map nodes: layers as sprites, cell edits, and the drawn map against Tiled's own rasterizer.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/TMXTiledMap.h"
#include "support/HeadlessFixture.h"

namespace {

using engine::RefPtr;
using engine::Sprite;
using engine::TMXLayer;
using engine::TMXTiledMap;

// Builds tile map nodes from fixture files and inline XML, then checks their layer sprites, stored
// gids, logged errors and drawn pixels. Each test starts with a new scene running on the director.
// The node tests inspect a map without adding it to that scene; the raster test adds it, advances
// one frame and reads the canvas back. The raster test also needs an external program and skips
// itself when that program is not on PATH.
std::string fixture(const std::string& name) { return std::string(LUMORA_TEST_FIXTURES) + "/tmx/" + name; }

// Tries each PATH directory in turn and asks for execute permission on the joined name. An unset
// PATH is read as an empty string and gives false. Empty entries are passed over, although a shell
// would take them as the current directory.
bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

class TmxNodeTest : public testsupport::HeadlessFixture {
 protected:
  // The scene is also kept in a member because the raster test adds its map to it after set-up.
  void SetUp() override {
    HeadlessFixture::SetUp();
    scene = engine::Scene::create();
    engine::Director::getInstance().runWithScene(scene);
  }
  void frame() { engine::Director::getInstance().advance(1.0 / 60); }

  RefPtr<engine::Scene> scene;
};

TEST_F(TmxNodeTest, LayersAreChildrenWithTheirTilesAsSprites) {
  const RefPtr<TMXTiledMap> map = TMXTiledMap::create(fixture("csv.tmx"));
  ASSERT_TRUE(map);
  // 8-pixel tiles at content scale 2 are 4 units.
  EXPECT_EQ(map->getTileSize(), engine::Size(4, 4));
  EXPECT_EQ(map->getMapSize(), engine::Size(5, 4));
  // Map size counts cells, content size is in units: 5 columns of 4 and 4 rows of 4 give 20 x 16.
  EXPECT_EQ(map->getContentSize(), engine::Size(20, 16));
  EXPECT_EQ(map->getProperties().at("level"), "7");
  EXPECT_EQ(map->getPropertiesForGID(6).at("time"), "5");

  TMXLayer* ground = map->getLayer("ground");
  TMXLayer* items = map->getLayer("items");
  ASSERT_TRUE(ground && items);
  EXPECT_EQ(map->getLayer("absent"), nullptr);
  EXPECT_TRUE(ground->isVisible());
  EXPECT_FALSE(items->isVisible());
  EXPECT_EQ(items->getOpacity(), 128);
  // Only filled cells get a sprite, so 5 x 4 = 20 cells leave 18 children.
  EXPECT_EQ(ground->getChildrenCount(), 18u);  // two empty cells
  EXPECT_EQ(items->getFirstGID(), 1u);
  // Comparing addresses shows that the layer points into the map's own tile set list and holds no
  // copy.
  EXPECT_EQ(items->getTileSet(), &map->getMap()->tileSets()[0]);
  EXPECT_EQ(items->getProperties().at("kind"), "items");

  // Row 0 is the top row: its tiles sit highest in the layer's y-up space.
  EXPECT_EQ(ground->tileGIDAt(4, 0), 5u);
  Sprite* topRight = ground->tileAt(4, 0);
  ASSERT_TRUE(topRight);
  // Column 4 spans x 16 to 20 and the top row spans y 12 to 16, which puts the centre at (18, 14).
  EXPECT_EQ(topRight->getPosition(), engine::Vec2(18, 14));  // the cell's centre
  // This is the cell's bottom-left corner, not the centre a sprite is placed at; row 3 is the
  // lowest row, so its y is 0.
  EXPECT_EQ(ground->getPositionAt(0, 3), engine::Vec2(0, 0));
  EXPECT_EQ(ground->tileAt(1, 3), nullptr);  // empty
  EXPECT_EQ(ground->tileAt(5, 0), nullptr);  // outside
}

// The child count follows the edits: 18 at the start, 17 after a removal, 18 once an empty cell is
// filled, and still 18 when that cell only changes its tile.
TEST_F(TmxNodeTest, SetAndRemoveKeepSpritesAndGidsInStep) {
  const RefPtr<TMXTiledMap> map = TMXTiledMap::create(fixture("csv.tmx"));
  ASSERT_TRUE(map);
  TMXLayer* ground = map->getLayer("ground");

  EXPECT_TRUE(ground->removeTileAt(0, 0));
  EXPECT_EQ(ground->tileGIDAt(0, 0), 0u);
  EXPECT_EQ(ground->tileAt(0, 0), nullptr);
  EXPECT_EQ(ground->getChildrenCount(), 17u);

  EXPECT_TRUE(ground->setTileGID(7, 1, 3));  // an empty cell gets a sprite
  ASSERT_TRUE(ground->tileAt(1, 3));
  // Column 1 spans x 4 to 8 and the bottom row y 0 to 4, hence the centre (6, 2).
  EXPECT_EQ(ground->tileAt(1, 3)->getPosition(), engine::Vec2(6, 2));
  // Flip flags travel in the same integer as the gid, so one call sets both; the raw gid read
  // below still carries the flag.
  EXPECT_TRUE(ground->setTileGID(3 | engine::kTMXFlippedHorizontally, 1, 3));  // the same sprite, another tile
  EXPECT_EQ(ground->getChildrenCount(), 18u);
  EXPECT_TRUE(ground->tileAt(1, 3)->isFlippedX());
  EXPECT_EQ(ground->getLayerData().rawTileGIDAt(1, 3), 3u | engine::kTMXFlippedHorizontally);

  // A sprite taken off the layer by someone else is no longer its tile.
  Sprite* taken = ground->tileAt(2, 2);
  ASSERT_TRUE(taken);
  taken->removeFromParent();
  EXPECT_EQ(ground->tileAt(2, 2), nullptr);
  EXPECT_TRUE(ground->setTileGID(2, 2, 2));
  EXPECT_NE(ground->tileAt(2, 2), nullptr);

  std::vector<std::string> errors;
  // The sink refers to the local vector, so it has to be taken out again before the test returns.
  engine::setLogSink([&](engine::LogLevel level, const std::string& line) {
    if (level == engine::LogLevel::Error) errors.push_back(line);
  });
  // Each refused edit logs one error: an unknown gid, a cell beyond the 5 x 4 map and a negative
  // column make the three counted below.
  EXPECT_FALSE(ground->setTileGID(40, 0, 0));  // in no tile set
  EXPECT_FALSE(ground->setTileGID(1, 9, 9));
  EXPECT_FALSE(ground->removeTileAt(-1, 0));
  engine::setLogSink(nullptr);
  EXPECT_EQ(errors.size(), 3u);
  // The cell was emptied at the start of the test, and the refused gid 40 has not been stored in
  // it.
  EXPECT_EQ(ground->tileGIDAt(0, 0), 0u);
}

TEST_F(TmxNodeTest, TileSetImageFaultsAreNullWithError) {
  struct Case {
    const char* tileSet;
    const char* gid;
    const char* fault;
  };
  // In the second case gid 20 is index 19, which is row 4 of a 4-column sheet. That row starts at
  // y = 32, just past the bottom of a 32-pixel picture.
  const Case cases[] = {
      {"<tileset firstgid=\"1\" name=\"gone\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"1\" columns=\"1\">"
       "<image source=\"nowhere.png\" width=\"8\" height=\"8\"/></tileset>",
       "1", "cannot load its image"},
      // The file promises 24 tiles; the 32 x 32 picture holds 16.
      {"<tileset firstgid=\"1\" name=\"short\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"24\" columns=\"4\">"
       "<image source=\"tiles.png\" width=\"32\" height=\"48\"/></tileset>",
       "20", "gid 20 lies outside its 32 x 32 image"},
      {"<tileset firstgid=\"1\" name=\"bare\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"4\"/>", "2",
       "has no tile image"},
  };
  for (const Case& c : cases) {
    const std::string xml =
        std::string("<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">") +
        c.tileSet + "<layer name=\"a\" width=\"1\" height=\"1\"><data encoding=\"csv\">" + c.gid +
        "</data></layer></map>";
    const RefPtr<engine::TMXMap> data = engine::TMXMap::loadFromString(xml, fixture("inline.tmx"));
    ASSERT_TRUE(data) << c.fault;  // the data alone is sound
    std::vector<std::string> errors;
    engine::setLogSink([&](engine::LogLevel level, const std::string& line) {
      if (level == engine::LogLevel::Error) errors.push_back(line);
    });
    EXPECT_FALSE(TMXTiledMap::createWithMap(data.get())) << c.fault;
    // Reset before the checks: a failing ASSERT leaves the function at once, and the sink would
    // then refer to a vector that no longer exists.
    engine::setLogSink(nullptr);
    ASSERT_FALSE(errors.empty()) << c.fault;
    // Only the last error is examined, so a message logged earlier on the way to the failure does
    // no harm.
    EXPECT_NE(errors.back().find(c.fault), std::string::npos) << errors.back();
    EXPECT_NE(errors.back().find(fixture("inline.tmx")), std::string::npos) << errors.back();
  }
}

// The map drawn by the engine against Tiled's tmxrasterizer, pixel for pixel: placement of
// rows and columns, flips and turns, margins and spacing, hidden layers and opacity.
class TmxRasterTest : public TmxNodeTest, public testing::WithParamInterface<const char*> {};

TEST_P(TmxRasterTest, DrawsWhatTiledDraws) {
  if (!onPath("tmxrasterizer")) GTEST_SKIP() << "tmxrasterizer is not on PATH";
  const std::string map = fixture(GetParam());
  // The process id keeps test processes running side by side apart, and the fixture name does the
  // same for the cases.
  const std::string expectedPng =
      testing::TempDir() + "tmx-raster-" + std::to_string(getpid()) + "-" + GetParam() + ".png";
  // The offscreen platform lets the Qt program run without a display, and the quotes keep paths
  // with spaces whole.
  const std::string command =
      "QT_QPA_PLATFORM=offscreen tmxrasterizer --no-smoothing '" + map + "' '" + expectedPng + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  SDL_Surface* loaded = IMG_Load(expectedPng.c_str());
  // Deleted before the load is checked, so a failed load leaves no file behind either.
  std::remove(expectedPng.c_str());
  ASSERT_TRUE(loaded);
  // On a little-endian machine this format lays bytes out as R, G, B, A, the order in which the
  // loop below indexes them.
  SDL_Surface* expected = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(loaded);

  const RefPtr<TMXTiledMap> node = TMXTiledMap::create(map);
  ASSERT_TRUE(node);
  node->setPosition(10, 10);  // 20 pixels in from the canvas' bottom-left corner
  scene->addChild(node);
  frame();
  SDL_Surface* drawn = surface->renderer().readPixels();
  ASSERT_TRUE(drawn);

  // Surface rows count down from the top while the node is placed from the bottom. A picture 32
  // pixels high therefore starts at row h - 52 of a canvas h pixels high.
  const int left = 20, top = drawn->h - 20 - expected->h;
  const engine::TMXMap& data = *node->getMap();
  std::vector<int> mismatchesPerCell(static_cast<size_t>(data.width() * data.height()), 0);
  for (int y = 0; y < expected->h; ++y) {
    for (int x = 0; x < expected->w; ++x) {
      const auto* e = static_cast<const uint8_t*>(expected->pixels) + y * expected->pitch + x * 4;
      const auto* d = static_cast<const uint8_t*>(drawn->pixels) + (top + y) * drawn->pitch + (left + x) * 4;
      for (int c = 0; c < 3; ++c) {
        // The picture's colours are not multiplied by alpha, so they are first blended onto black:
        // 200 at alpha 128 becomes 100.
        const int onBlack = e[c] * e[3] / 255;  // the canvas is cleared to black
        // A difference of up to 2 passes as rounding. The break counts a pixel once, however many
        // of its channels differ.
        if (std::abs(onBlack - d[c]) > 2) {
          // With 8-pixel tiles on a map 5 cells wide, pixel (17, 9) lies in column 2 of row 1 and
          // counts towards index 7.
          ++mismatchesPerCell[static_cast<size_t>((y / data.tileHeight()) * data.width() + x / data.tileWidth())];
          break;
        }
      }
    }
  }
  // A turned tile goes through the software renderer's triangle path, which may sample one
  // texel off along one edge; everything else must match exactly.
  for (int cy = 0; cy < data.height(); ++cy) {
    for (int cx = 0; cx < data.width(); ++cx) {
      bool turned = false;
      for (const engine::TMXLayerData& layer : data.layers()) {
        // Hidden layers are left out: they are not drawn, so a turned tile there must not loosen
        // the check for the cell.
        turned |= layer.isVisible() && (layer.rawTileGIDAt(cx, cy) & engine::kTMXFlippedDiagonally);
      }
      EXPECT_LE(mismatchesPerCell[static_cast<size_t>(cy * data.width() + cx)], turned ? 1 : 0)
          << "cell (" << cx << ", " << cy << ")";
    }
  }
  SDL_FreeSurface(drawn);
  SDL_FreeSurface(expected);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TmxRasterTest,
                         testing::Values("flips.tmx", "csv.tmx", "opacity.tmx", "external.tmx", "board-csv.tmx"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so board-csv.tmx becomes board_csv.
                           std::string name = info.param;
                           name = name.substr(0, name.find('.'));
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

}  // namespace
