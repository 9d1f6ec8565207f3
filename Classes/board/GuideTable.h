// GuideTable: the tutorial's steps, compiled into the program.
//
// The table holds 5025 entries: guide g (levels 1..1005 use their own number, the boosters 1001
// shuffle, 1002 fruit booster, 1003 hammer) owns entries (g - 1) * 5 .. (g - 1) * 5 + 4, one per
// step in order. An entry is either absent or a line of 11 comma-separated integers that
// GuideItem::parse reads.
#pragma once

#include <optional>
#include <string_view>

// One step of a guide.
struct GuideItem {
  bool handVisible = false;
  int handX = 0;
  int handY = 0;
  int handState = 0;  // 1: the hand moves to the cell on the right, 2: to the cell above
  bool clipVisible = false;
  int clipX = 0;
  int clipY = 0;
  int clipWidth = 0;
  int clipHeight = 0;
  int textId = 0;
  int boxPosition = 0;  // 0: text box near the top, 1: near the bottom

  // Reads "1,6,6,1,1,6,4,2,3,1,0"; nothing when the text is not exactly 11 integers.
  static std::optional<GuideItem> parse(std::string_view text);
  bool operator==(const GuideItem&) const = default;
};

namespace GuideTable {

inline constexpr int kEntryCount = 5025;
inline constexpr int kStepsPerGuide = 5;
inline constexpr int kShuffleGuide = 1001;
inline constexpr int kFruitGuide = 1002;
inline constexpr int kHammerGuide = 1003;
// The highest level number the level-start check opens a guide for.
inline constexpr int kLastGuidedLevel = 1005;

// The entry at a table index, or null when the entry is absent or the index is outside the table.
const char* entry(int index);
// The entry of step `step` (0-based) of guide `guide` (1-based), or null.
const char* stepEntry(int guide, int step);

}  // namespace GuideTable
