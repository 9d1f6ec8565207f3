// Director: the frame loop and the scene switch.
#include "engine/Director.h"

#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/Renderer.h"

namespace engine {

Director& Director::getInstance() {
  static Director director;
  return director;
}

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

void Director::mainLoop(double dt) {
  if (!m_animating) {
    MainThreadQueue::getInstance().runPending();
    return;
  }
  m_scheduler.beginFrame();
  m_actions.beginFrame();
  MainThreadQueue::getInstance().runPending();
  applyPendingScene();
  m_scheduler.update(dt);
  m_actions.update(dt);
  m_totalTime += dt;
  ++m_frames;
  if (m_renderer) drawScene();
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
    m_virtualBacklog -= kFrameInterval;
    mainLoop(kFrameInterval);
  }
}

bool Director::advanceUntil(const std::function<bool()>& condition, double limit) {
  double waited = 0;
  while (!condition()) {
    if (waited >= limit - kTimeEpsilon) return false;
    mainLoop(kFrameInterval);
    waited += kFrameInterval;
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
  m_endRequested = false;
  m_animating = true;
}

}  // namespace engine
