// The tutorial levels: every guide step with a hand shows a swap that makes a line with the pieces
// the level's map places, inside the step's window, and the steps play one after another on the
// board the earlier steps leave.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "assets/FixedBoard.h"
#include "assets/LevelFiles.h"

namespace {

using levels::Cell;
using levels::FixedBoard;

// The guide table's steps that point at the board, as the game's guide shows them: hand visible,
// hand x, hand y, hand state (1 right, 2 up), window visible, window x, y, width, height, text, box.
struct GuidedLevel {
  int level;
  std::vector<const char*> steps;  // in order; text-only steps left out
};

void PrintTo(const GuidedLevel& guided, std::ostream* out) { *out << "level " << guided.level; }

const GuidedLevel kGuidedLevels[] = {
    {1, {"1,6,6,1,1,6,4,2,3,1,0", "1,5,4,1,1,5,3,2,3,2,0", "1,4,2,2,1,3,2,3,2,3,0"}},
    {2, {"1,6,6,1,1,6,4,2,4,5,1", "0,0,0,0,1,6,4,1,1,6,1", "1,6,3,2,1,5,3,3,2,7,1"}},
    {3, {"1,3,4,1,1,1,3,4,3,10,0", "1,3,2,2,1,2,2,3,2,11,0"}},
    {4, {"1,5,3,2,1,5,3,1,2,12,0"}},
    {5, {"1,3,2,2,1,1,2,5,2,13,0", "1,3,2,2,1,3,2,1,2,14,0"}},
    {6, {"0,0,0,0,1,2,3,5,6,16,1", "1,5,6,1,1,5,5,2,3,17,1", "0,0,0,0,1,3,4,3,4,18,1"}},
    {9, {"0,0,0,0,1,4,1,1,3,19,0", "1,3,2,2,1,2,2,3,2,20,0", "0,0,0,0,1,5,2,1,7,21,1"}},
    {201, {"1,6,5,2,1,5,5,3,2,31,0"}},
};

struct GuideStep {
  bool hand = false;
  Cell from, to;
  bool window = false;
  int windowX = 0, windowY = 0, windowWidth = 0, windowHeight = 0;

  bool inWindow(Cell c) const {
    return c.x >= windowX && c.x < windowX + windowWidth && c.y >= windowY && c.y < windowY + windowHeight;
  }
};

GuideStep parse(const char* entry) {
  std::vector<int> v;
  std::stringstream in(entry);
  for (std::string item; std::getline(in, item, ',');) v.push_back(std::stoi(item));
  GuideStep step;
  step.hand = v[0] == 1;
  step.from = {v[1], v[2]};
  step.to = v[3] == 1 ? Cell{v[1] + 1, v[2]} : Cell{v[1], v[2] + 1};
  step.window = v[4] == 1;
  step.windowX = v[5];
  step.windowY = v[6];
  step.windowWidth = v[7];
  step.windowHeight = v[8];
  return step;
}

class TutorialSwaps : public ::testing::TestWithParam<GuidedLevel> {};

TEST_P(TutorialSwaps, EveryHandShowsASwapThatMakesALine) {
  const GuidedLevel& guided = GetParam();
  const engine::TMXMap* map = levels::allMaps()[guided.level].get();
  ASSERT_NE(map, nullptr);
  FixedBoard board(*map);
  int handSteps = 0;
  for (size_t i = 0; i < guided.steps.size(); ++i) {
    const GuideStep step = parse(guided.steps[i]);
    if (step.window) {
      for (int x = step.windowX; x < step.windowX + step.windowWidth; ++x) {
        for (int y = step.windowY; y < step.windowY + step.windowHeight; ++y) {
          EXPECT_TRUE(board.exists({x, y})) << "step " << i << ": window cell (" << x << ", " << y << ") is a hole";
        }
      }
    }
    if (!step.hand) continue;
    ++handSteps;
    ASSERT_TRUE(step.window) << "step " << i << ": a hand without a window lets every touch through";
    EXPECT_TRUE(step.inWindow(step.from) && step.inWindow(step.to))
        << "step " << i << ": the shown swap lies outside the window";
    std::string why;
    const std::string before = board.describe();
    EXPECT_TRUE(board.swap(step.from, step.to, why))
        << "step " << i << ": swap (" << step.from.x << ", " << step.from.y << ") - (" << step.to.x << ", "
        << step.to.y << ") fails: " << why << "\n" << before;
  }
  EXPECT_GT(handSteps, 0);
}

INSTANTIATE_TEST_SUITE_P(HandLevels, TutorialSwaps, ::testing::ValuesIn(kGuidedLevels),
                         [](const ::testing::TestParamInfo<GuidedLevel>& info) {
                           return "Level" + std::to_string(info.param.level);
                         });

// The model itself, on a map written here: a line is found only among known pieces, and a swap
// that makes none leaves the board as it was.
TEST(FixedBoardModel, LinesNeedKnownPiecesAndFailedSwapsChangeNothing) {
  // Row 0 (bottom): colours 1 1 2 1 on the left; the rest of the board is open.
  auto csv = [](const std::vector<int>& bottomRow, int fill) {
    std::string text;
    for (int i = 0; i < 81; ++i) {
      const int column = i % 9;
      const bool bottom = i >= 72;
      const int gid = bottom && column < static_cast<int>(bottomRow.size()) ? bottomRow[column] : fill;
      text += std::to_string(gid) + (i < 80 ? "," : "");
    }
    return text;
  };
  const std::string kMap = std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="9" height="9" tilewidth="70"
     tileheight="70" infinite="0" nextlayerid="3" nextobjectid="1">
 <tileset firstgid="1" name="t" tilewidth="70" tileheight="70" tilecount="4" columns="4">
  <image source="t.png" width="280" height="70"/>
  <tile id="1"><properties><property name="color" value="1"/></properties></tile>
  <tile id="2"><properties><property name="color" value="2"/></properties></tile>
 </tileset>
 <layer id="1" name="title" width="9" height="9"><data encoding="csv">)") +
                             csv({}, 1) + R"(</data></layer>
 <layer id="2" name="candy" width="9" height="9"><data encoding="csv">)" + csv({2, 2, 3, 2}, 0) +
                             R"(</data></layer>
</map>)";
  const auto map = engine::TMXMap::loadFromString(kMap, "model.tmx");
  ASSERT_NE(map, nullptr);
  FixedBoard board(*map);
  ASSERT_EQ(board.colour({0, 0}), 1);
  ASSERT_EQ(board.colour({2, 0}), 2);
  ASSERT_EQ(board.colour({4, 0}), FixedBoard::kUnknown);

  std::string why;
  const std::string before = board.describe();
  EXPECT_FALSE(board.swap({3, 0}, {4, 0}, why)) << why;  // 1 1 2 ? 1: the unknown piece never helps
  EXPECT_EQ(board.describe(), before);
  EXPECT_TRUE(board.swap({2, 0}, {3, 0}, why)) << why;  // 1 1 1 2
  EXPECT_EQ(board.colour({3, 0}), 2);
  EXPECT_EQ(board.colour({0, 0}), FixedBoard::kUnknown);  // cleared and refilled from the top
}

}  // namespace
