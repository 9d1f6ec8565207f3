// GameScene, in-level boosters: the booster bar's buttons, prices that rise with each purchase in a
// level, the hammer and the fruit booster armed for the next touch, and the shuffle.
#include <cstdio>
#include <string>

#include "board/GameScene.h"
#include "board/GuideTable.h"
#include "coins/GetCoinsLayout.h"
#include "coins/NoCoinsLayout.h"
#include "engine/Actions.h"
#include "engine/Control.h"
#include "engine/ControlButton.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "popups/PauseLayer.h"
#include "progress/GameData.h"
#include "services/Analytics.h"
#include "services/Sounds.h"

using namespace engine;

namespace {

struct Booster {
  int tag;
  int priceTag;
  int basePrice;
  int propsWeight;  // added to propsUsed per purchase
  int guide;        // the tutorial card of the first purchase ever
  const char* item;  // the analytics name
};

constexpr Booster kHammer{GameScene::kTagHammer, GameScene::kTagHammerPrice, 10, 1, GuideTable::kHammerGuide,
                          "hammer"};
constexpr Booster kFruit{GameScene::kTagFruit, GameScene::kTagFruitPrice, 15, 100, GuideTable::kFruitGuide, "fruit"};
constexpr Booster kShuffle{GameScene::kTagShuffle, GameScene::kTagShufflePrice, 5, 10000, GuideTable::kShuffleGuide,
                           "shuffle"};
constexpr int kPriceStep = 5;
// An armed booster's look: the orange of the coin button, pulsing.
constexpr const char* kArmedPicture = "images/ui/btn_round_orange.png";
constexpr int kArmedPulseTag = 0x4152;
constexpr float kArmedPulseSeconds = 0.4f;
constexpr float kArmedPulseScale = 1.15f;

const Booster* boosterFor(int tag) {
  switch (tag) {
    case GameScene::kTagHammer:
    case GameScene::kTagHammerPrice:
      return &kHammer;
    case GameScene::kTagFruit:
    case GameScene::kTagFruitPrice:
      return &kFruit;
    case GameScene::kTagShuffle:
    case GameScene::kTagShufflePrice:
      return &kShuffle;
    default:
      return nullptr;
  }
}

}  // namespace

int GameScene::propPrice(int tag) const {
  const Booster* booster = boosterFor(tag);
  if (!booster) return 0;
  const int bought = booster == &kHammer  ? boosters.hammerBought
                     : booster == &kFruit ? boosters.fruitBought
                                          : boosters.shuffleBought;
  return booster->basePrice + kPriceStep * bought;
}

void GameScene::updatePropButtonEnable(int tag, bool enabled) {
  if (!display.layerBottom) return;
  if (auto* button = dynamic_cast<Control*>(display.layerBottom->getChildByTag(tag)))
    button->setEnabled(enabled);
}

void GameScene::showPropArmed(int tag, bool armed) {
  auto* button =
      display.layerBottom ? dynamic_cast<ControlButton*>(display.layerBottom->getChildByTag(tag)) : nullptr;
  if (!button) return;
  // Armed, the button takes no second purchase, yet must not look like one that cannot be used:
  // it glows in its own colour and pulses until the booster is spent.
  updatePropButtonEnable(tag, !armed);
  button->stopActionByTag(kArmedPulseTag);
  button->setScale(1);
  if (!armed) {
    button->setBackgroundSpriteForState(nullptr, ControlState::Disabled);
    return;
  }
  if (RefPtr<Sprite> glow = Sprite::create(kArmedPicture)) button->setBackgroundSpriteForState(glow.get(), ControlState::Disabled);
  RefPtr<Action> pulse = RepeatForever::create(
      Sequence::create({ScaleTo::create(kArmedPulseSeconds, kArmedPulseScale), ScaleTo::create(kArmedPulseSeconds, 1)}));
  pulse->setTag(kArmedPulseTag);
  button->runAction(pulse.get());
}

