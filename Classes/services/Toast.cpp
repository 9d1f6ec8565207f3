// Toast: node, fade sequence and the record of what was shown.
#include "services/Toast.h"

#include <cmath>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

namespace {
// A toast is a node with an optional background and label, placed clear of a popup's card, that an
// action sequence fades in, holds, fades out and removes. The list returned here is shared by
// show() and the record accessors; it copies text and seconds, so entries outlive their nodes.
std::vector<Toast::Shown>& shownToasts() {
  static std::vector<Toast::Shown> shown;
  return shown;
}
}  // namespace

float Toast::heightClearOf(const engine::Rect& card, float height, float screenHeight) {
  const float low = kY - height / 2;
  const float high = kY + height / 2;
  // Touching counts as outside: a toast 40 tall spans 80 to 120, so a card starting at 120 leaves
  // it at kY.
  const bool outside = high <= card.minY() || low >= card.maxY();
  const bool inside = low >= card.minY() && high <= card.maxY();
  if (outside || inside) return kY;
  const float below = card.minY() - kCardGap - height / 2;
  const float alongBottom = card.minY() + kCardGap + height / 2;
  const float above = card.maxY() + kCardGap + height / 2;
  const bool cardHoldsIt = card.size.height >= height + 2 * kCardGap;
  std::optional<float> best;
  // For a card from 110 to 310 and a height of 40 the centres are 86, 134 and 334; 86 is nearest
  // to kY and wins.
  for (const float centre : {below, alongBottom, above}) {
    if (centre == alongBottom && !cardHoldsIt) continue;
    if (centre - height / 2 < 0 || centre + height / 2 > screenHeight) continue;
    // The strict comparison lets the earlier candidate win a tie.
    if (!best || std::fabs(centre - kY) < std::fabs(*best - kY)) best = centre;
  }
  // With no candidate on the screen, the usual height stands.
  return best.value_or(kY);
}

engine::Node* Toast::show(engine::Node* parent, const std::string& text, double seconds,
                          std::optional<engine::Rect> card) {
  using namespace engine;
  if (!parent) {
    LOG_WARN("toast \"%s\" not shown: nothing to show it on", text.c_str());
    return nullptr;
  }
  RefPtr<Node> toast = Node::create();
  toast->setName(kNodeName);
  toast->setPosition(kX, kY);
  if (RefPtr<Sprite> background = Sprite::create(kBackground)) {
    background->setPosition(0, 0);
    toast->addChild(background.get());
    if (card) {
      const float screenHeight = Director::getInstance().getVisibleSize().height;
      // The background's height stands for the toast's, so without a picture the toast stays at
      // kY.
      toast->setPositionY(heightClearOf(*card, background->getContentSize().height, screenHeight));
    }
  }
  if (RefPtr<Label> label = Label::createWithSystemFont(text, kFont, kFontSize, {}, TextHAlignment::Center,
                                                        TextVAlignment::Center)) {
    label->setTextColor(Color3B::black());
    label->setPosition(0, 0);
    toast->addChild(label.get());
  }
  toast->setOpacity(0);
  parent->addChild(toast.get(), kZOrder);
  toast->runAction(Sequence::create({FadeIn::create(kFadeSeconds), DelayTime::create(seconds),
                                     FadeOut::create(kFadeSeconds),
                                     CallFunc::create([](Node* self) { Toast::onToastDismiss(self); })})
                       .get());
  shownToasts().push_back({text, seconds});
  // The pointer is borrowed: the local reference ends here, and the node leaves its parent when
  // the sequence ends.
  return toast.get();
}

void Toast::onToastDismiss(engine::Node* node) {
  if (node) node->removeFromParent(true);
}

const std::vector<Toast::Shown>& Toast::record() { return shownToasts(); }

void Toast::clearRecord() { shownToasts().clear(); }

engine::Node* showToast(const std::string& text, double seconds) {
  return Toast::show(engine::Director::getInstance().getRunningScene(), text, seconds);
}
