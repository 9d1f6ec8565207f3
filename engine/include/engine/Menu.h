// Menu: a layer of tappable items; an item fires its callback when a touch lifts on it.
//
// The menu claims (and swallows) a touch that comes down on one of its enabled items while
// the menu is visible in the tree; the item under the finger shows its selected picture,
// and lifting the finger on an item activates it.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "engine/Node.h"
#include "engine/Touch.h"

namespace engine {

class SpriteFrame;

// What an item calls when activated; `sender` is the item.
using MenuCallback = std::function<void(Node* sender)>;

// The common part of every item: enabled flag, selected state and callback.
class MenuItem : public Node {
 public:
  static RefPtr<MenuItem> create(MenuCallback callback = nullptr);

  void setCallback(MenuCallback callback) { m_callback = std::move(callback); }
  // A disabled item takes no touch and does not fire.
  virtual void setEnabled(bool enabled);
  bool isEnabled() const { return m_enabled; }
  // The finger is on the item.
  virtual void selected();
  virtual void unselected();
  bool isSelected() const { return m_selected; }
  // Fires the callback when enabled.
  virtual void activate();
  // Whether a world point lies on the item's content rectangle.
  bool containsWorldPoint(Vec2 world) const;

 protected:
  MenuItem();

 private:
  MenuCallback m_callback;
  bool m_enabled = true;
  bool m_selected = false;
};

// An item drawn with a normal, a selected and a disabled picture (each optional but the
// normal one); the item takes the normal picture's size.
class MenuItemImage : public MenuItem {
 public:
  // Pictures from image files; empty names mean none. Null (and a logged error) when the
  // normal picture cannot be loaded.
  static RefPtr<MenuItemImage> create(const std::string& normalFile, const std::string& selectedFile,
                                      const std::string& disabledFile = "", MenuCallback callback = nullptr);
  // Pictures from sprite-sheet frame names; the same rules.
  static RefPtr<MenuItemImage> createWithSpriteFrameNames(const std::string& normalFrame,
                                                          const std::string& selectedFrame,
                                                          const std::string& disabledFrame = "",
                                                          MenuCallback callback = nullptr);
  // From picture nodes (any node: sprites, labels...); null normal node gives null.
  static RefPtr<MenuItemImage> createWithNodes(Node* normal, Node* selected, Node* disabled,
                                               MenuCallback callback = nullptr);

  // Replace a picture at run time; the normal one also sets the item's size.
  void setNormalImage(Node* image);
  void setSelectedImage(Node* image);
  void setDisabledImage(Node* image);
  void setNormalSpriteFrame(SpriteFrame* frame);
  void setSelectedSpriteFrame(SpriteFrame* frame);
  void setDisabledSpriteFrame(SpriteFrame* frame);
  Node* getNormalImage() const { return m_normal.get(); }
  Node* getSelectedImage() const { return m_selectedImage.get(); }
  Node* getDisabledImage() const { return m_disabled.get(); }

  void setEnabled(bool enabled) override;
  void selected() override;
  void unselected() override;

 protected:
  MenuItemImage() = default;

 private:
  void replaceImage(RefPtr<Node>& slot, Node* image);
  void showCurrentImage();

  RefPtr<Node> m_normal, m_selectedImage, m_disabled;
};

// An item that is a text (or any) node; it greys when disabled and grows a little while
// the finger is on it.
class MenuItemLabel : public MenuItem {
 public:
  static RefPtr<MenuItemLabel> create(Node* label, MenuCallback callback = nullptr);

  void setLabel(Node* label);
  Node* getLabel() const { return m_label.get(); }
  void setDisabledColor(Color3B color);

  void setEnabled(bool enabled) override;
  void selected() override;
  void unselected() override;

 protected:
  MenuItemLabel() = default;

 private:
  RefPtr<Node> m_label;
  Color3B m_enabledColor = Color3B::white();
  Color3B m_disabledColor{126, 126, 126};
};

class Menu : public Layer, public TargetedTouchHandler {
 public:
  static RefPtr<Menu> create();
  static RefPtr<Menu> create(std::initializer_list<MenuItem*> items);

  // Priority of the menu's touch registration (default kMenuTouchPriority).
  void setTouchPriority(int priority);
  int getTouchPriority() const { return m_priority; }
  // A disabled menu takes no touch.
  void setEnabled(bool enabled) { m_enabled = enabled; }
  bool isEnabled() const { return m_enabled; }
  // The item the current touch is on, or null.
  MenuItem* getSelectedItem() const { return m_selected.get(); }

  void onEnter() override;
  void onExit() override;

  bool onTouchBegan(Touch* touch) override;
  void onTouchMoved(Touch* touch) override;
  void onTouchEnded(Touch* touch) override;
  void onTouchCancelled(Touch* touch) override;

 protected:
  Menu() = default;

 private:
  // The top-most enabled, visible item under a world point.
  MenuItem* itemAt(Vec2 world);
  void select(MenuItem* item);

  int m_priority = kMenuTouchPriority;
  bool m_enabled = true;
  bool m_tracking = false;
  int m_trackedId = -1;
  WeakPtr<MenuItem> m_selected;
};

}  // namespace engine
