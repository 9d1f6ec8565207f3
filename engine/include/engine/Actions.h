// Actions: the concrete moves, fades, delays, call backs and their combinations.
#pragma once

#include <functional>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "engine/Action.h"
#include "engine/InlineFunction.h"
#include "engine/InlineList.h"
#include "engine/Types.h"

namespace engine {

class MoveTo : public ActionInterval {
 public:
  static RefPtr<MoveTo> create(double duration, Vec2 target);
  void startWithTarget(Node* target) override;
  void update(double t) override;
  RefPtr<Action> clone() const override;

 protected:
  MoveTo(double duration, Vec2 end) : ActionInterval(duration), m_end(end) {}
  Vec2 m_start, m_end;
};

class MoveBy : public ActionInterval {
 public:
  static RefPtr<MoveBy> create(double duration, Vec2 delta);
  void startWithTarget(Node* target) override;
  void update(double t) override;
  RefPtr<Action> clone() const override;

 private:
  MoveBy(double duration, Vec2 delta) : ActionInterval(duration), m_delta(delta) {}
  Vec2 m_start, m_delta;
};

class ScaleTo : public ActionInterval {
 public:
  static RefPtr<ScaleTo> create(double duration, float scale) { return create(duration, scale, scale); }
  static RefPtr<ScaleTo> create(double duration, float sx, float sy);
  void startWithTarget(Node* target) override;
  void update(double t) override;
  RefPtr<Action> clone() const override;

 private:
  ScaleTo(double duration, float sx, float sy) : ActionInterval(duration), m_endX(sx), m_endY(sy) {}
  float m_startX = 1, m_startY = 1, m_endX, m_endY;
};

class RotateBy : public ActionInterval {
 public:
  static RefPtr<RotateBy> create(double duration, float degrees);
  void startWithTarget(Node* target) override;
  void update(double t) override;
  RefPtr<Action> clone() const override;

 private:
  RotateBy(double duration, float degrees) : ActionInterval(duration), m_delta(degrees) {}
  float m_start = 0, m_delta;
};

class FadeTo : public ActionInterval {
 public:
  static RefPtr<FadeTo> create(double duration, uint8_t opacity);
  void startWithTarget(Node* target) override;
  void update(double t) override;
  RefPtr<Action> clone() const override;

 protected:
  FadeTo(double duration, uint8_t opacity) : ActionInterval(duration), m_end(opacity) {}
  uint8_t m_start = 255, m_end;
};

// Fades to fully opaque.
class FadeIn : public FadeTo {
 public:
  static RefPtr<FadeIn> create(double duration);
  RefPtr<Action> clone() const override;

 private:
  explicit FadeIn(double duration) : FadeTo(duration, 255) {}
};

// Fades to fully transparent.
class FadeOut : public FadeTo {
 public:
  static RefPtr<FadeOut> create(double duration);
  RefPtr<Action> clone() const override;

 private:
  explicit FadeOut(double duration) : FadeTo(duration, 0) {}
};

// Toggles visibility `times` times over the duration; restores the visibility it found.
class Blink : public ActionInterval {
 public:
  static RefPtr<Blink> create(double duration, int times);
  void startWithTarget(Node* target) override;
  void update(double t) override;
  void stop() override;
  RefPtr<Action> clone() const override;

 private:
  Blink(double duration, int times) : ActionInterval(duration), m_times(times < 1 ? 1 : times) {}
  int m_times;
  bool m_originalVisible = true;
};

class DelayTime : public ActionInterval {
 public:
  static RefPtr<DelayTime> create(double duration);
  void update(double) override {}
  RefPtr<Action> clone() const override;

 private:
  explicit DelayTime(double duration) : ActionInterval(duration) {}
};

// Runs its actions one after another; instant ones at the very moment the one before ends.
class Sequence : public ActionInterval {
 public:
  static RefPtr<Sequence> create(std::initializer_list<RefPtr<FiniteTimeAction>> actions);
  static RefPtr<Sequence> create(std::vector<RefPtr<FiniteTimeAction>> actions);
  void startWithTarget(Node* target) override;
  void step(double dt) override;
  void update(double t) override;
  void stop() override;
  RefPtr<Action> clone() const override;
  bool callsBack() const override { return m_callsBack; }
  double nextEventAfter(double local) const override;

 private:
  // A child and the moment it ends, in seconds from the sequence's start (one list, kept inside the
  // action for up to four: the game makes a sequence for nearly every piece that moves).
  struct Step {
    RefPtr<FiniteTimeAction> action;
    double end = 0;
  };
  using Steps = InlineList<Step, 4>;
  // From the children that are not null, each with its end (built in place).
  template <typename Actions>
  explicit Sequence(const Actions& actions);
  // Runs the children up to `time` seconds from the start.
  void advanceTo(double time);

