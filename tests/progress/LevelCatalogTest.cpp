// LevelCatalog: how a stage record fills a LevelItem, malformed records, the star rule, loading once.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>

#include "engine/FileUtils.h"
#include "progress/GameData.h"
#include "progress/LevelCatalog.h"
#include "progress/ProgressTestSupport.h"

namespace {

// A record element with the nine fields; the texts go in as written.
std::string record(const std::string& stageid, const std::string& fruit, const std::string& candy,
                   const std::string& move = "25", const std::string& passtype = "5",
                   const std::string& candynum = "5") {
  // The three star scores are fixed, so every filled row expects 3000, 6000 and 9000 at indexes 2
  // to 4. Nothing is escaped, which lets a row pass "&#56;" and have the XML parser turn it into
  // "8".
  return "<stage><stageid>" + stageid + "</stageid><move>" + move +
         "</move><onestar>3000</onestar><twostar>6000</twostar><threestar>9000</threestar><passtype>" + passtype +
         "</passtype><fruit>" + fruit + "</fruit><candy>" + candy + "</candy><candynum>" + candynum +
         "</candynum></stage>";
}

std::string document(const std::string& records) { return "<?xml version=\"1.0\"?>\n<stages>" + records + "</stages>"; }

// The count is kept apart from the items because a failed parse returns -1, which an empty list
// alone could not tell from a document without records.
struct Parsed {
  int count = 0;
  std::vector<std::unique_ptr<LevelItem>> items;
};

// LevelCatalog::parse hands back raw pointers, and the loop moves each into a unique_ptr, so a
// test that stops at a failed ASSERT still frees its items.
Parsed parse(const std::string& xml) {
  std::vector<LevelItem*> raw;
  Parsed out;
  out.count = LevelCatalog::parse(xml, raw, "test.xml");
  for (LevelItem* item : raw) out.items.emplace_back(item);
  return out;
}

using Fields = std::array<int32_t, LevelItem::kFieldCount>;

// One row of the fill table: a single record and the whole array it must produce, in index order.
// Fields the record does not set are expected to be 0.
struct FillCase {
  const char* name;
  std::string xml;
  Fields expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FillCase. Without it a failure would print the row in GoogleTest's generic form instead of by
// its name.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class CatalogFillTest : public ::testing::TestWithParam<FillCase> {};

// The candy list is a count followed by pairs, and the pairs are spread over two blocks. For
// "2,3,20,7,4" the count 2 goes to index 8, the first numbers of the pairs (3 and 7) to indexes 9
// and 10, and the second numbers (20 and 4) to 13 and 14. Four pairs fill 9 to 12 and 13 to 16,
// the most a record may hold.
TEST_P(CatalogFillTest, FillsTheTwentyOneFields) {
  const FillCase& c = GetParam();
  Parsed parsed = parse(document(c.xml));
  ASSERT_EQ(parsed.count, 1);
  // Both checks are ASSERTs because the next line reads items[0], which must exist.
  ASSERT_EQ(parsed.items.size(), 1u);
  // Comparing the whole array also catches a value written to an index that should have stayed 0.
  EXPECT_EQ(parsed.items[0]->data, c.expected);
}

// index:                 0   1     2     3     4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20
INSTANTIATE_TEST_SUITE_P(
    Catalogue, CatalogFillTest,
    ::testing::Values(
        FillCase{"TwoCollectTargets", record("12", "0,0", "2,3,20,7,4"),
                 Fields{12, 25, 3000, 6000, 9000, 5, 0, 0, 2, 3, 7, 0, 0, 20, 4, 0, 0, 0, 0, 0, 5}},
        FillCase{"CandyOnlyZero", record("3", "0,0", "0", "20", "1", "4"),
                 Fields{3, 20, 3000, 6000, 9000, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4}},
        FillCase{"FruitWithTwoCommas", record("4", "3,,", "0", "30", "3"),
                 Fields{4, 30, 3000, 6000, 9000, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}},
        FillCase{"OneTarget", record("5", "0,0", "1,5,12"),
                 Fields{5, 25, 3000, 6000, 9000, 5, 0, 0, 1, 5, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 5}},
        FillCase{"FourTargets", record("6", "1,2", "4,1,10,2,20,3,30,4,40"),
                 Fields{6, 25, 3000, 6000, 9000, 5, 1, 2, 4, 1, 2, 3, 4, 10, 20, 30, 40, 0, 0, 0, 5}},
        FillCase{"AtoiRulesBlanksSignsAndTrailingText", record("  7x", " 2 , 5", "1, 6 ,-3", "+18abc", "", "4."),
                 Fields{7, 18, 3000, 6000, 9000, 0, 2, 5, 1, 6, 0, 0, 0, -3, 0, 0, 0, 0, 0, 0, 4}},
        FillCase{"EntitiesAreProcessedAndBlanksKept", record("&#56;", "0,0", "0", " &#50;5 "),
                 Fields{8, 25, 3000, 6000, 9000, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}},
        FillCase{"ExtraItemsAfterTheTargetsAreIgnored", record("9", "1,1,9", "1,2,3,4,5"),
                 Fields{9, 25, 3000, 6000, 9000, 5, 1, 1, 1, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 5}},
        FillCase{"HugeNumberSaturates", record("10", "0,0", "0", "99999999999"),
                 Fields{10, INT32_MAX, 3000, 6000, 9000, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

// The middle record sits in a <level> element instead of <stage>, and an XML comment comes before
// the first one. Neither may shift the positions, since a level is later looked up by its position
// in the list.
TEST(Catalogue, RecordsKeepFileOrderWhateverTheirElementNames) {
  Parsed parsed = parse(document("<!-- level zero holds position 0 -->" + record("0", "0,0", "0") +
                                 "<level><stageid>1</stageid><move>20</move><onestar>1</onestar><twostar>2</twostar>"
                                 "<threestar>3</threestar><passtype>1</passtype><fruit>0,0</fruit><candy>0</candy>"
                                 "<candynum>4</candynum></level>" +
                                 record("2", "0,0", "0")));
  // The loop below indexes three items, so a wrong count has to end the test here.
  ASSERT_EQ(parsed.count, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(parsed.items[i]->getStageId(), i);
  // The other two records take the default of 25 moves, so 20 shows that the values came from the
  // <level> element itself.
  EXPECT_EQ(parsed.items[1]->getMoves(), 20);
}

struct MalformedCase {
  const char* name;
  std::string bad;      // the record in the middle
  const char* because;  // what the error line says
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class CatalogMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

// The bad record stands between two good ones, so the test shows both that reading goes on after
// it and that nothing half filled is left in the list.
TEST_P(CatalogMalformedTest, SkipsTheRecordNamingItAndLoadsTheRest) {
  const MalformedCase& c = GetParam();
  // The capture has to exist before the parse, or the error line would be logged unseen.
  progress_test::LogCapture errors(engine::LogLevel::Error);
  Parsed parsed = parse(document(record("1", "0,0", "0") + c.bad + record("3", "0,0", "0")));
  ASSERT_EQ(parsed.count, 2);
  EXPECT_EQ(parsed.items[0]->getStageId(), 1);
  EXPECT_EQ(parsed.items[1]->getStageId(), 3);
  // One bad record gives exactly one error line, so a second complaint about the same record fails
  // the test.
  ASSERT_EQ(errors.lines.size(), 1u) << errors.all();
  // Records are numbered from 0, so the middle one is record 1 while its stageid is 2. The bracket
  // is left open in the searched text, leaving whatever follows the id free.
  EXPECT_TRUE(errors.mentions("test.xml: record 1 (stageid 2")) << errors.all();
  EXPECT_TRUE(errors.mentions(c.because)) << errors.all();
}

// Cuts the first such element out, tags included. The 3 counts the "</" and ">" around the name:
// for "move" the closing tag is 4 + 3 = 7 characters. Searching with the brackets keeps "candy"
// from matching "<candynum>". The element must be in the text, because the positions found are
// used unchecked.
std::string without(const std::string& xml, const std::string& element) {
  const size_t open = xml.find("<" + element + ">");
  const size_t close = xml.find("</" + element + ">");
  return xml.substr(0, open) + xml.substr(close + element.size() + 3);
}

// Each row breaks one rule. "5,1,1,2,2,3,3,4,4,5,5" carries all ten numbers its count asks for, so
// only the limit of four targets can refuse it. "2,3,20,7" announces two targets, which need four
// numbers, and three follow.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, CatalogMalformedTest,
    ::testing::Values(MalformedCase{"MissingMove", without(record("2", "0,0", "0"), "move"), "missing <move>"},
                      MalformedCase{"MissingCandyNum", without(record("2", "0,0", "0"), "candynum"),
                                    "missing <candynum>"},
                      MalformedCase{"FruitWithOneNumber", record("2", "4", "0"), "<fruit> needs two numbers"},
                      MalformedCase{"EmptyCandy", record("2", "0,0", ""), "<candy> is empty"},
                      MalformedCase{"FiveTargets", record("2", "0,0", "5,1,1,2,2,3,3,4,4,5,5"), "(0 to 4 allowed)"},
                      MalformedCase{"NegativeTargets", record("2", "0,0", "-1"), "(0 to 4 allowed)"},
                      MalformedCase{"TooFewTargetNumbers", record("2", "0,0", "2,3,20,7"),
                                    "holds 3 numbers after the count"}),
    [](const auto& info) { return std::string(info.param.name); });

// A document that cannot be read as XML is told apart from one with bad records: the result is -1,
// not a count of 0, and no item is handed out.
TEST(Catalogue, ADocumentThatIsNotXmlLoadsNothing) {
  progress_test::LogCapture errors(engine::LogLevel::Error);
  for (const std::string& xml : {std::string("<stages><stage>"), std::string(""), std::string("plain text")}) {
    Parsed parsed = parse(xml);
    EXPECT_EQ(parsed.count, -1) << xml;
    EXPECT_TRUE(parsed.items.empty());
  }
  EXPECT_TRUE(errors.mentions("test.xml")) << errors.all();
}

// Each comma ends an item, and the text after the last comma counts only when it is not empty. In
// "3,," the first comma ends "3", the second ends an empty item, and nothing is left, so there are
// two items. The same text as a fruit list gives 3 and 0 in the table above.
TEST(Catalogue, ListsSplitOnEveryComma) {
  using List = std::vector<std::string>;
  EXPECT_EQ(LevelCatalog::splitList("3,,"), (List{"3", ""}));
  EXPECT_EQ(LevelCatalog::splitList(",1"), (List{"", "1"}));
  EXPECT_EQ(LevelCatalog::splitList("1,2,"), (List{"1", "2"}));
  EXPECT_EQ(LevelCatalog::splitList("7"), (List{"7"}));
  // An empty text gives no items at all, not one empty item.
  EXPECT_EQ(LevelCatalog::splitList(""), List{});
}

struct StarCase {
  int score;
  int stars;
};

void PrintTo(const StarCase& c, std::ostream* os) { *os << "score " << c.score; }

class StarRuleTest : public ::testing::TestWithParam<StarCase> {};

// The thresholds are set by hand, so the rule is tested without any XML. The member and the static
// form must agree for every score.
TEST_P(StarRuleTest, AScoreEqualToAThresholdEarnsThatStar) {
  LevelItem item;
  item[LevelItem::kOneStar] = 3000;
  item[LevelItem::kTwoStar] = 6000;
  item[LevelItem::kThreeStar] = 9000;
  EXPECT_EQ(item.getStars(GetParam().score), GetParam().stars);
  EXPECT_EQ(LevelItem::starsFor(&item, GetParam().score), GetParam().stars);
  // The static form accepts a missing item and gives no stars, even for a score of 250000.
  EXPECT_EQ(LevelItem::starsFor(nullptr, GetParam().score), 0);
}

// The scores lie on each threshold and one below it: 2999 earns nothing and 3000 the first star.
// The score becomes part of the test name, so it must be unique in the table and not negative, as
// a minus sign is not allowed there.
INSTANTIATE_TEST_SUITE_P(Catalogue, StarRuleTest,
                         ::testing::Values(StarCase{0, 0}, StarCase{2999, 0}, StarCase{3000, 1}, StarCase{5999, 1},
                                           StarCase{6000, 2}, StarCase{8999, 2}, StarCase{9000, 3},
                                           StarCase{250000, 3}),
                         [](const auto& info) { return "Score" + std::to_string(info.param.score); });

// The shipped catalogue: read once per process, every level 1..400 present with its own number.
TEST(Catalogue, TheShippedCatalogueLoadsOnceWithLevelsOneToFourHundred) {
  GameData* data = GameData::getInstance();
  // GameData is shared by the whole process, so levels left by an earlier test would keep loadOnce
  // from reading the file.
  data->clearLevels();
  progress_test::LogCapture errors(engine::LogLevel::Error);
  const size_t first = LevelCatalog::loadOnce();
  EXPECT_TRUE(errors.lines.empty()) << errors.all();
  // Position 0 is taken too, so reaching level 400 by position needs at least 401 items.
  ASSERT_GE(first, 401u);
  EXPECT_EQ(LevelCatalog::loadOnce(), first);  // a second visit to the main menu
  // The list itself must not have grown either: a second read that appended would double it.
  EXPECT_EQ(data->levels().size(), first);
  for (int level = 1; level <= 400; ++level) {
    // The lookup goes by position while the check below compares the record's own stageid, so a
    // skipped or swapped record shows up as a mismatch from that level on.
    const LevelItem* item = data->getLevelItem(level);
    ASSERT_NE(item, nullptr) << level;
    EXPECT_EQ(item->getStageId(), level);
    if (item->getPassType() != LevelItem::kPassTime) {  // time levels run on a clock instead of moves
      EXPECT_GT(item->getMoves(), 0) << level;
    }
    // Equal thresholds are allowed, falling ones are not.
    EXPECT_LE(item->getOneStarScore(), item->getTwoStarScore()) << level;
    EXPECT_LE(item->getTwoStarScore(), item->getThreeStarScore()) << level;
  }
  EXPECT_EQ(data->getLevelItem(-1), nullptr);
  // The count is one past the last valid position, so together with -1 this covers both ends of
  // the range.
  EXPECT_EQ(data->getLevelItem(static_cast<int>(first)), nullptr);
  // Leaves the shared catalogue empty for whichever test runs next in this process.
  data->clearLevels();
}

// A file that cannot be opened gives the same -1 as one that is not XML, and the error line names
// the path that was asked for.
TEST(Catalogue, AMissingStageFileLoadsNothingAndSaysSo) {
  std::vector<LevelItem*> items;
  progress_test::LogCapture errors(engine::LogLevel::Error);
  EXPECT_EQ(LevelCatalog::load("share/no-such-stage.xml", items), -1);
  EXPECT_TRUE(items.empty());
  EXPECT_TRUE(errors.mentions("share/no-such-stage.xml")) << errors.all();
}

}  // namespace
