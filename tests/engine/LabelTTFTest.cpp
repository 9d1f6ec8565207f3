// TrueType labels: text inside its box, alignment, wrapping, CJK fallback, re-rendering, colour, font names.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/LabelsTestSupport.h"

using namespace engine;
using labels_test::findInk;
using labels_test::Frame;
using labels_test::InkBox;
using labels_test::LabelsFixture;
using labels_test::pixelRectOf;

namespace {

// Builds TrueType labels and checks them in two ways: by asking the label for its size, line count
// and texture, and by drawing it and searching the frame for ink. The drawing tests follow one
// path: create the label, place it, add it to the fixture's scene, call drawFrame, then take a
// Frame and compare findInk with pixelRectOf. The Frame has to be built after drawFrame, since it
// reads what the renderer holds at that moment. Tests of layout and re-rendering skip the scene
// and query the label directly.
constexpr const char* kDejaVuDir = "/usr/share/fonts/truetype/dejavu/";

struct BoxCase {
  const char* name;
  const char* text;
  const char* font;
  float size;
  // {} lets the text decide the box. A width with zero height, as in {100, 0} further down, fixes
  // the wrapping width and lets the lines decide the height.
  Size dimensions;
};
// Shows the case by its name in test output.
inline void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class LabelsTrueTypeBox : public LabelsFixture, public ::testing::WithParamInterface<BoxCase> {};

// The minimum ink count comes first in importance: an empty frame could otherwise slip through
// checks that look at edges alone. The four edge checks then prove the "nowhere else" half,
// because findInk is given no region and so searches the whole frame.
TEST_P(LabelsTrueTypeBox, InkAppearsInsideTheLabelsBoxAndNowhereElse) {
  const BoxCase& c = GetParam();
  RefPtr<Label> label = Label::createWithSystemFont(c.text, c.font, c.size, c.dimensions, TextHAlignment::Center,
                                                    TextVAlignment::Center);
  ASSERT_TRUE(label);
  label->setPosition(160, 240);
  scene->addChild(label);
  drawFrame();
  const Frame frame(surface->renderer());
  const InkBox ink = findInk(frame);
  const labels_test::PixelRect box = pixelRectOf(*label);
  EXPECT_GT(ink.count, 40) << c.name;
  EXPECT_GE(ink.minX, box.x0) << c.name;
  EXPECT_LE(ink.maxX, box.x1) << c.name;
  EXPECT_GE(ink.minY, box.y0) << c.name;
  EXPECT_LE(ink.maxY, box.y1) << c.name;
}

// The last two cases fix both sides of the box. Five lines at size 16 need far more than the 40
// units of height given, so the ink stays inside only if the overflow is clipped. The lambda turns
// the name field into the test name, so names must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, LabelsTrueTypeBox,
    ::testing::Values(BoxCase{"latin_arial", "Hello World", "Arial", 20, {}},
                      BoxCase{"helvetica_small", "Level 12 complete", "Helvetica", 14, {}},
                      BoxCase{"unknown_font_multiline", "two\nlines here", "No Such Face", 18, {}},
                      BoxCase{"mixed_cjk", "Score 关卡 5", "Arial", 16, {}},
                      BoxCase{"wrapped_in_box", "a long sentence that has to wrap into several lines", "Arial", 14,
                              {120, 90}},
                      BoxCase{"text_taller_than_box_is_cut", "one\ntwo\nthree\nfour\nfive", "Arial", 16, {100, 40}}),
    [](const auto& info) { return std::string(info.param.name); });

struct AlignCase {
  const char* name;
  TextHAlignment h;
  TextVAlignment v;
};
// Shows the case by its name in test output.
inline void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

// Runs once per pair of horizontal and vertical alignment. The two switches are independent, so a
// failure shows which axis is misplaced.
class LabelsTrueTypeAlign : public LabelsFixture, public ::testing::WithParamInterface<AlignCase> {};

