// Node: transforms, hierarchy, draw order, enter/exit and clean-up.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Node.h"

using namespace engine;

namespace {

// Checks how nodes map points, order their children, pass on notices and opacity, and let go of
// what they own. Transform cases are data run through one test that maps a local point out and
// back again. Ownership is watched with weak pointers: the strong one is dropped in an inner
// scope, so expiry shows whether anything else still holds the node. Tests that need a running
// scene reset the shared director before and after, so that none inherits another's scene.
struct TransformCase {
  const char* name;
  Vec2 position, anchor;
  Size size;
  float scaleX, scaleY, rotation;
  Vec2 local, expectedWorld;
};
// Shows the case by its name in test output.
inline void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.name; }

class EngineNodeTransform : public ::testing::TestWithParam<TransformCase> {};

// The node has no parent, so its world space is the space its position is given in. The way back
// must undo scale, turn and anchor together, within a tolerance for float rounding.
TEST_P(EngineNodeTransform, MapsLocalPointsToParentSpaceAndBack) {
  const TransformCase& c = GetParam();
  RefPtr<Node> node = Node::create();
  node->setContentSize(c.size);
  node->setAnchorPoint(c.anchor);
  node->setPosition(c.position);
  node->setScaleX(c.scaleX);
  node->setScaleY(c.scaleY);
  node->setRotation(c.rotation);
  const Vec2 world = node->convertToWorldSpace(c.local);
  EXPECT_NEAR(world.x, c.expectedWorld.x, 1e-3) << c.name;
  EXPECT_NEAR(world.y, c.expectedWorld.y, 1e-3) << c.name;
  const Vec2 back = node->convertToNodeSpace(world);
  EXPECT_NEAR(back.x, c.local.x, 1e-3) << c.name;
  EXPECT_NEAR(back.y, c.local.y, 1e-3) << c.name;
}

// The anchor point lands on the position, and scale and rotation work around it. For the centred
// case the anchor is (10, 5) inside the 20 x 10 node, so the local origin goes to (100 - 10, 100 -
// 5) = (90, 95); scaled by 2 and 3 it goes to (100 - 20, 100 - 15) = (80, 85).
INSTANTIATE_TEST_SUITE_P(
    Engine, EngineNodeTransform,
    ::testing::Values(
        TransformCase{"plain", {10, 20}, {0, 0}, {30, 40}, 1, 1, 0, {5, 5}, {15, 25}},
        TransformCase{"centred anchor", {100, 100}, {0.5f, 0.5f}, {20, 10}, 1, 1, 0, {0, 0}, {90, 95}},
        TransformCase{"scaled about the anchor", {100, 100}, {0.5f, 0.5f}, {20, 10}, 2, 3, 0, {0, 0}, {80, 85}},
        // Clockwise on screen: the point to the right of the anchor ends up below it.
        TransformCase{"quarter turn clockwise", {50, 50}, {0, 0}, {10, 10}, 1, 1, 90, {10, 0}, {50, 40}},
        TransformCase{"mirrored", {50, 50}, {0, 0}, {10, 10}, -1, 1, 0, {10, 0}, {40, 50}}));

TEST(EngineNode, NestedTransformsAndBoundingBox) {
  RefPtr<Node> parent = Node::create();
  parent->setPosition(100, 200);
  parent->setScale(2);
  RefPtr<Node> child = Node::create();
  child->setPosition(10, 10);
  child->setContentSize({5, 5});
  parent->addChild(child);
  const Vec2 world = child->convertToWorldSpace({0, 0});
  // The child's offset is scaled by the parent before the parent's position is added: 100 + 2 * 10
  // = 120, and 200 + 2 * 10 = 220.
  EXPECT_FLOAT_EQ(world.x, 120);
  EXPECT_FLOAT_EQ(world.y, 220);
  // The bounding box is in the parent's space, so the parent's position and scale leave it alone.
  const Rect box = child->getBoundingBox();
  EXPECT_EQ(box, Rect(10, 10, 5, 5));
  child->setAnchorPoint({0.5f, 0.5f});
  // Points here are measured from the anchor, which sits on the child's position, so moving the
  // anchor to the centre gives the same world point as before.
  EXPECT_EQ(child->convertToWorldSpaceAR({0, 0}), Vec2(120, 220));
}

