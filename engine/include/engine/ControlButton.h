// ControlButton: a pressable button with a title and a background for each state.
//
// The title is one text node whose string and colour follow the state (a state with no
// title of its own shows the normal one); each state may have its own background, and a
// state without one shows the normal background (faded while the button is disabled, so a
// button that takes no touch never looks as if it would). Backgrounds made from pictures are
// 9-slice sprites stretched to the button's size. Lifting a finger inside the button
// fires the touch-up-inside handlers.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/Control.h"

namespace engine {

class SpriteFrame;

class ControlButton : public Control {
 public:
  static constexpr float kDefaultFontSize = 12;
  static constexpr const char* kDefaultFontName = "Helvetica";

  // A button titled `title` in a system font with no background.
  static RefPtr<ControlButton> create(const std::string& title, const std::string& fontName = kDefaultFontName,
                                      float fontSize = kDefaultFontSize);
  // A button with a given title node (any node; a Label's text follows the state) and a
  // normal background (may be null).
  static RefPtr<ControlButton> create(Node* titleNode, Node* background);
  // A button whose normal background is a 9-slice of a sheet frame; null for an unknown frame.
  static RefPtr<ControlButton> createWithBackgroundFrameName(const std::string& title,
                                                             const std::string& frameName,
                                                             const std::string& fontName = kDefaultFontName,
                                                             float fontSize = kDefaultFontSize);

  // --- title ---
  void setTitleForState(const std::string& title, ControlState state);
  // The state's title, or the normal title when the state has none.
  const std::string& getTitleForState(ControlState state) const;
  void setTitleColorForState(Color3B color, ControlState state);
  Color3B getTitleColorForState(ControlState state) const;
  // Replaces the title node (a Label shows the titles; any other node is shown as it is).
  void setTitleNode(Node* title);
  Node* getTitleNode() const { return m_title.get(); }
  // Font of the title label (ignored for a title node that is not a Label).
  void setTitleFont(const std::string& fontName, float fontSize);

  // --- background ---
  // Sets (or with null clears) the background of one state.
  void setBackgroundSpriteForState(Node* background, ControlState state);
  // A 9-slice of the frame as the state's background.
  void setBackgroundSpriteFrameForState(SpriteFrame* frame, ControlState state);
  // The same from a frame name or, failing that, an image file; false when neither exists.
  bool setBackgroundSpriteFrameNameForState(const std::string& name, ControlState state);
  // The state's own background, or the normal one.
  Node* getBackgroundSpriteForState(ControlState state) const;

  // --- size ---
  // The size the button wants at least; 0 means "fit the title and background".
  void setPreferredSize(Size size);
  Size getPreferredSize() const { return m_preferredSize; }
  // Space kept around the title when the button grows to fit it.
  void setMargins(float horizontal, float vertical);
  // On (the default): the button grows to hold its title plus margins.
  void setAdjustBackgroundImage(bool adjust);
  // Grows the button a little while it is pressed (off by default).
  void setZoomOnTouchDown(bool zoom) { m_zoomOnTouchDown = zoom; }

  // Convenience: one handler for a lift inside the button.
  void setTouchUpInsideHandler(std::function<void(Node* sender)> handler);

  // Lays out title and backgrounds for the current state (done after every change).
  void needsLayout();

  bool onTouchBegan(Touch* touch) override;
  void onTouchMoved(Touch* touch) override;
  void onTouchEnded(Touch* touch) override;
  void onTouchCancelled(Touch* touch) override;

 protected:
  ControlButton() = default;
  void onStateChanged() override { needsLayout(); }

 private:
  static constexpr float kZoomScale = 1.1f;
  // Opacity of the borrowed background and the title of a disabled button.
  static constexpr uint8_t kDisabledOpacity = 110;
  static size_t index(ControlState state) { return static_cast<size_t>(state); }
  Size layoutSize(Node* background) const;
  void setPressed(Touch* touch);
  bool isPressedBy(const Touch* touch) const { return touch && m_touch.get() == touch; }

  RefPtr<Node> m_title;
  std::string m_fontName = kDefaultFontName;
  float m_fontSize = kDefaultFontSize;
  std::array<std::string, kControlStateCount> m_titles;
  std::array<bool, kControlStateCount> m_hasTitle{};
  std::array<Color3B, kControlStateCount> m_titleColors{};
  std::array<bool, kControlStateCount> m_hasTitleColor{};
  std::array<RefPtr<Node>, kControlStateCount> m_backgrounds;
  Size m_preferredSize;
  float m_marginH = 12, m_marginV = 2;
  bool m_adjustBackground = true;
  bool m_zoomOnTouchDown = false;
  WeakPtr<Touch> m_touch;  // the touch pressing the button; expires when that touch is over
  float m_scaleBeforeZoom = 1;
};

}  // namespace engine
