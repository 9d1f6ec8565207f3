// LevelItem: one level's rules from the stage catalogue — 21 signed integers and the star rule.
#pragma once

#include <array>
#include <cstdint>

class LevelItem {
 public:
  static constexpr int kFieldCount = 21;
  static constexpr int kMaxCollectTargets = 4;

  // What each position of `data` holds.
  enum Field : int {
    kStageId = 0,
    kMoves = 1,
    kOneStar = 2,
    kTwoStar = 3,
    kThreeStar = 4,
    kPassType = 5,
    kFruitA = 6,
    kFruitB = 7,
    kCollectCount = 8,
    kCollectCode1 = 9,    // 9..12: piece code of collect target 1..4
    kCollectAmount1 = 13, // 13..16: how many of collect target 1..4
    kCandyNum = 20,
  };

  // Goal types held in kPassType.
  enum PassType : int { kPassScore = 1, kPassIce = 2, kPassFruit = 3, kPassTime = 4, kPassCollect = 5 };

  LevelItem() = default;

  int32_t& operator[](int index) { return data[index]; }
  int32_t operator[](int index) const { return data[index]; }

  int32_t getStageId() const { return data[kStageId]; }
  int32_t getMoves() const { return data[kMoves]; }
  int32_t getOneStarScore() const { return data[kOneStar]; }
  int32_t getTwoStarScore() const { return data[kTwoStar]; }
  int32_t getThreeStarScore() const { return data[kThreeStar]; }
  int32_t getPassType() const { return data[kPassType]; }
  int32_t getFruitACount() const { return data[kFruitA]; }
  int32_t getFruitBCount() const { return data[kFruitB]; }
  int32_t getCollectTargetCount() const { return data[kCollectCount]; }
  // Target k in 0..3; 0 for a target out of range.
  int32_t getCollectCode(int k) const;
  int32_t getCollectAmount(int k) const;
  int32_t getCandyNum() const { return data[kCandyNum]; }

  // Stars a score earns on this level: 3, 2, 1 or 0 by the three thresholds (a score equal to one earns it).
  int getStars(int score) const;
  // The same rule for a record that may be missing: no record earns no star.
  static int starsFor(const LevelItem* item, int score);

  // Zero-filled when created.
  std::array<int32_t, kFieldCount> data{};
};