void GameScene::dropArmedProp() {
  if (boosters.m_propType == kPropHammer) showPropArmed(kTagHammer, false);
  if (boosters.m_propType == kPropFruit) showPropArmed(kTagFruit, false);
  boosters.m_propType = kPropNone;
}

void GameScene::updatePropCoinsShow(int labelTag) {
  if (!display.layerBottom) return;
  if (Node* label = display.layerBottom->getChildByTag(labelTag))
    setLabelText(label, std::to_string(propPrice(labelTag)));
}

void GameScene::onBoosterButton(int tag) {
  playSoundEffect("sounds/button_click.wav");
  if (tag == kTagSettings) {
    // A decided level takes no settings popup (as with the back key).
    if (outcome.finished || outcome.isFinish) return;
    if (RefPtr<PauseLayer> settings = PauseLayer::getLayer()) addChild(settings.get(), kPopupDepth);
    return;
  }
  if (tag == kTagCoins) {
    if (RefPtr<GetCoinsLayout> shop = GetCoinsLayout::getLayer()) addChild(shop.get(), kPopupDepth);
    updateCoins();
    Analytics::Plugin::logEvent("click_prop", {{"type", "coins"}});
    return;
  }
  const Booster* booster = boosterFor(tag);
  if (!booster || booster->tag != tag) return;
  if (!turn.hasShowIn || turn.poping || outcome.isFinish) return;
  GameData* data = GameData::getInstance();
  const int price = propPrice(tag);
  if (data->getCoinsCount() < price) {
    if (RefPtr<NoCoinsLayout> prompt = NoCoinsLayout::getLayer()) addChild(prompt.get(), kPopupDepth);
  } else {
    if (!data->isPropIntroed(booster->guide)) {
      showGuideLayer(booster->guide);
      data->setPropIntroed(booster->guide, true);
    }
    data->addCoinsCount(-price);
    goals.propsUsed += booster->propsWeight;
    Analytics::Item::onPurchase(booster->item, 1, price);
    if (booster == &kHammer) {
      boosters.m_propType = kPropHammer;
      ++boosters.hammerBought;
      showPropArmed(kTagHammer, true);
      showPropArmed(kTagFruit, false);
    } else if (booster == &kFruit) {
      boosters.m_propType = kPropFruit;
      ++boosters.fruitBought;
      showPropArmed(kTagFruit, true);
      showPropArmed(kTagHammer, false);
    } else {
      ++boosters.shuffleBought;
      shuffleCandys();
      Analytics::Item::onUse(booster->item, 1);
    }
    updatePropCoinsShow(booster->priceTag);
  }
  updateCoins();
  Analytics::Plugin::logEvent("click_prop", {{"type", booster->item}});
}

bool GameScene::useArmedProp(Candy* candy) {
  if (!candy || !isObjectValid(candy)) return false;
  const int x = candy->getX();
  const int y = candy->getY();
  if (boosters.m_propType == kPropHammer) {
    if (candy->isTransportType()) return false;  // fruit cannot be hammered; the hammer stays armed
    LOG_DEBUG("PROP_HAMMER");
    cancelPromptCandys();
    turn.poping = true;
    removeCandy(x, y);
    turn.touchedCandy.reset();
    showPropArmed(kTagHammer, false);
    Analytics::Item::onUse(kHammer.item, 1);
    // m_propType stays set through this turn: its removals spare the neighbours and its end of turn
    // skips the obstacles but searches the board it leaves.
    clearResult(0);
    return true;
  }
  if (boosters.m_propType == kPropFruit) {
    if (!candy->isPlainColour()) return false;
    LOG_DEBUG("PROP_FRUIT");
    candy->setType(candy->type, Power::kRowStripe);
    turn.touchedCandy.reset();
    boosters.m_propType = kPropNone;
    showPropArmed(kTagFruit, false);
    Analytics::Item::onUse(kFruit.item, 1);
    return true;
  }
  return false;
}
