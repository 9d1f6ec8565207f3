// Control: the shared part of buttons and text fields: state, events and touch handling.
//
// A control takes a touch that comes down inside it while it is enabled and it and all its
// ancestors are visible. It registers itself with the touch dispatcher while running
// (swallowing, at kControlTouchPriority unless told otherwise). A container that takes every
// touch first (a popup) may instead call the four touch functions itself; a control whose
// touches always come that way can switch its own registration off with setTouchEnabled(false).
#pragma once

#include <functional>
#include <vector>

#include "engine/Node.h"
#include "engine/Touch.h"

namespace engine {

enum class ControlState { Normal, Highlighted, Disabled, Selected };
inline constexpr int kControlStateCount = 4;

enum class ControlEvent { TouchDown, DragInside, DragOutside, TouchUpInside, TouchUpOutside, TouchCancel, ValueChanged };

// Called with the control and the event that fired.
using ControlHandler = std::function<void(Node* sender, ControlEvent event)>;

class Control : public Node, public TargetedTouchHandler {
 public:
  // Disabled controls take no touch and show their disabled look.
  virtual void setEnabled(bool enabled);
  bool isEnabled() const { return m_enabled; }
  virtual void setSelected(bool selected);
  bool isSelected() const { return m_selected; }
  virtual void setHighlighted(bool highlighted);
  bool isHighlighted() const { return m_highlighted; }
  // Disabled, else highlighted, else selected, else normal.
  ControlState getState() const;

  // Adds a handler for one event (several may listen to the same event).
  void addHandler(ControlEvent event, ControlHandler handler);
  void removeHandlers(ControlEvent event);
  // Fires every handler of the event; the control stays alive through them.
  void sendEvent(ControlEvent event);

  // The control's own dispatcher registration (on by default).
  void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return m_touchEnabled; }
  void setTouchPriority(int priority);
  int getTouchPriority() const { return m_priority; }

  // The touch lies inside the control's content rectangle.
  bool isTouchInside(const Touch* touch) const;
  // Enabled, running, and visible with every ancestor.
  bool canTakeTouches() const;

  void onEnter() override;
  void onExit() override;

 protected:
  Control();
  // The look follows the state; called after every state change.
  virtual void onStateChanged() {}

 private:
  void updateTouchRegistration();

  bool m_enabled = true, m_selected = false, m_highlighted = false;
  bool m_touchEnabled = true;
  int m_priority = kControlTouchPriority;
  std::vector<std::pair<ControlEvent, ControlHandler>> m_handlers;
};

}  // namespace engine
