// GameBackLayer: reads the level's LevelState when shown; charges and reports the five more moves.
#include "popups/GameBackLayer.h"

#include <algorithm>
#include <cstdio>

#include "board/GameScene.h"
#include "coins/NoCoinsLayout.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "progress/GameData.h"
#include "screens/LevelLayer.h"
#include "services/Analytics.h"
#include "services/LocalizedText.h"
#include "services/TextFormat.h"

using engine::Node;
using engine::RefPtr;

namespace {

// Interrupts a level with one popup that serves two cases, told apart by openReason. getLayer
// stores the reason and the level's state, onShown turns them into texts and goal rows, and
// onButtonTag reads the same tags differently for each reason. The state is only read here;
// changes go through the parent GameScene and GameData. The parent must therefore be fetched
// before close(), and steps that need the screen use the pointer taken earlier.
std::string fraction(int done, int total) { return std::to_string(done) + "/" + std::to_string(total); }

void setLabel(Node* parent, int tag, const std::string& text) {
  // A missing parent, a missing child or a child of another type is passed over, so a layout may
  // leave the label out.
  if (auto* label = parent ? dynamic_cast<engine::Label*>(parent->getChildByTag(tag)) : nullptr) label->setString(text);
}

void setChecked(Node* parent, int tag, bool met) {
  if (auto* check = parent ? dynamic_cast<engine::Sprite*>(parent->getChildByTag(tag)) : nullptr)
    check->setSpriteFrameOrFile(met ? "images/icon_checked.png" : "images/icon_uncheck.png");
}

void setShown(Node* parent, int tag, bool shown) {
  if (Node* child = parent ? parent->getChildByTag(tag) : nullptr) child->setVisible(shown);
}

}  // namespace

RefPtr<GameBackLayer> GameBackLayer::getLayer(int openReason, LevelState* levelState) {
  RefPtr<GameBackLayer> popup = readPopup<GameBackLayer>(kRegistrationName);
  // Both values are set after the layout has been read, so the texts that depend on them are
  // written in onShown.
  if (popup) {
    popup->openReason = openReason;
    popup->levelState = levelState;
  }
  return popup;
}

bool GameBackLayer::onAssignMember(Node* target, const std::string& memberName, Node* node) {
  if (target != this) return false;
  LAYOUT_BIND_MEMBER(memberName, "lbTargetScore", engine::Label, lbTargetScore)
  LAYOUT_BIND_MEMBER(memberName, "iconAddFive", engine::Sprite, iconAddFive)
  LAYOUT_BIND_MEMBER(memberName, "layerTargetIce", engine::Layer, layerTargetIce)
  LAYOUT_BIND_MEMBER(memberName, "layerTargetFruit", engine::Layer, layerTargetFruit)
  LAYOUT_BIND_MEMBER(memberName, "layerTargetRation", engine::Layer, layerTargetRation)
  return PopupLayer::onAssignMember(target, memberName, node);
}

// Null when the popup has no parent or lies over something other than the game screen, so callers
// test the result.
GameScene* GameBackLayer::game() const { return dynamic_cast<GameScene*>(getParent()); }

void GameBackLayer::onShown() {
  engine::ControlButton* go = getButtonByTag(kContinue);
  if (openReason == kOutOfMoves) {
    // The offer says what it gives: seconds on a time level, moves on the others.
    const bool timeLevel = levelState && levelState->levelType == LevelItem::kPassTime;
    const char* offer = timeLevel ? "game_continue_time_coins" : "game_continue_coins";
    // Uses the same price() that buyMoves charges: with extraCount 2 the title says 25, and
    // without a level state 15.
    if (go) go->setTitleForState(formatText(LocalizedText(offer), price()), engine::ControlState::Normal);
    // The "+5" badge is the moves'; a time level's offer says its seconds in the title alone.
    if (iconAddFive) iconAddFive->setVisible(!timeLevel);
    if (lbTitle) lbTitle->setString(LocalizedText("game_unfinish"));
  } else {
    if (go) go->setTitleForState(LocalizedText("game_continue"), engine::ControlState::Normal);
    if (iconAddFive) iconAddFive->setVisible(false);
    if (lbTitle) lbTitle->setString(LocalizedText("game_sure_quit"));
  }
  if (lbTargetScore && levelState) {
    lbTargetScore->setString(LocalizedText("game_target_score") + ": " + fraction(levelState->score, levelState->oneStarScore));
  }
  // Start with every goal row hidden; showGoalRows then reveals the one that fits the level type,
  // and a type without a row leaves all three hidden.
  for (engine::Layer* row : {layerTargetIce.get(), layerTargetFruit.get(), layerTargetRation.get()}) {
    if (row) row->setVisible(false);
  }
  LOG_INFO("GameBackLayer::onEnter");
  // showGoalRows dereferences levelState without a test, so a null must stop here.
  if (!levelState) return;
  LOG_INFO("GameBackLayer levelState->levelType: %d", levelState->levelType);
  showGoalRows();
}