// A 200 x 100 box with short text: the ink hugs the side (or middle) the alignment names.
TEST_P(LabelsTrueTypeAlign, AlignmentPlacesTheTextInItsBox) {
  const AlignCase& c = GetParam();
  RefPtr<Label> label = Label::createWithSystemFont("Hi", "Arial", 20, {200, 100}, c.h, c.v);
  ASSERT_TRUE(label);
  // With the anchor at the corner, the position is the box's corner and not a point inside it.
  label->setAnchorPoint({0, 0});
  label->setPosition(50, 100);
  scene->addChild(label);
  drawFrame();
  const Frame frame(surface->renderer());
  const InkBox ink = findInk(frame);
  const labels_test::PixelRect box = pixelRectOf(*label);
  ASSERT_GT(ink.count, 40);
  switch (c.h) {
    case TextHAlignment::Left:
      EXPECT_LT(ink.minX - box.x0, 8);
      // The limits are in frame pixels, not label units: a gap above 200 beside the text could not
      // exist if the 200-unit box were just 200 pixels wide. A small near gap together with a
      // large far gap rules out centred text.
      EXPECT_GT(box.x1 - ink.maxX, 200);
      break;
    case TextHAlignment::Center: EXPECT_NEAR(ink.midX(), (box.x0 + box.x1) / 2.0f, 4); break;
    case TextHAlignment::Right:
      EXPECT_LT(box.x1 - ink.maxX, 8);
      EXPECT_GT(ink.minX - box.x0, 200);
      break;
  }
  switch (c.v) {
    case TextVAlignment::Top:
      // Frame rows count downwards, so y0 is the top edge. The vertical limit is looser than the
      // horizontal 8 because a line's height includes space above and below the letters.
      EXPECT_LT(ink.minY - box.y0, 16);
      EXPECT_GT(box.y1 - ink.maxY, 100);
      break;
    case TextVAlignment::Center: EXPECT_NEAR(ink.midY(), (box.y0 + box.y1) / 2.0f, 8); break;
    case TextVAlignment::Bottom:
      EXPECT_LT(box.y1 - ink.maxY, 16);
      EXPECT_GT(ink.minY - box.y0, 100);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllNine, LabelsTrueTypeAlign,
    ::testing::Values(AlignCase{"left_top", TextHAlignment::Left, TextVAlignment::Top},
                      AlignCase{"left_center", TextHAlignment::Left, TextVAlignment::Center},
                      AlignCase{"left_bottom", TextHAlignment::Left, TextVAlignment::Bottom},
                      AlignCase{"center_top", TextHAlignment::Center, TextVAlignment::Top},
                      AlignCase{"center_center", TextHAlignment::Center, TextVAlignment::Center},
                      AlignCase{"center_bottom", TextHAlignment::Center, TextVAlignment::Bottom},
                      AlignCase{"right_top", TextHAlignment::Right, TextVAlignment::Top},
                      AlignCase{"right_center", TextHAlignment::Right, TextVAlignment::Center},
                      AlignCase{"right_bottom", TextHAlignment::Right, TextVAlignment::Bottom}),
    [](const auto& info) { return std::string(info.param.name); });

using LabelsTrueType = LabelsFixture;

// Without fixed dimensions the box is as wide as the row of Ws, so a left-aligned "i" would end up
// far from the middle. Searching the lower half alone keeps the wide first line out of the
// measurement.
TEST_F(LabelsTrueType, MultiLineTextCentresEachLine) {
  RefPtr<Label> label = Label::createWithSystemFont("WWWWWWWW\ni", "Arial", 20, {}, TextHAlignment::Center);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->getLineCount(), 2u);
  label->setPosition(160, 240);
  scene->addChild(label);
  drawFrame();
  const Frame frame(surface->renderer());
  const labels_test::PixelRect box = pixelRectOf(*label);
  const int middle = (box.y0 + box.y1) / 2;
  const InkBox second = findInk(frame, box.x0, middle, box.x1, box.y1);
  ASSERT_GT(second.count, 5);
  EXPECT_NEAR(second.midX(), (box.x0 + box.x1) / 2.0f, 4) << "the short line sits in the middle of the long one";
}

