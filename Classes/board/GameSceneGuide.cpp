// GameScene, tutorial guide: opening the guide over the board, hiding it while a move resolves and
// stepping it at each end of turn.
#include <algorithm>

#include "board/GameScene.h"
#include "board/GuideLayer.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "progress/GameData.h"

using namespace engine;

namespace {

// The lowest and the highest point of a node's rectangle on the screen.
guideplacement::Span heightOnScreen(const Node& node) {
  const Size size = node.getContentSize();
  const float low = node.convertToWorldSpace(Vec2(0, 0)).y;
  const float high = node.convertToWorldSpace(Vec2(size.width, size.height)).y;
  return {std::min(low, high), std::max(low, high)};
}

}  // namespace

guideplacement::Span GameScene::heightBetweenBars() const {
  guideplacement::Span between{0, Director::getInstance().getVisibleSize().height};
  if (display.layerBottom) between.low = heightOnScreen(*display.layerBottom).high;
  if (display.layerTop) between.high = heightOnScreen(*display.layerTop).low;
  return between;
}

void GameScene::showGuideLayer(int id) {
  if (!display.bottomLayer) return;
  // The board's lower-left corner and scale on the screen, as the touch mapping sees them.
  const Vec2 origin = display.bottomLayer->convertToWorldSpace(Vec2(0, 0));
  const Vec2 oneCell = display.bottomLayer->convertToWorldSpace(Vec2(kCellSize, 0));
  const float boardScale = (oneCell.x - origin.x) / kCellSize;
  RefPtr<GuideLayer> guide = GuideLayer::create(id, boardScale, origin, kCellSize, heightBetweenBars());
  if (!guide) {
    LOG_ERROR("GameScene: the guide %d could not be built", id);
    return;
  }
  // A guide left on the screen (ended, waiting for the end of turn) would otherwise stay for good.
  if (display.guideLayer) display.guideLayer->removeFromParent();
  addChild(guide.get(), kGuideDepth);
  display.guideLayer = guide.get();
}

void GameScene::openLevelGuide() {
  const int stage = goals.levelItem ? goals.levelItem->getStageId() : m_level;
  if (GameData::getInstance()->getGuideLevel() < stage && stage <= GuideTable::kLastGuidedLevel) {
    showGuideLayer(stage);
  }
}

void GameScene::hideGuide() {
  if (display.guideLayer) display.guideLayer->hide();
}

void GameScene::advanceGuide() {
  if (!display.guideLayer) return;
  if (display.guideLayer->isActive()) {
    display.guideLayer->next();
    return;
  }
  display.guideLayer->removeFromParent();
  display.guideLayer = nullptr;
}
