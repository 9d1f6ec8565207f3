// GuideTable: the tutorial's fixed steps and the reading of one step.
#include "board/GuideTable.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>

namespace {

// Holds the tutorial's steps as a sparse, sorted list of short texts and turns them into
// GuideItems in two stages. stepEntry maps a guide and a step to a table index and entry finds its
// text by binary search, giving null for a gap; GuideItem::parse then splits that text into its
// eleven numbers. The search depends on the list's order, which is checked at compile time, while
// the texts themselves are checked when they are parsed.
struct Entry {
  int index;
  const char* text;
};

// Present entries only, by table index (guide g step s is (g - 1) * 5 + s). Steps with a hand or a
// window first show a move; the others are a text (and picture) closed by a tap.
constexpr Entry kEntries[] = {
    {0, "1,6,6,1,1,6,4,2,3,1,0"},
    {1, "1,5,4,1,1,5,3,2,3,2,0"},
    {2, "1,4,2,2,1,3,2,3,2,3,0"},
    {3, "0,0,0,0,0,0,0,0,0,4,0"},
    {5, "1,6,6,1,1,6,4,2,4,5,1"},
    {6, "0,0,0,0,1,6,4,1,1,6,1"},
    {7, "1,6,3,2,1,5,3,3,2,7,1"},
    {8, "0,0,0,0,0,0,0,0,0,8,0"},
    {10, "0,0,0,0,0,0,0,0,0,9,0"},
    {11, "1,3,4,1,1,1,3,4,3,10,0"},
    {12, "1,3,2,2,1,2,2,3,2,11,0"},
    {15, "1,5,3,2,1,5,3,1,2,12,0"},
    {20, "1,3,2,2,1,1,2,5,2,13,0"},
    {21, "1,3,2,2,1,3,2,1,2,14,0"},
    {22, "0,0,0,0,0,0,0,0,0,15,0"},
    {25, "0,0,0,0,1,2,3,5,6,16,1"},
    {26, "1,5,6,1,1,5,5,2,3,17,1"},
    {27, "0,0,0,0,1,3,4,3,4,18,1"},
    {30, "0,0,0,0,0,0,0,0,0,38,0"},
    {40, "0,0,0,0,1,4,1,1,3,19,0"},
    {41, "1,3,2,2,1,2,2,3,2,20,0"},
    {42, "0,0,0,0,1,5,2,1,7,21,1"},
    {90, "0,0,0,0,0,0,0,0,0,39,0"},
    {200, "0,0,0,0,0,0,0,0,0,22,0"},
    {220, "0,0,0,0,0,0,0,0,0,23,0"},
    {290, "0,0,0,0,0,0,0,0,0,39,0"},
    {365, "0,0,0,0,0,0,0,0,0,39,0"},
    {450, "0,0,0,0,0,0,0,0,0,24,0"},
    {495, "0,0,0,0,0,0,0,0,0,39,0"},
    {575, "0,0,0,0,0,0,0,0,0,39,0"},
    {600, "0,0,0,0,0,0,0,0,0,25,0"},
    {640, "0,0,0,0,0,0,0,0,0,26,0"},
    {700, "0,0,0,0,0,0,0,0,0,27,0"},
    {735, "0,0,0,0,0,0,0,0,0,39,0"},
    {800, "0,0,0,0,0,0,0,0,0,28,0"},
    {820, "0,0,0,0,0,0,0,0,0,200,0"},
    {850, "0,0,0,0,0,0,0,0,0,29,0"},
    {895, "0,0,0,0,0,0,0,0,0,39,0"},
    {1000, "0,0,0,0,0,0,0,0,0,30,0"},
    {1001, "1,6,5,2,1,5,5,3,2,31,0"},
    {1002, "0,0,0,0,0,0,0,0,0,32,0"},
    {1025, "0,0,0,0,0,0,0,0,0,33,0"},
    {1065, "0,0,0,0,0,0,0,0,0,34,0"},
    {1080, "0,0,0,0,0,0,0,0,0,43,0"},
    {1100, "0,0,0,0,0,0,0,0,0,35,0"},
    {1140, "0,0,0,0,0,0,0,0,0,39,0"},
    {1200, "0,0,0,0,0,0,0,0,0,36,0"},
    {1255, "0,0,0,0,0,0,0,0,0,39,0"},
    {1385, "0,0,0,0,0,0,0,0,0,39,0"},
    {1400, "0,0,0,0,0,0,0,0,0,37,0"},
    {1495, "0,0,0,0,0,0,0,0,0,39,0"},
    {1600, "0,0,0,0,0,0,0,0,0,40,0"},
    {1700, "0,0,0,0,0,0,0,0,0,41,0"},
    {1800, "0,0,0,0,0,0,0,0,0,42,0"},
    {1900, "0,0,0,0,0,0,0,0,0,44,0"},
    {5000, "0,0,0,0,0,0,0,0,0,1001,0"},
    {5005, "0,0,0,0,0,0,0,0,0,1002,0"},
    {5010, "0,0,0,0,0,0,0,0,0,1003,0"},
};

constexpr bool sortedByIndex() {
  for (size_t i = 1; i < std::size(kEntries); ++i) {
    // Equal neighbours fail as well, so an index listed twice stops the build instead of hiding
    // one of its texts.
    if (kEntries[i - 1].index >= kEntries[i].index) return false;
  }
  return true;
}
static_assert(sortedByIndex(), "guide entries must be listed by index, each once");
// Since the list is sorted, checking the last index covers them all. An entry beyond the limit
// could not be reached, because entry() refuses such an index.
static_assert(kEntries[std::size(kEntries) - 1].index < GuideTable::kEntryCount, "guide entry past the table");

}  // namespace

