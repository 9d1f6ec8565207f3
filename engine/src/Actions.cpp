// Actions: concrete actions. Combinations drive their children through update(t) so a
// child always sees its exact end state before the next one starts.
#include "engine/Actions.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"

namespace engine {
namespace {

// The difference b - a is rounded to float before t scales it, so t = 1 need not give b: from 1e8
// to 1 it yields 0. Callers that must land exactly pick the end value themselves.
float lerp(float a, float b, double t) { return static_cast<float>(a + (b - a) * t); }

template <typename T, typename... Args>
RefPtr<T> make(Args&&... args) {
  return RefPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace

// --- moves, scales, rotations, fades ---

RefPtr<MoveTo> MoveTo::create(double duration, Vec2 target) { return RefPtr<MoveTo>(new MoveTo(duration, target)); }
void MoveTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // The start is read here, not in create(), so a move placed later in a sequence sets off from
  // where the earlier children left the node.
  m_start = target->getPosition();
}
void MoveTo::update(double t) {
  if (m_target) m_target->setPosition(t >= 1 ? m_end : Vec2{lerp(m_start.x, m_end.x, t), lerp(m_start.y, m_end.y, t)});
}
// A copy takes the settings but not m_start or the clock, so it must be started before it is
// updated.
RefPtr<Action> MoveTo::clone() const { return create(m_duration, m_end); }

RefPtr<MoveBy> MoveBy::create(double duration, Vec2 delta) { return RefPtr<MoveBy>(new MoveBy(duration, delta)); }
void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_start = target->getPosition();
}
// The position is worked out from the start each time, so rounding does not build up over frames.
// It also means two of these running on one node overwrite each other instead of adding up.
void MoveBy::update(double t) {
  if (m_target) m_target->setPosition(m_start + m_delta * static_cast<float>(t));
}
RefPtr<Action> MoveBy::clone() const { return create(m_duration, m_delta); }

RefPtr<ScaleTo> ScaleTo::create(double duration, float sx, float sy) {
  return RefPtr<ScaleTo>(new ScaleTo(duration, sx, sy));
}
void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_startX = target->getScaleX();
  m_startY = target->getScaleY();
}
void ScaleTo::update(double t) {
  if (!m_target) return;
  // The end value is used as is once t reaches 1, which avoids the rounding in lerp().
  m_target->setScaleX(t >= 1 ? m_endX : lerp(m_startX, m_endX, t));
  m_target->setScaleY(t >= 1 ? m_endY : lerp(m_startY, m_endY, t));
}
RefPtr<Action> ScaleTo::clone() const { return create(m_duration, m_endX, m_endY); }

RefPtr<RotateBy> RotateBy::create(double duration, float degrees) {
  return RefPtr<RotateBy>(new RotateBy(duration, degrees));
}
void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_start = target->getRotation();
}
void RotateBy::update(double t) {
  // The angle is not wrapped here: from 350 with a delta of 20 the node is handed 370 at the end.
  if (m_target) m_target->setRotation(lerp(m_start, m_start + m_delta, t));
}
RefPtr<Action> RotateBy::clone() const { return create(m_duration, m_delta); }

RefPtr<FadeTo> FadeTo::create(double duration, uint8_t opacity) { return RefPtr<FadeTo>(new FadeTo(duration, opacity)); }
void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_start = target->getOpacity();
}
void FadeTo::update(double t) {
  if (!m_target) return;
  // Clamping t keeps the value between the two opacities, so the cast to uint8_t below cannot
  // overflow. Halfway from 255 to 0 gives 127.5, which lround takes to 128.
  const double v = m_start + (static_cast<double>(m_end) - m_start) * std::clamp(t, 0.0, 1.0);
  m_target->setOpacity(static_cast<uint8_t>(std::lround(v)));
}
RefPtr<Action> FadeTo::clone() const { return create(m_duration, m_end); }

