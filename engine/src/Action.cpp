// Action: the clock shared by interval and instant actions.
#include "engine/Action.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* target) { m_target = target; }

void Action::stop() { m_target = nullptr; }

RefPtr<FiniteTimeAction> FiniteTimeAction::cloneFinite() const {
  RefPtr<Action> copy = clone();
  return RefPtr<FiniteTimeAction>(static_cast<FiniteTimeAction*>(copy.get()));
}

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  m_elapsed = 0;
}

void ActionInterval::step(double dt) {
  m_elapsed += dt;
  if (m_duration <= kTimeEpsilon) {
    update(1);
    return;
  }
  update(isDone() ? 1.0 : std::clamp(m_elapsed / m_duration, 0.0, 1.0));
}

double ActionInterval::timeToNextEvent() const {
  // Before its first step nothing has run, so a call back at the very start is still ahead.
  const double local = m_elapsed > 0 ? m_elapsed : -1;
  return std::max(0.0, nextEventAfter(local) - std::max(0.0, local));
}

void ActionInstant::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  m_done = false;
}

void ActionInstant::step(double) {
  if (m_done) return;
  m_done = true;
  update(1);
}

}  // namespace engine