// Covers both ways of breaking a line: between words when they fit the width, and inside a word
// when it is wider than the line by itself.
TEST_F(LabelsTrueType, WidthWrapsWordsAndLongWords) {
  const std::string sentence = "the quick brown fox jumps over the lazy dog";
  RefPtr<Label> oneLine = Label::createWithSystemFont(sentence, "Arial", 14);
  RefPtr<Label> wrapped = Label::createWithSystemFont(sentence, "Arial", 14, {100, 0});
  RefPtr<Label> longWord = Label::createWithSystemFont("Supercalifragilistic", "Arial", 14, {40, 0});
  ASSERT_TRUE(oneLine && wrapped && longWord);
  EXPECT_EQ(oneLine->getLineCount(), 1u);
  EXPECT_GT(oneLine->getContentSize().width, 100);
  EXPECT_GE(wrapped->getLineCount(), 3u);
  EXPECT_FLOAT_EQ(wrapped->getContentSize().width, 100);
  // Wrapping must not add or lose line spacing: with 3 lines the height is three times that of the
  // single-line label, give or take one unit of rounding.
  EXPECT_NEAR(wrapped->getContentSize().height, oneLine->getContentSize().height * wrapped->getLineCount(), 1);
  EXPECT_GE(longWord->getLineCount(), 2u) << "a word wider than the line breaks between its letters";

  for (Label* label : {wrapped.get(), longWord.get()}) {
    label->setPosition(160, 240);
    scene->addChild(label);
    drawFrame();
    const Frame frame(surface->renderer());
    const InkBox ink = findInk(frame);
    const labels_test::PixelRect box = pixelRectOf(*label);
    EXPECT_GE(ink.minX, box.x0);
    EXPECT_LE(ink.maxX, box.x1);
    // Takes the label out before the next one is drawn, because findInk searches the whole frame
    // and would mix the two. The RefPtr outside the loop still holds the label.
    label->removeFromParent();
  }
}

TEST_F(LabelsTrueType, CjkTextComesFromTheFallbackFontAndWrapsPerCharacter) {
  // The test calls SDL_ttf itself before it has made a label, so it cannot count on the library
  // being started already.
  if (!TTF_WasInit()) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  }
  TTF_Font* sans = TTF_OpenFont((std::string(kDejaVuDir) + "DejaVuSans.ttf").c_str(), 40);
  ASSERT_TRUE(sans);
  // A precondition for the rest: if the primary font had this glyph, the later checks would pass
  // without touching the fallback.
  EXPECT_FALSE(TTF_GlyphIsProvided32(sans, U'你')) << "the primary font lacks the glyph, so the fallback draws it";
  TTF_CloseFont(sans);

  RefPtr<Label> ni = Label::createWithSystemFont("你", "Arial", 20);
  RefPtr<Label> hao = Label::createWithSystemFont("好", "Arial", 20);
  RefPtr<Label> both = Label::createWithSystemFont("你好", "Arial", 20);
  ASSERT_TRUE(ni && hao && both);
  // CJK glyphs are a full em wide; the primary font's missing-glyph box is much narrower.
  EXPECT_NEAR(both->getContentSize().width, 40, 6);
  ASSERT_TRUE(ni->getTexture() && hao->getTexture());
  // Equal sizes let one pair of loop bounds serve both textures in the pixel comparison below.
  ASSERT_EQ(ni->getTexture()->getPixelsWide(), hao->getTexture()->getPixelsWide());
  ASSERT_EQ(ni->getTexture()->getPixelsHigh(), hao->getTexture()->getPixelsHigh());
  int differing = 0, inked = 0;
  for (int y = 0; y < ni->getTexture()->getPixelsHigh(); ++y)
    for (int x = 0; x < ni->getTexture()->getPixelsWide(); ++x) {
      const int a = ni->getTexture()->alphaAt(x, y), b = hao->getTexture()->alphaAt(x, y);
      // Adds 1 when the comparison holds. The threshold of 128 ignores slight differences in edge
      // smoothing and counts pixels that are inked in one glyph and bare in the other.
      differing += std::abs(a - b) > 128;
      inked += a > 128;
    }
  EXPECT_GT(inked, 100);
  EXPECT_GT(differing, 50) << "two different characters, not two identical missing-glyph boxes";

  RefPtr<Label> column = Label::createWithSystemFont("你好世界你好世界", "Arial", 20, {45, 0});
  ASSERT_TRUE(column);
  // Two characters take about 40 units and a third would reach 60, past the limit of 45, so eight
  // characters fill four lines although the text has no spaces to break at.
  EXPECT_EQ(column->getLineCount(), 4u) << "two 20-unit characters fit a 45-unit line";
  RefPtr<Label> mixed = Label::createWithSystemFont("Level 关卡 5", "Arial", 16);
  RefPtr<Label> latin = Label::createWithSystemFont("Level  5", "Arial", 16);
  ASSERT_TRUE(mixed && latin);
  EXPECT_EQ(mixed->getLineCount(), 1u);
  // Both strings contain two spaces, so the difference is the two CJK glyphs alone: about 2 x 16 =
  // 32 units, with 25 as a tolerant lower bound.
  EXPECT_GT(mixed->getContentSize().width, latin->getContentSize().width + 25);
}

