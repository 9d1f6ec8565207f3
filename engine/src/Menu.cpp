// Menu: items with pictures and callbacks, and the layer that turns taps into activations.
#include "engine/Menu.h"

#include "engine/Log.h"
#include "engine/Sprite.h"

namespace engine {

// --- MenuItem ---

MenuItem::MenuItem() { setAnchorPoint({0.5f, 0.5f}); }

RefPtr<MenuItem> MenuItem::create(MenuCallback callback) {
  RefPtr<MenuItem> item(new MenuItem());
  item->setCallback(std::move(callback));
  return item;
}

void MenuItem::setEnabled(bool enabled) { m_enabled = enabled; }
void MenuItem::selected() { m_selected = true; }
void MenuItem::unselected() { m_selected = false; }

void MenuItem::activate() {
  if (!m_enabled || !m_callback) return;
  RefPtr<Node> self(this);                   // the callback may remove the item
  const MenuCallback callback = m_callback;  // or replace its own callback
  callback(this);
}

// Testing in the item's own space makes scale and rotation, its own and its ancestors', count by
// themselves. The edges belong to the item: for a size of 100 by 40, local (100, 40) hits and
// (100.5, 40) misses.
bool MenuItem::containsWorldPoint(Vec2 world) const {
  const Vec2 local = convertToNodeSpace(world);
  const Size size = getContentSize();
  return local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height;
}

// --- MenuItemImage ---

namespace {

// An empty name means the picture was left out, so it gives null without trying to load anything.
RefPtr<Node> spriteFromFile(const std::string& file) {
  if (file.empty()) return nullptr;
  return Sprite::create(file);
}

RefPtr<Node> spriteFromFrameName(const std::string& frame) {
  if (frame.empty()) return nullptr;
  return Sprite::createWithSpriteFrameName(frame);
}

RefPtr<Node> spriteFromFrame(SpriteFrame* frame) { return frame ? Sprite::createWithSpriteFrame(frame) : nullptr; }

}  // namespace

// The other factories end here. Only the normal picture is required, since it gives the item its
// size and stands in for the other two when they are null.
RefPtr<MenuItemImage> MenuItemImage::createWithNodes(Node* normal, Node* selected, Node* disabled,
                                                     MenuCallback callback) {
  if (!normal) {
    LOG_ERROR("MenuItemImage: no normal picture");
    return nullptr;
  }
  RefPtr<MenuItemImage> item(new MenuItemImage());
  item->setNormalImage(normal);
  item->setSelectedImage(selected);
  item->setDisabledImage(disabled);
  item->setCallback(std::move(callback));
  return item;
}

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                            const std::string& disabledFile, MenuCallback callback) {
  // Checked here as well as in createWithNodes, because only here is the file name still known for
  // the message.
  RefPtr<Node> normal = spriteFromFile(normalFile);
  if (!normal) {
    LOG_ERROR("MenuItemImage: normal picture '%s' cannot be loaded", normalFile.c_str());
    return nullptr;
  }
  return createWithNodes(normal, spriteFromFile(selectedFile), spriteFromFile(disabledFile), std::move(callback));
}

RefPtr<MenuItemImage> MenuItemImage::createWithSpriteFrameNames(const std::string& normalFrame,
                                                                const std::string& selectedFrame,
                                                                const std::string& disabledFrame,
                                                                MenuCallback callback) {
  RefPtr<Node> normal = spriteFromFrameName(normalFrame);
  if (!normal) {
    LOG_ERROR("MenuItemImage: normal frame '%s' is not loaded", normalFrame.c_str());
    return nullptr;
  }
  return createWithNodes(normal, spriteFromFrameName(selectedFrame), spriteFromFrameName(disabledFrame),
                         std::move(callback));
}

// The slot is one of the item's three picture members, passed by reference. The old picture has to
// leave the child list before the slot is overwritten, or it would stay a child that
// showCurrentImage no longer knows and can't hide.
void MenuItemImage::replaceImage(RefPtr<Node>& slot, Node* image) {
  // Adding the same node again would trip addChild's check for an existing parent.
  if (slot.get() == image) return;
  if (slot) removeChild(slot);
  slot = image;
  if (image) {
    // With anchor and position at zero the picture's corner sits on the item's origin, so the
    // normal picture covers exactly the area containsWorldPoint tests.
    image->setAnchorPoint({0, 0});
    image->setPosition({0, 0});
    addChild(image);
  }
  // A new picture may belong to a state the item is not in; this hides it until its turn comes.
  showCurrentImage();
}

void MenuItemImage::setNormalImage(Node* image) {
  replaceImage(m_normal, image);
  // Only the normal picture sets the size, so the touch area stays the same when the state
  // changes. Clearing the picture with null keeps the last size.
  if (image) setContentSize(image->getContentSize());
}
void MenuItemImage::setSelectedImage(Node* image) { replaceImage(m_selectedImage, image); }
void MenuItemImage::setDisabledImage(Node* image) { replaceImage(m_disabled, image); }
// A null frame gives a null sprite, which clears the picture. The new sprite is held by a
// temporary until the call ends, by which time the slot has its own reference.
void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) { setNormalImage(spriteFromFrame(frame)); }
void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) { setSelectedImage(spriteFromFrame(frame)); }
void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) { setDisabledImage(spriteFromFrame(frame)); }

// Exactly one picture shows: disabled, selected or normal, falling back to normal.
void MenuItemImage::showCurrentImage() {
  Node* shown = m_normal.get();
  // Being disabled outranks being selected: a disabled item without a disabled picture shows the
  // normal one, even while it is selected.
  if (!isEnabled() && m_disabled) shown = m_disabled.get();
  else if (isEnabled() && isSelected() && m_selectedImage) shown = m_selectedImage.get();
  for (Node* image : {m_normal.get(), m_selectedImage.get(), m_disabled.get()})
    if (image) image->setVisible(image == shown);
}

