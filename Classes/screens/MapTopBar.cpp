// MapTopBar: the lives countdown and the star total the two maps share.
#include "screens/MapTopBar.h"

#include <algorithm>
#include <cstdio>

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "progress/GameData.h"
#include "progress/WallClock.h"
#include "services/LocalizedText.h"

void MapTopBar::tickLives(engine::Label* leftTime, engine::Node* hearts) {
  GameData* data = GameData::getInstance();
  if (data->getLifeCount() < GameData::kMaxLives) {
    int64_t elapsed = WallClock::now() - data->getLifeShortageTime();
    if (elapsed < 0) {
      // A clock set back restarts the period: the countdown never reads above 25:00.
      data->updateLifeCount();
      elapsed = 0;
    }
    const int64_t period = GameData::kLifePeriodSeconds;
    // Runs from the full period down to 1 and never shows 0:00. With a period of 1500 seconds,
    // 1499 elapsed gives 0:01, 1500 gives 25:00 again, and 3100 leaves 1400, shown as 23:20.
    const int64_t left = period - elapsed % period;
    if (leftTime) {
      char text[32];
      std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(left / 60), static_cast<int>(left % 60));
      leftTime->setString(text);
    }
    if (elapsed >= period) {
      data->updateLifeCount();
      // The lives are read again because the update may just have filled them, in which case the
      // countdown written above is out of date.
      if (data->getLifeCount() >= GameData::kMaxLives && leftTime) leftTime->setString(LocalizedText("heart_full"));
    }
  } else if (leftTime) {
    leftTime->setString(LocalizedText("heart_full"));
  }
  // Drawn last, so a life credited in this tick shows at once.
  showLives(hearts);
}

void MapTopBar::showLives(engine::Node* hearts) {
  if (!hearts) return;
  const int lives = GameData::getInstance()->getLifeCount();
  for (int i = 0; i < GameData::kMaxLives; ++i)
    if (auto* heart = dynamic_cast<engine::Sprite*>(hearts->getChildByTag(i)))
      heart->setSpriteFrameOrFile(i < lives ? "images/heart_full.png" : "images/heart_empty.png");
}

int MapTopBar::totalStars() {
  GameData* data = GameData::getInstance();
  // Entry 0 is not counted as a level, so 401 entries mean last = 400. The cast comes before the
  // subtraction: an empty list gives -1 and a total of 0, not a huge unsigned number.
  const int last = std::min(static_cast<int>(data->levels().size()) - 1, 400);
  int total = 0;
  for (int i = 1; i <= last; ++i) total += LevelItem::starsFor(data->getLevelItem(i), data->getLevelMaxScore(i));
  return total;
}
