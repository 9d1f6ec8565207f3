// Control: state changes, event handlers and the control's own touch registration.
#include "engine/Control.h"

namespace engine {

// Reduces the enabled, highlighted and selected flags to one state, runs the callbacks stored per
// event, and keeps the touch dispatcher in step with the node. The flag setters store their value
// first and then call onStateChanged, so getState already gives the new answer there. Registration
// depends on both the touch flag and isRunning, so it is worked out again on setTouchEnabled and
// onEnter.
Control::Control() { setAnchorPoint({0.5f, 0.5f}); }

ControlState Control::getState() const {
  // The order of tests is the precedence: a selected control that is also highlighted reports
  // Highlighted, then Selected again once released.
  if (!m_enabled) return ControlState::Disabled;
  if (m_highlighted) return ControlState::Highlighted;
  if (m_selected) return ControlState::Selected;
  return ControlState::Normal;
}

void Control::setEnabled(bool enabled) {
  m_enabled = enabled;
  onStateChanged();
}

void Control::setSelected(bool selected) {
  m_selected = selected;
  onStateChanged();
}

void Control::setHighlighted(bool highlighted) {
  m_highlighted = highlighted;
  onStateChanged();
}

void Control::addHandler(ControlEvent event, ControlHandler handler) {
  if (handler) m_handlers.emplace_back(event, std::move(handler));
}

void Control::removeHandlers(ControlEvent event) {
  std::erase_if(m_handlers, [&](const auto& h) { return h.first == event; });
}

void Control::sendEvent(ControlEvent event) {
  // A handler may remove the control or change the handler list.
  RefPtr<Node> self = referenceCount() > 0 ? RefPtr<Node>(this) : RefPtr<Node>();
  // Calls run from a copy, so a handler that edits the list cannot invalidate this loop; one
  // removed midway still runs this time.
  std::vector<ControlHandler> due;
  for (const auto& [e, handler] : m_handlers)
    if (e == event) due.push_back(handler);
  for (const auto& handler : due) handler(this, event);
}

bool Control::isTouchInside(const Touch* touch) const {
  const Vec2 local = convertToNodeSpace(touch->getLocation());
  const Size size = getContentSize();
  return local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height;
}

bool Control::canTakeTouches() const { return m_enabled && isRunning() && isVisibleInTree(); }

void Control::updateTouchRegistration() {
  TouchDispatcher& dispatcher = TouchDispatcher::getInstance();
  const bool wanted = m_touchEnabled && isRunning();
  if (wanted && !dispatcher.isRegistered(this)) dispatcher.addTargetedHandler(this, m_priority, true);
  else if (!wanted && dispatcher.isRegistered(this)) dispatcher.removeHandler(this);
}

void Control::setTouchEnabled(bool enabled) {
  m_touchEnabled = enabled;
  updateTouchRegistration();
}

void Control::setTouchPriority(int priority) {
  m_priority = priority;
  TouchDispatcher& dispatcher = TouchDispatcher::getInstance();
  if (dispatcher.isRegistered(this)) dispatcher.setPriority(this, priority);
}

void Control::onEnter() {
  // The base call goes first because updateTouchRegistration reads isRunning.
  Node::onEnter();
  updateTouchRegistration();
}

void Control::onExit() {
  // Removed directly, since the base onExit has not run yet and isRunning is no guide here.
  TouchDispatcher::getInstance().removeHandler(this);
  if (m_highlighted) setHighlighted(false);
  Node::onExit();
}

}  // namespace engine
