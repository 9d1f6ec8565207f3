// Touch: the dispatcher's ordering, claiming and the safety of handlers that come and go.
#include "engine/Touch.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/TextField.h"

namespace engine {

// Routes touches, back key presses and text to whoever registered for them. touchBegan records an
// ActiveTouch, and dispatchBegan offers it to the targeted handlers in order; those that claim it
// get its moves and its end through deliver. Multi-touch handlers see it only when no claimer was
// recorded. Callbacks may change the lists at any time, so dispatch walks copies of shared entries
// and checks each entry's removed flag. finishTouch and reset mark a touch finished, which stops a
// dispatchBegan still running for it.
struct TouchDispatcher::TargetedEntry {
  TargetedTouchHandler* handler;
  int priority;
  bool swallows;
  unsigned long order;
  RefPtr<TouchListener> listener;  // set for node-bound listeners, which the entry owns
  bool removed = false;
};

struct TouchDispatcher::MultiEntry {
  MultiTouchHandler* handler;
  int priority;
  unsigned long order;
  RefPtr<MultiTouchListener> listener;
  bool removed = false;
};

struct TouchDispatcher::BackKeyEntry {
  int id;
  BackKeyCallback callback;
  WeakPtr<Node> owner;
  // Tells a callback registered without an owner from one whose owner has died, as the weak
  // pointer is null for both.
  bool hasOwner;
  bool removed = false;
};

// Shared by m_touches and the calls working on it, so it outlives its removal from the table
// during a callback.
struct TouchDispatcher::ActiveTouch {
  RefPtr<Touch> touch;
  TargetedList claimers;  // in the order they claimed it
  MultiList receivers;    // multi-touch handlers that saw it begin
  bool finished = false;
};

namespace {

// Keeps a reference-counted handler alive across a call that may remove it from the tree.
RefPtr<Ref> keepAlive(Ref* ref) { return (ref && ref->referenceCount() > 0) ? RefPtr<Ref>(ref) : RefPtr<Ref>(); }

// A handler that is not a Ref casts to null and gets an empty guard, so nothing here keeps it
// alive during its call.
template <typename Handler>
RefPtr<Ref> keepAliveHandler(Handler* handler) { return keepAlive(dynamic_cast<Ref*>(handler)); }

bool isNodeActive(const WeakPtr<Node>& node) {
  const Node* n = node.get();
  return n && n->isRunning() && n->isVisibleInTree();
}

// Served before: lower priority first, then the later registration first.
template <typename Entry>
bool servedBefore(const Entry& a, const Entry& b) {
  // Priority -1 goes before 0; at equal priority, registration 7 goes before registration 5.
  return a.priority != b.priority ? a.priority < b.priority : a.order > b.order;
}

// Puts the entry before the first one it should precede, which keeps a sorted list sorted without
// sorting it again.
template <typename List, typename Entry>
void insertSorted(List& list, std::shared_ptr<Entry> entry) {
  auto at = std::find_if(list.begin(), list.end(), [&](const auto& e) { return servedBefore(*entry, *e); });
  list.insert(at, std::move(entry));
}

template <typename List, typename Handler>
typename List::value_type findEntry(const List& list, const Handler* handler) {
  for (const auto& e : list)
    if (e->handler == handler) return e;
  return nullptr;
}

}  // namespace

// reset clears the flag, so a handler that outlives the dispatcher does not call into it from
// here.
TargetedTouchHandler::~TargetedTouchHandler() {
  if (m_registered) TouchDispatcher::getInstance().removeHandler(this);
}

MultiTouchHandler::~MultiTouchHandler() {
  if (m_registered) TouchDispatcher::getInstance().removeHandler(this);
}

// A null node is logged but still gives a listener, one that isNodeActive keeps out of every
// dispatch.
RefPtr<TouchListener> TouchListener::create(Node* node) {
  if (!node) LOG_ERROR("TouchListener: created without a node; it will take no touch");
  return RefPtr<TouchListener>(new TouchListener(node));
}

// The engine:: is needed: a bare isNodeActive would find this member and not the function above.
bool TouchListener::isNodeActive() const { return engine::isNodeActive(m_node); }

RefPtr<MultiTouchListener> MultiTouchListener::create(Node* node) {
  if (!node) LOG_ERROR("MultiTouchListener: created without a node; it will take no touch");
  return RefPtr<MultiTouchListener>(new MultiTouchListener(node));
}

bool MultiTouchListener::isNodeActive() const { return engine::isNodeActive(m_node); }

TouchDispatcher& TouchDispatcher::getInstance() {
  static TouchDispatcher dispatcher;
  return dispatcher;
}

TouchDispatcher::~TouchDispatcher() { reset(); }

// --- registration ---

void TouchDispatcher::insertTargeted(std::shared_ptr<TargetedEntry> entry) {
  entry->handler->m_registered = true;
  insertSorted(m_targeted, std::move(entry));
}

void TouchDispatcher::addTargetedHandler(TargetedTouchHandler* handler, int priority, bool swallowsTouches) {
  if (!ENGINE_ASSERT(handler != nullptr, "addTargetedHandler of a null handler")) return;
  // Replacing also renews the registration number, so the handler moves ahead of others with its
  // priority.
  if (isRegistered(handler)) {
    LOG_WARN("TouchDispatcher: targeted handler registered twice; the new registration replaces the old");
    removeHandler(handler);
  }
  // The null listener means the entry does not own the handler; its destructor is what takes it
  // off the list.
  insertTargeted(std::make_shared<TargetedEntry>(
      TargetedEntry{handler, priority, swallowsTouches, ++m_registrationCounter, nullptr}));
}

void TouchDispatcher::addListener(TouchListener* listener, int priority, bool swallowsTouches) {
  if (!ENGINE_ASSERT(listener != nullptr, "addListener of a null listener")) return;
  // Taken before removeHandler, which drops the old entry's reference and could otherwise destroy
  // the listener being added.
  RefPtr<TouchListener> owned(listener);
  if (isRegistered(listener)) removeHandler(static_cast<TargetedTouchHandler*>(listener));
  insertTargeted(std::make_shared<TargetedEntry>(
      TargetedEntry{listener, priority, swallowsTouches, ++m_registrationCounter, owned}));
}

void TouchDispatcher::addMultiTouchHandler(MultiTouchHandler* handler, int priority) {
  if (!ENGINE_ASSERT(handler != nullptr, "addMultiTouchHandler of a null handler")) return;
  if (isRegistered(handler)) {
    LOG_WARN("TouchDispatcher: multi-touch handler registered twice; the new registration replaces the old");
    removeHandler(handler);
  }
  handler->m_registered = true;
  // Multi-touch entries draw on the same counter as targeted ones but are sorted in a list of
  // their own.
  insertSorted(m_multi, std::make_shared<MultiEntry>(MultiEntry{handler, priority, ++m_registrationCounter, nullptr}));
}

void TouchDispatcher::addListener(MultiTouchListener* listener, int priority) {
  if (!ENGINE_ASSERT(listener != nullptr, "addListener of a null listener")) return;
  RefPtr<MultiTouchListener> owned(listener);
  if (isRegistered(listener)) removeHandler(static_cast<MultiTouchHandler*>(listener));
  listener->m_registered = true;
  insertSorted(m_multi, std::make_shared<MultiEntry>(MultiEntry{listener, priority, ++m_registrationCounter, owned}));
}

void TouchDispatcher::removeHandler(TargetedTouchHandler* handler) {
  auto it = std::find_if(m_targeted.begin(), m_targeted.end(), [&](const auto& e) { return e->handler == handler; });
  if (it == m_targeted.end()) return;
  std::shared_ptr<TargetedEntry> entry = *it;  // a dispatch in progress may still hold it
  m_targeted.erase(it);
  // Dispatches walking a copy of the list skip the entry from here on. The handler's flag is
  // cleared next, before the listener can be released, so its destructor does not come back to
  // remove it again.
  entry->removed = true;
  handler->m_registered = false;
  entry->listener.reset();  // may destroy the listener: last, after the list is consistent
}

void TouchDispatcher::removeHandler(MultiTouchHandler* handler) {
  auto it = std::find_if(m_multi.begin(), m_multi.end(), [&](const auto& e) { return e->handler == handler; });
  if (it == m_multi.end()) return;
  std::shared_ptr<MultiEntry> entry = *it;
  m_multi.erase(it);
  entry->removed = true;
  handler->m_registered = false;
  entry->listener.reset();
}

bool TouchDispatcher::isRegistered(const TargetedTouchHandler* handler) const {
  return findEntry(m_targeted, handler) != nullptr;
}

bool TouchDispatcher::isRegistered(const MultiTouchHandler* handler) const {
  return findEntry(m_multi, handler) != nullptr;
}

// Moves the same entry, so its registration number and any touches it has claimed stay with it. A
// dispatch already running keeps the order it copied.
void TouchDispatcher::setPriority(TargetedTouchHandler* handler, int priority) {
  auto it = std::find_if(m_targeted.begin(), m_targeted.end(), [&](const auto& e) { return e->handler == handler; });
  if (it == m_targeted.end()) return;
  std::shared_ptr<TargetedEntry> entry = *it;
  m_targeted.erase(it);
  entry->priority = priority;
  insertSorted(m_targeted, std::move(entry));
}

// Listeners whose node has been destroyed can never take a touch again.
void TouchDispatcher::pruneDeadListeners() {
  // The dead are collected first because removeHandler erases from the list being walked. Plain
  // handlers have no listener and so are never pruned.
  std::vector<TargetedTouchHandler*> deadTargeted;
  for (const auto& e : m_targeted)
    if (e->listener && !e->listener->getNode()) deadTargeted.push_back(e->handler);
  for (auto* h : deadTargeted) removeHandler(h);
  std::vector<MultiTouchHandler*> deadMulti;
  for (const auto& e : m_multi)
    if (e->listener && !e->listener->getNode()) deadMulti.push_back(e->handler);
  for (auto* h : deadMulti) removeHandler(h);
}

// --- touches ---

void TouchDispatcher::touchBegan(int id, Vec2 world) {
  // A screen on its way out acts on nothing more: a second press of a button that replaces the
  // scene would act twice (open a level twice, build two game screens).
  if (Director::getInstance().isSceneChangePending()) return;
  if (m_touches.count(id)) {
    LOG_WARN("TouchDispatcher: touch %d began again before it ended; cancelling the old one", id);
    // The old touch is cancelled where it last was, so its claimers hear of its end before the id
    // is used again.
    finishTouch(id, m_touches[id]->touch->getLocation(), Phase::Cancelled);
  }
  pruneDeadListeners();
  auto active = std::make_shared<ActiveTouch>();
  active->touch = RefPtr<Touch>(new Touch(id, world));
  // In the table before the dispatch, so a callback that cancels all touches finds this one too.
  m_touches[id] = active;
  dispatchBegan(active);
}

void TouchDispatcher::dispatchBegan(const std::shared_ptr<ActiveTouch>& active) {
  Touch* touch = active->touch.get();
  const TargetedList snapshot = m_targeted;  // callbacks may register or remove handlers
  for (const auto& entry : snapshot) {
    if (entry->removed) continue;
    if (entry->listener && !entry->listener->isNodeActive()) continue;
    RefPtr<Ref> guard = keepAliveHandler(entry->handler);
    const bool claimed = entry->handler->onTouchBegan(touch);
    // The handler just called is not yet among the claimers, so a cancel from inside its own
    // onTouchBegan does not reach it.
    if (active->finished) return;  // a callback cancelled every touch
    if (!claimed) continue;
    // A handler that claimed the touch but was removed during the call is not recorded, though its
    // swallowing still ends the loop.
    if (!entry->removed) active->claimers.push_back(entry);
    // Without swallowing, the touch goes on to later handlers, and several may claim it.
    if (entry->swallows) break;
  }
  if (!active->claimers.empty()) return;

  const MultiList multiSnapshot = m_multi;
  const std::vector<Touch*> touches{touch};
  for (const auto& entry : multiSnapshot) {
    if (entry->removed) continue;
    if (entry->listener && !entry->listener->isNodeActive()) continue;
    RefPtr<Ref> guard = keepAliveHandler(entry->handler);
    // Recorded before the call, unlike a claimer, so a receiver whose callback cancels the touch
    // is told of the cancel as well.
    active->receivers.push_back(entry);
    entry->handler->onTouchesBegan(touches);
    if (active->finished) return;
  }
}

void TouchDispatcher::deliver(const std::shared_ptr<ActiveTouch>& active, Phase phase) {
  Touch* touch = active->touch.get();
  const TargetedList claimers = active->claimers;
  for (const auto& entry : claimers) {
    if (entry->removed) continue;
    // Only the node's existence counts here, not whether it is active: a listener whose node was
    // hidden in mid-touch still gets the end or the cancel.
    if (entry->listener && !entry->listener->getNode()) continue;
    RefPtr<Ref> guard = keepAliveHandler(entry->handler);
    switch (phase) {
      case Phase::Moved: entry->handler->onTouchMoved(touch); break;
      case Phase::Ended: entry->handler->onTouchEnded(touch); break;
      case Phase::Cancelled: entry->handler->onTouchCancelled(touch); break;
    }
  }
  const MultiList receivers = active->receivers;
  const std::vector<Touch*> touches{touch};
  for (const auto& entry : receivers) {
    if (entry->removed) continue;
    if (entry->listener && !entry->listener->getNode()) continue;
    RefPtr<Ref> guard = keepAliveHandler(entry->handler);
    switch (phase) {
      case Phase::Moved: entry->handler->onTouchesMoved(touches); break;
      case Phase::Ended: entry->handler->onTouchesEnded(touches); break;
      case Phase::Cancelled: entry->handler->onTouchesCancelled(touches); break;
    }
  }
}

void TouchDispatcher::touchMoved(int id, Vec2 world) {
  auto it = m_touches.find(id);
  if (it == m_touches.end()) return;  // a move of a finger we never saw come down
  // Holds the touch through deliver, since a callback may end it and erase it from the table.
  std::shared_ptr<ActiveTouch> active = it->second;
  active->touch->moveTo(world);
  deliver(active, Phase::Moved);
}

// Ends or cancels a touch: it leaves the table first so a callback may start a new one.
void TouchDispatcher::finishTouch(int id, Vec2 world, Phase phase) {
  auto it = m_touches.find(id);
  if (it == m_touches.end()) return;
  std::shared_ptr<ActiveTouch> active = it->second;
  m_touches.erase(it);
  // Set before deliver, for a dispatchBegan further down the stack that has to stop when its
  // callback returns.
  active->finished = true;
  if (active->touch->getLocation() != world) active->touch->moveTo(world);
  deliver(active, phase);
}

void TouchDispatcher::touchEnded(int id, Vec2 world) { finishTouch(id, world, Phase::Ended); }

void TouchDispatcher::touchCancelled(int id, Vec2 world) { finishTouch(id, world, Phase::Cancelled); }

void TouchDispatcher::cancelAll() {
  // Ids and places are copied because finishTouch erases from m_touches. An id that a callback has
  // ended meanwhile is no longer found and is passed over.
  std::vector<std::pair<int, Vec2>> touches;
  for (const auto& [id, active] : m_touches) touches.emplace_back(id, active->touch->getLocation());
  for (const auto& [id, at] : touches) finishTouch(id, at, Phase::Cancelled);
}

// --- back key ---

int TouchDispatcher::addBackKeyHandler(BackKeyCallback callback, Node* owner) {
  // An empty callback is refused with 0 in place of an id.
  if (!ENGINE_ASSERT(static_cast<bool>(callback), "addBackKeyHandler of an empty callback")) return 0;
  const int id = ++m_backKeyCounter;
  m_backKeys.push_back(std::make_shared<BackKeyEntry>(BackKeyEntry{id, std::move(callback), owner, owner != nullptr}));
  return id;
}

void TouchDispatcher::removeBackKeyHandler(int id) {
  auto it = std::find_if(m_backKeys.begin(), m_backKeys.end(), [&](const auto& e) { return e->id == id; });
  if (it == m_backKeys.end()) return;
  (*it)->removed = true;
  m_backKeys.erase(it);
}

void TouchDispatcher::backKeyPressed() {
  if (Director::getInstance().isSceneChangePending()) return;
  // Drops callbacks whose owner is destroyed; those registered without an owner stay until
  // removed.
  std::erase_if(m_backKeys, [](const auto& e) { return e->hasOwner && !e->owner.get(); });
  const auto snapshot = m_backKeys;
  // From the back, so the newest registration is asked first.
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    const auto& entry = *it;
    if (entry->removed) continue;
    Node* owner = entry->owner.get();
    // An owner outside the running scene is passed over but keeps its registration.
    if (entry->hasOwner && (!owner || !owner->isRunning())) continue;
    RefPtr<Ref> guard = keepAlive(owner);
    const BackKeyCallback callback = entry->callback;  // the entry may be removed by the call
    // True means the key was used. False hands it to the next older callback.
    if (callback()) return;
  }
}

// --- text ---

void TouchDispatcher::textInput(const std::string& utf8) { TextInputDispatcher::getInstance().handleTextInput(utf8.c_str()); }

void TouchDispatcher::editingKey(int sdlKeyCode) { TextInputDispatcher::getInstance().handleKey(sdlKeyCode); }

// --- tests and shutdown ---

void TouchDispatcher::reset() {
  TargetedList targeted;
  // The lists are swapped out first, so a listener destroyed at the end finds the members already
  // empty.
  targeted.swap(m_targeted);
  MultiList multi;
  multi.swap(m_multi);
  for (auto& e : targeted) {
    e->removed = true;
    e->handler->m_registered = false;
  }
  for (auto& e : multi) {
    e->removed = true;
    e->handler->m_registered = false;
  }
  // A dispatchBegan that led here through a callback stops on this flag once the callback returns.
  for (auto& [id, active] : m_touches) active->finished = true;
  m_touches.clear();
  for (auto& e : m_backKeys) e->removed = true;
  m_backKeys.clear();
  // Owned listeners are released here, after every flag says they are unregistered.
  targeted.clear();
  multi.clear();
}

}  // namespace engine
