// LevelState: the running level's progress as the popups read it.
//
// Twenty-one signed 32-bit integers, one record per game screen. The screen owns it and refreshes every
// field on each GameScene::getLevelState(); a popup keeps a plain pointer and reads it when it is shown.
#pragma once

#include <array>
#include <cstdint>

class LevelState {
 public:
  static constexpr int kFieldCount = 21;
  static constexpr int kTargetSlots = 4;

  int32_t score = 0;
  int32_t oneStarScore = 0;
  int32_t iceCleared = 0;
  int32_t iceTotal = 0;
  int32_t fruitADone = 0;
  int32_t fruitBDone = 0;
  int32_t fruitATotal = 0;
  int32_t fruitBTotal = 0;
  int32_t levelType = 0;
  int32_t removedCount = 0;
  int32_t stageId = 0;
  int32_t targetCount = 0;
  std::array<int32_t, kTargetSlots> targetLeft{};
  std::array<int32_t, kTargetSlots> targetCode{};
  int32_t extraCount = 0;
};

static_assert(sizeof(LevelState) == LevelState::kFieldCount * sizeof(int32_t), "LevelState is 21 integers");
