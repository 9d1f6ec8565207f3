// ArtSheetsTest: the generated sprite sheets and pictures load through the engine with every
// frame the game names, at the sizes the board, the maps and the popups are laid out for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"
#include "support/HeadlessFixture.h"

namespace {

// Loads the art through the engine's own caches and measures the pixels, so a wrong size, a blank
// frame or a misplaced rectangle fails here. ArtFixture gives each of its tests empty caches and
// the asset root at scale 2, where 70 pixels are 35 units. Two tables of cases drive the
// parameterised tests for sheets and single pictures, and further tests check shapes, stripes,
// borders and digits pixel by pixel. The last two stand apart: one reruns the art generator and
// compares bytes, the other draws a full board and compares the screen with the sheet.
struct FrameSize {
  int width, height;
};

// An empty LUMORA_ASSETS counts as unset. The result ends in a slash, which callers rely on when
// they append "images" directly.
std::string assetRoot() {
  const char* env = std::getenv("LUMORA_ASSETS");
  std::string root = env && *env ? env : LUMORA_SOURCE_ASSETS;
  if (root.back() != '/') root += '/';
  return root;
}

// The pattern must hold exactly one integer conversion; a result over 127 characters would be cut
// short.
std::string format(const char* pattern, int n) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, pattern, n);
  return buffer;
}

// Shared ground for the art tests: a headless engine with the real assets, and helpers that count
// visible pixels.
class ArtFixture : public testsupport::HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    // Two pixels to a unit, so the 640-pixel limits in the tests are the 320 units of the screen's
    // width.
    engine::Director::getInstance().setContentScaleFactor(2);
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setAssetRoot(assetRoot());
    files.setSearchPaths({"./"});
    files.setFilenameLookupDictionary({});
    // Cleared on the way in as well as out, so a frame or texture left by another test cannot
    // stand in for one that fails to load.
    engine::SpriteFrameCache::getInstance().removeAll();
    engine::TextureCache::getInstance().removeAll();
  }
  void TearDown() override {
    // The caches and search paths are reset before the base fixture takes its own set-up down.
    engine::SpriteFrameCache::getInstance().removeAll();
    engine::TextureCache::getInstance().removeAll();
    engine::FileUtils::getInstance().setSearchPaths({});
    HeadlessFixture::TearDown();
  }

  static engine::RefPtr<engine::Texture> picture(const std::string& name) {
    return engine::TextureCache::getInstance().addImage(name);
  }

  // How many pixels of a rectangle of a texture are at least half opaque.
  static int inkIn(const engine::Texture& texture, int x0, int y0, int w, int h) {
    // The rectangle is half open: column x0 + w and row y0 + h are not counted. Each comparison
    // adds 0 or 1.
    int ink = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) ink += texture.alphaAt(x, y) >= 128;
    return ink;
  }

  // Counts within the frame's own rectangle on the sheet, so ink of neighbouring frames does not
  // help an empty one pass.
  static int inkOf(engine::SpriteFrame* frame) {
    const engine::Rect& r = frame->getRectInPixels();
    return inkIn(*frame->getTexture(), static_cast<int>(r.minX()), static_cast<int>(r.minY()),
                 static_cast<int>(r.size.width), static_cast<int>(r.size.height));
  }
};

// ---------------------------------------------------------------- sheets

struct SheetCase {
  std::string label;
  std::string plist;
  std::vector<std::string> frames;
  FrameSize size;  // {0, 0}: any size that fits the 320-unit screen
};

void PrintTo(const SheetCase& c, std::ostream* os) { *os << c.label; }

