// LocalizedText: the line rules of the text files, the file ends, the language, keys shown as such.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/Application.h"
#include "engine/FileUtils.h"
#include "progress/ProgressTestSupport.h"
#include "services/LocalizedText.h"
#include "services/LocalizedTextTable.h"

namespace {

using Table = LocalizedTextTable::Table;

// Checks the text files at two levels: parse() turns raw contents into a table of keys and texts,
// and LocalizedText() looks keys up through the shared table. Parser rows need no files, while
// lookup tests point FileUtils at fixture assets and set the language before the first lookup. The
// shared table outlives a test and keeps the language it loaded first, so the fixture clears it
// before and after each test. Further tests cover the file name chosen for a language and the
// language read from a locale name.
struct ParseCase {
  const char* name;
  std::string contents;
  Table expected;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class TextParseTest : public ::testing::TestWithParam<ParseCase> {};

// Rows spell the file byte for byte. A doubled backslash before n puts two characters in the file,
// which the parser turns into a line feed, while a plain \n ends the line.
TEST_P(TextParseTest, ReadsTheEntries) { EXPECT_EQ(LocalizedTextTable::parse(GetParam().contents), GetParam().expected); }

// A line splits at its first equals sign, so the sum row keeps the later one in its text. Blanks,
// quotes and semicolons are then taken off the ends, however many quotes there are. The first
// entry for a key wins over later ones, and an empty text is kept as an entry, unlike a line
// without an equals sign.
INSTANTIATE_TEST_SUITE_P(
    LocalizedLines, TextParseTest,
    ::testing::Values(
        ParseCase{"QuotedWithSemicolon", "\"ab\" = \"x\";\n", {{"ab", "x"}}},
        ParseCase{"NoQuotesNoSemicolon", "ab = x\n", {{"ab", "x"}}},
        ParseCase{"NoBlanksAroundEquals", "\"ab\"=\"x\";\n", {{"ab", "x"}}},
        ParseCase{"TabsAndBlanksTrimmed", "\t ab \t=\t x \t\n", {{"ab", "x"}}},
        ParseCase{"FormatKeptAsIs", "\"level_number\" = \"Level %d\";\n", {{"level_number", "Level %d"}}},
        ParseCase{"BackslashNBecomesALineFeed", "\"a\" = \"one\\ntwo\\n\";\n", {{"a", "one\ntwo\n"}}},
        ParseCase{"FurtherEqualsStayInTheText", "\"sum\" = \"1 + 1 = 2\";\n", {{"sum", "1 + 1 = 2"}}},
        ParseCase{"CommentLinesSkipped",
                  "/* header */\n//// section\n\"a\" = \"1\";\n\"b\" = \"c /* d\";\n",
                  {{"a", "1"}}},
        ParseCase{"TwoSlashesAreText", "\"url\" = \"http://x.org\";\n", {{"url", "http://x.org"}}},
        ParseCase{"LineWithoutEqualsSkipped", "just words\n\"a\" = \"1\";\n", {{"a", "1"}}},
        ParseCase{"FirstOccurrenceStays", "\"a\" = \"first\";\n\"a\" = \"second\";\n", {{"a", "first"}}},
        ParseCase{"EveryLeadingAndTrailingQuoteGoes", "\"\"k\"\" = \"\"v\"\";;\n", {{"k", "v"}}},
        ParseCase{"EmptyTextKept", "\"blank\" = \"\";\n", {{"blank", ""}}},
        // The file's end: a last byte that is not a line feed belongs to the text.
        ParseCase{"LastLineWithoutLineFeedKeepsItsLastByte", "\"a\" = \"1\";\nok = OK", {{"a", "1"}, {"ok", "OK"}}},
        ParseCase{"CarriageReturnsBeforeLineFeedsDropped", "ok = OK\r\n\"b\" = \"2\";\r\n", {{"ok", "OK"}, {"b", "2"}}},
        ParseCase{"EmptyFile", "", {}},
        ParseCase{"OnlyALineFeed", "\n", {}},
        ParseCase{"OneByte", "x", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Lookups through the fixture texts, with the language of the test.
class LocalizedTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // FileUtils is one object for the whole process, so its root and search paths are saved here
    // and put back in TearDown.
    savedRoot = files().getAssetRoot();
    savedPaths = files().getSearchPaths();
    files().setAssetRoot(progress_test::fixture("assets"));
    files().setSearchPaths({});
    // Without this, texts loaded by an earlier test would answer the lookups and useLanguage would
    // have no effect.
    LocalizedTextTable::shared().clear();
  }
  void TearDown() override {
    // Keeps the fixture texts from answering lookups in tests that run later.
    LocalizedTextTable::shared().clear();
    files().setAssetRoot(savedRoot);
    files().setSearchPaths(savedPaths);
    engine::Application::getInstance().setLanguage("");
  }
  static engine::FileUtils& files() { return engine::FileUtils::getInstance(); }
  static void useLanguage(const std::string& language) { engine::Application::getInstance().setLanguage(language); }

  std::string savedRoot;
  std::vector<std::string> savedPaths;
};

TEST_F(LocalizedTextTest, EnglishTextsWithLineBreaksAndTheLastLineWhole) {
  useLanguage("en");
  EXPECT_EQ(LocalizedText("heart_full"), "Full");
  EXPECT_EQ(LocalizedText("level_number"), "Level %d");
  // The line break comes back as a real line feed, while %d stays as it is for the caller to fill
  // in.
  EXPECT_EQ(LocalizedText("game_win_level"), "Level %d cleared!\nWell done");
  EXPECT_EQ(LocalizedText("ok"), "OK");
}

TEST_F(LocalizedTextTest, ChineseTextsFromAFileWithCarriageReturns) {
  useLanguage("zh");
  // The exact comparison also shows that no carriage return is left at the end of the text.
  EXPECT_EQ(LocalizedText("heart_full"), "已满");
  EXPECT_EQ(LocalizedText("level_number"), "第%d关");
}

// The second useLanguage comes after the table is filled, so it changes nothing: lookups do not
// compare the loaded language with the current one.
TEST_F(LocalizedTextTest, TheFirstLoadedLanguageHoldsForTheProcess) {
  useLanguage("zh");
  EXPECT_EQ(LocalizedText("heart_full"), "已满");
  useLanguage("en");
  EXPECT_EQ(LocalizedText("heart_full"), "已满");
}

// The key itself is the fallback, so a missing text shows up on screen as its key, and an empty
// key gives an empty text.
TEST_F(LocalizedTextTest, AMissingKeyShowsTheKey) {
  useLanguage("en");
  EXPECT_EQ(LocalizedText("no_such_key"), "no_such_key");
  EXPECT_EQ(LocalizedText(""), "");
}

TEST_F(LocalizedTextTest, AMissingFileShowsKeysAndIsTriedAgain) {
  files().setAssetRoot(progress_test::fixture("nowhere"));
  progress_test::LogCapture errors(engine::LogLevel::Error);
  useLanguage("en");
  EXPECT_EQ(LocalizedText("heart_full"), "heart_full");
  EXPECT_EQ(LocalizedText("ok"), "ok");
  EXPECT_EQ(errors.lines.size(), 1u) << errors.all();  // said once, not at every lookup
  EXPECT_TRUE(errors.mentions("share/local/Localized_en")) << errors.all();

  // A failed load is not final: once the root is right, the next lookup reads the file without a
  // clear() in between.
  files().setAssetRoot(progress_test::fixture("assets"));
  EXPECT_EQ(LocalizedText("heart_full"), "Full");
}

// Languages without a file of their own, such as fr, and an empty language share the English file.
TEST(LocalizedTextFiles, ChineseOnlyForZh) {
  EXPECT_EQ(LocalizedTextTable::fileNameFor("zh"), "Localized_zh");
  EXPECT_EQ(LocalizedTextTable::fileNameFor("en"), "Localized_en");
  EXPECT_EQ(LocalizedTextTable::fileNameFor("fr"), "Localized_en");
  EXPECT_EQ(LocalizedTextTable::fileNameFor(""), "Localized_en");
}

}  // namespace

namespace {

// The device language as the texts and analytics see it, from the host's locale names.
TEST(DeviceLanguage, LocalesWithoutALanguageReadAsEnglish) {
  engine::Application& app = engine::Application::getInstance();
  // The language is the part before the first separator, so zh_CN.UTF-8 gives zh and de_DE@euro
  // gives de. C and POSIX name no language and read as en, and C.UTF-8 shows that this also holds
  // with an encoding attached.
  const std::pair<const char*, const char*> cases[] = {{"zh_CN.UTF-8", "zh"}, {"zh-Hant", "zh"}, {"en_GB", "en"},
                                                       {"fr", "fr"},          {"C.UTF-8", "en"}, {"C", "en"},
                                                       {"POSIX", "en"},       {"de_DE@euro", "de"}};
  for (const auto& [locale, language] : cases) {
    app.setLanguage(locale);
    EXPECT_EQ(app.getCurrentLanguage(), language) << locale;
  }
  // The application object is shared, so the last locale of the table must not stay set for later
  // tests.
  app.setLanguage("");
}

}  // namespace
