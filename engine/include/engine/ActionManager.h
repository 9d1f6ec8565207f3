// ActionManager: runs every node's actions once per frame, in the order nodes got them.
#pragma once

#include <memory>
#include <vector>

#include "engine/Action.h"
#include "engine/Node.h"

namespace engine {

// One node's actions. The node points back at it (Node::m_actionEntry) while it exists.
class ActionEntry {
 public:
  ~ActionEntry() { detach(); }
  // Forgets the node's pointer back here (the node keeps its own life).
  void detach() {
    if (target) target->m_actionEntry = nullptr;
  }

  RefPtr<Node> target;  // kept alive while it has actions
  std::vector<RefPtr<Action>> actions;
  bool paused = false;
  bool stale = false;        // holds a stopped action the next compaction drops
  unsigned long serial = 0;  // when it was made: its place in m_order
};

class ActionManager {
 public:
  void addAction(Action* action, Node* target, bool paused);
  void removeAction(Action* action);
  void removeAllActionsFromTarget(Node* target);
  void removeActionByTag(int tag, Node* target);
  Action* getActionByTag(int tag, const Node* target) const;
  size_t getNumberOfRunningActionsInTarget(const Node* target) const;
  void pauseTarget(Node* target);
  void resumeTarget(Node* target);

  // Marks the start of a frame: what is added from now on waits for the next frame.
  void beginFrame() { ++m_frame; }
  // Steps every unpaused action by dt; finished actions are stopped and dropped.
  void update(double dt);
  // Any action running that is not a repeat-forever one (paused targets count too).
  bool hasFiniteActions() const;
  // Seconds until the next running action calls back or ends (kNoEvent: none will).
  double timeToNextEvent() const;
  size_t totalActionCount() const;

 private:
  using Entry = ActionEntry;
  static Entry* find(const Node* target) { return target ? target->m_actionEntry : nullptr; }
  Entry* makeEntry(Node* target, bool paused);
  void markStale(Entry* entry);
  void compact();
  void settleStale();

  std::vector<std::unique_ptr<Entry>> m_order;  // insertion order keeps runs deterministic
  std::vector<Entry*> m_stale;                  // entries holding stopped actions
  // Kept between compactions so a frame that drops actions allocates nothing for it: the entries
  // being settled, the actions and entries they let go, and emptied entries ready for a new node.
  std::vector<Entry*> m_settling;
  std::vector<RefPtr<Action>> m_released;
  std::vector<std::unique_ptr<Entry>> m_dead;
  std::vector<std::unique_ptr<Entry>> m_spare;
  unsigned long m_entriesMade = 0;
  unsigned long m_frame = 0;
  bool m_updating = false;
  bool m_compacting = false;
};

}  // namespace engine