// Six colours in five forms, then 20 single names, 50 in all. The board render test at the end
// draws from this same list, so a name added here is checked there too.
std::vector<std::string> pieceFrames() {
  std::vector<std::string> names;
  for (int colour = 1; colour <= 6; ++colour) {
    for (const char* form : {"candy%d.png", "candy%d_s.png", "candy%d_h.png", "candy%d_bz.png", "candy%d_dl.png"})
      names.push_back(format(form, colour));
  }
  for (const char* name : {"candy8.png", "xr.png", "cm.png", "k_wx.png", "k_nl.png", "k_nl_1.png", "k_nl_2.png",
                           "k_nl_3.png", "k_nl_4.png", "box.png", "K_qkl.png", "qiaokeliji.png", "dog.png",
                           "dog_sleep.png", "machine.png", "zhenzi.png", "j5.png", "k_bz.png", "k_bzz.png",
                           "k_bz_bzz.png"})
    names.push_back(name);
  return names;
}

// Both ends are included: "lj%d.png" from 1 to 4 gives four names. A last below first gives an
// empty list.
std::vector<std::string> numbered(const char* pattern, int first, int last) {
  std::vector<std::string> names;
  for (int n = first; n <= last; ++n) names.push_back(format(pattern, n));
  return names;
}

// One row per group of frames that share a size in pixels, which is why a single sheet appears in
// several rows. The label becomes part of the test's name, so it must be unique and hold just
// letters, digits and underscores.
std::vector<SheetCase> sheetCases() {
  return {
      {"board_pieces", "share/candy.plist", pieceFrames(), {70, 70}},
      {"praise", "share/lj.plist", numbered("lj%d.png", 1, 4), {0, 0}},
      {"cell_marks", "share/tileTip.plist", {"tileTip_hint.png", "tileTip_select.png", "tileTip_target.png"}, {70, 70}},
      {"level_buttons", "level.plist", numbered("level/level_%d.png", 1, 5), {120, 120}},
      {"level_locked", "level.plist", {"level/level_disable.png"}, {120, 120}},
      {"level_stars", "level.plist", numbered("level/x%d.png", 0, 3), {104, 36}},
      {"page_dots", "level.plist", {"level/ball_sel.png", "level/ball_unsel.png"}, {48, 48}},
      {"press_glow", "level.plist", {"level/sel.png"}, {44, 44}},
      {"hud_stars", "images.plist", {"images/xxx1.png", "images/xxx2.png"}, {50, 50}},
      {"popup_stars", "images.plist", {"images/dxx1.png", "images/dxx2.png"}, {120, 120}},
      {"hearts", "images.plist", {"images/heart_full.png", "images/heart_empty.png"}, {50, 50}},
      {"ticks", "images.plist", {"images/icon_checked.png", "images/icon_uncheck.png"}, {48, 48}},
      {"switches", "images.plist", {"images/toggle_on.png", "images/toggle_off.png"}, {124, 60}},
      {"text_field", "images.plist", {"images/white.png"}, {40, 40}},
      {"banners", "images.plist",
       {"images/bg_banner_win.png", "images/bg_banner_fail.png", "images/bg_banner_noswap.png",
        "images/bg_banner_award.png"},
       {600, 150}},
      {"guide_box", "images.plist", {"images/bg_guide.png"}, {600, 190}},
  };
}

// Runs once per row of sheetCases(), each time with the fixture's freshly emptied caches.
class ArtSheetTest : public ArtFixture, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(ArtSheetTest, EveryFrameLoadsWithItsSizeAndIsDrawn) {
  const SheetCase& c = GetParam();
  auto& cache = engine::SpriteFrameCache::getInstance();
  // Asserted rather than expected: without the sheet, each lookup below would fail for the same
  // reason.
  ASSERT_GT(cache.addSpriteFramesWithFile(c.plist), 0u) << c.plist;
  for (const std::string& name : c.frames) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(cache.hasFrame(name));
    engine::SpriteFrame* frame = cache.getSpriteFrameByName(name);
    const engine::Size size = frame->getOriginalSizeInPixels();
    // A zero width marks a row without a fixed size; then only the screen's width and a non-zero
    // height are required.
    if (c.size.width > 0) {
      EXPECT_EQ(size.width, c.size.width);
      EXPECT_EQ(size.height, c.size.height);
    } else {
      EXPECT_LE(size.width, 640);
      EXPECT_GT(size.height, 0);
    }
    // The pixel helpers read a frame's rectangle upright, so a frame packed sideways would be
    // measured wrongly.
    EXPECT_FALSE(frame->isRotated());
    // At least a twentieth of the area must be visible: a 70 x 70 frame needs more than 245 pixels
    // of ink.
    EXPECT_GT(inkOf(frame), size.width * size.height / 20) << "frame is (nearly) empty";
  }
}

