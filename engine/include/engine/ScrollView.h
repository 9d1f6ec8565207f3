// ScrollView: a window of a given size onto a larger container that slides behind it.
//
// The content offset is the container's position inside the view: (0, 0) shows the
// container's bottom-left corner at the view's bottom-left, negative x shows content
// further right. Drawing is clipped to the view. The view's own drag handling can be
// switched off when a screen moves the container itself.
#pragma once

#include "engine/Node.h"
#include "engine/Touch.h"

namespace engine {

enum class ScrollDirection { Horizontal, Vertical, Both };

class ScrollView : public Node, public TargetedTouchHandler {
 public:
  // The default animated scroll takes this long.
  static constexpr double kDefaultScrollDuration = 0.15;

  // A view of `viewSize`; with no container an empty one the size of the view is made.
  static RefPtr<ScrollView> create(Size viewSize, Node* container = nullptr);

  void setViewSize(Size size);
  Size getViewSize() const { return m_viewSize; }
  // Replaces the container (the old one is removed with clean-up).
  void setContainer(Node* container);
  Node* getContainer() const { return m_container.get(); }

  // Moves the container to `offset` at once, or over kDefaultScrollDuration when animated.
  // An offset set at once stops a scroll animation in progress.
  void setContentOffset(Vec2 offset, bool animated = false);
  // Moves the container to `offset` over `seconds` (at once for 0 or less).
  void setContentOffsetInDuration(Vec2 offset, double seconds);
  Vec2 getContentOffset() const;
  // A scroll animation is under way.
  bool isScrollAnimating() const;
  // The smallest and largest offsets that keep the container covering the view.
  Vec2 minContainerOffset() const;
  Vec2 maxContainerOffset() const;

  // The view's own drag-to-scroll (on by default); off leaves the container to the screen.
  void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return m_touchEnabled; }
  void setTouchPriority(int priority);
  void setDirection(ScrollDirection direction) { m_direction = direction; }
  ScrollDirection getDirection() const { return m_direction; }
  // Drawing limited to the view (on by default).
  void setClippingToBounds(bool clipping) { m_clipping = clipping; }
  bool isClippingToBounds() const { return m_clipping; }
  // A drag is in progress.
  bool isDragging() const { return m_dragging; }

  void onEnter() override;
  void onExit() override;
  void visit(Renderer& renderer, const DrawContext& parent) override;

  bool onTouchBegan(Touch* touch) override;
  void onTouchMoved(Touch* touch) override;
  void onTouchEnded(Touch* touch) override;
  void onTouchCancelled(Touch* touch) override;

 protected:
  ScrollView() = default;

 private:
  static constexpr int kScrollActionTag = 0x5C011;
  void stopScrollAnimation();
  void updateTouchRegistration();
  bool viewContainsWorldPoint(Vec2 world) const;
  Vec2 clampOffset(Vec2 offset) const;

  Size m_viewSize;
  RefPtr<Node> m_container;
  bool m_touchEnabled = true;
  int m_priority = 0;
  ScrollDirection m_direction = ScrollDirection::Both;
  bool m_clipping = true;
  bool m_dragging = false;
  int m_dragId = -1;
};

}  // namespace engine
