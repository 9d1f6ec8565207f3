// Scheduler: repeating and one-shot timers per node, fired in a fixed order each frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class Node;

class Scheduler {
 public:
  using Callback = std::function<void(float dt)>;

  // Fires `callback` every `interval` seconds (0: every frame) after a first `delay`;
  // `repeat` more times after the first (-1: forever). The same key on the same node
  // replaces the old timer.
  void schedule(Node* target, const std::string& key, Callback callback, double interval, int repeat,
                double delay, bool paused);
  void unschedule(Node* target, const std::string& key);
  void unscheduleAllForTarget(Node* target);
  bool isScheduled(const Node* target, const std::string& key) const;
  void pauseTarget(Node* target);
  void resumeTarget(Node* target);

  // Marks the start of a frame: what is added from now on waits for the next frame.
  void beginFrame() { ++m_frame; }
  // Advances every timer by dt and fires those due, in the order they were scheduled. A quiet
  // step (the frames a jump of the clock passes over) fires no timer: those that fire every
  // frame keep the time for their next firing.
  void update(double dt, bool quiet = false);
  // A timer that will fire a limited number of times is pending (paused ones count too).
  bool hasOneShotTimers() const;
  // Seconds until the next timer fires (paused ones wait); kNoEvent when none will. A timer
  // that fires every frame for ever sets no deadline: it gets whatever step the clock takes.
  double timeToNextEvent() const;

 private:
  struct Timer {
    RefPtr<Node> target;  // kept alive while the timer lives
    std::string key;
    Callback callback;
    double interval = 0, delay = 0, elapsed = 0;
    int remaining = -1;  // fires left after the next; -1 forever
    bool paused = false;
    bool dead = false;
    bool delayed = false;  // the first delay has passed
    unsigned long addedFrame = 0;
  };
  Timer* find(const Node* target, const std::string& key) const;
  void fire(Timer& timer, double dt);

  // Marks a timer dead; the sweep at the end of the outermost update drops it.
  void kill(Timer& timer) {
    timer.dead = true;
    m_anyDead = true;
  }
  void sweep();

  std::vector<std::unique_ptr<Timer>> m_timers;
  std::vector<std::unique_ptr<Timer>> m_swept;  // room kept for the next sweep
  unsigned long m_frame = 0;
  int m_updateDepth = 0;  // a call back may run frames itself
  bool m_anyDead = false;
};

}  // namespace engine