INSTANTIATE_TEST_SUITE_P(Sheets, ArtSheetTest, ::testing::ValuesIn(sheetCases()),
                         [](const ::testing::TestParamInfo<SheetCase>& info) { return info.param.label; });

// The six colours must differ in outline, not only in hue: no two silhouettes may nearly coincide.
TEST_F(ArtFixture, SixColoursHaveSixShapes) {
  auto& cache = engine::SpriteFrameCache::getInstance();
  ASSERT_GT(cache.addSpriteFramesWithFile("share/candy.plist"), 0u);
  std::vector<std::vector<bool>> shapes;
  for (int colour = 1; colour <= 6; ++colour) {
    engine::SpriteFrame* frame = cache.getSpriteFrameByName(format("candy%d.png", colour));
    ASSERT_NE(frame, nullptr);
    const engine::Rect& r = frame->getRectInPixels();
    std::vector<bool> shape;
    // Each shape is scanned in the same order, so index y * 70 + x means the same pixel in all
    // six, and the comparison below can go by index alone.
    for (int y = 0; y < 70; ++y)
      for (int x = 0; x < 70; ++x)
        shape.push_back(frame->getTexture()->alphaAt(static_cast<int>(r.minX()) + x, static_cast<int>(r.minY()) + y) >=
                        128);
    shapes.push_back(std::move(shape));
  }
  for (size_t a = 0; a < shapes.size(); ++a) {
    // Starting at a + 1 compares each pair once and never a shape with itself.
    for (size_t b = a + 1; b < shapes.size(); ++b) {
      int both = 0, either = 0;
      for (size_t i = 0; i < shapes[a].size(); ++i) {
        both += shapes[a][i] && shapes[b][i];
        either += shapes[a][i] || shapes[b][i];
      }
      // The overlap must stay below 85% of the joined area, written without division. With 2600
      // shared pixels of 3000 the test is 260000 < 255000 and fails. Two empty shapes give 0 < 0
      // and fail as well.
      EXPECT_LT(both * 100, either * 85) << "candy" << a + 1 << " and candy" << b + 1 << " share their outline";
    }
  }
}

// Row and column stripes must read differently: the row stripe's white bands run across, the
// column stripe's up and down. A line through the middle across the bands meets their edges; a
// line along the middle band meets none.
TEST_F(ArtFixture, StripesShowTheirDirection) {
  auto& cache = engine::SpriteFrameCache::getInstance();
  ASSERT_GT(cache.addSpriteFramesWithFile("share/candy.plist"), 0u);
  // Walks 22 pixels near the middle of the frame, down a column or along a row, and counts how
  // often it passes into or out of a white band.
  const auto colourChanges = [](engine::SpriteFrame* frame, bool alongColumn) {
    const engine::Rect& r = frame->getRectInPixels();
    const SDL_Surface* surface = frame->getTexture()->getSurface();
    int changes = 0, last = -1;
    for (int i = 24; i < 46; ++i) {
      const int x = static_cast<int>(r.minX()) + (alongColumn ? 35 : i);
      const int y = static_cast<int>(r.minY()) + (alongColumn ? i : 34);
      // Reads the surface directly as four bytes per pixel; rows are stepped by pitch, which may
      // be wider than the picture.
      const auto* px = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
      // White means that all three colours are bright, so the smallest one decides; a saturated
      // colour has at least one low channel.
      const int band = std::min({px[0], px[1], px[2]}) > 200 && px[3] > 200;
      // The first pixel has no predecessor (last is -1) and so never counts as a change. Off, on,
      // off again counts 2.
      if (last >= 0 && band != last) ++changes;
      last = band;
    }
    return changes;
  };
  for (int colour = 1; colour <= 6; ++colour) {
    SCOPED_TRACE(colour);
    engine::SpriteFrame* row = cache.getSpriteFrameByName(format("candy%d_h.png", colour));
    engine::SpriteFrame* column = cache.getSpriteFrameByName(format("candy%d_s.png", colour));
    ASSERT_TRUE(row && column);
    // Two changes are the least that show a whole band, or a whole gap between bands, being
    // crossed; the walk along the stripe must stay within one tone.
    EXPECT_GE(colourChanges(row, true), 2);
    EXPECT_EQ(colourChanges(row, false), 0);
    EXPECT_GE(colourChanges(column, false), 2);
    EXPECT_EQ(colourChanges(column, true), 0);
  }
}