// Children are found by tag. In the ice and fruit rows the label tags start at 0 and the check
// marks at 10, so the second fruit uses 1 and 11.
void GameBackLayer::showGoalRows() {
  const LevelState& st = *levelState;
  switch (st.levelType) {
    case LevelItem::kPassIce:
      if (!layerTargetIce) break;
      layerTargetIce->setVisible(true);
      setLabel(layerTargetIce.get(), 0, fraction(st.iceCleared, st.iceTotal));
      setChecked(layerTargetIce.get(), 10, st.iceCleared >= st.iceTotal);
      break;
    case LevelItem::kPassFruit:
      if (!layerTargetFruit) break;
      layerTargetFruit->setVisible(true);
      setLabel(layerTargetFruit.get(), 0, fraction(st.fruitADone, st.fruitATotal));
      setChecked(layerTargetFruit.get(), 10, st.fruitADone >= st.fruitATotal);
      setLabel(layerTargetFruit.get(), 1, fraction(st.fruitBDone, st.fruitBTotal));
      setChecked(layerTargetFruit.get(), 11, st.fruitBDone >= st.fruitBTotal);
      break;
    case LevelItem::kPassCollect: {
      if (!layerTargetRation) break;
      layerTargetRation->setVisible(true);
      // The layout has three collect rows, so a count of 5 is cut to 3 and a negative one becomes
      // 0.
      const int rows = std::clamp(st.targetCount, 0, 3);
      for (int i = 0; i < rows; ++i) {
        // Row i holds its picture at tag 2i, its label at 2i + 1 and its check mark at i + 10; for
        // the third row these are 4, 5 and 12.
        if (auto* picture = dynamic_cast<engine::Sprite*>(layerTargetRation->getChildByTag(2 * i))) {
          char file[48];
          std::snprintf(file, sizeof file, "share/target/candy%d.png", st.targetCode[i]);
          if (!picture->initWithFile(file)) LOG_ERROR("GameBackLayer: target picture %s is missing", file);
          picture->setScale(0.5f);
        }
        // This row counts down, unlike the others. Collecting two more than asked gives -2, which
        // is shown as 0 and checked.
        setLabel(layerTargetRation.get(), 2 * i + 1, std::to_string(std::max(st.targetLeft[i], 0)));
        setChecked(layerTargetRation.get(), i + 10, st.targetLeft[i] <= 0);
      }
      // Rows beyond the goal's count are hidden piece by piece, since they share one layer with
      // the rows in use.
      for (int i = rows; i < 3; ++i) {
        setShown(layerTargetRation.get(), 2 * i, false);
        setShown(layerTargetRation.get(), 2 * i + 1, false);
        setShown(layerTargetRation.get(), i + 10, false);
      }
      break;
    }
    default:
      break;
  }
}

void GameBackLayer::buyMoves() {
  GameData* data = GameData::getInstance();
  GameScene* screen = game();
  // Read once before addStep, so the amount checked, charged and reported is the same whatever
  // addStep does to the level state.
  const int cost = price();
  // Having exactly the price is enough. Without a game screen there is nothing to add the moves
  // to, so no coins are taken either.
  if (data->getCoinsCount() >= cost && screen) {
    RefPtr<GameBackLayer> self(this);  // closing drops the parent's reference
    screen->addStep(kExtraMoves);
    data->addCoinsCount(-cost);
    // Follows the charge, so the screen redraws with the reduced count.
    screen->updateCoins();
    Analytics::Item::onPurchase("plus5", 1, cost);
    Analytics::Item::onUse("plus5", 1);
    Analytics::Plugin::logEvent("add_five_step", {{"type", "confirm_yes"}});
    close();
    return;
  }
  if (Node* parent = getParent()) {
    if (RefPtr<NoCoinsLayout> prompt = NoCoinsLayout::getLayer()) parent->addChild(prompt.get());
  }
  Analytics::Plugin::logEvent("add_five_step", {{"type", "confirm_no"}});
}

void GameBackLayer::onButtonTag(int tag, Node*) {
  RefPtr<GameBackLayer> self(this);  // closing drops the parent's reference
  GameScene* screen = game();
  // After the back key nothing is for sale: leave and continue both just return to the level, and
  // only giving up fails it.
  if (openReason != kOutOfMoves) {
    if (tag == kLeave || tag == kContinue) {
      close();
    } else if (tag == kGiveUp) {
      if (screen) screen->failLevelAtOnce();
      close();
    }
    return;
  }
  switch (tag) {
    case kLeave:
      // Leaving the offer is the loss: its bookkeeping is done, in one commit, before the map replaces
      // the screen.
      {
        // The batch lives only as long as this inner block, so its writes are finished before the
        // popup closes and the scene changes.
        const GameData::WriteBatch loss;
        if (screen) screen->applyLossBookkeeping();
        if (GameData::getInstance()->getCurrentMode() != 0) GameData::getInstance()->setUpCurrentLevelTmp(-1);
      }
      close();
      engine::Director::getInstance().replaceScene(LevelLayer::scene());
      break;
    case kContinue:
      buyMoves();
      break;
    case kGiveUp:
      // Uses the screen pointer taken at the top, and runs while the popup is still attached to
      // it.
      if (screen) screen->failLevelAtOnce();
      close();
      Analytics::Plugin::logEvent("add_five_step", {{"type", "cancel"}});
      break;
    default:
      break;
  }
}
