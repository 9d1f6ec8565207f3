// ControlButton: titles and backgrounds per state, sizing around the title, press tracking.
#include "engine/ControlButton.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"
#include "engine/SpriteFrame.h"

namespace engine {

namespace {

// A third of the picture on each side stays unstretched.
CapInsets thirdsOf(const SpriteFrame* frame) {
  // The pixel size is divided by the content scale before the split: a picture 90 pixels wide at
  // scale 2 counts as 45, so its left and right insets are 15 each.
  const float scale = Director::getInstance().getContentScaleFactor();
  const Size px = frame->getOriginalSizeInPixels();
  const float w = px.width / scale / 3, h = px.height / scale / 3;
  return {w, h, w, h};
}

// Puts a node's centre at `centre`, whether it honours its anchor or not (layers do not).
void placeCentred(Node* node, Vec2 centre) {
  // Without an anchor the position is the lower left corner: a 100 by 40 node centred on (60, 30)
  // goes to (10, 10).
  if (node->isIgnoreAnchorPointForPosition()) {
    const Size size = node->getContentSize();
    node->setPosition({centre.x - size.width / 2, centre.y - size.height / 2});
  } else {
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(centre);
  }
}

}  // namespace

RefPtr<ControlButton> ControlButton::create(const std::string& title, const std::string& fontName, float fontSize) {
  RefPtr<ControlButton> button(new ControlButton());
  button->m_fontName = fontName;
  button->m_fontSize = fontSize;
  button->m_titles[index(ControlState::Normal)] = title;
  button->m_hasTitle[index(ControlState::Normal)] = true;
  // A null label still gives a usable button: title and font are already stored, and a later
  // setTitleFont builds the label from them.
  RefPtr<Label> label = Label::createWithSystemFont(title, fontName, fontSize);
  if (!label) LOG_ERROR("ControlButton: font '%s' unavailable; the button has no visible title", fontName.c_str());
  button->setTitleNode(label);
  return button;
}

RefPtr<ControlButton> ControlButton::create(Node* titleNode, Node* background) {
  RefPtr<ControlButton> button(new ControlButton());
  // A Label's own text and font are copied into the button first, because needsLayout writes the
  // stored title back into the label and would otherwise replace its text with an empty one.
  if (auto* label = dynamic_cast<Label*>(titleNode)) {
    button->m_titles[index(ControlState::Normal)] = label->getString();
    button->m_hasTitle[index(ControlState::Normal)] = true;
    button->m_fontName = label->getFontName();
    button->m_fontSize = label->getFontSize();
  }
  button->setTitleNode(titleNode);
  button->setBackgroundSpriteForState(background, ControlState::Normal);
  return button;
}

RefPtr<ControlButton> ControlButton::createWithBackgroundFrameName(const std::string& title,
                                                                   const std::string& frameName,
                                                                   const std::string& fontName, float fontSize) {
  RefPtr<Scale9Sprite> background = Scale9Sprite::createWithSpriteFrameName(frameName);
  // Tested before the button is built: a missing frame yields null, while a missing font in create
  // only costs the visible title.
  if (!background) {
    LOG_ERROR("ControlButton: background frame '%s' is not loaded", frameName.c_str());
    return nullptr;
  }
  RefPtr<ControlButton> button = create(title, fontName, fontSize);
  button->setBackgroundSpriteForState(background, ControlState::Normal);
  return button;
}

// --- title ---

void ControlButton::setTitleForState(const std::string& title, ControlState state) {
  m_titles[index(state)] = title;
  m_hasTitle[index(state)] = true;
  needsLayout();
}

const std::string& ControlButton::getTitleForState(ControlState state) const {
  // The flag, not the text, decides the fallback, so a title deliberately set to an empty string
  // stays empty instead of showing the Normal one.
  return m_hasTitle[index(state)] ? m_titles[index(state)] : m_titles[index(ControlState::Normal)];
}

void ControlButton::setTitleColorForState(Color3B color, ControlState state) {
  m_titleColors[index(state)] = color;
  m_hasTitleColor[index(state)] = true;
  needsLayout();
}

Color3B ControlButton::getTitleColorForState(ControlState state) const {
  return m_hasTitleColor[index(state)] ? m_titleColors[index(state)] : m_titleColors[index(ControlState::Normal)];
}

void ControlButton::setTitleNode(Node* title) {
  if (m_title == title) return;
  if (m_title) removeChild(m_title);
  m_title = title;
  // Titles are added at 1 and backgrounds at -1, which keeps the text in front whichever of them
  // is set first.
  if (title) addChild(title, 1);
  needsLayout();
}

void ControlButton::setTitleFont(const std::string& fontName, float fontSize) {
  m_fontName = fontName;
  m_fontSize = fontSize;
  // An existing label is restyled in place, and a missing title node is created from the current
  // state's text. A title node of another type is kept as it is; only the stored font changes.
  if (auto* label = dynamic_cast<Label*>(m_title.get())) {
    label->setFontName(fontName);
    label->setFontSize(fontSize);
  } else if (!m_title) {
    setTitleNode(Label::createWithSystemFont(getTitleForState(getState()), fontName, fontSize));
  }
  needsLayout();
}

// --- background ---

void ControlButton::setBackgroundSpriteForState(Node* background, ControlState state) {
  RefPtr<Node>& slot = m_backgrounds[index(state)];
  if (slot == background) return;
  // Keeps the outgoing node alive after its slot is overwritten, since the search and removeChild
  // below still use it. If one node serves Normal and Selected, replacing it for Selected leaves
  // it a child because Normal still holds it.
  RefPtr<Node> old = slot;
  slot = background;
  // One node may serve several states; it leaves the button only when no state uses it.
  const bool stillUsed = std::any_of(m_backgrounds.begin(), m_backgrounds.end(), [&](const auto& b) { return b == old; });
  if (old && !stillUsed) removeChild(old);
  // A node already serving another state is a child by now and must not be added a second time.
  if (background && background->getParent() != this) addChild(background, -1);
  needsLayout();
}

void ControlButton::setBackgroundSpriteFrameForState(SpriteFrame* frame, ControlState state) {
  if (!frame) {
    setBackgroundSpriteForState(nullptr, state);
    return;
  }
  setBackgroundSpriteForState(Scale9Sprite::createWithSpriteFrame(frame, thirdsOf(frame)), state);
}

bool ControlButton::setBackgroundSpriteFrameNameForState(const std::string& name, ControlState state) {
  // A cached frame wins over an image file of the same name. If neither loads, the function
  // returns before touching the slot, so the previous background stays.
  RefPtr<Scale9Sprite> background = SpriteFrameCache::getInstance().hasFrame(name)
                                        ? Scale9Sprite::createWithSpriteFrameName(name)
                                        : Scale9Sprite::create(name);
  if (!background) {
    LOG_ERROR("ControlButton: no frame or image '%s' for a background", name.c_str());
    return false;
  }
  setBackgroundSpriteForState(background, state);
  return true;
}

Node* ControlButton::getBackgroundSpriteForState(ControlState state) const {
  const RefPtr<Node>& own = m_backgrounds[index(state)];
  // Falls back to the Normal background, and gives null when that is not set either.
  return own ? own.get() : m_backgrounds[index(ControlState::Normal)].get();
}

// --- layout ---

void ControlButton::setPreferredSize(Size size) {
  m_preferredSize = size;
  needsLayout();
}

void ControlButton::setMargins(float horizontal, float vertical) {
  m_marginH = horizontal;
  m_marginV = vertical;
  needsLayout();
}

void ControlButton::setAdjustBackgroundImage(bool adjust) {
  m_adjustBackground = adjust;
  needsLayout();
}

Size ControlButton::layoutSize(Node* background) const {
  // The preferred size is a minimum when the title counts: with 100 by 40 preferred, a 120 by 20
  // title and margins of 10 and 5, the width becomes max(100, 140) = 140 and the height max(40,
  // 30) = 40.
  Size size = m_preferredSize;
  if (m_adjustBackground && m_title && m_title->isVisible()) {
    const Size title = m_title->getContentSize();
    const float titleW = title.width * m_title->getScaleX(), titleH = title.height * m_title->getScaleY();
    // An empty title adds no margins, so it cannot push the button to twice the margin size.
    if (titleW > 0 || titleH > 0) {
      size.width = std::max(size.width, titleW + 2 * m_marginH);
      size.height = std::max(size.height, titleH + 2 * m_marginV);
    }
  }
  // With nothing else to go by, a picture background keeps its own size.
  if (background && (size.width <= 0 || size.height <= 0)) {
    // needsLayout sets a preferred size on these sprites, so the original size is read here to
    // keep an earlier layout from feeding into the next one.
    const auto* nine = dynamic_cast<const Scale9Sprite*>(background);
    const Size own = nine ? nine->getOriginalSize() : background->getContentSize();
    if (size.width <= 0) size.width = own.width;
    if (size.height <= 0) size.height = own.height;
  }
  return size;
}

// Despite its name this does the whole layout at once. The label's text must be set before
// layoutSize measures it, and the size must be known before anything is centred.
void ControlButton::needsLayout() {
  const ControlState state = getState();
  if (auto* label = dynamic_cast<Label*>(m_title.get())) label->setString(getTitleForState(state));
  if (m_title) m_title->setColor(getTitleColorForState(state));

  Node* shown = getBackgroundSpriteForState(state);
  // Fading stands in for a missing Disabled background. Both opacities are written on every pass,
  // so leaving the disabled state restores 255.
  const bool faded = state == ControlState::Disabled && !m_backgrounds[index(ControlState::Disabled)];
  if (m_title) m_title->setOpacity(faded ? kDisabledOpacity : 255);
  if (shown) shown->setOpacity(faded ? kDisabledOpacity : 255);
  const Size size = layoutSize(shown);
  setContentSize(size);
  const Vec2 centre{size.width / 2, size.height / 2};
  if (m_title) placeCentred(m_title, centre);
  for (const auto& background : m_backgrounds) {
    if (!background) continue;
    // Compares nodes rather than states, so a node shared by several slots gets the same answer
    // for each of them. Hidden backgrounds are sized and centred too.
    background->setVisible(background.get() == shown);
    if (auto* nine = dynamic_cast<Scale9Sprite*>(background.get())) nine->setPreferredSize(size);
    placeCentred(background, centre);
  }
}

// --- touches ---

void ControlButton::setTouchUpInsideHandler(std::function<void(Node* sender)> handler) {
  // Clears every handler for this event, including those added through addHandler; an empty
  // function therefore just removes them.
  removeHandlers(ControlEvent::TouchUpInside);
  if (handler)
    addHandler(ControlEvent::TouchUpInside, [handler = std::move(handler)](Node* sender, ControlEvent) { handler(sender); });
}

// A touch means press and null means release. m_touch is set before the highlight changes, so code
// run by onStateChanged sees the new owner.
void ControlButton::setPressed(Touch* touch) {
  const bool pressed = touch != nullptr;
  m_touch = touch;
  if (m_zoomOnTouchDown) {
    // The scale is saved rather than computed back, so release restores exactly the value the
    // button had before the press.
    if (pressed) m_scaleBeforeZoom = getScale();
    setScale(pressed ? m_scaleBeforeZoom * kZoomScale : m_scaleBeforeZoom);
  }
  setHighlighted(pressed);
}

bool ControlButton::onTouchBegan(Touch* touch) {
  // Busy with another finger that is still down.
  if (m_touch && m_touch.get() != touch) return false;
  if (!canTakeTouches() || !isTouchInside(touch)) return false;
  // The button is already highlighted when TouchDown handlers run. A touch refused above has
  // changed nothing.
  setPressed(touch);
  sendEvent(ControlEvent::TouchDown);
  return true;
}

void ControlButton::onTouchMoved(Touch* touch) {
  if (!isPressedBy(touch)) return;
  const bool inside = isTouchInside(touch);
  // Sliding off the button drops only the highlight; the touch stays owned and the zoom stays on,
  // so sliding back in highlights it again.
  setHighlighted(inside && isEnabled());
  sendEvent(inside ? ControlEvent::DragInside : ControlEvent::DragOutside);
}

void ControlButton::onTouchEnded(Touch* touch) {
  if (!isPressedBy(touch)) return;
  // Must be measured before setPressed: release restores the scale, which changes the area the
  // touch is tested against.
  const bool inside = isTouchInside(touch);
  setPressed(nullptr);
  // A button disabled during the press still returns to its released look, but reports no touch
  // up.
  if (!isEnabled()) return;
  sendEvent(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void ControlButton::onTouchCancelled(Touch* touch) {
  if (!isPressedBy(touch)) return;
  // The press is undone before the event goes out, so handlers see a released button.
  setPressed(nullptr);
  sendEvent(ControlEvent::TouchCancel);
}

}  // namespace engine