// Every picture under images/ is also a frame of "images.plist" with the same size, so code that
// sets a sprite frame and layouts that name the file show the same picture.
TEST_F(ArtFixture, InterfaceSheetHoldsEveryInterfacePicture) {
  auto& cache = engine::SpriteFrameCache::getInstance();
  ASSERT_GT(cache.addSpriteFramesWithFile("images.plist"), 0u);
  int checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(assetRoot() + "images")) {
    if (entry.path().extension() != ".png") continue;
    // The path relative to the root, with forward slashes, is exactly the key a frame has in the
    // sheet, such as "images/white.png".
    const std::string name = std::filesystem::relative(entry.path(), assetRoot()).generic_string();
    if (name.rfind("images/ui/bg_", 0) == 0) continue;  // full-screen backgrounds stay files
    SCOPED_TRACE(name);
    ASSERT_TRUE(cache.hasFrame(name));
    engine::RefPtr<engine::Texture> file = picture(name);
    ASSERT_TRUE(file);
    const engine::Size size = cache.getSpriteFrameByName(name)->getOriginalSizeInPixels();
    EXPECT_EQ(size.width, file->getPixelsWide());
    EXPECT_EQ(size.height, file->getPixelsHigh());
    ++checked;
  }
  // Guards against a walk that finds next to nothing and would otherwise pass without checking
  // anything.
  EXPECT_GT(checked, 40);
}

// ---------------------------------------------------------------- single pictures

struct PictureCase {
  std::string label;
  std::vector<std::string> files;
  FrameSize size;  // {0, 0}: any size that fits the 320-unit screen
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.label; }

// The same scheme as the sheet table, for pictures loaded as files of their own. Sizes are in
// pixels; the 300 x 40 digit maps are the ones the digit test cuts into ten cells of 30.
std::vector<PictureCase> pictureCases() {
  std::vector<std::string> targets;
  for (int code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 77, 78, 79, 88, 89, 99}) targets.push_back(format("share/target/candy%d.png", code));
  return {
      {"cell_stencil", {"share/mask.png"}, {70, 70}},
      {"border", numbered("share/border/Tile_%d@2x.png", 1, 15), {70, 70}},
      {"portals", {"share/in.png", "share/out.png"}, {0, 0}},
      {"hand", {"share/hand.png"}, {0, 0}},
      {"help_pages", numbered("share/help%d.png", 1, 3), {480, 300}},
      {"goal_banners", numbered("share/ts%d.png", 1, 5), {560, 120}},
      {"score_digits", numbered("share/score%d.png", 1, 6), {300, 40}},
      {"collect_targets", targets, {100, 100}},
      {"toast", {"title_bg.png"}, {0, 0}},
      {"fruit_exit", {"fruitEnd.png"}, {0, 0}},
      {"current_level_light", {"level_current_light.png"}, {220, 220}},
      {"logos", {"share/Localized_en/logo.png", "share/Localized_zh/logo.png"}, {0, 0}},
  };
}