RefPtr<FadeIn> FadeIn::create(double duration) { return RefPtr<FadeIn>(new FadeIn(duration)); }
RefPtr<Action> FadeIn::clone() const { return create(m_duration); }
RefPtr<FadeOut> FadeOut::create(double duration) { return RefPtr<FadeOut>(new FadeOut(duration)); }
RefPtr<Action> FadeOut::clone() const { return create(m_duration); }

RefPtr<Blink> Blink::create(double duration, int times) { return RefPtr<Blink>(new Blink(duration, times)); }
void Blink::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_originalVisible = target->isVisible();
}
// Each of the m_times slices hides the node for its first half and shows it for the second. With 2
// blinks a slice is 0.5: t = 0.1 is hidden, 0.3 visible, 0.6 hidden again. At the end the
// visibility found at the start comes back.
void Blink::update(double t) {
  if (!m_target) return;
  if (t >= 1) {
    m_target->setVisible(m_originalVisible);
    return;
  }
  const double slice = 1.0 / m_times;
  const double m = std::fmod(t, slice);
  m_target->setVisible(m > slice / 2);
}
void Blink::stop() {
  // Restoring must come before the base stop, which clears m_target; otherwise a blink cut short
  // could leave the node hidden.
  if (m_target) m_target->setVisible(m_originalVisible);
  ActionInterval::stop();
}
RefPtr<Action> Blink::clone() const { return create(m_duration, m_times); }

RefPtr<DelayTime> DelayTime::create(double duration) { return RefPtr<DelayTime>(new DelayTime(duration)); }
RefPtr<Action> DelayTime::clone() const { return create(m_duration); }

// --- sequence ---

namespace {
std::vector<RefPtr<FiniteTimeAction>> cloneAll(const std::vector<RefPtr<FiniteTimeAction>>& actions) {
  std::vector<RefPtr<FiniteTimeAction>> copies;
  copies.reserve(actions.size());
  for (auto& a : actions) copies.push_back(a->cloneFinite());
  return copies;
}
}  // namespace

// Null entries are dropped, and each step records the time at which it ends, summed over the
// children so far: durations 1, 0 and 2 give ends 1, 1 and 3. One child that calls back marks the
// whole sequence as calling back.
template <typename Actions>
Sequence::Sequence(const Actions& actions) : ActionInterval(0) {
  m_steps.reserve(actions.size());
  double end = 0;
  for (const RefPtr<FiniteTimeAction>& a : actions) {
    if (!a) continue;
    m_steps.push_back({a, end += a->getDuration()});
    m_callsBack = m_callsBack || a->callsBack();
  }
  m_duration = end;
}
RefPtr<Sequence> Sequence::create(std::initializer_list<RefPtr<FiniteTimeAction>> actions) {
  return RefPtr<Sequence>(new Sequence(actions));
}
RefPtr<Sequence> Sequence::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
  return RefPtr<Sequence>(new Sequence(actions));
}
// No child is started here. advanceTo() starts each one when its turn comes, so that it reads the
// node as its predecessor left it.
void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_current = 0;
  m_currentStarted = false;
}
// Works in seconds instead of going through a fraction as the base step does. Once done, the time
// is pushed one second past the end, so that rounding cannot leave the last child unfinished.
void Sequence::step(double dt) {
  m_elapsed += dt;
  advanceTo(isDone() ? m_duration + 1 : m_elapsed);
}
void Sequence::update(double t) { advanceTo(t >= 1 ? m_duration + 1 : t * m_duration); }
// Finishes every child whose end has been reached, then updates the one under way. With ends 1, 1
// and 3 and a time of 1.5, the first two get update(1) and stop, and the third starts and gets
// (1.5 - 1) / 2 = 0.25. The walk only goes forward. m_target is tested on each round because a
// child's call back may have stopped the sequence.
void Sequence::advanceTo(double time) {
  Node* const target = m_target;
  while (m_target && m_current < m_steps.size()) {
    const Step& step = m_steps[m_current];
    FiniteTimeAction* action = step.action.get();
    if (!m_currentStarted) {
      action->startWithTarget(target);
      m_currentStarted = true;
    }
    const double start = step.end - action->getDuration();
    if (time < step.end - kTimeEpsilon) {
      action->update(std::clamp((time - start) / action->getDuration(), 0.0, 1.0));
      return;
    }
    // Moving on before the call: a call back may stop this very sequence.
    ++m_current;
    // With the flag cleared, a stop() made from inside update(1) finds no child under way, so the
    // child is stopped once, by the call below.
    m_currentStarted = false;
    action->update(1);
    action->stop();
  }
}
double Sequence::nextEventAfter(double local) const {
  // A child is still ahead while the time has not reached its end (as advanceTo counts it);
  // only children with call backs hold events before the sequence's own end.
  for (const Step& step : m_steps) {
    if (local >= step.end - kTimeEpsilon || !step.action->callsBack()) continue;
    const double start = step.end - step.action->getDuration();
    // The child is asked in its own time and its answer is shifted back. For a child that starts
    // at 2, a local time of 0.5 becomes -1.5, and being negative it keeps an event at the child's
    // very start ahead.
    return start + step.action->nextEventAfter(local - start);
  }
  return m_duration;
}
void Sequence::stop() {
  // Only the child under way needs stopping: earlier ones were stopped as they ended, later ones
  // have not started.
  if (m_currentStarted && m_current < m_steps.size()) m_steps[m_current].action->stop();
  m_currentStarted = false;
  ActionInterval::stop();
}
RefPtr<Action> Sequence::clone() const {
  std::vector<RefPtr<FiniteTimeAction>> children;
  children.reserve(m_steps.size());
  for (const Step& step : m_steps) children.push_back(step.action);
  // The children are copied too, because they hold running state such as start values that two
  // sequences must not share.
  return RefPtr<Sequence>(new Sequence(cloneAll(children)));
}

