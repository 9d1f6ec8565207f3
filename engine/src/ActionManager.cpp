// ActionManager: per-node action lists, stepped in a fixed order and safe against
// actions that add, stop or remove actions (their own or others') while they run.
#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Node.h"

namespace engine {

ActionManager::Entry* ActionManager::makeEntry(Node* target, bool paused) {
  std::unique_ptr<Entry> entry;
  if (m_spare.empty()) {
    entry = std::make_unique<Entry>();
  } else {
    entry = std::move(m_spare.back());
    m_spare.pop_back();
  }
  entry->target = target;
  entry->serial = ++m_entriesMade;
  entry->paused = paused;
  entry->stale = false;
  target->m_actionEntry = entry.get();
  m_order.push_back(std::move(entry));
  return m_order.back().get();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (!action || !target) return;
  Entry* entry = find(target);
  if (!entry) entry = makeEntry(target, paused);
  action->m_stopped = false;
  action->m_addedFrame = m_frame;
  entry->actions.emplace_back(action);
  action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
  if (!action || action->m_stopped) return;
  Node* target = action->getTarget();
  Entry* entry = find(target);
  if (!entry) return;
  for (auto& a : entry->actions) {
    if (a.get() == action && !a->m_stopped) {
      a->m_stopped = true;
      markStale(entry);
      a->stop();
      break;
    }
  }
  if (!m_updating) compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  Entry* entry = find(target);
  if (!entry) return;
  // Stop in order; an action's stop may not add actions back onto this target.
  for (size_t i = 0; i < entry->actions.size(); ++i) {
    RefPtr<Action> a = entry->actions[i];
    if (!a->m_stopped) {
      a->m_stopped = true;
      markStale(entry);
      a->stop();
    }
  }
  if (!m_updating) compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  Entry* entry = find(target);
  if (!entry) return;
  for (auto& a : entry->actions) {
    if (!a->m_stopped && a->getTag() == tag) {
      removeAction(a.get());
      return;
    }
  }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  Entry* entry = find(target);
  if (!entry) return nullptr;
  for (auto& a : entry->actions)
    if (!a->m_stopped && a->getTag() == tag) return a.get();
  return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  Entry* entry = find(target);
  if (!entry) return 0;
  return std::count_if(entry->actions.begin(), entry->actions.end(),
                       [](const RefPtr<Action>& a) { return !a->m_stopped; });
}

void ActionManager::pauseTarget(Node* target) {
  if (Entry* entry = find(target)) entry->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
  if (Entry* entry = find(target)) entry->paused = false;
}

void ActionManager::update(double dt) {
  m_updating = true;
  // Entries added during this pass only hold actions added this frame, which wait anyway.
  const size_t count = m_order.size();
  for (size_t e = 0; e < count; ++e) {
    Entry* entry = m_order[e].get();
    if (entry->paused) continue;
    for (size_t i = 0; i < entry->actions.size(); ++i) {
      RefPtr<Action> action = entry->actions[i];
      if (action->m_stopped || action->m_addedFrame == m_frame) continue;
      action->step(dt);
      if (!action->m_stopped && action->isDone()) {
        action->m_stopped = true;
        markStale(entry);
        action->stop();
      }
      if (entry->paused) break;  // an action paused its own node
    }
  }
  m_updating = false;
  compact();
}

void ActionManager::markStale(Entry* entry) {
  if (entry->stale) return;
  entry->stale = true;
  m_stale.push_back(entry);
}

void ActionManager::compact() {
  // Releasing an action or an entry may release its node, whose clean-up reenters this manager:
  // such a call only marks what it stops, and this loop settles that before returning.
  if (m_compacting) return;
  m_compacting = true;
  while (!m_stale.empty()) settleStale();
  m_compacting = false;
}

void ActionManager::settleStale() {
  // Only the entries holding a stopped action are looked at, in the order the nodes got their first
  // action, as a pass over every entry would meet them. The lists are settled first, then let go.
  m_settling.swap(m_stale);
  std::sort(m_settling.begin(), m_settling.end(),
            [](const Entry* a, const Entry* b) { return a->serial < b->serial; });
  bool anyEmpty = false;
  for (Entry* entry : m_settling) {
    auto& list = entry->actions;
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i]->m_stopped) {
        m_released.push_back(std::move(list[i]));
      } else {
        if (kept != i) list[kept] = std::move(list[i]);
        ++kept;
      }
    }
    list.resize(kept);
    entry->stale = false;
    if (list.empty()) {
      entry->detach();
      anyEmpty = true;
    }
  }
  m_settling.clear();
  if (anyEmpty) {
    // Entries made while releasing below are appended after this, so only these can be empty.
    for (auto& entry : m_order) {
      if (entry->actions.empty() && !entry->stale) m_dead.push_back(std::move(entry));
    }
    m_order.erase(std::remove(m_order.begin(), m_order.end(), nullptr), m_order.end());
  }
  m_released.clear();
  // An emptied entry lets its node go and waits, with its list's room, for the next node.
  constexpr size_t kMostSpare = 256;
  for (auto& entry : m_dead) {
    entry->target.reset();
    if (m_spare.size() < kMostSpare) m_spare.push_back(std::move(entry));
  }
  m_dead.clear();
}

double ActionManager::timeToNextEvent() const {
  double next = kNoEvent;
  for (auto& entry : m_order) {
    if (entry->paused) continue;
    for (auto& a : entry->actions) {
      if (!a->m_stopped) next = std::min(next, a->timeToNextEvent());
    }
    if (next <= 0) return 0;  // the very next frame: nothing comes sooner
  }
  return next;
}

bool ActionManager::hasFiniteActions() const {
  for (auto& entry : m_order)
    for (auto& a : entry->actions)
      if (!a->m_stopped && !a->isForever()) return true;
  return false;
}

size_t ActionManager::totalActionCount() const {
  size_t n = 0;
  for (auto& entry : m_order)
    n += std::count_if(entry->actions.begin(), entry->actions.end(), [](const RefPtr<Action>& a) { return !a->m_stopped; });
  return n;
}

}  // namespace engine
