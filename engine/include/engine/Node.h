// Node: a thing in the scene graph, with a transform, children, actions and timers.
//
// Coordinates are design units with y up; a node's position is where its anchor point
// sits in its parent's space. A parent owns its children; removing a child with
// clean-up stops its actions and timers (and those of its subtree).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Action;
class ActionEntry;
class Renderer;

enum class BlendMode { Alpha, Additive, None };

// What a parent hands its children while drawing: its world transform and the opacity
// and colour that cascade down.
struct DrawContext {
  AffineTransform transform;
  uint8_t opacity = 255;
  Color3B color = Color3B::white();
};

class Node : public Ref {
 public:
  static RefPtr<Node> create();

  // --- transform ---
  void setPosition(Vec2 position);
  void setPosition(float x, float y) { setPosition({x, y}); }
  Vec2 getPosition() const { return m_position; }
  float getPositionX() const { return m_position.x; }
  float getPositionY() const { return m_position.y; }
  void setPositionX(float x) { setPosition({x, m_position.y}); }
  void setPositionY(float y) { setPosition({m_position.x, y}); }
  // (0,0) is the bottom-left corner of the content, (1,1) the top-right.
  void setAnchorPoint(Vec2 anchor);
  Vec2 getAnchorPoint() const { return m_anchor; }
  Vec2 getAnchorPointInPoints() const {
    const Size size = getContentSize();
    return {m_anchor.x * size.width, m_anchor.y * size.height};
  }
  // When set the position places the bottom-left corner, whatever the anchor (scenes, layers).
  void setIgnoreAnchorPointForPosition(bool ignore);
  bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchor; }
  virtual void setContentSize(Size size);
  Size getContentSize() const {
    if (m_contentSizePending) settleContentSizeNow();
    return m_contentSize;
  }
  void setScale(float scale) { setScaleX(scale); setScaleY(scale); }
  void setScaleX(float sx);
  void setScaleY(float sy);
  float getScale() const { return m_scaleX; }
  float getScaleX() const { return m_scaleX; }
  float getScaleY() const { return m_scaleY; }
  // Degrees, clockwise on screen.
  void setRotation(float degrees);
  float getRotation() const { return m_rotation; }

  // Parent space <- node space.
  const AffineTransform& nodeToParentTransform() const;
  AffineTransform nodeToWorldTransform() const;
  AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
  Vec2 convertToNodeSpace(Vec2 worldPoint) const;
  Vec2 convertToWorldSpace(Vec2 nodePoint) const;
  // The same, measured from the anchor point rather than the bottom-left corner.
  Vec2 convertToNodeSpaceAR(Vec2 worldPoint) const;
  Vec2 convertToWorldSpaceAR(Vec2 nodePoint) const;
  // The content rectangle in the parent's space.
  Rect getBoundingBox() const;

  // --- appearance ---
  void setVisible(bool visible) { m_visible = visible; }
  bool isVisible() const { return m_visible; }
  // Visible, and every ancestor visible too.
  bool isVisibleInTree() const;
  virtual void setOpacity(uint8_t opacity) { m_opacity = opacity; }
  uint8_t getOpacity() const { return m_opacity; }
  // When on (the default) a parent's opacity multiplies into its children's.
  void setCascadeOpacityEnabled(bool on) { m_cascadeOpacity = on; }
  bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
  virtual void setColor(Color3B color) { m_color = color; }
  Color3B getColor() const { return m_color; }
  // When on a parent's colour multiplies into its children's (off by default).
  void setCascadeColorEnabled(bool on) { m_cascadeColor = on; }

  // --- hierarchy ---
  void addChild(Node* child);
  void addChild(Node* child, int zOrder);
  void addChild(Node* child, int zOrder, int tag);
  // Removes with clean-up unless told otherwise.
  void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeAllChildren(bool cleanup = true);
  void removeFromParent(bool cleanup = true);
  Node* getParent() const { return m_parent; }
  const std::vector<RefPtr<Node>>& getChildren() const { return m_children; }
  size_t getChildrenCount() const { return m_children.size(); }
  // The first child with that tag, or nullptr.
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;
  void setTag(int tag) { m_tag = tag; }
  int getTag() const { return m_tag; }
  void setName(const std::string& name) { m_name = name; }
  const std::string& getName() const { return m_name; }
  // Draw order among siblings: lower first; equal orders keep insertion order.
  void setLocalZOrder(int z);
  int getLocalZOrder() const { return m_zOrder; }
  void reorderChild(Node* child, int zOrder);
  // Children in draw order.
  const std::vector<RefPtr<Node>>& sortedChildren();

  // --- lifecycle ---
  // In the running scene's tree.
  bool isRunning() const { return m_running; }
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExit();
  // Stops this node's and its subtree's actions and timers.
  virtual void cleanup();

  // --- actions ---
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  Action* getActionByTag(int tag) const;
  size_t getNumberOfRunningActions() const;
  // False when no action was given to this node since its last ones were dropped: a quick test
  // before a search by tag over many nodes.
  bool mayHaveActions() const { return m_actionEntry != nullptr; }

  // --- timers (run on this node; paused while it is off the running tree) ---
  using TimerCallback = std::function<void(float dt)>;
  // Calls every `interval` seconds (0: every frame), `repeat` extra times after the first
  // (-1: forever), first after `delay`. A second schedule under the same key replaces it.
  void schedule(TimerCallback callback, float interval, int repeat, float delay, const std::string& key);
  void schedule(TimerCallback callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, -1, 0, key);
  }
  void scheduleOnce(TimerCallback callback, float delay, const std::string& key) {
    schedule(std::move(callback), 0, 0, delay, key);
  }
  void unschedule(const std::string& key);
  void unscheduleAllCallbacks();
  bool isScheduled(const std::string& key) const;

  // --- user data ---
  void setUserData(void* data) { m_userData = data; }
  void* getUserData() const { return m_userData; }
  void setUserObject(Ref* object) { m_userObject = object; }
  Ref* getUserObject() const { return m_userObject.get(); }

  // --- drawing ---
  // Draws this node and its children; `parent` is what the parent hands down.
  virtual void visit(Renderer& renderer, const DrawContext& parent);
  // Draws this node alone with its world transform and effective opacity and colour.
  virtual void draw(Renderer& renderer, const DrawContext& self) {}
  // This node's world transform, opacity and colour given its parent's.
  DrawContext childContext(const DrawContext& parent) const;

 protected:
  Node() = default;
  ~Node() override;

  // For a node whose size follows content worked out on demand (a label's text): the next look at
  // the size (or anything built on it) first calls settleContentSize, which sets it. Setting the
  // size meanwhile cancels the wait.
  void markContentSizePending() {
    m_contentSizePending = true;
    markTransformDirty();
  }
  // Works out what a pending size follows and sets the size; called once per markContentSizePending.
  virtual void settleContentSize() {}
  bool isContentSizePending() const { return m_contentSizePending; }

 private:
  void insertChild(Node* child, int zOrder);
  void detachChild(size_t index, bool cleanup);
  void markTransformDirty() { m_transformDirty = true; }
  void settleContentSizeNow() const;

  Vec2 m_position;
  Vec2 m_anchor;
  Size m_contentSize;
  mutable bool m_contentSizePending = false;
  float m_scaleX = 1, m_scaleY = 1, m_rotation = 0;
  bool m_ignoreAnchor = false;
  mutable AffineTransform m_transform;
  mutable bool m_transformDirty = true;

  bool m_visible = true;
  uint8_t m_opacity = 255;
  bool m_cascadeOpacity = true;
  Color3B m_color;
  bool m_cascadeColor = false;

  Node* m_parent = nullptr;
  std::vector<RefPtr<Node>> m_children;
  bool m_childrenSorted = true;
  int m_zOrder = 0;
  unsigned m_orderOfArrival = 0;
  int m_tag = -1;
  std::string m_name;
  bool m_running = false;

  void* m_userData = nullptr;
  RefPtr<Ref> m_userObject;

  // This node's list in the action manager while it has actions: found without a look-up, since
  // the game asks a piece for its actions by tag many times a move.
  friend class ActionManager;
  friend class ActionEntry;
  ActionEntry* m_actionEntry = nullptr;
};

// A node whose position places its bottom-left corner and whose size is the visible screen.
class Scene : public Node {
 public:
  static RefPtr<Scene> create();

 protected:
  Scene();
};

// A full-screen container for a screen's content.
class Layer : public Node {
 public:
  static RefPtr<Layer> create();

 protected:
  Layer();
};

}  // namespace engine
