// Director: the frame loop and the scene switch.
#include "engine/Director.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/Renderer.h"

namespace engine {

Director::Director() = default;

void Director::setFrameSize(int widthPx, int heightPx) {
  if (widthPx <= 0 || heightPx <= 0) return;
  m_frameScale = widthPx / kDesignWidth;
  m_visibleSize = {kDesignWidth, heightPx / m_frameScale};
}

void Director::runWithScene(Scene* scene) {
  if (!ENGINE_ASSERT(scene != nullptr, "runWithScene of a null scene")) return;
  if (m_running) {
    replaceScene(scene);
    return;
  }
  m_running = scene;
  m_running->onEnter();
  m_running->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
  if (!ENGINE_ASSERT(scene != nullptr, "replaceScene of a null scene")) return;
  m_next = scene;
}

void Director::applyPendingScene() {
  if (!m_next) return;
  RefPtr<Scene> old = m_running;
  m_running = m_next;
  m_next.reset();
  if (old) {
    old->onExit();
    old->cleanup();
  }
  m_running->onEnter();
  m_running->onEnterTransitionDidFinish();
}

void Director::mainLoop(double dt) { runFrames(1, dt, true); }

void Director::stepFrame(double dt) { runFrames(1, dt, false); }

void Director::runFrames(int frames, double dt, bool draw) {
  if (!m_animating) {
    MainThreadQueue::getInstance().runPending();
    return;
  }
  if (frames > 1) {
    // A jump: first the quiet frames in one step (nothing calls back in them), so the frame of
    // the event starts from the very state frame by frame stepping reaches; a call back there
    // reads pieces still moving exactly where they would be.
    const double quiet = dt * (frames - 1) / frames;
    m_scheduler.beginFrame();
    m_actions.beginFrame();
    m_scheduler.update(quiet, true);
    m_actions.update(quiet);
    m_totalTime += quiet;
    m_frames += static_cast<unsigned long>(frames - 1);
    dt -= quiet;
  }
  m_scheduler.beginFrame();
  m_actions.beginFrame();
  MainThreadQueue::getInstance().runPending();
  applyPendingScene();
  m_scheduler.update(dt);
  m_actions.update(dt);
  m_totalTime += dt;
  ++m_frames;
  if (draw && m_renderer) drawScene();
}

int Director::framesToNextEvent() const {
  if (!m_animating || m_next || MainThreadQueue::getInstance().pendingCount() > 0) return 1;
  const double next = std::min(m_scheduler.timeToNextEvent(), m_actions.timeToNextEvent());
  if (next >= kMaxJumpFrames * kFrameInterval) return kMaxJumpFrames;
  // Timers and actions count an event as reached within kTimeEpsilon of its time.
  const double frames = std::ceil((next - kTimeEpsilon) / kFrameInterval - 1e-9);
  return std::clamp(static_cast<int>(frames), 1, kMaxJumpFrames);
}

void Director::drawScene() {
  if (!m_renderer) return;
  m_renderer->beginFrame();
  if (m_running) {
    DrawContext root;
    m_running->visit(*m_renderer, root);
  }
  m_renderer->endFrame();
}

void Director::advance(double seconds) {
  // Whole frames only; a remainder carries over to the next call.
  m_virtualBacklog += seconds;
  while (m_virtualBacklog >= kFrameInterval - kTimeEpsilon) {
    int frames = 1;
    if (m_clock == Clock::Jump) {
      const int whole = static_cast<int>(std::floor((m_virtualBacklog + kTimeEpsilon) / kFrameInterval));
      frames = std::clamp(framesToNextEvent(), 1, std::max(1, whole));
    }
    m_virtualBacklog -= frames * kFrameInterval;
    runFrames(frames, frames * kFrameInterval, true);
  }
}

bool Director::advanceUntil(const std::function<bool()>& condition, double limit) {
  // Frame by frame this runs until `waited` reaches the limit; a jump never passes that frame.
  // 64 bits: a long limit counts more frames than a 32-bit long holds (a web build's long).
  const int64_t limitFrames = std::llround(std::ceil((std::min(limit, 1e9) - kTimeEpsilon) / kFrameInterval - 1e-9));
  int64_t ran = 0;
  while (!condition()) {
    if (ran >= limitFrames) return false;
    int frames = 1;
    if (m_clock == Clock::Jump) frames = static_cast<int>(std::min<int64_t>(framesToNextEvent(), limitFrames - ran));
    runFrames(frames, frames * kFrameInterval, true);
    ran += frames;
  }
  return true;
}

bool Director::isAtRest() const {
  return !m_next && !m_actions.hasFiniteActions() && !m_scheduler.hasOneShotTimers() &&
         MainThreadQueue::getInstance().pendingCount() == 0;
}

void Director::reset() {
  if (m_running) {
    m_running->onExit();
    m_running->cleanup();
  }
  m_running.reset();
  m_next.reset();
  m_scheduler = Scheduler();
  m_actions = ActionManager();
  m_totalTime = 0;
  m_virtualBacklog = 0;
  m_frames = 0;
  m_clock = Clock::Frames;
  m_endRequested = false;
  m_animating = true;
}

}  // namespace engine
