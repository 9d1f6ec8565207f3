// Localized formats filled without printf: markers in order, stray markers harmless.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "services/TextFormat.h"

namespace {

// Each row gives a format, its values and the expected text, and one parameterized test runs
// formatText() over them all.
struct FormatCase {
  const char* name;
  std::string format;
  std::vector<std::string> values;
  std::string expected;
};
inline void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class TextFormatTable : public testing::TestWithParam<FormatCase> {};

TEST_P(TextFormatTable, FillsMarkersInOrder) {
  EXPECT_EQ(formatText(GetParam().format, GetParam().values), GetParam().expected);
}

// Only %d and %s take a value. In "%d of %d" with one value, the second marker becomes empty,
// leaving "1 of " with its space. %x and %n are copied and use nothing up, so "4" goes to %d. A
// surplus value is ignored, and a lone % at the end stays.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextFormatTable,
    testing::Values(FormatCase{"OneNumber", "Level %d", {"12"}, "Level 12"},
                    FormatCase{"TextAndNumber", "%s: %d", {"Target", "5000"}, "Target: 5000"},
                    FormatCase{"Chinese", "第%d关", {"7"}, "第7关"},
                    FormatCase{"PercentSign", "100%% sure, %d", {"3"}, "100% sure, 3"},
                    FormatCase{"MarkerWithoutValue", "%d of %d", {"1"}, "1 of "},
                    FormatCase{"NoMarker", "Coins", {"9"}, "Coins"},
                    FormatCase{"OtherPrintfMarkersStayText", "%x %n %d", {"4"}, "%x %n 4"},
                    FormatCase{"TrailingPercent", "50%", {}, "50%"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
