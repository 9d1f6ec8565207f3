// Touch: fingers on the screen, the handlers that take them, and the back key.
//
// Targeted handlers are asked one at a time, lower priority number first and, among equal
// numbers, the one registered last first. A handler that answers true to a touch's start
// claims it: the touch's moves, end and cancel go to its claimers only. A claimer that
// swallows hides the touch from every handler after it. Multi-touch handlers receive the
// touches that no targeted handler claimed. Handlers may be added or removed from inside
// any callback; a removed or destroyed handler is never called again.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

// One finger, in world design units (y up), from touch-down to lift or cancel.
class Touch : public Ref {
 public:
  int getId() const { return m_id; }
  // Where the finger is now.
  Vec2 getLocation() const { return m_location; }
  // Where it was before the last move.
  Vec2 getPreviousLocation() const { return m_previous; }
  // Where it first came down.
  Vec2 getStartLocation() const { return m_start; }
  // The last move: location minus previous location.
  Vec2 getDelta() const { return m_location - m_previous; }

 private:
  friend class TouchDispatcher;
  Touch(int id, Vec2 at) : m_id(id), m_location(at), m_previous(at), m_start(at) {}
  void moveTo(Vec2 at) {
    m_previous = m_location;
    m_location = at;
  }

  int m_id;
  Vec2 m_location, m_previous, m_start;
};

// Priorities the engine's own controls register at (lower is served first).
inline constexpr int kMenuTouchPriority = -128;
inline constexpr int kControlTouchPriority = -128;

// The class interface for a layer or node that takes single touches.
class TargetedTouchHandler {
 public:
  virtual ~TargetedTouchHandler();
  // True claims the touch; its moves, end and cancel then come here.
  virtual bool onTouchBegan(Touch* touch) = 0;
  virtual void onTouchMoved(Touch* touch) {}
  virtual void onTouchEnded(Touch* touch) {}
  virtual void onTouchCancelled(Touch* touch) {}

 protected:
  TargetedTouchHandler() = default;
  // A copy is a new handler: it is not registered.
  TargetedTouchHandler(const TargetedTouchHandler&) {}
  TargetedTouchHandler& operator=(const TargetedTouchHandler&) { return *this; }

 private:
  friend class TouchDispatcher;
  bool m_registered = false;
};

// The class interface for a layer that takes every touch nobody claimed (a game board).
class MultiTouchHandler {
 public:
  virtual ~MultiTouchHandler();
  virtual void onTouchesBegan(const std::vector<Touch*>& touches) {}
  virtual void onTouchesMoved(const std::vector<Touch*>& touches) {}
  virtual void onTouchesEnded(const std::vector<Touch*>& touches) {}
  virtual void onTouchesCancelled(const std::vector<Touch*>& touches) {}

 protected:
  MultiTouchHandler() = default;
  MultiTouchHandler(const MultiTouchHandler&) {}
  MultiTouchHandler& operator=(const MultiTouchHandler&) { return *this; }

 private:
  friend class TouchDispatcher;
  bool m_registered = false;
};

// A targeted handler made of callbacks and bound to a node: it is asked about new touches
// only while the node is alive, running and visible in the tree. The dispatcher owns it
// once added; it goes away when removed or when its node is destroyed.
class TouchListener : public Ref, public TargetedTouchHandler {
 public:
  static RefPtr<TouchListener> create(Node* node);

  std::function<bool(Touch*)> onBegan;
  std::function<void(Touch*)> onMoved;
  std::function<void(Touch*)> onEnded;
  std::function<void(Touch*)> onCancelled;

  Node* getNode() const { return m_node.get(); }
  // The node is alive, running and visible with all its ancestors.
  bool isNodeActive() const;

  bool onTouchBegan(Touch* touch) override { return onBegan && onBegan(touch); }
  void onTouchMoved(Touch* touch) override { if (onMoved) onMoved(touch); }
  void onTouchEnded(Touch* touch) override { if (onEnded) onEnded(touch); }
  void onTouchCancelled(Touch* touch) override { if (onCancelled) onCancelled(touch); }

 private:
  explicit TouchListener(Node* node) : m_node(node) {}
  WeakPtr<Node> m_node;
};

// The multi-touch counterpart of TouchListener.
class MultiTouchListener : public Ref, public MultiTouchHandler {
 public:
  static RefPtr<MultiTouchListener> create(Node* node);

  using Callback = std::function<void(const std::vector<Touch*>&)>;
  Callback onBegan, onMoved, onEnded, onCancelled;

