// ScrollView: container offsets, timed scrolls, dragging and clipping to the view.
#include "engine/ScrollView.h"

#include <algorithm>

#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

namespace engine {

// Shows a container node through a fixed-size view: scrolling just moves the container, and its
// position is the content offset, so no second copy can drift from it. Programmed scrolls set that
// position at once or run a tagged MoveTo, and the tag lets a later scroll or a touch stop the
// running one. A drag claims one touch id in onTouchBegan, moves the container within the clamped
// range, and lets go when that touch ends or is cancelled. Entering, leaving and enabling touches
// keep the dispatcher registration in step, and drawing wraps the normal visit in a clip
// rectangle.
RefPtr<ScrollView> ScrollView::create(Size viewSize, Node* container) {
  RefPtr<ScrollView> view(new ScrollView());
  view->setViewSize(viewSize);
  if (container) {
    view->setContainer(container);
  } else {
    RefPtr<Node> empty = Node::create();
    empty->setContentSize(viewSize);
    view->setContainer(empty);
  }
  return view;
}

void ScrollView::setViewSize(Size size) {
  m_viewSize = size;
  setContentSize(size);
}

void ScrollView::setContainer(Node* container) {
  if (!ENGINE_ASSERT(container != nullptr, "ScrollView::setContainer of a null container")) return;
  // Setting the same container again keeps its current offset; a different one starts at zero.
  if (m_container == container) return;
  if (m_container) removeChild(m_container);
  m_container = container;
  // The offset names the container's bottom-left corner, whatever its anchor.
  container->setIgnoreAnchorPointForPosition(true);
  container->setPosition({0, 0});
  addChild(container);
}

Vec2 ScrollView::getContentOffset() const { return m_container ? m_container->getPosition() : Vec2{}; }

void ScrollView::stopScrollAnimation() {
  if (m_container) m_container->stopActionByTag(kScrollActionTag);
}

bool ScrollView::isScrollAnimating() const {
  return m_container && m_container->getActionByTag(kScrollActionTag) != nullptr;
}

// The offset is not clamped here, so code may place content outside the drag range; the next drag
// move pulls it back in.
void ScrollView::setContentOffset(Vec2 offset, bool animated) {
  if (animated) {
    setContentOffsetInDuration(offset, kDefaultScrollDuration);
    return;
  }
  if (!m_container) return;
  stopScrollAnimation();
  m_container->setPosition(offset);
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, double seconds) {
  if (!m_container) return;
  if (seconds <= 0) {
    setContentOffset(offset, false);
    return;
  }
  // Two moves at once would both write the container's position, so the old one goes first.
  stopScrollAnimation();
  RefPtr<MoveTo> move = MoveTo::create(seconds, offset);
  move->setTag(kScrollActionTag);
  m_container->runAction(move);
}

// A view 200 wide over content 300 wide at scale 2 gives 200 - 600 = -400, so x runs from -400 to
// 0. Content smaller than the view gives 0, which pins it to the bottom-left corner and keeps the
// low bound from passing the high one, as std::clamp requires.
Vec2 ScrollView::minContainerOffset() const {
  const Size content = m_container ? m_container->getContentSize() : Size{};
  const Vec2 scale = m_container ? Vec2{m_container->getScaleX(), m_container->getScaleY()} : Vec2{1, 1};
  return {std::min(0.0f, m_viewSize.width - content.width * scale.x),
          std::min(0.0f, m_viewSize.height - content.height * scale.y)};
}

Vec2 ScrollView::maxContainerOffset() const { return {0, 0}; }

Vec2 ScrollView::clampOffset(Vec2 offset) const {
  const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
  return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

// --- touches ---

void ScrollView::updateTouchRegistration() {
  TouchDispatcher& dispatcher = TouchDispatcher::getInstance();
  const bool wanted = m_touchEnabled && isRunning();
  if (wanted && !dispatcher.isRegistered(this)) dispatcher.addTargetedHandler(this, m_priority, true);
  else if (!wanted && dispatcher.isRegistered(this)) dispatcher.removeHandler(this);
  // A drag left set here would make onTouchBegan refuse every later touch.
  if (!wanted) m_dragging = false;
}

void ScrollView::setTouchEnabled(bool enabled) {
  m_touchEnabled = enabled;
  updateTouchRegistration();
}

void ScrollView::setTouchPriority(int priority) {
  m_priority = priority;
  TouchDispatcher& dispatcher = TouchDispatcher::getInstance();
  // While unregistered, the priority is only stored; the next registration passes it on.
  if (dispatcher.isRegistered(this)) dispatcher.setPriority(this, priority);
}

void ScrollView::onEnter() {
  Node::onEnter();
  updateTouchRegistration();
}

void ScrollView::onExit() {
  // Removed directly, because updateTouchRegistration would keep the handler if isRunning() were
  // still true before the base onExit.
  TouchDispatcher::getInstance().removeHandler(this);
  m_dragging = false;
  Node::onExit();
}

bool ScrollView::viewContainsWorldPoint(Vec2 world) const {
  const Vec2 local = convertToNodeSpace(world);
  return local.x >= 0 && local.y >= 0 && local.x <= m_viewSize.width && local.y <= m_viewSize.height;
}

bool ScrollView::onTouchBegan(Touch* touch) {
  // A second finger is refused while one is dragging.
  if (m_dragging || !m_container || !isVisibleInTree() || !viewContainsWorldPoint(touch->getLocation())) return false;
  stopScrollAnimation();
  m_dragging = true;
  m_dragId = touch->getId();
  return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
  if (!m_dragging || touch->getId() != m_dragId) return;
  // The finger's move in this view's space, so a scaled view still follows the finger.
  const Vec2 delta = convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(touch->getPreviousLocation());
  Vec2 offset = getContentOffset();
  // Each test excludes only the opposite direction, so any other value moves both axes.
  if (m_direction != ScrollDirection::Vertical) offset.x += delta.x;
  if (m_direction != ScrollDirection::Horizontal) offset.y += delta.y;
  m_container->setPosition(clampOffset(offset));
}

void ScrollView::onTouchEnded(Touch* touch) {
  if (touch->getId() == m_dragId) m_dragging = false;
}

void ScrollView::onTouchCancelled(Touch* touch) {
  if (touch->getId() == m_dragId) m_dragging = false;
}

// --- drawing ---

void ScrollView::visit(Renderer& renderer, const DrawContext& parent) {
  if (!isVisible()) return;
  if (!m_clipping) {
    Node::visit(renderer, parent);
    return;
  }
  const Rect world = childContext(parent).transform.applyToRect({0, 0, m_viewSize.width, m_viewSize.height});
  renderer.pushClipRect(world);
  // The base visit draws between push and pop, so the clip covers the container and is gone for
  // whatever is drawn next.
  Node::visit(renderer, parent);
  renderer.popClipRect();
}

}  // namespace engine