// --- spawn ---

template <typename Actions>
Spawn::Spawn(const Actions& actions) : ActionInterval(0) {
  m_parts.reserve(actions.size());
  for (const RefPtr<FiniteTimeAction>& a : actions) {
    if (!a) continue;
    m_parts.push_back({a});
    // The spawn lasts as long as its longest child.
    m_duration = std::max(m_duration, a->getDuration());
    m_callsBack = m_callsBack || a->callsBack();
  }
}
RefPtr<Spawn> Spawn::create(std::initializer_list<RefPtr<FiniteTimeAction>> actions) {
  return RefPtr<Spawn>(new Spawn(actions));
}
RefPtr<Spawn> Spawn::create(const std::vector<RefPtr<FiniteTimeAction>>& actions) {
  return RefPtr<Spawn>(new Spawn(actions));
}
void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_started = true;
  for (Part& p : m_parts) p.finished = false;
  for (Part& p : m_parts) p.action->startWithTarget(target);
}
// Turns t into seconds and gives each child its own fraction. With children of 1 and 4 seconds, t
// = 0.5 is 2 seconds: the first gets update(1) and stop, the second 0.5. A child of zero length
// ends at once, so the division is not reached for it. The loop quits if a call back stops the
// spawn.
void Spawn::update(double t) {
  const double time = t * m_duration;
  for (size_t i = 0; i < m_parts.size() && m_target; ++i) {
    Part& part = m_parts[i];
    if (part.finished) continue;
    FiniteTimeAction* action = part.action.get();
    const bool ends = t >= 1 || time >= action->getDuration() - kTimeEpsilon;
    // Marked before the call, so that a stop() from within it passes over this child.
    if (ends) part.finished = true;
    action->update(ends ? 1.0 : time / action->getDuration());
    if (ends) action->stop();
  }
}
double Spawn::nextEventAfter(double local) const {
  double next = m_duration;
  for (const Part& p : m_parts) {
    const FiniteTimeAction* a = p.action.get();
    // Children start together with the spawn, so the local time needs no shift.
    if (a->callsBack() && local < a->getDuration() - kTimeEpsilon) next = std::min(next, a->nextEventAfter(local));
  }
  return next;
}
void Spawn::stop() {
  // Before the first start no child has run, so there is nothing to stop.
  if (m_started) {
    for (Part& p : m_parts)
      if (!p.finished) p.action->stop();
  }
  ActionInterval::stop();
}
RefPtr<Action> Spawn::clone() const {
  std::vector<RefPtr<FiniteTimeAction>> copies;
  copies.reserve(m_parts.size());
  for (const Part& p : m_parts) copies.push_back(p.action->cloneFinite());
  return RefPtr<Spawn>(new Spawn(copies));
}

