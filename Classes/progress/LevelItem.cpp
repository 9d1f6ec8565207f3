// LevelItem: collect-target lookups and the star rule every screen shares.
#include "progress/LevelItem.h"

// Answers collect-target lookups within bounds, giving 0 for an index outside 0..3, and turns a
// score into stars.
int32_t LevelItem::getCollectCode(int k) const {
  return k >= 0 && k < kMaxCollectTargets ? data[kCollectCode1 + k] : 0;
}

int32_t LevelItem::getCollectAmount(int k) const {
  return k >= 0 && k < kMaxCollectTargets ? data[kCollectAmount1 + k] : 0;
}

int LevelItem::getStars(int score) const {
  // The tests run from the highest threshold down, so the first one reached decides.
  if (score >= data[kThreeStar]) return 3;
  if (score >= data[kTwoStar]) return 2;
  if (score >= data[kOneStar]) return 1;
  return 0;
}

int LevelItem::starsFor(const LevelItem* item, int score) { return item ? item->getStars(score) : 0; }