// Runs once per row of pictureCases(); a row may name several files, and they all must match its
// one size.
class ArtPictureTest : public ArtFixture, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(ArtPictureTest, LoadsWithItsSizeAndIsDrawn) {
  for (const std::string& name : GetParam().files) {
    SCOPED_TRACE(name);
    engine::RefPtr<engine::Texture> texture = picture(name);
    ASSERT_TRUE(texture);
    const FrameSize want = GetParam().size;
    if (want.width > 0) {
      EXPECT_EQ(texture->getPixelsWide(), want.width);
      EXPECT_EQ(texture->getPixelsHigh(), want.height);
    } else {
      EXPECT_LE(texture->getPixelsWide(), 640);
    }
    // Any visible pixel is enough here, as small drawings on large clear pictures are legitimate.
    EXPECT_GT(inkIn(*texture, 0, 0, texture->getPixelsWide(), texture->getPixelsHigh()), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, ArtPictureTest, ::testing::ValuesIn(pictureCases()),
                         [](const ::testing::TestParamInfo<PictureCase>& info) { return info.param.label; });

// The stencil of a cell must be opaque to its very edge, or pieces show seams between cells.
TEST_F(ArtFixture, CellStencilIsOpaqueEdgeToEdge) {
  engine::RefPtr<engine::Texture> stencil = picture("share/mask.png");
  ASSERT_TRUE(stencil);
  EXPECT_EQ(inkIn(*stencil, 0, 0, 70, 70), 70 * 70);
  // The count above accepts half opaque pixels, so a softened rim would pass it; the four outer
  // lines must be fully opaque.
  for (int i = 0; i < 70; ++i) {
    EXPECT_EQ(stencil->alphaAt(i, 0), 255);
    EXPECT_EQ(stencil->alphaAt(0, i), 255);
    EXPECT_EQ(stencil->alphaAt(69, i), 255);
    EXPECT_EQ(stencil->alphaAt(i, 69), 255);
  }
}

// A border piece sits on a corner point; bit 0 is the cell above left, 1 above right, 2 below
// left, 3 below right. Existing cells get the board's backdrop, absent ones stay clear at their
// middle, and the backdrop is the same in every piece so neighbours join without seams.
TEST_F(ArtFixture, BorderPiecesCoverTheCellsTheirNumberNames) {
  // A bit of the piece's number and a probe point near the middle of the 35-pixel quarter it
  // stands for, with y growing downwards.
  struct Quarter {
    int bit, x, y;
  };
  const Quarter quarters[] = {{1, 17, 17}, {2, 52, 17}, {4, 17, 52}, {8, 52, 52}};
  engine::RefPtr<engine::Texture> full = picture("share/border/Tile_15@2x.png");
  ASSERT_TRUE(full);
  // Piece 15 has all four bits set, so any of its quarters shows the backdrop; its upper left
  // probe is the reference for every piece, itself included.
  const auto* fullPx = static_cast<const uint8_t*>(full->getSurface()->pixels) + 17 * full->getSurface()->pitch + 17 * 4;
  for (int number = 1; number <= 15; ++number) {
    SCOPED_TRACE(number);
    engine::RefPtr<engine::Texture> tile = picture(format("share/border/Tile_%d@2x.png", number));
    ASSERT_TRUE(tile);
    const SDL_Surface* s = tile->getSurface();
    for (const Quarter& q : quarters) {
      SCOPED_TRACE(q.bit);
      // Number 6 is 2 + 4: the upper right and lower left quarters must be filled, the other two
      // clear.
      if (number & q.bit) {
        const auto* px = static_cast<const uint8_t*>(s->pixels) + q.y * s->pitch + q.x * 4;
        EXPECT_GE(px[3], 100);
        // Alpha is compared along with the colours, since a translucent backdrop of another
        // strength would show as a seam too.
        for (int channel = 0; channel < 4; ++channel) EXPECT_NEAR(px[channel], fullPx[channel], 2);
      } else {
        EXPECT_LT(tile->alphaAt(q.x, q.y), 10);
      }
    }
  }
}

// Each 30 x 40 cell of a digit map holds one digit that stays inside its cell.
TEST_F(ArtFixture, ScoreDigitsFillTheirOwnCells) {
  for (int colour = 1; colour <= 6; ++colour) {
    SCOPED_TRACE(colour);
    engine::RefPtr<engine::Texture> digits = picture(format("share/score%d.png", colour));
    ASSERT_TRUE(digits);
    for (int cell = 0; cell < 10; ++cell) {
      // Columns 1 to 28 of the cell are counted: for cell 3 that is 91 to 118 of the map.
      EXPECT_GT(inkIn(*digits, cell * 30 + 1, 0, 28, 40), 60) << "digit " << cell;
      // The cell's first column must stay clear, so a digit running over from the cell to its left
      // is caught here.
      for (int y = 0; y < 40; ++y) EXPECT_LT(digits->alphaAt(cell * 30, y), 128) << "digit " << cell << " bleeds";
    }
  }
}

// A tutorial picture sits at the right of the text box and leaves the label at least half the box.
TEST_F(ArtFixture, TutorialPicturesFitTheTextBox) {
  engine::RefPtr<engine::Texture> box = picture("images/bg_guide.png");
  ASSERT_TRUE(box);
  int found = 0;
  for (int text : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                   28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 200, 1001, 1002, 1003}) {
    const std::string name = format("share/yd1/%d.png", text);
    // Not every number has a picture, so absent ones are passed over; the count at the end keeps
    // this from hiding a missing folder.
    if (!engine::FileUtils::getInstance().isFileExist(name)) continue;
    SCOPED_TRACE(name);
    engine::RefPtr<engine::Texture> pic = picture(name);
    ASSERT_TRUE(pic);
    // The 28 pixels are kept free beside and above or below the picture. With the 600 x 190 box, a
    // picture may be at most 272 wide and 162 high.
    EXPECT_LE(pic->getPixelsWide() + 28, box->getPixelsWide() / 2);
    EXPECT_LE(pic->getPixelsHigh(), box->getPixelsHigh() - 28);
    ++found;
  }
  // Every piece and obstacle a tutorial introduces has its picture.
  EXPECT_GE(found, 20);
}

// Each language finds its own logo through the search paths start-up sets.
TEST_F(ArtFixture, EachLanguageFindsItsLogo) {
  engine::FileUtils& files = engine::FileUtils::getInstance();
  // Both language folders hold a logo.png, so the order decides: the one listed earlier has to
  // win.
  files.setSearchPaths({"./", "share/Localized_zh", "share/Localized_en"});
  EXPECT_NE(files.fullPathForFilename("logo.png").find("share/Localized_zh/logo.png"), std::string::npos);
  files.setSearchPaths({"./", "share/Localized_en"});
  EXPECT_NE(files.fullPathForFilename("logo.png").find("share/Localized_en/logo.png"), std::string::npos);
}

}  // namespace