TEST(EngineNode, DrawOrderByZThenInsertion) {
  RefPtr<Node> parent = Node::create();
  const struct { const char* name; int z; } kids[] = {{"a", 1}, {"b", -1}, {"c", 1}, {"d", 0}, {"e", -1}};
  for (const auto& k : kids) {
    RefPtr<Node> n = Node::create();
    n->setName(k.name);
    parent->addChild(n, k.z);
  }
  auto order = [&] {
    std::string s;
    for (auto& c : parent->sortedChildren()) s += c->getName();
    return s;
  };
  // By z this reads b, e at -1, then d at 0, then a, c at 1, with equal z kept in the order of
  // adding.
  EXPECT_EQ(order(), "bedac");
  parent->reorderChild(parent->getChildByName("a"), 1);  // moves to the back of its z
  EXPECT_EQ(order(), "bedca");
}

TEST(EngineNode, TagsAndRemoval) {
  RefPtr<Node> parent = Node::create();
  WeakPtr<Node> weak;
  {
    RefPtr<Node> child = Node::create();
    weak = child;
    parent->addChild(child, 0, 7);
  }
  EXPECT_EQ(parent->getChildByTag(7), weak.get());
  EXPECT_EQ(parent->getChildByTag(8), nullptr);
  parent->removeChildByTag(7);
  EXPECT_TRUE(weak.expired()) << "the parent was the only owner";
}

TEST(EngineNode, EnterExitNoticesReachTheSubtree) {
  // Logs its own notice before calling the base method, which passes it on to the children; that
  // is why outer comes before inner on exit as well as on enter.
  struct Probe : Node {
    std::vector<std::string>* log;
    std::string name;
    void onEnter() override { log->push_back("enter " + name); Node::onEnter(); }
    void onExit() override { log->push_back("exit " + name); Node::onExit(); }
  };
  std::vector<std::string> log;
  auto make = [&](const char* name) {
    RefPtr<Probe> p(new Probe());
    p->log = &log;
    p->name = name;
    return p;
  };
  Director::getInstance().reset();
  RefPtr<Scene> scene = Scene::create();
  RefPtr<Probe> outer = make("outer");
  outer->addChild(make("inner"));
  scene->addChild(outer);
  // Adding nodes to a scene that is not running sends no notice yet.
  EXPECT_TRUE(log.empty());
  Director::getInstance().runWithScene(scene);
  EXPECT_EQ(log, (std::vector<std::string>{"enter outer", "enter inner"}));
  outer->removeFromParent();
  EXPECT_EQ(log, (std::vector<std::string>{"enter outer", "enter inner", "exit outer", "exit inner"}));
  Director::getInstance().reset();
}

TEST(EngineNode, RemovalWithCleanupStopsActionsAndTimers) {
  Director& director = Director::getInstance();
  director.reset();
  RefPtr<Scene> scene = Scene::create();
  director.runWithScene(scene);
  int calls = 0;
  WeakPtr<Node> weak;
  {
    RefPtr<Node> node = Node::create();
    weak = node;
    scene->addChild(node);
    // Left alone, this action would fire at 0.5 s and the timer below every 0.1 s, both well
    // within the second advanced later, so a count of 0 proves that they were stopped.
    node->runAction(Sequence::create({DelayTime::create(0.5), CallFunc::create([&] { ++calls; })}));
    node->schedule([&](float) { ++calls; }, 0.1f, "tick");
    node->removeFromParent(true);
  }
  director.advance(1.0);
  EXPECT_EQ(calls, 0);
  // Neither the stopped action nor the timer may keep a reference to the node.
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(director.isAtRest());
  director.reset();
}

TEST(EngineNode, OpacityCascadesToChildren) {
  RefPtr<Node> parent = Node::create();
  parent->setOpacity(128);
  RefPtr<Node> child = Node::create();
  child->setOpacity(128);
  parent->addChild(child);
  DrawContext root;
  const DrawContext p = parent->childContext(root);
  // Opacities multiply as fractions of 255: 128 * 128 / 255 is about 64.25, which is stored as 64.
  EXPECT_EQ(child->childContext(p).opacity, 64);
  parent->setCascadeOpacityEnabled(false);
  // Off: the parent hands its own parent's opacity down, not its own.
  EXPECT_EQ(child->childContext(root).opacity, 128);
}

TEST(EngineRef, WeakPointerSeesDeletion) {
  WeakPtr<Node> weak;
  {
    RefPtr<Node> node = Node::create();
    weak = node;
    EXPECT_EQ(weak.get(), node.get());
    // Copying a weak pointer adds no owner, so the node still goes when the scope ends.
    WeakPtr<Node> copy = weak;
    EXPECT_FALSE(copy.expired());
  }
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(weak.lock().get(), nullptr);
}

}  // namespace