// Uses the texture's address as the sign of a new rendering: the same pointer means the old glyph
// image was kept.
TEST_F(LabelsTrueType, RendersAgainOnlyWhenTextOrLayoutChange) {
  RefPtr<Label> label = Label::createWithSystemFont("120", "Arial", 16);
  ASSERT_TRUE(label);
  Texture* first = label->getTexture();
  ASSERT_TRUE(first);
  label->setString("120");
  // Colour belongs to drawing and not to the glyph image, so changing it must keep the texture.
  // TextColourAndNodeTintMultiply checks its effect on screen.
  label->setTextColor({255, 0, 0});
  label->setDimensions({});
  label->setHorizontalAlignment(TextHAlignment::Left);
  EXPECT_EQ(label->getTexture(), first) << "nothing that shapes the glyphs changed";
  label->setString("121");
  Texture* second = label->getTexture();
  EXPECT_NE(second, first);
  label->setFontSize(24);
  EXPECT_NE(label->getTexture(), second);
  EXPECT_GT(label->getContentSize().height, 24);

  // Empty text has no texture at all, so callers of getTexture must expect null here. Size and
  // line count drop to zero until a fixed box is set.
  label->setString("");
  EXPECT_EQ(label->getTexture(), nullptr);
  EXPECT_EQ(label->getLineCount(), 0u);
  EXPECT_EQ(label->getContentSize(), Size(0, 0));
  label->setDimensions({80, 30});
  EXPECT_EQ(label->getContentSize(), Size(80, 30)) << "a fixed box keeps its size when empty";
}

// A changed text is laid out when first looked at: whichever look comes first sees the new text's
// size, lines and placing, as a label made with that text has them; a size set after the change stays.
TEST_F(LabelsTrueType, AChangedTextIsMeasuredByWhicheverLookComesFirst) {
  RefPtr<Label> wanted = Label::createWithSystemFont("1234\n56", "Arial", 16);
  ASSERT_TRUE(wanted);
  wanted->setPosition(40, 30);
  enum class Look { Size, Lines, Box, Transform, Texture };
  // Makes a fresh label for each kind of look, since the first look settles the layout and would
  // hide a getter that fails to trigger it. The trace prints the position in the enum, from 0 for
  // Size to 4 for Texture.
  for (const Look look : {Look::Size, Look::Lines, Look::Box, Look::Transform, Look::Texture}) {
    SCOPED_TRACE(static_cast<int>(look));
    RefPtr<Label> label = Label::createWithSystemFont("7", "Arial", 16);
    ASSERT_TRUE(label);
    label->setPosition(40, 30);
    // Asks for the transform while the text is still "7", so a result kept from the old size would
    // show up in the Box and Transform cases.
    label->nodeToParentTransform();
    label->setString("1234\n56");
    switch (look) {
      case Look::Size: EXPECT_EQ(label->getContentSize(), wanted->getContentSize()); break;
      case Look::Lines: EXPECT_EQ(label->getLineCount(), 2u); break;
      case Look::Box: EXPECT_EQ(label->getBoundingBox(), wanted->getBoundingBox()); break;
      case Look::Transform: EXPECT_EQ(label->convertToWorldSpace({0, 0}), wanted->convertToWorldSpace({0, 0})); break;
      case Look::Texture:
        ASSERT_TRUE(label->getTexture());
        EXPECT_EQ(label->getTexture()->getPixelsWide(), wanted->getTexture()->getPixelsWide());
        break;
    }
    EXPECT_EQ(label->getContentSize(), wanted->getContentSize());
    EXPECT_EQ(label->getLineCount(), 2u);
  }
  RefPtr<Label> sized = Label::createWithSystemFont("7", "Arial", 16);
  ASSERT_TRUE(sized);
  sized->setString("1234\n56");
  // The size is set while the new text is still waiting to be laid out. Reading the line count
  // next forces that layout, and the final check shows it did not overwrite the 300 x 90.
  sized->setContentSize({300, 90});
  EXPECT_EQ(sized->getLineCount(), 2u);
  EXPECT_EQ(sized->getContentSize(), Size(300, 90));
}

