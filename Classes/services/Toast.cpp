// Toast: node, fade sequence and the record of what was shown.
#include "services/Toast.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

namespace {
std::vector<Toast::Shown>& shownToasts() {
  static std::vector<Toast::Shown> shown;
  return shown;
}
}  // namespace

engine::Node* Toast::show(engine::Node* parent, const std::string& text, double seconds) {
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