  Node* getNode() const { return m_node.get(); }
  bool isNodeActive() const;

  void onTouchesBegan(const std::vector<Touch*>& t) override { if (onBegan) onBegan(t); }
  void onTouchesMoved(const std::vector<Touch*>& t) override { if (onMoved) onMoved(t); }
  void onTouchesEnded(const std::vector<Touch*>& t) override { if (onEnded) onEnded(t); }
  void onTouchesCancelled(const std::vector<Touch*>& t) override { if (onCancelled) onCancelled(t); }

 private:
  explicit MultiTouchListener(Node* node) : m_node(node) {}
  WeakPtr<Node> m_node;
};

// Answers true when it has dealt with the back key.
using BackKeyCallback = std::function<bool()>;

// The one dispatcher of touches and the back key; the host feeds it (Application's input
// receiver) and text typing passes through it to the focused text field.
class TouchDispatcher : public InputReceiver {
 public:
  static TouchDispatcher& getInstance();

  // --- handlers ---
  // Registers a targeted handler; registering it again moves it to the new priority as if
  // newly registered.
  void addTargetedHandler(TargetedTouchHandler* handler, int priority, bool swallowsTouches);
  void addMultiTouchHandler(MultiTouchHandler* handler, int priority = 0);
  // Unregisters; unknown handlers are ignored. Safe inside any callback.
  void removeHandler(TargetedTouchHandler* handler);
  void removeHandler(MultiTouchHandler* handler);
  bool isRegistered(const TargetedTouchHandler* handler) const;
  bool isRegistered(const MultiTouchHandler* handler) const;
  // Changes a registered handler's priority, keeping its registration order.
  void setPriority(TargetedTouchHandler* handler, int priority);
  // Node-bound listeners: the dispatcher keeps them alive while registered.
  void addListener(TouchListener* listener, int priority, bool swallowsTouches);
  void addListener(MultiTouchListener* listener, int priority = 0);
  void removeListener(TouchListener* listener) { removeHandler(static_cast<TargetedTouchHandler*>(listener)); }
  void removeListener(MultiTouchListener* listener) { removeHandler(static_cast<MultiTouchHandler*>(listener)); }

  // --- the back key ---
  // Registers a back-key callback and returns its id (never 0). With an owner the callback
  // is asked only while the owner is alive and running, and is dropped when it dies.
  int addBackKeyHandler(BackKeyCallback callback, Node* owner = nullptr);
  void removeBackKeyHandler(int id);

  // --- host entry points (design units, y up) ---
  // While a scene change waits for the next frame, new touches and the back key are dropped.
  void touchBegan(int id, Vec2 world) override;
  void touchMoved(int id, Vec2 world) override;
  void touchEnded(int id, Vec2 world) override;
  void touchCancelled(int id, Vec2 world) override;
  // Asks back-key callbacks, last registered first, until one answers true.
  void backKeyPressed() override;
  // Typed text and editing keys go to the focused text field.
  void textInput(const std::string& utf8) override;
  void editingKey(int sdlKeyCode) override;
  // Cancels every touch in progress (focus loss, scene teardown).
  void cancelAll();

  // --- inspection ---
  size_t activeTouchCount() const { return m_touches.size(); }
  size_t targetedHandlerCount() const { return m_targeted.size(); }
  size_t multiTouchHandlerCount() const { return m_multi.size(); }
  // Drops every handler, listener, back-key callback and touch without calling anyone.
  void reset();

  ~TouchDispatcher() override;

 private:
  struct TargetedEntry;
  struct MultiEntry;
  struct BackKeyEntry;
  struct ActiveTouch;
  enum class Phase { Moved, Ended, Cancelled };
  using TargetedList = std::vector<std::shared_ptr<TargetedEntry>>;
  using MultiList = std::vector<std::shared_ptr<MultiEntry>>;

  TouchDispatcher() = default;
  void insertTargeted(std::shared_ptr<TargetedEntry> entry);
  void dispatchBegan(const std::shared_ptr<ActiveTouch>& active);
  void deliver(const std::shared_ptr<ActiveTouch>& active, Phase phase);
  void finishTouch(int id, Vec2 world, Phase phase);
  void pruneDeadListeners();

  TargetedList m_targeted;  // served in this order
  MultiList m_multi;
  std::vector<std::shared_ptr<BackKeyEntry>> m_backKeys;
  std::map<int, std::shared_ptr<ActiveTouch>> m_touches;
  unsigned long m_registrationCounter = 0;
  int m_backKeyCounter = 0;
};

}  // namespace engine