// Accepts exactly eleven integers with single commas between them and no spaces. A missing or
// extra value, or trailing text, gives nullopt, and GuideLayer::next then ends the guide.
std::optional<GuideItem> GuideItem::parse(std::string_view text) {
  std::array<int, 11> values{};
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) {
      if (at == end || *at != ',') return std::nullopt;
      ++at;
    }
    const auto [next, error] = std::from_chars(at, end, values[i]);
    // The error covers both text that is not a number and a number too large for int.
    if (error != std::errc() || next == at) return std::nullopt;
    at = next;
  }
  if (at != end) return std::nullopt;
  GuideItem item;
  // Only 1 turns a flag on. The other values are taken as they are, without a range check, so a
  // wrong cell in the table goes straight to the screen.
  item.handVisible = values[0] == 1;
  item.handX = values[1];
  item.handY = values[2];
  item.handState = values[3];
  item.clipVisible = values[4] == 1;
  item.clipX = values[5];
  item.clipY = values[6];
  item.clipWidth = values[7];
  item.clipHeight = values[8];
  item.textId = values[9];
  item.boxPosition = values[10];
  return item;
}

namespace GuideTable {

const char* entry(int index) {
  if (index < 0 || index >= kEntryCount) return nullptr;
  // The search gives the first entry at or after `index`, which may be a different one: 4 is not
  // listed and lands on 5. Hence the test for equality, made after the test for the end.
  const auto found = std::lower_bound(std::begin(kEntries), std::end(kEntries), index,
                                      [](const Entry& e, int wanted) { return e.index < wanted; });
  return found != std::end(kEntries) && found->index == index ? found->text : nullptr;
}

const char* stepEntry(int guide, int step) {
  // The step's limit keeps one guide from running into the next: step 5 of guide 1 would be index
  // 5, the first step of guide 2. Guide 1001 starts at 1000 * 5 = 5000.
  if (guide < 1 || step < 0 || step >= kStepsPerGuide) return nullptr;
  return entry((guide - 1) * kStepsPerGuide + step);
}

}  // namespace GuideTable
