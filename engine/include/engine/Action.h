// Action: a change applied to a node over time, stepped by the action manager each frame.
//
// Timing is exact as a player sees it: an action started between frames takes the whole
// next frame's time; one started during a frame begins counting at the next. An interval
// action's last step lands exactly on its end state.
#pragma once

#include <cstddef>
#include <limits>

#include "engine/Ref.h"

namespace engine {

class Node;

// Tolerance for comparing accumulated frame times with durations.
inline constexpr double kTimeEpsilon = 1e-6;
// "No event ahead" for the clock that jumps from event to event.
inline constexpr double kNoEvent = std::numeric_limits<double>::infinity();

class Action : public Ref {
 public:
  static constexpr int kInvalidTag = -1;

  // Binds the action to its node and resets its clock.
  virtual void startWithTarget(Node* target);
  // Called once when the action ends or is stopped; the target is unbound.
  virtual void stop();
  // Advances by dt seconds.
  virtual void step(double dt) = 0;
  virtual bool isDone() const = 0;
  // Actions that never end (repeat forever) do not keep a scene from being "at rest".
  virtual bool isForever() const { return false; }
  // Seconds from now until this action next does something other than move its node smoothly:
  // a call back runs or the action ends (kNoEvent: never). The clock that jumps from event to
  // event lands on these moments; 0 asks for the very next frame.
  virtual double timeToNextEvent() const { return 0; }
  // A fresh copy, not started.
  virtual RefPtr<Action> clone() const = 0;

  Node* getTarget() const { return m_target; }
  int getTag() const { return m_tag; }
  void setTag(int tag) { m_tag = tag; }

  // A move makes and drops actions by the hundred: the memory of dropped ones is kept, by size, for
  // the next (under the address sanitizer every action is a plain allocation, so a use after free
  // is still caught).
  static void* operator new(std::size_t size);
  static void operator delete(void* memory, std::size_t size) noexcept;

 protected:
  Action() = default;
  Node* m_target = nullptr;

 private:
  friend class ActionManager;
  int m_tag = kInvalidTag;
  bool m_stopped = false;
  unsigned long m_addedFrame = 0;
};

// An action with a known duration (zero for instant ones).
class FiniteTimeAction : public Action {
 public:
  double getDuration() const { return m_duration; }
  // Sets the state at fraction t in [0, 1] of the duration.
  virtual void update(double t) = 0;
  RefPtr<FiniteTimeAction> cloneFinite() const;
  // Whether a call back runs somewhere inside this action.
  virtual bool callsBack() const { return false; }
  // The first moment (seconds from this action's start) later than `local` at which one of its
  // call backs runs, or its end when none is left. `local` < 0: nothing has run yet, so a call
  // at the very start counts.
  virtual double nextEventAfter(double /*local*/) const { return m_duration; }

 protected:
  explicit FiniteTimeAction(double duration) : m_duration(duration < 0 ? 0 : duration) {}
  double m_duration;
};

// An action spread over its duration.
class ActionInterval : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  void step(double dt) override;
  bool isDone() const override { return m_elapsed >= m_duration - kTimeEpsilon; }
  double timeToNextEvent() const override;
  double getElapsed() const { return m_elapsed; }

 protected:
  explicit ActionInterval(double duration) : FiniteTimeAction(duration) {}
  double m_elapsed = 0;
};

// An action that happens at once, on its first step.
class ActionInstant : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  void step(double dt) override;
  bool isDone() const override { return m_done; }
  double timeToNextEvent() const override { return m_done ? kNoEvent : 0; }
  double nextEventAfter(double) const override { return 0; }

 protected:
  ActionInstant() : FiniteTimeAction(0) {}
  bool m_done = false;
};

}  // namespace engine