  Steps m_steps;
  size_t m_current = 0;
  bool m_currentStarted = false;
  bool m_callsBack = false;
};

// Runs its actions together; lasts as long as the longest.
class Spawn : public ActionInterval {
 public:
  static RefPtr<Spawn> create(std::initializer_list<RefPtr<FiniteTimeAction>> actions);
  static RefPtr<Spawn> create(const std::vector<RefPtr<FiniteTimeAction>>& actions);
  void startWithTarget(Node* target) override;
  void update(double t) override;
  void stop() override;
  RefPtr<Action> clone() const override;
  bool callsBack() const override { return m_callsBack; }
  double nextEventAfter(double local) const override;

 private:
  struct Part {
    RefPtr<FiniteTimeAction> action;
    bool finished = false;  // ended in this run
  };
  using Parts = InlineList<Part, 4>;
  // From the children that are not null (built in place).
  template <typename Actions>
  explicit Spawn(const Actions& actions);
  Parts m_parts;
  bool m_started = false;  // children are stopped only once they were started
  bool m_callsBack = false;
};

// Runs an action `times` times in a row.
class Repeat : public ActionInterval {
 public:
  static RefPtr<Repeat> create(RefPtr<FiniteTimeAction> action, unsigned times);
  void startWithTarget(Node* target) override;
  void update(double t) override;
  void stop() override;
  RefPtr<Action> clone() const override;
  bool callsBack() const override { return m_inner->callsBack(); }
  double nextEventAfter(double local) const override;

 private:
  Repeat(RefPtr<FiniteTimeAction> action, unsigned times);
  RefPtr<FiniteTimeAction> m_inner;
  unsigned m_times;
  unsigned m_done = 0;
};

// Runs an action again and again until stopped.
class RepeatForever : public Action {
 public:
  static RefPtr<RepeatForever> create(RefPtr<FiniteTimeAction> action);
  void startWithTarget(Node* target) override;
  void step(double dt) override;
  void stop() override;
  bool isDone() const override { return false; }
  bool isForever() const override { return true; }
  // Only its call backs are events: a loop that just animates its node never holds the clock
  // back, nor does one of an instant action (that runs once a frame, whatever the frame).
  double timeToNextEvent() const override;
  RefPtr<Action> clone() const override;

 private:
  explicit RepeatForever(RefPtr<FiniteTimeAction> action) : m_inner(std::move(action)) {}
  RefPtr<FiniteTimeAction> m_inner;
  double m_innerElapsed = 0;
  bool m_stepped = false;
};

// Calls a function once; the node form passes the target, the data form a value too.
class CallFunc : public ActionInstant {
 public:
  // Every call back is kept as one call with the node and the data; the game's small lambdas
  // live inside the action rather than on the heap.
  using Callback = InlineFunction<void(Node*, void*)>;

  // `fn` takes nothing or the node the action runs on. An empty std::function calls nothing.
  template <class F>
  static RefPtr<CallFunc> create(F fn) {
    if (isEmptyCallable(fn)) return make(Callback(), nullptr);
    if constexpr (std::is_invocable_v<F&, Node*>) {
      return make(Callback([fn = std::move(fn)](Node* node, void*) mutable { fn(node); }), nullptr);
    } else {
      static_assert(std::is_invocable_v<F&>, "a call back takes nothing or the node");
      return make(Callback([fn = std::move(fn)](Node*, void*) mutable { fn(); }), nullptr);
    }
  }
  // `fn` takes the node and `data`.
  static RefPtr<CallFunc> create(Callback fn, void* data) { return make(std::move(fn), data); }
  void update(double t) override;
  RefPtr<Action> clone() const override;
  bool callsBack() const override { return true; }

 private:
  CallFunc() = default;
  static RefPtr<CallFunc> make(Callback fn, void* data);
  Callback m_call;
  void* m_data = nullptr;
};

class Show : public ActionInstant {
 public:
  static RefPtr<Show> create();
  void update(double t) override;
  RefPtr<Action> clone() const override;
};

class Hide : public ActionInstant {
 public:
  static RefPtr<Hide> create();
  void update(double t) override;
  RefPtr<Action> clone() const override;
};

// Eases another interval action in with a quarter sine: slow start, full speed at the end.
class EaseSineIn : public ActionInterval {
 public:
  static RefPtr<EaseSineIn> create(RefPtr<ActionInterval> inner);
  void startWithTarget(Node* target) override;
  void update(double t) override;
  void stop() override;
  RefPtr<Action> clone() const override;
  bool callsBack() const override { return m_inner->callsBack(); }
  double nextEventAfter(double local) const override;

 private:
  explicit EaseSineIn(RefPtr<ActionInterval> inner);
  RefPtr<ActionInterval> m_inner;
};

}  // namespace engine