// --- repeats ---

Repeat::Repeat(RefPtr<FiniteTimeAction> action, unsigned times)
    : ActionInterval(action->getDuration() * times), m_inner(std::move(action)), m_times(times) {}
RefPtr<Repeat> Repeat::create(RefPtr<FiniteTimeAction> action, unsigned times) {
  // Refused here because the constructor reads the action's duration straight away.
  if (!action) return nullptr;
  return RefPtr<Repeat>(new Repeat(std::move(action), times));
}
void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_done = 0;
  if (m_times > 0) m_inner->startWithTarget(target);
}
// Ends as many rounds as the time has passed, even several in one call, so no round's call backs
// are skipped. With a 2 second action repeated 3 times, t = 0.75 is 4.5 seconds: two rounds end
// and the third gets (4.5 - 4) / 2 = 0.25. A zero-length action runs all its rounds in one call,
// which leaves nothing for the division below.
void Repeat::update(double t) {
  const double inner = m_inner->getDuration();
  const double time = t * m_duration;
  while (m_target && m_done < m_times && (t >= 1 || time >= (m_done + 1) * inner - kTimeEpsilon)) {
    Node* const target = m_target;
    ++m_done;
    m_inner->update(1);
    m_inner->stop();
    // A call back may have stopped this action, in which case the next round must not start.
    if (m_done < m_times && m_target) m_inner->startWithTarget(target);
  }
  if (m_target && m_done < m_times) m_inner->update(std::clamp((time - m_done * inner) / inner, 0.0, 1.0));
}
double Repeat::nextEventAfter(double local) const {
  const double inner = m_inner->getDuration();
  if (inner <= kTimeEpsilon || !m_inner->callsBack()) return m_duration;
  // The round under way: update() ends round j once the time reaches (j + 1) * inner.
  const double round = std::max(0.0, std::floor((local + kTimeEpsilon) / inner));
  if (round >= m_times) return m_duration;
  // For a 2 second action and a local time of 4.5, the round is 2 and the inner action is asked
  // about 0.5. The value -1, used before the first step, stays in round 0 and reaches the inner
  // action unchanged.
  return std::min(m_duration, round * inner + m_inner->nextEventAfter(local - round * inner));
}
void Repeat::stop() {
  // After the last round update() has already stopped the inner action.
  if (m_done < m_times) m_inner->stop();
  ActionInterval::stop();
}
RefPtr<Action> Repeat::clone() const { return create(m_inner->cloneFinite(), m_times); }

RefPtr<RepeatForever> RepeatForever::create(RefPtr<FiniteTimeAction> action) {
  if (!action) return nullptr;
  return RefPtr<RepeatForever>(new RepeatForever(std::move(action)));
}
void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  m_innerElapsed = 0;
  m_stepped = false;
  m_inner->startWithTarget(target);
}
double RepeatForever::timeToNextEvent() const {
  const double inner = m_inner->getDuration();
  if (inner <= kTimeEpsilon || !m_inner->callsBack()) return kNoEvent;
  // The -1 marks that no step has run, so an event at time 0 still counts as ahead. It is not a
  // real time, hence the max with 0 when the wait is worked out.
  const double local = m_stepped ? m_innerElapsed : -1;
  return std::max(0.0, m_inner->nextEventAfter(local) - std::max(0.0, local));
}
void RepeatForever::step(double dt) {
  m_stepped = true;
  const double inner = m_inner->getDuration();
  m_innerElapsed += dt;
  // An instant inner action runs once a frame rather than looping without end.
  while (m_target && m_innerElapsed >= inner - kTimeEpsilon) {
    Node* const target = m_target;
    m_inner->update(1);
    m_inner->stop();
    if (!m_target) return;
    m_inner->startWithTarget(target);
    if (inner <= kTimeEpsilon) {
      m_innerElapsed = 0;
      return;
    }
    // Subtracting keeps the overshoot, so rounds do not drift: a 1 second action at 0.9 stepped by
    // 1.3 reaches 2.2, ends two rounds and goes on at 0.2.
    m_innerElapsed -= inner;
  }
  if (m_target) m_inner->update(m_innerElapsed / inner);
}
void RepeatForever::stop() {
  m_inner->stop();
  Action::stop();
}
RefPtr<Action> RepeatForever::clone() const { return create(m_inner->cloneFinite()); }

