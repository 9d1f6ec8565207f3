// ShareTexts: the share text file split into one text per line, read once per process.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/FileUtils.h"
#include "progress/GameData.h"
#include "progress/ProgressTestSupport.h"
#include "progress/ShareTexts.h"

namespace {

using Lines = std::vector<std::string>;

struct SplitCase {
  const char* name;
  std::string contents;
  Lines lines;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class ShareSplitTest : public ::testing::TestWithParam<SplitCase> {};

// The whole list is compared, so the order and the empty lines count as well as the texts.
TEST_P(ShareSplitTest, OneTextPerLine) { EXPECT_EQ(ShareTexts::split(GetParam().contents), GetParam().lines); }

// A line feed ends a text instead of separating two: "a\n\nb\n" gives "a", an empty text and "b",
// with nothing after the last feed, while a final line lacking its feed still counts. An empty
// file gives no text, not one empty text.
INSTANTIATE_TEST_SUITE_P(
    ShareTexts, ShareSplitTest,
    ::testing::Values(SplitCase{"FinalLineFeedAddsNoText", "Play with me!\nThree stars!\n", {"Play with me!", "Three stars!"}},
                      SplitCase{"LastLineWithoutLineFeed", "a\nb", {"a", "b"}},
                      SplitCase{"CarriageReturnsDropped", "a\r\nb\r\n", {"a", "b"}},
                      SplitCase{"EmptyLineKept", "a\n\nb\n", {"a", "", "b"}},
                      SplitCase{"NonAsciiKeptWhole", "一起来玩吧\n", {"一起来玩吧"}},
                      SplitCase{"EmptyFile", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both the asset root and the list of texts belong to process-wide singletons, so each test starts
// with an empty list and puts the root back afterwards.
class ShareTextsLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = files().getAssetRoot();
    // loadOnce reads the file only while this list is empty, so texts left over would hide the
    // load being tested.
    GameData::getInstance()->shareTexts.clear();
  }
  void TearDown() override {
    files().setAssetRoot(saved);
    GameData::getInstance()->shareTexts.clear();
  }
  static engine::FileUtils& files() { return engine::FileUtils::getInstance(); }
  std::string saved;
};

TEST_F(ShareTextsLoad, FillsTheListOnlyWhileItIsEmpty) {
  files().setAssetRoot(progress_test::fixture("assets"));
  ASSERT_EQ(ShareTexts::loadOnce(), 2u);
  // The %s is part of the stored text and must come through loading unchanged.
  EXPECT_EQ(GameData::getInstance()->shareTexts[0], "I cleared a level in Lumora! %s");
  // The added text makes a second read visible: replacing the list would give 2 and appending to
  // it 5, while leaving it alone gives 3.
  GameData::getInstance()->shareTexts.push_back("extra");
  EXPECT_EQ(ShareTexts::loadOnce(), 3u);  // not read again
}

TEST_F(ShareTextsLoad, AMissingFileLeavesTheListEmptyAndSaysSo) {
  files().setAssetRoot(progress_test::fixture("nowhere"));
  progress_test::LogCapture errors(engine::LogLevel::Error);
  EXPECT_EQ(ShareTexts::loadOnce(), 0u);
  EXPECT_TRUE(GameData::getInstance()->shareTexts.empty());
  EXPECT_TRUE(errors.mentions("share/share.txt")) << errors.all();
}

}  // namespace
