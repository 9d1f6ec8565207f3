// Bitmap-font labels: glyph placement from a tiny .fnt, line alignment, tint, batching, malformed files.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/Director.h"
#include "engine/LabelBMFont.h"
#include "engine/LabelsTestSupport.h"

using namespace engine;
using labels_test::findInk;
using labels_test::Frame;
using labels_test::LabelsFixture;
using labels_test::LogCapture;

namespace {

constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

// Alpha is not compared. The default of 8 is wide enough for the solid blocks of the page; the
// tint test narrows it to 3.
bool near(Color4B a, Color4B b, int tolerance = 8) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string show(Color4B c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// The page of tests/fixtures/labels/tiny.fnt: A red, B green, C blue, 中 yellow, each a solid block.
Color4B tinyPage(int x, int y) {
  // The page's y runs downwards from the top. Pixels outside the four blocks are transparent, so a
  // glyph cut from the wrong place shows up as background or as another glyph's colour.
  if (y < 12 && x < 8) return kRed;
  if (y < 12 && x >= 8 && x < 16) return kGreen;
  if (y < 8 && x >= 16 && x < 22) return kBlue;
  if (y < 12 && x >= 24 && x < 36) return kYellow;
  return {0, 0, 0, 0};
}

class LabelsBitmapFont : public LabelsFixture {
 protected:
  void SetUp() override {
    LabelsFixture::SetUp();
    // The font file is a copy of the fixture, while its page is painted here, so each expected
    // colour follows from tinyPage().
    ASSERT_TRUE(copyFixture("tiny.fnt", "tiny.fnt"));
    ASSERT_TRUE(labels_test::writePng(scratch("tiny.png"), 64, 32, tinyPage));
    font = scratch("tiny.fnt");
  }
  // A label with its bottom-left corner at (100, 100).
  RefPtr<LabelBMFont> place(const std::string& text, TextHAlignment alignment = TextHAlignment::Left) {
    // Null when the font can't be loaded; callers assert on the result before they use it.
    RefPtr<LabelBMFont> label = LabelBMFont::create(text, font, alignment);
    if (!label) return nullptr;
    label->setAnchorPoint({0, 0});
    label->setPosition(100, 100);
    scene->addChild(label);
    return label;
  }
  std::string font;
};

// The font's pixels are 2x art: 1 px of the font is half a design unit.
TEST_F(LabelsBitmapFont, GlyphsSitByOffsetAdvanceAndKerning) {
  RefPtr<LabelBMFont> label = place("AB");
  ASSERT_TRUE(label);
  // A: pen 0, 8 px wide; B: pen 10 - 2 (kerning) + 1 (xoffset) = 9; line ends at the pen, 18 px.
  EXPECT_EQ(label->getContentSize(), Size(9, 8));
  EXPECT_EQ(label->getQuadCount(), 2u);
  drawFrame();
  const Frame frame(surface->renderer());
  // Positions are in design units with the label's corner at (100, 100), two font pixels to the
  // unit. B covers 9..17 px, so its middle, 13 px, is at 106.5; the gap at 8..9 px is probed at
  // 104.25. A covers 2..14 px up, which is 101..107, so 100.5 and 107.5 must both miss it.
  struct Probe {
    float x, y;
    Color4B expected;
    const char* what;
  };
  const Probe probes[] = {
      {102, 104, kRed, "middle of A"},         {100.25f, 101.25f, kRed, "A's bottom-left pixel"},
      {103.75f, 106.75f, kRed, "A's top-right pixel"}, {104.25f, 104, kBlack, "the gap kerning and offset leave"},
      {106.5f, 104, kGreen, "middle of B"},      {102, 107.5f, kBlack, "above A: its yoffset"},
      {102, 100.5f, kBlack, "below A: line height minus offset and height"}};
  for (const Probe& p : probes)
    EXPECT_TRUE(near(frame.atDesign(p.x, p.y), p.expected)) << p.what << " " << show(frame.atDesign(p.x, p.y));
}

TEST_F(LabelsBitmapFont, SmallerGlyphUsesItsOwnOffsetAndUtf8ReachesCJKGlyphs) {
  RefPtr<LabelBMFont> label = place("C中");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->getQuadCount(), 2u);
  drawFrame();
  const Frame frame(surface->renderer());
  // 101.5 is 3 px in, the middle of the 6 px wide C. Its 2..10 px span is 101..105 in design
  // units, so 103 hits it and 106 does not.
  EXPECT_TRUE(near(frame.atDesign(101.5f, 103), kBlue)) << "C spans 2..10 px up";
  EXPECT_TRUE(near(frame.atDesign(101.5f, 106), kBlack)) << "nothing above C's top";
  // 107 is 14 px from the label's left edge, the middle of a 12 px block that starts at 8 px.
  EXPECT_TRUE(near(frame.atDesign(107, 104), kYellow)) << "中 starts at pen 8 px";
}

struct AlignCase {
  const char* name;
  TextHAlignment alignment;
  // In font pixels from the label's left edge. The widest line is 18 px and C advances the pen by
  // 8, which leaves 10 px to share out: 0 for left, 5 for centre, 10 for right.
  float cLeftPx;  // where the short second line starts
};
// Shows the case by its name in test output.
inline void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

// Takes the scratch font and place() from the plain fixture and adds the parameter, so the cases
// run on the same font as the other tests.
class LabelsBitmapFontAlign : public LabelsBitmapFont, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(LabelsBitmapFontAlign, ShortLineSitsWithinTheWidestLine) {
  const AlignCase& c = GetParam();
  RefPtr<LabelBMFont> label = place("AB\nC", c.alignment);
  ASSERT_TRUE(label);
  // Two lines of 16 px make 32 px, or 16 units; the width is still that of "AB" alone.
  EXPECT_EQ(label->getContentSize(), Size(9, 16));
  drawFrame();
  const Frame frame(surface->renderer());
  // C (6 px wide) on the second line, 2..10 px above the label's bottom.
  for (const float left : {0.0f, 5.0f, 10.0f}) {
    // Aims at the middle of a C starting at `left`: for 5 that is 8 px, or 4 units, so x = 104.
    // Each possible start is probed for each alignment, so a C drawn in the wrong place fails
    // twice.
    const Color4B seen = frame.atDesign(100 + (left + 3) / 2, 103);
    // Exact comparison works here because 0, 5 and 10 have exact float values.
    if (left == c.cLeftPx) {
      EXPECT_TRUE(near(seen, kBlue)) << c.name << " at " << left << " " << show(seen);
    } else if (std::abs(left - c.cLeftPx) >= 5) {
      // A probe 5 px or more off misses the 6 px wide glyph: with C at 5..11 px, the other two
      // look at 3 px and 13 px.
      EXPECT_TRUE(near(seen, kBlack)) << c.name << " at " << left;
    }
  }
  // The first line takes the upper 8 units, 108..116, and A's block 109..115 within it, so 112 is
  // its middle.
  EXPECT_TRUE(near(frame.atDesign(102, 112), kRed)) << "the first line is the widest and does not move";
}

INSTANTIATE_TEST_SUITE_P(Alignments, LabelsBitmapFontAlign,
                         ::testing::Values(AlignCase{"left", TextHAlignment::Left, 0},
                                           AlignCase{"center", TextHAlignment::Center, 5},
                                           AlignCase{"right", TextHAlignment::Right, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// A changed text is laid out when first looked at: whichever look comes first sees the new text's
// size, quads and placing, as a label made with that text has them; a size set after the change stays.
TEST_F(LabelsBitmapFont, AChangedTextIsMeasuredByWhicheverLookComesFirst) {
  // The reference label gets its final text and alignment at creation; the labels below must catch
  // up with it after a change.
  RefPtr<LabelBMFont> wanted = place("AB\nA", TextHAlignment::Center);
  ASSERT_TRUE(wanted);
  // With the anchor in the middle, the label's placing depends on its size, so an outdated size
  // would also show in the box and the transform.
  wanted->setAnchorPoint({0.5f, 0.5f});
  enum class Look { Size, Quads, Box, Transform };
  // Each look gets a fresh label, because the first look may bring the layout up to date and hide
  // a fault in the ones that follow.
  for (const Look look : {Look::Size, Look::Quads, Look::Box, Look::Transform}) {
    SCOPED_TRACE(static_cast<int>(look));
    RefPtr<LabelBMFont> label = place("B");
    ASSERT_TRUE(label);
    label->setAnchorPoint({0.5f, 0.5f});
    // Asks for the transform while the text is still "B", so that one kept from then would be
    // wrong after the change.
    label->nodeToParentTransform();
    label->setString("AB\nA");
    label->setAlignment(TextHAlignment::Center);
    switch (look) {
      case Look::Size: EXPECT_EQ(label->getContentSize(), wanted->getContentSize()); break;
      case Look::Quads: EXPECT_EQ(label->getQuadCount(), 3u); break;
      case Look::Box: EXPECT_EQ(label->getBoundingBox(), wanted->getBoundingBox()); break;
      case Look::Transform: EXPECT_EQ(label->convertToWorldSpace({0, 0}), wanted->convertToWorldSpace({0, 0})); break;
    }
    // Whichever look came first, size and quads must agree with the new text afterwards.
    EXPECT_EQ(label->getContentSize(), wanted->getContentSize());
    EXPECT_EQ(label->getQuadCount(), 3u);
  }
  RefPtr<LabelBMFont> sized = place("B");
  ASSERT_TRUE(sized);
  sized->setString("AB");
  // Set while the layout for "AB" may still be due. Counting the quads must bring in the new
  // text's two without putting its 9 x 8 size over this one.
  sized->setContentSize({50, 20});
  EXPECT_EQ(sized->getQuadCount(), 2u);
  EXPECT_EQ(sized->getContentSize(), Size(50, 20));
}

TEST_F(LabelsBitmapFont, MissingCharacterIsSkippedAndReportedOnce) {
  LogCapture log;
  RefPtr<LabelBMFont> label = place("AZB");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->getQuadCount(), 2u);
  EXPECT_EQ(label->getContentSize(), Size(9, 8)) << "as if Z were not there (A and B still kern)";
  // Just A gives a quad: Z has no glyph and the spaces add none. With the one in "AZB", Z is met
  // four times, but the log has a single line for it.
  label->setString("ZZ A Z");
  EXPECT_EQ(label->getQuadCount(), 1u);
  EXPECT_EQ(log.count("no char 90"), 1u);
}

TEST_F(LabelsBitmapFont, TintOpacityAndOneBatchPerPage) {
  RefPtr<LabelBMFont> label = place("ABCAB");
  ASSERT_TRUE(label);
  // Tint multiplies the page's colour: 255 * 128 / 255 = 128 in A's red channel, while green and
  // blue stay 0.
  label->setColor({128, 128, 128});
  drawFrame();
  EXPECT_EQ(surface->renderer().stats().geometryCalls, 1u) << "all quads of the page in one call";
  EXPECT_TRUE(near(Frame(surface->renderer()).atDesign(102, 104), {128, 0, 0, 255}, 3));
  label->setOpacity(0);
  drawFrame();
  EXPECT_EQ(findInk(Frame(surface->renderer())).count, 0);
  label->setOpacity(255);
  // An empty text has no size and must not reach the renderer at all, hence zero geometry calls
  // rather than one empty call.
  label->setString("");
  EXPECT_EQ(label->getContentSize(), Size(0, 0));
  drawFrame();
  EXPECT_EQ(surface->renderer().stats().geometryCalls, 0u);
}

struct MalformedCase {
  const char* name;
  // Text of the .fnt file itself, with its own line ends, so a case can break them too.
  const char* lines;           // added after a valid header unless `replaceHeader`
  bool replaceHeader;
  // False means BitmapFont::load must return null; the test then stops early and does not look at
  // the id lists.
  bool loads;
  // Ids that must, and must not, have a glyph after loading. Both lists are looked up one by one,
  // so an empty list checks nothing.
  std::vector<char32_t> present, absent;
};
// Shows the case by its name in test output.
inline void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class LabelsBitmapFontMalformed : public LabelsBitmapFont, public ::testing::WithParamInterface<MalformedCase> {};

// A usable font with the one glyph A (65). Cases that append a bad line to it can thus show that
// the line is dropped without taking the good glyph along.
constexpr const char* kHeader =
    "common lineHeight=16 base=13 scaleW=64 scaleH=32 pages=1\n"
    "page id=0 file=\"tiny.png\"\n"
    "char id=65 x=0 y=0 width=8 height=12 xoffset=0 yoffset=2 xadvance=10 page=0\n";

TEST_P(LabelsBitmapFontMalformed, BadLinesAreSkippedAndUnusableFontsRefused) {
  const MalformedCase& c = GetParam();
  const std::string text = c.replaceHeader ? c.lines : std::string(kHeader) + c.lines;
  const std::string path = scratch(std::string(c.name) + ".fnt");
  // The file is named after the case, so each case loads a path of its own.
  ASSERT_TRUE(labels_test::writeText(path, text));
  LogCapture log;
  RefPtr<BitmapFont> loaded = BitmapFont::load(path);
  ASSERT_EQ(static_cast<bool>(loaded), c.loads) << c.name;
  if (!loaded) {
    // The log must hold the path, so that someone reading it can tell which font was refused.
    EXPECT_GE(log.count(path), 1u) << "the error names the font";
    // The label goes by the same verdict: a refused font gives no label instead of an empty one.
    EXPECT_FALSE(LabelBMFont::create("A", path));
    return;
  }
  for (const char32_t id : c.present) EXPECT_TRUE(loaded->glyph(id)) << c.name << " keeps " << static_cast<unsigned>(id);
  for (const char32_t id : c.absent) EXPECT_FALSE(loaded->glyph(id)) << c.name << " drops " << static_cast<unsigned>(id);
  // Drawing every id the case mentions must stay inside the page.
  RefPtr<LabelBMFont> label = LabelBMFont::create("AFGHIJKLMN\xF4\x8F\xBF\xBF", path);
  ASSERT_TRUE(label);
  scene->addChild(label);
  // No pixels are compared; it is enough that laying out and drawing kept and dropped ids together
  // runs through.
  drawFrame();
}

// The first group appends a bad line to the valid header. In beyond_the_page the glyph ends at 60
// + 10 = 70 on a page 64 wide; in rect_that_overflows_int x plus width doesn't fit a 32-bit int,
// so a plain sum could wrap and pass. The cases that replace the header show what a font can't do
// without: a common line with a line height above zero, and a page with a usable id and an image
// that exists. In unterminated_quote the open quote must not swallow the next line, whose M is
// kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelsBitmapFontMalformed,
    ::testing::Values(
        MalformedCase{"non_numeric_id", "char id=abc x=0 y=0 width=8 height=12\n", false, true, {U'A'}, {}},
        MalformedCase{"negative_size", "char id=70 x=0 y=0 width=-4 height=12\n", false, true, {U'A'}, {U'F'}},
        MalformedCase{"beyond_the_page", "char id=71 x=60 y=0 width=10 height=10\n", false, true, {U'A'}, {U'G'}},
        MalformedCase{"rect_that_overflows_int", "char id=72 x=2147483647 y=0 width=2147483647 height=1\n", false,
                      true, {U'A'}, {U'H'}},
        MalformedCase{"number_too_large", "char id=73 x=99999999999 y=0 width=1 height=1\n", false, true, {U'A'},
                      {U'I'}},
        MalformedCase{"undeclared_page", "char id=74 x=0 y=0 width=8 height=8 page=3\n", false, true, {U'A'},
                      {U'J'}},
        MalformedCase{"id_beyond_unicode", "char id=1114112 x=0 y=0 width=8 height=8\n", false, true, {U'A'}, {}},
        MalformedCase{"trailing_junk_in_value", "char id=75 x=0y=0 width=8 height=8\n", false, true, {U'A'},
                      {U'K'}},
        MalformedCase{"broken_kerning", "kerning first=65 amount=3\nkerning first=65 second=x amount=1\n", false,
                      true, {U'A'}, {}},
        MalformedCase{"garbage_lines", "%%%%\n\n=\nchar\n   \nchar id=\n\"\"\"\n", false, true, {U'A'}, {}},
        MalformedCase{"crlf_line_ends",
                      "common lineHeight=16 base=13\r\npage id=0 file=\"tiny.png\"\r\n"
                      "char id=76 x=0 y=0 width=8 height=12\r\n",
                      true, true, {U'L'}, {}},
        MalformedCase{"unterminated_quote",
                      "common lineHeight=16\npage id=0 file=\"tiny.png\nchar id=77 x=0 y=0 width=4 height=4\n", true,
                      true, {U'M'}, {}},
        MalformedCase{"empty_file", "", true, false, {}, {}},
        MalformedCase{"no_common_line", "page id=0 file=\"tiny.png\"\nchar id=65 x=0 y=0 width=8 height=12\n", true,
                      false, {}, {}},
        MalformedCase{"zero_line_height", "common lineHeight=0\npage id=0 file=\"tiny.png\"\n", true, false, {}, {}},
        MalformedCase{"no_page", "common lineHeight=16\nchar id=65 x=0 y=0 width=8 height=12\n", true, false, {}, {}},
        MalformedCase{"page_id_out_of_range", "common lineHeight=16\npage id=9999 file=\"tiny.png\"\n", true, false,
                      {}, {}},
        MalformedCase{"missing_page_image", "common lineHeight=16\npage id=0 file=\"nothere.png\"\n", true, false, {},
                      {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LabelsBitmapFont, MissingPageImageIsNamedInTheLog) {
  const std::string path = scratch("lost.fnt");
  ASSERT_TRUE(labels_test::writeText(path, "common lineHeight=16\npage id=0 file=\"lost-page.png\"\n"));
  LogCapture log;
  // The font file itself is well formed; the absent page image alone makes create fail, and the
  // log must name that image.
  EXPECT_FALSE(LabelBMFont::create("A", path));
  EXPECT_GE(log.count("lost-page.png"), 1u);
}

// A font with a page per language: a label decodes only the pages its glyphs lie on, so English text
// never loads the page of Chinese glyphs; Chinese text loads it then, and it draws.
TEST_F(LabelsBitmapFont, PagesAreDecodedWhenTheirGlyphsAreFirstLaidOut) {
  // Both pages carry the same pixels, as the test asks which page is loaded and not what it looks
  // like.
  ASSERT_TRUE(labels_test::writePng(scratch("latin.png"), 64, 32, tinyPage));
  ASSERT_TRUE(labels_test::writePng(scratch("chinese.png"), 64, 32, tinyPage));
  const std::string path = scratch("two.fnt");
  ASSERT_TRUE(labels_test::writeText(path, "common lineHeight=16 base=13\n"
                                           "page id=0 file=\"latin.png\"\npage id=1 file=\"chinese.png\"\n"
                                           "char id=65 x=0 y=0 width=8 height=12 xadvance=10 page=0\n"
                                           "char id=20013 x=24 y=0 width=12 height=12 xadvance=14 page=1\n"
                                           "char id=20014 x=60 y=0 width=12 height=12 xadvance=14 page=1\n"));
  // This local hides the fixture's path of the same name. The label below is created from the
  // path, yet its loading shows up here, so load() and create() must hand out the same font
  // object.
  RefPtr<BitmapFont> font = BitmapFont::load(path);
  ASSERT_TRUE(font);
  // The glyph would end at 60 + 12 = 72, past the page's 64. It is refused while both pages are
  // still undecoded, as the next two checks show.
  EXPECT_FALSE(font->glyph(20014)) << "measured without decoding: a glyph past its page's edge is still dropped";
  EXPECT_FALSE(font->isPageLoaded(0));
  EXPECT_FALSE(font->isPageLoaded(1));
  RefPtr<LabelBMFont> label = LabelBMFont::create("AA", path);
  ASSERT_TRUE(label);
  EXPECT_TRUE(font->isPageLoaded(0));
  EXPECT_FALSE(font->isPageLoaded(1)) << "English text loads no Chinese glyphs";
  label->setString("A\xe4\xb8\xad");  // "A中"
  // Checked before any size or quad count is asked for, so the page has to count as loaded
  // straight after the text change.
  EXPECT_TRUE(font->isPageLoaded(1));
  EXPECT_EQ(label->getQuadCount(), 2u);
}

TEST_F(LabelsBitmapFont, SwitchingFontKeepsTheOldOneOnFailure) {
  RefPtr<LabelBMFont> label = place("AB");
  ASSERT_TRUE(label);
  // The failed switch reports false and must leave the label as it was, with the quads and size it
  // had from the first font.
  EXPECT_FALSE(label->setFntFile(scratch("absent.fnt")));
  EXPECT_EQ(label->getQuadCount(), 2u);
  EXPECT_EQ(label->getContentSize(), Size(9, 8));
}

}  // namespace