// --- instants ---

RefPtr<CallFunc> CallFunc::make(Callback fn, void* data) {
  RefPtr<CallFunc> call(new CallFunc());
  call->m_call = std::move(fn);
  call->m_data = data;
  return call;
}
// Combinations call this directly, past the m_done check in ActionInstant::step(), and rely on
// their own bookkeeping to run it once per round.
void CallFunc::update(double) {
  if (!m_call) return;
  // Keep the node alive through the call: it may remove itself.
  RefPtr<Node> target(m_target);
  m_call(target.get(), m_data);
}
// The copy passes on the same data pointer, so what it points to must outlive both actions.
RefPtr<Action> CallFunc::clone() const { return make(m_call, m_data); }

RefPtr<Show> Show::create() { return make<Show>(); }
void Show::update(double) {
  if (m_target) m_target->setVisible(true);
}
RefPtr<Action> Show::clone() const { return create(); }

RefPtr<Hide> Hide::create() { return make<Hide>(); }
void Hide::update(double) {
  if (m_target) m_target->setVisible(false);
}
RefPtr<Action> Hide::clone() const { return create(); }

// --- easing ---

EaseSineIn::EaseSineIn(RefPtr<ActionInterval> inner) : ActionInterval(inner->getDuration()), m_inner(std::move(inner)) {}
RefPtr<EaseSineIn> EaseSineIn::create(RefPtr<ActionInterval> inner) {
  if (!inner) return nullptr;
  return RefPtr<EaseSineIn>(new EaseSineIn(std::move(inner)));
}
void EaseSineIn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_inner->startWithTarget(target);
}
// Starts slowly and speeds up: t = 0.5 gives about 0.29. The end is passed as exactly 1, since the
// cosine of the rounded pi / 2 is not quite zero and the inner action tests for t >= 1 to finish.
void EaseSineIn::update(double t) {
  m_inner->update(t >= 1 ? 1.0 : 1.0 - std::cos(t * M_PI / 2));
}
double EaseSineIn::nextEventAfter(double local) const {
  if (m_duration <= kTimeEpsilon || !m_inner->callsBack()) return m_duration;
  // The inner action runs on eased time u = 1 - cos(t * pi / 2); map its event back to t.
  const double eased = local < 0 ? local : (1.0 - std::cos(std::min(local / m_duration, 1.0) * M_PI / 2)) * m_duration;
  const double event = std::clamp(m_inner->nextEventAfter(eased) / m_duration, 0.0, 1.0);
  // Inverts the easing. In a 2 second action, an inner event at 1 second is 0.5, and acos(0.5) * 2
  // / pi * 2 puts it at about 1.33 seconds.
  return std::acos(1.0 - event) * 2 / M_PI * m_duration;
}
void EaseSineIn::stop() {
  // update() does not stop the inner action at its end, so it is let go here.
  m_inner->stop();
  ActionInterval::stop();
}
RefPtr<Action> EaseSineIn::clone() const {
  RefPtr<Action> inner = m_inner->clone();
  // The local inner holds the copy until the new pointer has taken its own reference. The cast
  // relies on clone() returning the same kind of action it was called on.
  return create(RefPtr<ActionInterval>(static_cast<ActionInterval*>(inner.get())));
}

}  // namespace engine
