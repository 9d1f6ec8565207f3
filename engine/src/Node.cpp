// Node: transforms, the child list in draw order, enter/exit notices, and the node's
// share of the director's actions and timers.
#include "engine/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Log.h"

namespace engine {
namespace {

// Keeps the node tree and carries transforms, drawing and lifecycle notices through it. Setters
// only mark the transform dirty, and it is worked out at the next read; likewise children are
// appended unsorted and put in order by z, then by arrival, when the order is next asked for. The
// counter below numbers arrivals for all nodes together. Entering and leaving pass from a node to
// its children and resume or pause the actions and timers that the director's managers hold for
// them, while cleanup removes those for good.
unsigned g_arrivalCounter = 0;

ActionManager& actions() { return Director::getInstance().getActionManager(); }
Scheduler& scheduler() { return Director::getInstance().getScheduler(); }

}  // namespace

RefPtr<Node> Node::create() { return RefPtr<Node>(new Node()); }

// A child held elsewhere can outlive this node; without this its walks up the tree would follow a
// parent that is gone.
Node::~Node() {
  for (auto& child : m_children) child->m_parent = nullptr;
}

// --- transform ---

void Node::setPosition(Vec2 position) {
  m_position = position;
  markTransformDirty();
}

void Node::setAnchorPoint(Vec2 anchor) {
  m_anchor = anchor;
  markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
  m_ignoreAnchor = ignore;
  markTransformDirty();
}

void Node::setContentSize(Size size) {
  // A size set outright replaces one still waiting to be settled.
  m_contentSizePending = false;
  m_contentSize = size;
  markTransformDirty();
}

void Node::settleContentSizeNow() const {
  // The flag goes first, so the size set while settling is not waited for again. A node is never
  // made const itself: const here only means that its size is being read.
  m_contentSizePending = false;
  const_cast<Node*>(this)->settleContentSize();
}

void Node::setScaleX(float sx) {
  m_scaleX = sx;
  markTransformDirty();
}

void Node::setScaleY(float sy) {
  m_scaleY = sy;
  markTransformDirty();
}

void Node::setRotation(float degrees) {
  m_rotation = degrees;
  markTransformDirty();
}

const AffineTransform& Node::nodeToParentTransform() const {
  // The method is const but fills the cache, so a first read after a change is a write and must
  // not race with another thread's read.
  if (!m_transformDirty) return m_transform;
  // When the anchor is ignored, the node's origin takes its place both for the position and as the
  // point it scales and turns about.
  const Vec2 anchor = m_ignoreAnchor ? Vec2{} : getAnchorPointInPoints();
  float cosine = 1, sine = 0;
  if (m_rotation != 0) {
    const double radians = m_rotation * M_PI / 180.0;
    cosine = static_cast<float>(std::cos(radians));
    sine = static_cast<float>(std::sin(radians));
  }
  // Scale, then turn clockwise, about the anchor; then place the anchor at the position.
  AffineTransform t;
  // (a, b) is where the node's x axis goes and (c, d) where its y axis goes. At 90 degrees and
  // scale 1 the cosine is 0 and the sine 1, so x becomes (0, -1) and y becomes (1, 0): a clockwise
  // turn with y pointing up.
  t.a = cosine * m_scaleX;
  t.b = -sine * m_scaleX;
  t.c = sine * m_scaleY;
  t.d = cosine * m_scaleY;
  // For position (100, 50), an anchor 10 by 20 points in, scale 2 and no rotation, this gives tx =
  // 100 - 20 = 80 and ty = 50 - 40 = 10. The anchor then lands on (80 + 20, 10 + 40), which is the
  // position.
  t.tx = m_position.x - (t.a * anchor.x + t.c * anchor.y);
  t.ty = m_position.y - (t.b * anchor.x + t.d * anchor.y);
  m_transform = t;
  m_transformDirty = false;
  return m_transform;
}

AffineTransform Node::nodeToWorldTransform() const {
  AffineTransform t = nodeToParentTransform();
  // The node's own transform applies first, then each ancestor's going outwards. The product is
  // not cached, so the cost grows with the depth.
  for (const Node* p = m_parent; p; p = p->m_parent) t = t.then(p->nodeToParentTransform());
  return t;
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const { return worldToNodeTransform().apply(worldPoint); }
Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const { return nodeToWorldTransform().apply(nodePoint); }
Vec2 Node::convertToNodeSpaceAR(Vec2 worldPoint) const {
  return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(Vec2 nodePoint) const {
  return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

// The box is in the parent's space and covers the node's own content size, not its children.
Rect Node::getBoundingBox() const {
  const Size size = getContentSize();
  return nodeToParentTransform().applyToRect({0, 0, size.width, size.height});
}

bool Node::isVisibleInTree() const {
  for (const Node* n = this; n; n = n->m_parent)
    if (!n->m_visible) return false;
  return true;
}

// --- hierarchy ---

void Node::addChild(Node* child) { addChild(child, child ? child->m_zOrder : 0); }

void Node::addChild(Node* child, int zOrder) {
  if (!ENGINE_ASSERT(child != nullptr, "addChild of a null node")) return;
  if (!ENGINE_ASSERT(child->m_parent == nullptr, "addChild of a node that already has a parent")) return;
  if (!ENGINE_ASSERT(child != this, "addChild of a node to itself")) return;
  insertChild(child, zOrder);
  // The child enters only after it is linked in, so its notices can already reach the parent.
  // Under a node that is not running it waits for that node's onEnter.
  if (m_running) {
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
}

void Node::addChild(Node* child, int zOrder, int tag) {
  // Set first, so the child's enter notice already sees the tag.
  if (child) child->m_tag = tag;
  addChild(child, zOrder);
}

void Node::insertChild(Node* child, int zOrder) {
  child->m_zOrder = zOrder;
  child->m_orderOfArrival = ++g_arrivalCounter;
  child->m_parent = this;
  m_children.emplace_back(child);
  // Sorting waits for sortedChildren, so adding a hundred children in a row costs one sort.
  m_childrenSorted = false;
}

void Node::detachChild(size_t index, bool cleanup) {
  RefPtr<Node> child = m_children[index];  // alive through its exit notice
  // Exit and cleanup run while the parent link still stands. Without cleanup the child's actions
  // and timers are only paused, and go on if it is added to a running node again.
  if (m_running) child->onExit();
  if (cleanup) child->cleanup();
  // The exit notice may have changed the list; find the child again.
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it != m_children.end()) m_children.erase(it);
  child->m_parent = nullptr;
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child) return;
  for (size_t i = 0; i < m_children.size(); ++i) {
    if (m_children[i].get() == child) {
      detachChild(i, cleanup);
      return;
    }
  }
}

void Node::removeChildByTag(int tag, bool cleanup) {
  if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
  else LOG_DEBUG("removeChildByTag: no child with tag %d", tag);
}

void Node::removeAllChildren(bool cleanup) {
  std::vector<RefPtr<Node>> children;
  // The list is emptied before the notices run, so they can't upset the loop. A child they add
  // goes into the new list and stays.
  children.swap(m_children);
  for (auto& child : children) {
    if (m_running) child->onExit();
    if (cleanup) child->cleanup();
    child->m_parent = nullptr;
  }
}

void Node::removeFromParent(bool cleanup) {
  // The parent may hold the last reference, so this node can be gone when the call returns; a
  // caller that still needs it must hold its own.
  if (m_parent) m_parent->removeChild(this, cleanup);
}

// Looks at direct children only. Where tags repeat, the first in the current list order wins, and
// sorting can change that order.
Node* Node::getChildByTag(int tag) const {
  for (auto& child : m_children)
    if (child->m_tag == tag) return child.get();
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (auto& child : m_children)
    if (child->m_name == name) return child.get();
  return nullptr;
}

void Node::setLocalZOrder(int z) {
  if (m_parent) m_parent->reorderChild(this, z);
  else m_zOrder = z;
}

void Node::reorderChild(Node* child, int zOrder) {
  if (!child || child->m_parent != this) return;
  child->m_zOrder = zOrder;
  // A new arrival number moves the child above its equals even when z stays the same: with A, B, C
  // at z 0, reordering A to 0 draws B, C, A.
  child->m_orderOfArrival = ++g_arrivalCounter;
  m_childrenSorted = false;
}

const std::vector<RefPtr<Node>>& Node::sortedChildren() {
  if (!m_childrenSorted) {
    // std::sort may swap equal elements, so the arrival number is what keeps children of equal z
    // in a steady order.
    std::sort(m_children.begin(), m_children.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
      return a->m_zOrder != b->m_zOrder ? a->m_zOrder < b->m_zOrder : a->m_orderOfArrival < b->m_orderOfArrival;
    });
    m_childrenSorted = true;
  }
  return m_children;
}

// --- lifecycle ---

void Node::onEnter() {
  // Set before the children enter, so a child added by one of their notices is entered by addChild
  // at once.
  m_running = true;
  actions().resumeTarget(this);
  scheduler().resumeTarget(this);
  // A copy: an enter notice may add or remove siblings.
  const std::vector<RefPtr<Node>> children = m_children;
  // The tests skip a child that an earlier notice removed, and one that was removed and added
  // again, which addChild has already entered.
  for (auto& child : children)
    if (child->m_parent == this && !child->m_running) child->onEnter();
}

void Node::onEnterTransitionDidFinish() {
  const std::vector<RefPtr<Node>> children = m_children;
  for (auto& child : children)
    if (child->m_parent == this) child->onEnterTransitionDidFinish();
}

// The reverse of onEnter: children leave first, while this node still counts as running, and its
// own actions and timers pause after them.
void Node::onExit() {
  const std::vector<RefPtr<Node>> children = m_children;
  for (auto& child : children)
    if (child->m_parent == this && child->m_running) child->onExit();
  actions().pauseTarget(this);
  scheduler().pauseTarget(this);
  m_running = false;
}

void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  const std::vector<RefPtr<Node>> children = m_children;
  for (auto& child : children) child->cleanup();
}

// --- actions ---

Action* Node::runAction(Action* action) {
  if (!ENGINE_ASSERT(action != nullptr, "runAction of a null action")) return nullptr;
  // On a node that is not running the action is added paused, and onEnter sets it going. Timers in
  // schedule work the same way.
  actions().addAction(action, this, !m_running);
  return action;
}

void Node::stopAllActions() { actions().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { actions().removeAction(action); }
void Node::stopActionByTag(int tag) { actions().removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return actions().getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const { return actions().getNumberOfRunningActionsInTarget(this); }

// --- timers ---

void Node::schedule(TimerCallback callback, float interval, int repeat, float delay, const std::string& key) {
  scheduler().schedule(this, key, std::move(callback), interval, repeat, delay, !m_running);
}
void Node::unschedule(const std::string& key) { scheduler().unschedule(this, key); }
void Node::unscheduleAllCallbacks() { scheduler().unscheduleAllForTarget(this); }
bool Node::isScheduled(const std::string& key) const { return scheduler().isScheduled(this, key); }

// --- drawing ---

DrawContext Node::childContext(const DrawContext& parent) const {
  DrawContext ctx;
  ctx.transform = nodeToParentTransform().then(parent.transform);
  // 255 leaves the other factor as it is; 128 under a parent at 128 gives 16384 / 255, cut to 64.
  ctx.opacity = static_cast<uint8_t>(parent.opacity * m_opacity / 255);
  ctx.color = {static_cast<uint8_t>(parent.color.r * m_color.r / 255),
               static_cast<uint8_t>(parent.color.g * m_color.g / 255),
               static_cast<uint8_t>(parent.color.b * m_color.b / 255)};
  return ctx;
}

void Node::visit(Renderer& renderer, const DrawContext& parent) {
  if (!m_visible) return;
  const DrawContext self = childContext(parent);
  // The node draws with self and its children with down. With cascading off they skip this node's
  // share: at opacity 128 under a parent at 255 it draws at 128, while its children start from
  // 255.
  DrawContext down = self;
  if (!m_cascadeOpacity) down.opacity = parent.opacity;
  if (!m_cascadeColor) down.color = parent.color;
  // This is the live list, not a copy, so drawing must not add, remove or reorder this node's
  // children.
  const auto& children = sortedChildren();
  // Both loops share the index: with children at z -1, 0 and 2, the first draws, then this node,
  // then the other two.
  size_t i = 0;
  // Children below zero draw under their parent.
  for (; i < children.size() && children[i]->m_zOrder < 0; ++i) children[i]->visit(renderer, down);
  draw(renderer, self);
  for (; i < children.size(); ++i) children[i]->visit(renderer, down);
}

// --- scene and layer ---

Scene::Scene() {
  // The position now places the origin corner, so at (0, 0) the scene fills the visible area. The
  // centre anchor still counts in the conversions ending in AR. Layer does the same.
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint({0.5f, 0.5f});
  setContentSize(Director::getInstance().getVisibleSize());
}
RefPtr<Scene> Scene::create() { return RefPtr<Scene>(new Scene()); }

Layer::Layer() {
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint({0.5f, 0.5f});
  setContentSize(Director::getInstance().getVisibleSize());
}
RefPtr<Layer> Layer::create() { return RefPtr<Layer>(new Layer()); }

}  // namespace engine