TEST_F(LabelsTrueType, GlyphsAreRasterisedAtTheContentScale) {
  RefPtr<Label> label = Label::createWithSystemFont("Crisp", "Arial", 20);
  ASSERT_TRUE(label);
  const Size size = label->getContentSize();
  EXPECT_GT(size.height, 20);
  EXPECT_LT(size.height, 30);
  // Two texture pixels per unit in each direction; a label 45 units wide needs a texture of about
  // 90 pixels. The tolerance of 1 covers rounding to whole pixels.
  EXPECT_NEAR(label->getTexture()->getPixelsWide(), size.width * 2, 1);
  EXPECT_NEAR(label->getTexture()->getPixelsHigh(), size.height * 2, 1);
}

TEST_F(LabelsTrueType, TextColourAndNodeTintMultiply) {
  RefPtr<Label> label = Label::createWithSystemFont("MMMM", "Arial", 30);
  ASSERT_TRUE(label);
  label->setPosition(160, 240);
  label->setTextColor({255, 0, 0});
  scene->addChild(label);
  drawFrame();
  {
    const Frame frame(surface->renderer());
    const InkBox ink = findInk(frame);
    ASSERT_GT(ink.count, 100);
    int reddest = 0;
    for (int y = ink.minY; y <= ink.maxY; ++y)
      for (int x = ink.minX; x <= ink.maxX; ++x) {
        const Color4B c = frame.at(x, y);
        // The channels are added as ints, so the sum cannot wrap. The allowance of 4 leaves room
        // for rounding in blending.
        EXPECT_LE(c.g + c.b, 4) << "only red in the glyphs";
        // Smoothed glyph edges are darker than full red, so the test asks for the brightest pixel
        // and not for every pixel to be bright.
        reddest = std::max<int>(reddest, c.r);
      }
    EXPECT_GT(reddest, 240);
  }
  // Channels multiply: red 255 x 0, green 0 x 255 and blue 0 x 255 all give 0, which findInk must
  // not count as ink.
  label->setColor({0, 255, 255});
  drawFrame();
  EXPECT_EQ(findInk(Frame(surface->renderer())).count, 0) << "red text under a cyan tint is black";
  // Restores the white tint first, so the empty frame that follows can be put down to the opacity
  // alone.
  label->setColor({255, 255, 255});
  label->setOpacity(0);
  drawFrame();
  EXPECT_EQ(findInk(Frame(surface->renderer())).count, 0);
}

TEST_F(LabelsTrueType, FontNamesMapToInstalledFontsOrFiles) {
  for (const char* name : {"Arial", "Helvetica", "Marker Felt", "Arial-BoldMT", "Helvetica-Bold"})
    EXPECT_TRUE(Label::createWithSystemFont("Aa", name, 14)) << name;
  EXPECT_TRUE(Label::createWithTTF("Aa", std::string(kDejaVuDir) + "DejaVuSansMono.ttf", 14));

  FileUtils& files = FileUtils::getInstance();
  const std::vector<std::string> saved = files.getSearchPaths();
  files.addSearchPath(kDejaVuDir);
  RefPtr<Label> viaSearchPath = Label::createWithTTF("Aa", "DejaVuSerif.ttf", 14);
  // FileUtils is shared by the whole process, so the saved paths go back before the result is
  // checked, and a failure here cannot affect later tests.
  files.setSearchPaths(saved);
  EXPECT_TRUE(viaSearchPath) << "a font file name is found through the search paths";

  RefPtr<Label> regular = Label::createWithSystemFont("Bold or not", "Helvetica", 20);
  RefPtr<Label> bold = Label::createWithSystemFont("Bold or not", "Helvetica-Bold", 20);
  ASSERT_TRUE(regular && bold);
  // Sums alpha over the texture as a measure of stroke weight. Both labels hold the same text at
  // the same size, so a heavier face gives a larger sum.
  auto inkOf = [](const Texture* t) {
    long sum = 0;
    for (int y = 0; y < t->getPixelsHigh(); ++y)
      for (int x = 0; x < t->getPixelsWide(); ++x) sum += t->alphaAt(x, y);
    return sum;
  };
  EXPECT_GT(inkOf(bold->getTexture()), inkOf(regular->getTexture()) * 1.15) << "bold names pick the bold face";

  // A failed change must report false and leave the label with its earlier, usable font.
  EXPECT_FALSE(regular->setFontName("fonts/absent.ttf"));
  EXPECT_EQ(regular->getFontName(), "Helvetica");
  EXPECT_TRUE(regular->setFontName("Arial"));
}

}  // namespace
