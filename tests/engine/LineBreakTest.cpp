// Line breaking of CJK text: closing punctuation never starts a line and an opening bracket never
// ends one, and breaking neither loses nor adds a character.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "TrueTypeText.h"
#include "Utf8.h"

using namespace engine;

namespace {

struct BreakCase {
  const char* name;
  const char* text;
  int maxWidthPx;  // a CJK character at 20 px is 20 px wide: 45 px hold two
};
// Shows the case by its name in test output.
inline void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class LineBreak : public ::testing::TestWithParam<BreakCase> {
 protected:
  void SetUp() override {
    if (!TTF_WasInit()) {
      ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    }
    m_primary = ttf::openFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 20);
    m_fallback = ttf::fallbackFont(20);
    if (!m_primary || !m_fallback) GTEST_SKIP() << "the sans or the CJK fallback font is not installed";
  }
  TTF_Font* m_primary = nullptr;
  TTF_Font* m_fallback = nullptr;
};

std::string textOf(const ttf::Line& line) {
  std::string text;
  for (const ttf::Run& run : line.runs) text += run.utf8;
  return text;
}

TEST_P(LineBreak, PunctuationStaysWithItsCharacterAndNothingIsLost) {
  const BreakCase& c = GetParam();
  const std::vector<char32_t> text = utf8::decode(c.text);
  const ttf::TextBlock block = ttf::layoutText(text, m_primary, m_fallback, c.maxWidthPx);
  ASSERT_GE(block.lines.size(), 2u) << "the case must wrap";
  std::string joined;
  for (const ttf::Line& line : block.lines) {
    const std::vector<char32_t> cps = utf8::decode(textOf(line));
    ASSERT_FALSE(cps.empty());
    EXPECT_EQ(std::u32string_view(U"。，、！？）」").find(cps.front()), std::u32string_view::npos)
        << "a line starts with closing punctuation: " << textOf(line);
    EXPECT_EQ(std::u32string_view(U"（「“").find(cps.back()), std::u32string_view::npos)
        << "a line ends with an opening bracket: " << textOf(line);
    joined += textOf(line);
  }
  std::string expected = c.text;
  std::erase(expected, ' ');  // the spaces a line ends on are dropped
  EXPECT_EQ(joined, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cjk, LineBreak,
    ::testing::Values(BreakCase{"FullStopAfterTheLineIsFull", "你好。世界", 45},
                      BreakCase{"CommaAndFullStop", "你好，世界。再见！", 45},
                      BreakCase{"QuotedWords", "他说「你好」", 45},
                      BreakCase{"OpeningBracketAtTheLineEnd", "你（好）世界", 65},
                      BreakCase{"LatinThenFullStop", "Level 5。再见", 60}),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

}  // namespace