// In this and the next two methods the base class goes first, because showCurrentImage reads the
// flags it sets.
void MenuItemImage::setEnabled(bool enabled) {
  MenuItem::setEnabled(enabled);
  showCurrentImage();
}

void MenuItemImage::selected() {
  MenuItem::selected();
  showCurrentImage();
}

void MenuItemImage::unselected() {
  MenuItem::unselected();
  showCurrentImage();
}

// --- MenuItemLabel ---

namespace {
constexpr float kLabelSelectedScale = 1.1f;
}

RefPtr<MenuItemLabel> MenuItemLabel::create(Node* label, MenuCallback callback) {
  if (!label) {
    LOG_ERROR("MenuItemLabel: no label node");
    return nullptr;
  }
  RefPtr<MenuItemLabel> item(new MenuItemLabel());
  item->setLabel(label);
  item->setCallback(std::move(callback));
  return item;
}

void MenuItemLabel::setLabel(Node* label) {
  if (m_label) removeChild(m_label);
  m_label = label;
  // A null label leaves the item empty but with its last content size.
  if (!label) return;
  label->setAnchorPoint({0, 0});
  label->setPosition({0, 0});
  // Taken before the disabled tint below can replace it, so that enabling the item later gives a
  // new label its own colour back.
  m_enabledColor = label->getColor();
  addChild(label);
  setContentSize(label->getContentSize());
  if (!isEnabled()) label->setColor(m_disabledColor);
}

void MenuItemLabel::setDisabledColor(Color3B color) {
  m_disabledColor = color;
  if (m_label && !isEnabled()) m_label->setColor(color);
}

void MenuItemLabel::setEnabled(bool enabled) {
  // This compares with the old state, so it must run before the base class stores the new one. A
  // call that changes nothing leaves the label's colour alone.
  if (m_label && enabled != isEnabled()) m_label->setColor(enabled ? m_enabledColor : m_disabledColor);
  MenuItem::setEnabled(enabled);
}

void MenuItemLabel::selected() {
  MenuItem::selected();
  // A disabled item never grows, but unselected resets the scale without that test, so an item
  // disabled while selected still shrinks back.
  if (isEnabled()) setScale(kLabelSelectedScale);
}

void MenuItemLabel::unselected() {
  MenuItem::unselected();
  setScale(1);
}

// --- Menu ---

RefPtr<Menu> Menu::create() { return RefPtr<Menu>(new Menu()); }

// Null entries are skipped. Items of equal z order draw in list order, so where two overlap the
// later one is on top and takes the touch.
RefPtr<Menu> Menu::create(std::initializer_list<MenuItem*> items) {
  RefPtr<Menu> menu = create();
  for (MenuItem* item : items)
    if (item) menu->addChild(item);
  return menu;
}

void Menu::setTouchPriority(int priority) {
  // Kept even when the menu is not registered, since onEnter registers with this value.
  m_priority = priority;
  TouchDispatcher& dispatcher = TouchDispatcher::getInstance();
  if (dispatcher.isRegistered(this)) dispatcher.setPriority(this, priority);
}

void Menu::onEnter() {
  Layer::onEnter();
  TouchDispatcher::getInstance().addTargetedHandler(this, m_priority, true);
}

void Menu::onExit() {
  TouchDispatcher::getInstance().removeHandler(this);
  select(nullptr);
  // A touch still held when the menu leaves would otherwise make onTouchBegan refuse every touch
  // after the menu enters again.
  m_tracking = false;
  Layer::onExit();
}

// Walks the draw order backwards, so the topmost item wins. Hidden and disabled items are passed
// over, which lets an enabled item beneath them take the touch; children that are not menu items
// are ignored.
MenuItem* Menu::itemAt(Vec2 world) {
  const auto& children = sortedChildren();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(it->get());
    if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(world)) return item;
  }
  return nullptr;
}

// The old item is told before the new one, so two are not shown selected at once. Moving about
// inside one item sends no notices.
void Menu::select(MenuItem* item) {
  MenuItem* current = m_selected.get();
  if (current == item) return;
  if (current) current->unselected();
  m_selected = item;
  if (item) item->selected();
}

bool Menu::onTouchBegan(Touch* touch) {
  // One touch is followed at a time: a second finger is refused until the first ends or is
  // cancelled.
  if (m_tracking || !m_enabled || !isRunning() || !isVisibleInTree()) return false;
  MenuItem* item = itemAt(touch->getLocation());
  if (!item) return false;
  m_tracking = true;
  m_trackedId = touch->getId();
  select(item);
  return true;
}

void Menu::onTouchMoved(Touch* touch) {
  if (!m_tracking || touch->getId() != m_trackedId) return;
  // The finger may slide from item to item. Off them all the selection is empty, but the touch
  // stays tracked and can come back.
  select(itemAt(touch->getLocation()));
}

// All touch state is cleared before the callback runs, as it may remove this menu or change its
// items. The local reference keeps the item alive once select has emptied m_selected. The item is
// tested again because it may have been disabled, or the finger may have lifted outside it, since
// the last move.
void Menu::onTouchEnded(Touch* touch) {
  if (!m_tracking || touch->getId() != m_trackedId) return;
  m_tracking = false;
  RefPtr<MenuItem> item(m_selected.get());
  select(nullptr);
  if (item && item->isEnabled() && item->containsWorldPoint(touch->getLocation())) item->activate();
}

void Menu::onTouchCancelled(Touch* touch) {
  if (!m_tracking || touch->getId() != m_trackedId) return;
  m_tracking = false;
  select(nullptr);
}

}  // namespace engine
