// Bad input to every label kind and the 9-slice sprite: a logged error naming the file, and no node.
#include <gtest/gtest.h>

#include <ostream>

#include <functional>

#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/LabelBMFont.h"
#include "engine/Scale9Sprite.h"
#include "engine/LabelsTestSupport.h"

using namespace engine;
using labels_test::LabelsFixture;
using labels_test::LogCapture;

namespace {

// Feeds unusable files, names and cell sizes to the create functions and expects a null node plus
// a log entry that mentions the culprit. Each case carries its own make function, so one test body
// serves several node types; the fixture writes the damaged files first and hands make their
// folder. A separate test at the end takes the opposite view for text: malformed bytes and odd
// sizes must still produce labels that draw.
struct BadInputCase {
  const char* name;
  // Makes the node from the scratch folder (given as a path prefix); null is the right answer.
  std::function<RefPtr<Node>(const std::string& dir)> make;
  const char* named;  // what the logged error must mention
};
// Shows the case by its name in test output.
inline void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.name; }

class LabelsBadInput : public LabelsFixture, public ::testing::WithParamInterface<BadInputCase> {
 protected:
  // An override replaces the base set-up, so it has to be called explicitly. A failed ASSERT here
  // makes googletest skip the test body, which keeps a file that could not be written from being
  // mistaken for a rejected one.
  void SetUp() override {
    LabelsFixture::SetUp();
    // A valid PNG, so the cases using it get past decoding and have to be refused for their cell
    // size.
    ASSERT_TRUE(labels_test::writePng(scratch("tiny-map.png"), 20, 20, [](int, int) { return Color4B{}; }));
    // These two files exist but cannot be decoded, a different failure from the absent paths in
    // the table.
    ASSERT_TRUE(labels_test::writeText(scratch("not-an-image.png"), "this is text, not a PNG"));
    ASSERT_TRUE(labels_test::writeText(scratch("not-a-font.ttf"), "this is text, not a font"));
  }
};

TEST_P(LabelsBadInput, GivesNoNodeAndNamesTheFile) {
  const BadInputCase& c = GetParam();
  // Must exist before make runs, because the error is logged during creation.
  LogCapture log;
  // scratch("") yields the folder as a prefix, to which the cases append a bare file name.
  EXPECT_FALSE(c.make(scratch(""))) << c.name;
  EXPECT_GE(log.count(c.named), 1u) << c.name << ": no error names '" << c.named << "'";
}

// Cases that use the scratch folder expect just the file name in the log, since the folder differs
// between runs. For the map that is too small, a 15 x 20 unit cell covers 30 x 40 pixels at the
// tests' content scale of 2, more than the 20 x 20 image holds.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelsBadInput,
    ::testing::Values(
        BadInputCase{"missing_font_file",
                     [](const std::string&) { return Label::createWithTTF("Hi", "font/absent.ttf", 14); },
                     "font/absent.ttf"},
        BadInputCase{"system_call_with_missing_font_file",
                     [](const std::string&) { return Label::createWithSystemFont("Hi", "absent.ttf", 14); },
                     "absent.ttf"},
        BadInputCase{"font_file_that_is_not_a_font",
                     [](const std::string& dir) { return Label::createWithTTF("Hi", dir + "not-a-font.ttf", 14); },
                     "not-a-font.ttf"},
        BadInputCase{"missing_fnt",
                     [](const std::string&) { return LabelBMFont::create("12", "font/absent.fnt"); },
                     "font/absent.fnt"},
        BadInputCase{"missing_char_map",
                     [](const std::string&) { return LabelAtlas::create("12", "share/absent.png", 15, 20, '0'); },
                     "share/absent.png"},
        BadInputCase{"char_map_that_is_not_an_image",
                     [](const std::string& dir) { return LabelAtlas::create("12", dir + "not-an-image.png", 15, 20, '0'); },
                     "not-an-image.png"},
        BadInputCase{"char_map_smaller_than_a_cell",
                     [](const std::string& dir) { return LabelAtlas::create("12", dir + "tiny-map.png", 15, 20, '0'); },
                     "tiny-map.png"},
        BadInputCase{"char_map_with_empty_cells",
                     [](const std::string& dir) { return LabelAtlas::create("12", dir + "tiny-map.png", 0, 20, '0'); },
                     "tiny-map.png"},
        BadInputCase{"missing_nine_slice_image",
                     [](const std::string&) { return Scale9Sprite::create("images/absent.png"); },
                     "images/absent.png"},
        BadInputCase{"unknown_nine_slice_frame",
                     [](const std::string&) { return Scale9Sprite::createWithSpriteFrameName("absent-frame.png"); },
                     "absent-frame.png"}),
    [](const auto& info) { return std::string(info.param.name); });

using LabelsOddText = LabelsFixture;

// Text is outside input as far as the label is concerned: broken UTF-8 and odd sizes must still draw.
TEST_F(LabelsOddText, BrokenUtf8AndOddSizesDrawWithoutFault) {
  // In order: bytes that cannot occur in UTF-8, a three-byte character cut after two, an overlong
  // encoding of NUL, an encoded surrogate, a NUL inside the text, and control characters. The
  // explicit length of 10 keeps the text after the NUL, where a plain literal would stop at "nul".
  const std::string broken[] = {"\xFF\xFE", "abc\xE4\xBD", "\xC0\x80 overlong", "\xED\xA0\x80 surrogate",
                                std::string("nul\0inside", 10), "\t tabs \r\n and returns"};
  for (const std::string& text : broken) {
    // The 60-unit width sends the broken text through wrapping as well as decoding.
    RefPtr<Label> label = Label::createWithSystemFont(text, "Arial", 14, {60, 0});
    ASSERT_TRUE(label);
    scene->addChild(label);
  }
  RefPtr<Label> tiny = Label::createWithSystemFont("tiny", "Arial", 0);
  RefPtr<Label> negative = Label::createWithSystemFont("negative", "Arial", -5, {-10, -10});
  ASSERT_TRUE(tiny && negative);
  scene->addChild(tiny);
  scene->addChild(negative);
  // Nothing is compared afterwards: the test passes if drawing all these labels returns normally.
  drawFrame();
}

}  // namespace
