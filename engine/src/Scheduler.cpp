// Scheduler: one flat list of timers in scheduling order; removal marks and sweeps so
// callbacks may add or cancel timers while the list is being walked.
#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Node.h"

namespace engine {

Scheduler::Timer* Scheduler::find(const Node* target, const std::string& key) const {
  for (auto& t : m_timers)
    if (!t->dead && t->target.get() == target && t->key == key) return t.get();
  return nullptr;
}

void Scheduler::schedule(Node* target, const std::string& key, Callback callback, double interval, int repeat,
                         double delay, bool paused) {
  if (!target || !callback) return;
  if (Timer* old = find(target, key)) kill(*old);
  auto timer = std::make_unique<Timer>();
  timer->target = target;
  timer->key = key;
  timer->callback = std::move(callback);
  timer->interval = std::max(0.0, interval);
  timer->delay = std::max(0.0, delay);
  timer->remaining = repeat < 0 ? -1 : repeat;
  timer->paused = paused;
  timer->delayed = timer->delay <= 0;
  timer->addedFrame = m_frame;
  m_timers.push_back(std::move(timer));
}

void Scheduler::unschedule(Node* target, const std::string& key) {
  if (Timer* t = find(target, key)) kill(*t);
}

void Scheduler::unscheduleAllForTarget(Node* target) {
  for (auto& t : m_timers)
    if (t->target.get() == target) kill(*t);
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const { return find(target, key) != nullptr; }

void Scheduler::pauseTarget(Node* target) {
  for (auto& t : m_timers)
    if (t->target.get() == target) t->paused = true;
}

void Scheduler::resumeTarget(Node* target) {
  for (auto& t : m_timers)
    if (t->target.get() == target) t->paused = false;
}

void Scheduler::fire(Timer& timer, double dt) {
  if (timer.remaining == 0) kill(timer);  // the last firing
  else if (timer.remaining > 0) --timer.remaining;
  // The callback may replace or cancel its own timer: that only marks it, and the timer stays
  // until the outermost update sweeps, so the callback is called where it is.
  RefPtr<Node> keep = timer.target;
  timer.callback(static_cast<float>(dt));
}

void Scheduler::update(double dt, bool quiet) {
  ++m_updateDepth;
  const size_t count = m_timers.size();
  for (size_t i = 0; i < count; ++i) {
    Timer* timer = m_timers[i].get();
    if (timer->dead || timer->paused || timer->addedFrame == m_frame) continue;
    timer->elapsed += dt;
    if (quiet) continue;  // nothing is due in a quiet step
    if (!timer->delayed) {
      if (timer->elapsed < timer->delay - kTimeEpsilon) continue;
      timer->delayed = true;
      timer->elapsed -= timer->delay;
      fire(*timer, timer->delay);
      continue;
    }
    if (timer->interval <= 0) {
      fire(*timer, timer->elapsed);
      timer->elapsed = 0;
      continue;
    }
    // A long frame fires a timer as many times as its interval fits.
    while (!timer->dead && !timer->paused && timer->elapsed >= timer->interval - kTimeEpsilon) {
      timer->elapsed -= timer->interval;
      fire(*timer, timer->interval);
    }
  }
  if (--m_updateDepth == 0 && m_anyDead) sweep();
}

void Scheduler::sweep() {
  m_anyDead = false;
  // Releasing their nodes may reenter (and kill more), so release after the erase.
  for (auto& t : m_timers)
    if (t->dead) m_swept.push_back(std::move(t));
  m_timers.erase(std::remove(m_timers.begin(), m_timers.end(), nullptr), m_timers.end());
  std::vector<std::unique_ptr<Timer>> released;
  released.swap(m_swept);
  released.clear();
  if (m_swept.empty()) m_swept.swap(released);  // keep the room unless the release swept again
}

double Scheduler::timeToNextEvent() const {
  double next = kNoEvent;
  for (auto& t : m_timers) {
    if (t->dead || t->paused) continue;
    if (!t->delayed) next = std::min(next, t->delay - t->elapsed);
    else if (t->interval > 0) next = std::min(next, t->interval - t->elapsed);
    else if (t->remaining >= 0) next = 0;  // a counted per-frame timer: the next frame
  }
  return std::max(0.0, next);
}

bool Scheduler::hasOneShotTimers() const {
  for (auto& t : m_timers)
    if (!t->dead && t->remaining >= 0) return true;
  return false;
}

}  // namespace engine
