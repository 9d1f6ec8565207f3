// The end-of-level bonus through whole levels: the player's last swap, the refill and the real end of
// turn lead into the final clearing, the drops of ice and collect levels and the stripes of fruit levels,
// on the virtual clock, until the level is decided.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "board/EndBonusSupport.h"
#include "engine/Director.h"

namespace {

using bonustest::EndBonusTest;
using bonustest::LogCapture;
using bonustest::Rules;
using bonustest::labelText;
using engine::Director;

// The index of the first line starting with `start` at or after `from`, or -1.
int findLine(const std::vector<std::string>& lines, const std::string& start, int from = 0) {
  for (int i = std::max(from, 0); i < static_cast<int>(lines.size()); ++i) {
    if (lines[i].rfind(start, 0) == 0) return i;
  }
  return -1;
}

TEST_F(EndBonusTest, ScoreLevelOutOfMovesSetsOffItsSpecialsOnceAndEnds) {
  Rules rules;
  rules.moves = 1;
  rules.oneStar = 100;
  GameScene* s = play(rules, {"1 1 2 1 5 6", "4s 3 5 6 2h 3"});
  ASSERT_NE(s, nullptr);
  LogCapture log;
  bool bannerSeen = false;
  ASSERT_TRUE(swapAndFinish(
      s, 2, 0, 3, 0, [&] { bannerSeen |= s->display.topLayer->getChildByName("awardBanner") != nullptr; }));
  EXPECT_TRUE(bannerSeen);
  EXPECT_EQ(log.count("popS x: "), 1);
  EXPECT_EQ(log.count("popH x: "), 1);
  EXPECT_EQ(specialsOnBoard(s), 0);
  EXPECT_EQ(s->goals.leftStep, 0);
  EXPECT_TRUE(s->outcome.finished);
  EXPECT_TRUE(s->outcome.levelWon);
  // The clearing ran once: the end of turn after it found the bonus spent and let the finish decide.
  EXPECT_EQ(log.count("popAllPower fired: "), 1);
}

TEST_F(EndBonusTest, TimeUpWithASpecialOnTheBoardSetsItOffAndEnds) {
  Rules rules;
  rules.passtype = 4;
  rules.oneStar = 100;
  GameScene* s = play(rules, {"1 2 3 4 5 6", "2 3 4h 5 6 1"});
  ASSERT_NE(s, nullptr);
  s->goals.setScore(500);
  s->goals.setSecondsLeft(2);
  LogCapture log;
  ASSERT_TRUE(Director::getInstance().advanceUntil(
      [&] { return s->outcome.finished && Director::getInstance().isAtRest(); }, 30));
  EXPECT_EQ(log.count("popH x: "), 1);
  EXPECT_EQ(specialsOnBoard(s), 0);
  EXPECT_EQ(s->goals.lefttime, 0);
  EXPECT_TRUE(s->outcome.levelWon);
}

TEST_F(EndBonusTest, ExtraTimeAfterTheFinalClearingBringsBonusPiecesAndTheClearingBack) {
  Rules rules;
  rules.passtype = 4;
  rules.oneStar = 1000000;  // out of reach: the level is lost and the continue offer opens
  GameScene* s = play(rules, {"1 2 3+ 4 5 6", "2 3 4h 5 6 1", "3 4 5 6 1 2"});
  ASSERT_NE(s, nullptr);
  s->goals.setSecondsLeft(2);
  LogCapture log;
  Director& director = Director::getInstance();
  ASSERT_TRUE(director.advanceUntil([&] { return s->outcome.finished && director.isAtRest(); }, 30));
  EXPECT_EQ(log.count("popH x: "), 1);
  EXPECT_FALSE(s->outcome.levelWon);

  s->addStep(5);
  EXPECT_FALSE(s->outcome.awarding);
  const int seconds = s->goals.lefttime;
  Candy* bonus = s->candyAt(2, 0);
  ASSERT_NE(bonus, nullptr);
  ASSERT_EQ(bonus->power, -1);
  s->removeCandy(2, 0);
  EXPECT_EQ(s->goals.lefttime, seconds + 5) << "a bonus piece adds its time again once the level goes on";

  s->candyAt(0, 0)->setType(1, Power::kColumnStripe);
  ASSERT_TRUE(director.advanceUntil([&] { return s->outcome.finished && director.isAtRest(); }, 60));
  EXPECT_EQ(log.count("popS x: "), 1) << "the second ending clears the specials then on the board";
  EXPECT_EQ(specialsOnBoard(s), 0);
}

struct DropCase {
  const char* name;
  Rules rules;
  std::vector<std::string> rows;
  std::vector<std::string> ice;
  int drops;  // moves left after the swap
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

// The swap (2,0) <-> (3,0) lines up the three pieces of colour 1 at the bottom left.
const std::vector<std::string> kDropRows = {"1 1 2 1 5 6 4", "4 3 5 6 2 3 5", "5 6 4 3 1 2 6"};

const DropCase kDropCases[] = {
    {"IceClearedWithSevenMovesLeft", {2, 8, 100, "0,0", "0"}, kDropRows, {"1"}, 7},
    {"CollectDoneWithFourMovesLeft", {5, 5, 100, "0,0", "1,1,3"}, kDropRows, {}, 4},
    // The final clearing's colour bomb takes no move: all seven still drop after it.
    {"IceClearedWithAColourBombLeft",
     {2, 8, 100, "0,0", "0"},
     {"1 1 2 1 5 6 4", "4 3 5 6 2 3 5", "5 6 4 3 1 2 6c"},
     {"1"},
     7},
};

class AwardDropTest : public EndBonusTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(AwardDropTest, EveryMoveLeftDropsOnADifferentOccupiedCellForThreeThousandPoints) {
  const DropCase& c = GetParam();
  GameScene* s = play(c.rules, c.rows, c.ice);
  ASSERT_NE(s, nullptr);
  LogCapture log;
  bool bannerSeen = false;
  std::set<int> cells;
  bool allOnOccupiedCells = true;
  int mostAtOnce = 0;
  std::optional<int> scoreAtDrop, scoreAfterDrops;
  ASSERT_TRUE(swapAndFinish(s, 2, 0, 3, 0, [&] {
    bannerSeen |= s->display.topLayer->getChildByName("awardBanner") != nullptr;
    const std::vector<Candy*> now = markers(s);
    if (!now.empty() && !scoreAtDrop) {
      scoreAtDrop = s->goals.score;
      for (const Candy* marker : now) {
        cells.insert(marker->getIdx());
        allOnOccupiedCells &= s->candyAt(marker->getX(), marker->getY()) != nullptr;
      }
      EXPECT_EQ(s->goals.leftStep, 0) << "the moves show 0 as the markers fall";
    }
    mostAtOnce = std::max(mostAtOnce, static_cast<int>(now.size()));
    if (scoreAtDrop && now.empty() && !scoreAfterDrops) scoreAfterDrops = s->goals.score;
  }));
  EXPECT_TRUE(bannerSeen);
  EXPECT_EQ(mostAtOnce, c.drops);
  EXPECT_EQ(static_cast<int>(cells.size()), c.drops) << "each marker on a cell of its own";
  EXPECT_TRUE(allOnOccupiedCells);
  ASSERT_TRUE(scoreAtDrop && scoreAfterDrops);
  EXPECT_EQ(*scoreAfterDrops - *scoreAtDrop, c.drops * GameScene::kAwardPoints);
  EXPECT_EQ(log.count("onPowerDroped"), c.drops);
  EXPECT_EQ(s->goals.leftStep, 0);
  EXPECT_EQ(labelText(s->display.lbLeftStep), "0");
  EXPECT_TRUE(s->outcome.finished);
  EXPECT_TRUE(s->outcome.levelWon);
  // No end of turn runs while the bonus waits on its timers: from the decision that started the drops
  // to their refill (and from a final clearing's decision to its refill).
  const int firstDrop = findLine(log.lines, "onPowerDroped");
  int decided = -1;
  for (int i = findLine(log.lines, "awardTime stageType: "); i >= 0 && i < firstDrop;
       i = findLine(log.lines, "awardTime stageType: ", i + 1)) {
    decided = i;
  }
  const int refill = findLine(log.lines, "onClearResult", decided);
  ASSERT_GE(decided, 0);
  ASSERT_GT(refill, decided);
  const int nextTurn = findLine(log.lines, "GameScene::onHintHide", decided);
  EXPECT_TRUE(nextTurn < 0 || nextTurn > refill) << "an end of turn ran before the drops were done";
  const int cleared = findLine(log.lines, "popAllPower fired: ");
  if (cleared >= 0) {
    const int firstDecision = findLine(log.lines, "awardTime stageType: ");
    const int turnAfter = findLine(log.lines, "GameScene::onHintHide", firstDecision);
    EXPECT_GT(turnAfter, cleared) << "an end of turn ran before the specials went off";
  }
}

INSTANTIATE_TEST_SUITE_P(EndBonus, AwardDropTest, ::testing::ValuesIn(kDropCases),
                         [](const ::testing::TestParamInfo<DropCase>& info) { return info.param.name; });

TEST_F(EndBonusTest, FruitLevelWithFiveMovesLeftPlaysRoundsOfThreeAndTwoStripes) {
  Rules rules;
  rules.passtype = 3;
  rules.moves = 6;
  rules.oneStar = 100;
  GameScene* s = play(rules, {"1 1 2 1 5 6 4 3 2", "4 3 5 6 2 3 5 1 6", "5 6 4 3 1 2 6 4 5", "2 4 6 5 3 1 2 6 3",
                              "3 5 1 2 4 6 3 5 1"});
  ASSERT_NE(s, nullptr);
  std::vector<engine::WeakPtr<Candy>> pieces;
  for (Candy* piece : s->cells.board) {
    if (piece) pieces.emplace_back(piece);
  }
  std::map<int, int> stripesByMovesLeft;
  std::set<const Candy*> counted;
  std::vector<int> movesSeen;
  ASSERT_TRUE(swapAndFinish(s, 2, 0, 3, 0, [&] {
    if (movesSeen.empty() || movesSeen.back() != s->goals.leftStep) movesSeen.push_back(s->goals.leftStep);
    // Pieces of the board made stripes in place (a cascade's new stripe is a new piece).
    for (const engine::WeakPtr<Candy>& weak : pieces) {
      const Candy* piece = weak.get();
      if (!piece || counted.count(piece)) continue;
      if (piece->power == Power::kColumnStripe || piece->power == Power::kRowStripe) {
        counted.insert(piece);
        ++stripesByMovesLeft[s->goals.leftStep];
        EXPECT_EQ(piece->power, s->goals.leftStep % 2 == 1 ? Power::kColumnStripe : Power::kRowStripe);
      }
    }
  }));
  EXPECT_EQ(movesSeen, (std::vector<int>{6, 5, 2, 0}));
  EXPECT_EQ(stripesByMovesLeft, (std::map<int, int>{{2, 3}, {0, 2}}));
  EXPECT_TRUE(s->outcome.finished);
  EXPECT_TRUE(s->outcome.levelWon);
}

TEST_F(EndBonusTest, FruitLevelWithNoBasicPieceLeftSpendsItsMovesAndEnds) {
  Rules rules;
  rules.passtype = 3;
  rules.moves = 4;
  rules.oneStar = 100;
  // The line takes the last basic pieces, the movable blocker above goes with it; blocks remain.
  GameScene* s = play(rules, {"1 1 X B2 B2", "B2 B2 1 B2"});
  ASSERT_NE(s, nullptr);
  LogCapture log;
  ASSERT_TRUE(swapAndFinish(s, 2, 0, 2, 1));
  EXPECT_EQ(s->goals.leftStep, 0);
  EXPECT_TRUE(s->outcome.finished);
  EXPECT_TRUE(s->outcome.levelWon);
  EXPECT_LE(log.count("awardTime stageType: "), 3) << "the bonus must not come back round after round";
}

// What the player sees: the award banner over the board, then the markers falling onto their cells.
TEST_F(EndBonusTest, BannerAndFallingMarkersAreDrawn) {
  GameScene* s = play({2, 8, 100, "0,0", "0"}, kDropRows, {"1"});
  ASSERT_NE(s, nullptr);
  const std::string dir = dataDir + "/look";
  std::filesystem::create_directories(dir);
  s->swapCandy(s->candyAt(2, 0), s->candyAt(3, 0), false);
  Director& director = Director::getInstance();
  ASSERT_TRUE(director.advanceUntil(
      [&] {
        engine::Node* banner = s->display.topLayer->getChildByName("awardBanner");
        return banner && banner->getScale() >= 1.0f;
      },
      10));
  director.drawScene();
  ASSERT_TRUE(surface->screenshot(dir + "/banner.png"));
  const engine::Size window = director.getWinSize();
  const engine::Color4B centre = pixelAtDesign(window.width / 2, window.height / 2);
  EXPECT_GT(centre.a, 0);
  ASSERT_TRUE(director.advanceUntil([&] { return markers(s).size() == 7u; }, 10));
  director.advance(0.3);
  director.drawScene();
  ASSERT_TRUE(surface->screenshot(dir + "/drops.png"));
  if (const char* keep = std::getenv("LUMORA_LOOK_DIR")) {
    std::filesystem::copy_file(dir + "/banner.png", std::string(keep) + "/bonus-banner.png",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(dir + "/drops.png", std::string(keep) + "/bonus-drops.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace
