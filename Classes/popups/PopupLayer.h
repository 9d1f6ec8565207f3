// PopupLayer: what every dialog of the game shares.
//
// A popup is a full-screen layer read from its layout document. While it is on screen it
// claims every touch (priority -129, swallowing), so nothing beneath reacts; it hands the
// touch to its own buttons itself. Buttons of its button container are collected when the
// layout has loaded, their titles localized; every button calls onButtonClicked, which plays
// the click and acts by the button's tag. A popup closes by removing itself from its parent.
// The back key goes to the popup on top first and does what its close button (tag 0) does;
// the screen beneath hears it only when no popup is open.
#pragma once

#include <string>
#include <vector>

#include "engine/Control.h"
#include "engine/ControlButton.h"
#include "engine/LabelBMFont.h"
#include "engine/LayoutReader.h"
#include "engine/Node.h"
#include "engine/Touch.h"

class PopupLayer : public engine::Layer,
                   public engine::TargetedTouchHandler,
                   public engine::LayoutSelectorResolver,
                   public engine::LayoutMemberBinder,
                   public engine::LayoutLoadListener {
 public:
  // Popups claim touches before every control (-128) and before older popups.
  static constexpr int kTouchPriority = -129;
  // The button the back key stands for.
  static constexpr int kCloseTag = 0;

  // Reads `registrationName`.ccbi with a T made where the layout names that class; null
  // (logged) when the document is missing or its root is not a T.
  template <typename T>
  static engine::RefPtr<T> readPopup(const std::string& registrationName) {
    return engine::readLayoutRoot<T>(registrationName, layoutFile(registrationName));
  }
  // The layout document of the popup registered under that name.
  static std::string layoutFile(const std::string& registrationName) { return registrationName + ".ccbi"; }

  void onEnter() override;
  void onExit() override;

  bool onTouchBegan(engine::Touch* touch) override;
  void onTouchMoved(engine::Touch* touch) override;
  void onTouchEnded(engine::Touch* touch) override;
  void onTouchCancelled(engine::Touch* touch) override;

  engine::MenuHandler onResolveMenuItemSelector(engine::Node* target, const std::string& selector) override;
  engine::ControlHandler onResolveControlSelector(engine::Node* target, const std::string& selector) override;
  // Binds "layerButtons" (a layer) and "lbTitle" (a bitmap-font label); a popup with more
  // members binds them first and falls back to this.
  bool onAssignMember(engine::Node* target, const std::string& memberName, engine::Node* node) override;
  // Collects and localizes the buttons, then calls onLayoutLoaded().
  void onNodeLoaded(engine::Node* node) override;

  // Plays the click, logs the tag and calls onButtonTag; nothing while the scene is being replaced.
  void onButtonClicked(engine::Node* sender, engine::ControlEvent event);
  // The back key with this popup on top: its close button's action, or closing when it has none.
  virtual void onBackKey();

  // Removes the popup from its parent, stopping its actions.
  void close();
  // The card in the parent's space: what the popup's children other than its full-screen dimming
  // cover (the ribbon and the close button that stick out of it aside).
  engine::Rect cardRect() const;
  // A toast on the popup's parent, over the popup and never across the card's edge; nothing when the
  // popup has no parent.
  void showToast(const std::string& text, double seconds);

  const std::vector<engine::RefPtr<engine::ControlButton>>& getButtons() const { return buttons; }
  engine::ControlButton* getButtonByTag(int tag) const;

 protected:
  PopupLayer() = default;

  // The node whose direct children are the buttons; the default is "layerButtons".
  virtual engine::Node* buttonContainer() const { return layerButtons.get(); }
  // The popup's own texts, once the buttons are collected.
  virtual void onLayoutLoaded() {}
  // The popup's own set-up each time it comes on screen (its arguments are stored by then).
  virtual void onShown() {}
  // What a button does; tags a popup does not list do nothing.
  virtual void onButtonTag(int tag, engine::Node* sender) {}

  engine::WeakPtr<engine::ControlButton> touchedButton;
  bool touchAccepted = false;
  std::vector<engine::RefPtr<engine::ControlButton>> buttons;
  engine::RefPtr<engine::Layer> layerButtons;
  engine::RefPtr<engine::LabelBMFont> lbTitle;

 private:
  int m_backKeyId = 0;
};
