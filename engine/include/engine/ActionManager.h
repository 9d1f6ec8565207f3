// ActionManager: runs every node's actions once per frame, in the order nodes got them.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Action.h"

namespace engine {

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
  struct Entry {
    RefPtr<Node> target;  // kept alive while it has actions
    std::vector<RefPtr<Action>> actions;
    bool paused = false;
    bool stale = false;      // holds a stopped action the next compaction drops
    unsigned long serial = 0;  // when it was made: its place in m_order
  };
  Entry* find(const Node* target) const;
  void markStale(Entry* entry);
  void compact();

  std::vector<std::unique_ptr<Entry>> m_order;  // insertion order keeps runs deterministic
  std::unordered_map<const Node*, Entry*> m_byTarget;
  std::vector<Entry*> m_stale;  // entries holding stopped actions
  unsigned long m_entriesMade = 0;
  unsigned long m_frame = 0;
  bool m_updating = false;
};

}  // namespace engine
