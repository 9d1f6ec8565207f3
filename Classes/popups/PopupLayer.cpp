// PopupLayer: reading a popup's layout, collecting its buttons and handing touches to them.
#include "popups/PopupLayer.h"

#include <optional>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "services/Sounds.h"
#include "services/Toast.h"
#include "services/LocalizedText.h"

using engine::ControlButton;
using engine::Node;
using engine::RefPtr;
using engine::Touch;

// Turns a loaded layout into a working dialog. Loading binds the named members, then onNodeLoaded
// fills the button list that the touch methods, the back key and getButtonByTag search. Entering
// the scene registers the input handlers and leaving it removes them. A touch is offered to the
// buttons in turn, the one that accepts it gets the rest of the gesture, and its click comes back
// through onButtonClicked to onButtonTag, which subclasses override. An action may remove the
// popup in mid-call, so the touch end and the back key hold a reference to it.
void PopupLayer::onEnter() {
  engine::TouchDispatcher& input = engine::TouchDispatcher::getInstance();
  input.addTargetedHandler(this, kTouchPriority, true);
  // Registered after the screen's own, so asked first: the popup on top answers the back key.
  if (!m_backKeyId)
    m_backKeyId = input.addBackKeyHandler(
        [this] {
          onBackKey();
          return true;
        },
        this);
  Layer::onEnter();
  onShown();
}

void PopupLayer::onExit() {
  engine::TouchDispatcher& input = engine::TouchDispatcher::getInstance();
  input.removeHandler(static_cast<engine::TargetedTouchHandler*>(this));
  if (m_backKeyId) input.removeBackKeyHandler(m_backKeyId);
  // Zero stands for "no handler", so the next onEnter registers a new one.
  m_backKeyId = 0;
  Layer::onExit();
}

void PopupLayer::onBackKey() {
  RefPtr<PopupLayer> self(this);  // the close button's action removes the popup
  if (ControlButton* close = getButtonByTag(kCloseTag))
    onButtonClicked(close, engine::ControlEvent::TouchUpInside);
  else
    this->close();
}

// Clears what the previous gesture left, then stops at the first button that accepts. Where two
// buttons overlap, the one earlier in the container's child order wins.
bool PopupLayer::onTouchBegan(Touch* touch) {
  touchAccepted = false;
  touchedButton = nullptr;
  for (const RefPtr<ControlButton>& button : buttons) {
    touchAccepted = button->onTouchBegan(touch);
    if (touchAccepted) {
      touchedButton = button.get();
      break;
    }
  }
  return true;  // a popup takes every touch, whether a button wanted it or not
}

// touchedButton is a weak pointer, so it is asked for the button afresh and tested for null: a
// move that arrives after the button is gone is dropped. The end and cancel methods do the same.
void PopupLayer::onTouchMoved(Touch* touch) {
  if (touchAccepted)
    if (ControlButton* button = touchedButton.get()) button->onTouchMoved(touch);
}

void PopupLayer::onTouchEnded(Touch* touch) {
  if (!touchAccepted) return;
  touchAccepted = false;
  // The button's action may close the popup; keep it alive until the call returns.
  RefPtr<PopupLayer> self(this);
  if (ControlButton* button = touchedButton.get()) button->onTouchEnded(touch);
}

void PopupLayer::onTouchCancelled(Touch* touch) {
  if (!touchAccepted) return;
  touchAccepted = false;
  if (ControlButton* button = touchedButton.get()) button->onTouchCancelled(touch);
}

engine::MenuHandler PopupLayer::onResolveMenuItemSelector(Node*, const std::string&) { return {}; }

// The handler holds a bare pointer to the popup, so it may be called only while the popup lives.
engine::ControlHandler PopupLayer::onResolveControlSelector(Node* target, const std::string& selector) {
  if (target != this || selector != "onButtonClicked") return {};
  return [this](Node* sender, engine::ControlEvent event) { onButtonClicked(sender, event); };
}

bool PopupLayer::onAssignMember(Node* target, const std::string& memberName, Node* node) {
  if (target != this) return false;
  LAYOUT_BIND_MEMBER(memberName, "layerButtons", engine::Layer, layerButtons)
  LAYOUT_BIND_MEMBER(memberName, "lbTitle", engine::LabelBMFont, lbTitle)
  return false;
}

void PopupLayer::onNodeLoaded(Node* node) {
  // Without this check, a notice for another node would append the same buttons again.
  if (node != this) return;
  if (Node* container = buttonContainer()) {
    for (const RefPtr<Node>& child : container->getChildren()) {
      auto* button = dynamic_cast<ControlButton*>(child.get());
      if (!button) continue;
      // The title set in the layout serves as the text key and is overwritten by the localized
      // text, so it can be looked up only once.
      const std::string key = button->getTitleForState(engine::ControlState::Normal);
      button->setTitleForState(LocalizedText(key), engine::ControlState::Normal);
      buttons.emplace_back(button);
    }
  }
  onLayoutLoaded();
}

void PopupLayer::onButtonClicked(Node* sender, engine::ControlEvent) {
  // A null sender gives tag -1 and is still passed on, so an onButtonTag override must not rely on
  // sender being set.
  const int tag = sender ? sender->getTag() : -1;
  // The screen is on its way out: a second "next" or "start" must not act again.
  if (engine::Director::getInstance().isSceneChangePending()) {
    LOG_INFO("onButtonClicked tag: %d ignored: the scene is changing", tag);
    return;
  }
  playSoundEffect("sounds/button_click.wav");
  LOG_INFO("onButtonClicked tag: %d", tag);
  onButtonTag(tag, sender);
}

void PopupLayer::close() { removeFromParent(true); }

ControlButton* PopupLayer::getButtonByTag(int tag) const {
  for (const RefPtr<ControlButton>& button : buttons)
    if (button->getTag() == tag) return button.get();
  return nullptr;
}

engine::Rect PopupLayer::cardRect() const {
  const engine::Size screen = engine::Director::getInstance().getVisibleSize();
  const engine::Node* parent = getParent();
  // Stays unset until the first part is found, so a default rectangle never enters the union.
  std::optional<engine::Rect> card;
  for (const auto& child : getChildren()) {
    if (!child->isVisible()) continue;
    const engine::Size size = child->getContentSize();
    engine::Vec2 lb = child->convertToWorldSpace({0, 0});
    // Opposite corners are compared with the screen in world space. On a 640 by 960 screen a child
    // from (0,0) to (640,960) is left out, while one from (70,200) to (570,760) counts as 500 by
    // 560 if the parent's space matches the world's.
    engine::Vec2 rt = child->convertToWorldSpace({size.width, size.height});
    if (lb.x <= 0 && lb.y <= 0 && rt.x >= screen.width && rt.y >= screen.height) continue;  // the dimming
    if (parent) {
      lb = parent->convertToNodeSpace(lb);
      rt = parent->convertToNodeSpace(rt);
    }
    const engine::Rect part(lb.x, lb.y, rt.x - lb.x, rt.y - lb.y);
    card = card ? card->unionWith(part) : part;
  }
  return card.value_or(engine::Rect{});
}

void PopupLayer::showToast(const std::string& text, double seconds) {
  if (engine::Node* parent = getParent()) Toast::show(parent, text, seconds, cardRect());
}