namespace {

// A file that cannot be opened reads as empty, so a generated file with contents but no committed
// counterpart shows up as a difference.
std::string readAll(const std::filesystem::path& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}

// The committed art is exactly what the generator draws today: rerunning it into a scratch
// folder gives every file byte for byte (no stale picture, no timestamp, no unseeded choice).
TEST(ArtGenerator, RedrawsTheCommittedArtByteForByte) {
  // The parent of the asset folder is the project's root. This needs the macro to end without a
  // slash, since parent_path() would otherwise strip just that slash.
  const std::filesystem::path source = std::filesystem::path(LUMORA_SOURCE_ASSETS).parent_path();
  const std::filesystem::path script = source / "tools/assetgen/generate.py";
  if (std::system("python3 -c 'import PIL' 2>/dev/null || /usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-pil is not installed (scripts/setup installs it)";
  // mkdtemp() replaces the X's in place, so this must be a writable array, and the path may be
  // taken from it only after the call.
  char pattern[] = "/tmp/lumora-art-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path scratch = pattern;
  const std::string command = "python3 '" + script.string() + "' '" + scratch.string() + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  int compared = 0;
  std::vector<std::string> differing;
  // The walk follows the scratch folder, so only what the generator writes is compared; a file
  // that exists in assets/ alone is not noticed.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch)) {
    if (!entry.is_regular_file()) continue;
    const std::filesystem::path relative = std::filesystem::relative(entry.path(), scratch);
    if (readAll(entry.path()) != readAll(source / "assets" / relative)) differing.push_back(relative.string());
    ++compared;
  }
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  // A generator that wrote little or nothing would leave no differences, so the number of files is
  // checked too.
  EXPECT_GT(compared, 150);
  std::string list;
  // Names at most ten files to keep the message readable; the count before it gives the full
  // number.
  for (size_t i = 0; i < differing.size() && i < 10; ++i) list += " " + differing[i];
  EXPECT_TRUE(differing.empty()) << differing.size() << " generated files differ from assets/ (rerun "
                                 << "tools/assetgen/generate.py and commit):" << list;
}

}  // namespace

namespace {

// A full board of every piece kind drawn by the engine over its border, as the game screen
// draws it: each piece shows its own picture at its cell (the sheet's rectangles are right and
// nothing of a neighbouring frame leaks in). LUMORA_ART_SCREENSHOT=FILE keeps the picture.
class ArtBoardRender : public ArtFixture {};

TEST_F(ArtBoardRender, EveryPieceKindDrawsItsOwnPictureInItsCell) {
  auto& cache = engine::SpriteFrameCache::getInstance();
  ASSERT_GT(cache.addSpriteFramesWithFile("share/candy.plist"), 0u);
  engine::RefPtr<engine::Scene> scene = engine::Scene::create();
  engine::Director::getInstance().runWithScene(scene);
  engine::RefPtr<engine::Node> board = engine::Node::create();
  // Nine cells of 35 units take 315 of the 320 units of width, which leaves 2.5 on either side.
  board->setPosition(2.5f, 80);
  scene->addChild(board);
  // Border pieces sit on the corners of cells, and nine cells in a row have ten corners.
  for (int i = 0; i <= 9; ++i) {
    for (int j = 0; j <= 9; ++j) {
      const auto inside = [](int x, int y) { return x >= 0 && x < 9 && y >= 0 && y < 9; };
      // Builds the piece number from the four cells around the corner, with y growing upwards
      // here. Corner (0, 0) touches only cell (0, 0), above right, and gives 2; corner (4, 0)
      // gives 1 + 2 = 3; an inner corner gives 15.
      const int number = inside(i - 1, j) | inside(i, j) << 1 | inside(i - 1, j - 1) << 2 | inside(i, j - 1) << 3;
      if (!number) continue;
      engine::RefPtr<engine::Sprite> tile = engine::Sprite::create(format("share/border/Tile_%d@2x.png", number));
      ASSERT_TRUE(tile);
      tile->setPosition(35.0f * i, 35.0f * j);
      board->addChild(tile, -5);
    }
  }
  std::vector<std::pair<std::string, std::string>> kinds;  // picture, overlay
  for (const std::string& name : pieceFrames()) {
    // These four are overlays, drawn over a piece, so they are left out here and paired with a
    // candy below. That makes 46 plain kinds and 4 pairs.
    if (name == "j5.png" || name.rfind("k_bz", 0) == 0) continue;
    kinds.emplace_back(name, "");
  }
  kinds.emplace_back("candy1.png", "j5.png");
  kinds.emplace_back("candy2.png", "k_bz.png");
  kinds.emplace_back("candy3.png", "k_bzz.png");
  kinds.emplace_back("candy4.png", "k_bz_bzz.png");
  struct Placed {
    std::string name;
    engine::Vec2 centre;
  };
  std::vector<Placed> placed;
  for (size_t k = 0; k < 81; ++k) {
    // Fills the board from the top row down: k = 0 is cell (0, 8) and k = 80 is cell (8, 0).
    const int x = static_cast<int>(k % 9), y = 8 - static_cast<int>(k / 9);
    // The 50 kinds repeat over 81 cells, so each is drawn at least once. A list grown beyond 81
    // would leave its last kinds untested.
    const auto& [picture, overlay] = kinds[k % kinds.size()];
    engine::RefPtr<engine::Sprite> piece = engine::Sprite::createWithSpriteFrameName(picture);
    ASSERT_TRUE(piece) << picture;
    piece->setPosition((x + 0.5f) * 35, (y + 0.5f) * 35);
    if (!overlay.empty()) {
      engine::RefPtr<engine::Sprite> top = engine::Sprite::createWithSpriteFrameName(overlay);
      ASSERT_TRUE(top) << overlay;
      // The middle of a piece 35 units across, in the piece's own coordinates.
      top->setPosition(17.5f, 17.5f);
      piece->addChild(top);
    } else {
      // Only plain pieces are probed, since an overlay hides part of the picture beneath. The
      // centre includes the board's own offset, as pixels are read from the whole screen.
      placed.push_back({picture, {2.5f + (x + 0.5f) * 35, 80 + (y + 0.5f) * 35}});
    }
    board->addChild(piece);
  }
  // Runs one frame, so that there is a drawn picture to save and to read pixels from.
  engine::Director::getInstance().advance(1.0 / 60);
  if (const char* keep = std::getenv("LUMORA_ART_SCREENSHOT")) {
    EXPECT_TRUE(surface->screenshot(keep));
  }

  // Probe a few points inside each plain piece where its own picture is opaque.
  for (const Placed& p : placed) {
    SCOPED_TRACE(p.name);
    engine::SpriteFrame* frame = cache.getSpriteFrameByName(p.name);
    const engine::Rect& r = frame->getRectInPixels();
    const SDL_Surface* sheet = frame->getTexture()->getSurface();
    int probed = 0;
    // A grid of 25 points, 7 pixels apart and at most 14 from the centre, which stays well inside
    // the 70-pixel frame.
    for (int dy = -14; dy <= 14; dy += 7) {
      for (int dx = -14; dx <= 14; dx += 7) {
        const int fx = 35 + dx, fy = 35 + dy;
        const auto* own = static_cast<const uint8_t*>(sheet->pixels) +
                          (static_cast<int>(r.minY()) + fy) * sheet->pitch + (static_cast<int>(r.minX()) + fx) * 4;
        // Where the picture is not fully opaque the backdrop shines through, and the colours could
        // not be compared.
        if (own[3] < 255) continue;
        // Units are doubled to pixels and y is turned over, as the screen's rows count from the
        // top of its 960. Cell (0, 8) has its centre at (20, 377.5), which is pixel (40, 205). The
        // offset dy is added after the turn because sheet rows also run downwards.
        const engine::Color4B drawn = pixelAt(static_cast<int>(p.centre.x * 2) + dx, 960 - static_cast<int>(p.centre.y * 2) + dy);
        EXPECT_NEAR(drawn.r, own[0], 12) << "at " << dx << "," << dy;
        EXPECT_NEAR(drawn.g, own[1], 12) << "at " << dx << "," << dy;
        EXPECT_NEAR(drawn.b, own[2], 12) << "at " << dx << "," << dy;
        ++probed;
      }
    }
    // A piece without a single opaque probe point fails instead of passing unchecked.
    EXPECT_GT(probed, 0);
  }
}

}  // namespace
