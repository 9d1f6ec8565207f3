// Actions on the virtual clock: positions and call-back times as a player would see them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Director.h"

using namespace engine;

namespace {

// Runs actions, timers and scene changes on a node in a running scene and reads the results after
// moving the Director's clock by hand. The Director is shared, so it is reset before the scene is
// built and again afterwards, and no time or frame count carries over between tests. The clock
// moves in frames of 1/60 s. During a frame, the time and the frame count are still those of the
// frames finished before, so a call back in frame 30 records 29. The node is added to the scene
// because actions wait while their node is off stage.
class EngineActions : public ::testing::Test {
 protected:
  void SetUp() override {
    Director::getInstance().reset();
    scene = Scene::create();
    Director::getInstance().runWithScene(scene);
    node = Node::create();
    scene->addChild(node);
  }
  void TearDown() override { Director::getInstance().reset(); }
  void advance(double s) { Director::getInstance().advance(s); }
  double now() const { return Director::getInstance().getTotalTime(); }

  RefPtr<Scene> scene;
  // The reference keeps the node alive across a Director reset; the test in which a node removes
  // itself drops it on purpose.
  RefPtr<Node> node;
};

TEST_F(EngineActions, DelayThenCallBackFiresAtTheDelay) {
  std::vector<double> calls;
  node->runAction(Sequence::create({DelayTime::create(0.3), CallFunc::create([&] { calls.push_back(now()); })}));
  // 0.3 s is 18 frames. This runs 17 of them and must stay silent; the next advance runs the 18th.
  advance(0.3 - 1.0 / 60);
  EXPECT_TRUE(calls.empty());
  advance(1.0 / 60);
  ASSERT_EQ(calls.size(), 1u);
  // The call runs inside the frame that reaches 0.3 s (the clock counts it after the frame).
  EXPECT_NEAR(calls[0], 0.3 - 1.0 / 60, 1e-6);
  EXPECT_NEAR(now(), 0.3, 1e-6);
}

struct MoveCase {
  // Seconds since the move began, not since the case before.
  double at;
  float x;
};

TEST_F(EngineActions, MoveLandsExactlyOnItsTarget) {
  node->setPosition(0, 0);
  node->runAction(MoveTo::create(0.5, {100, 50}));
  // The last case lies half a second past the end and shows that the move does not overshoot.
  const MoveCase cases[] = {{0.25, 50}, {0.5, 100}, {1.0, 100}};
  double t = 0;
  for (const MoveCase& c : cases) {
    // The cases hold absolute times, so only the difference is advanced: 0.25, 0.25 and then 0.5
    // s.
    advance(c.at - t);
    t = c.at;
    EXPECT_NEAR(node->getPositionX(), c.x, 1e-3) << "at " << c.at;
  }
  EXPECT_EQ(node->getPosition(), Vec2(100, 50)) << "exactly, not nearly";
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(EngineActions, SequenceSpawnRepeatTimeline) {
  std::vector<double> calls;
  auto mark = [&] { calls.push_back(Director::getInstance().getFrameCount()); };
  // The spawn lasts as long as its longest child, so the first call waits for the 0.5 s move
  // although the scale is done at 0.25 s. The repeat then adds a call every 0.1 s, three times.
  node->runAction(Sequence::create({
      Spawn::create({MoveBy::create(0.5, {10, 0}), ScaleTo::create(0.25, 2)}),
      CallFunc::create(mark),
      Repeat::create(Sequence::create({DelayTime::create(0.1), CallFunc::create(mark)}), 3),
  }));
  // Frame 15: the scale has just reached 2 while the move is half way, at 5 of 10.
  advance(0.25);
  EXPECT_FLOAT_EQ(node->getScale(), 2);
  EXPECT_NEAR(node->getPositionX(), 5, 1e-3);
  advance(1.0);
  // Call backs fire in the frames ending at 0.5, 0.6, 0.7 and 0.8 s (frames 30, 36, 42 and
  // 48), while the frame count still holds the frames finished before.
  EXPECT_EQ(calls, (std::vector<double>{29, 35, 41, 47}));
  EXPECT_FLOAT_EQ(node->getPositionX(), 10);
}

TEST_F(EngineActions, LongSequencesAndSpawnsRunEveryChildOriginalAndClone) {
  // Up to four children are kept inside the action, more on the heap: both ways, and their clones,
  // run every child in order.
  for (const int children : {3, 4, 5, 9}) {
    for (const bool cloned : {false, true}) {
      SCOPED_TRACE(::testing::Message() << children << " children" << (cloned ? ", cloned" : ""));
      std::vector<unsigned long> inOrder;
      std::vector<int> together;
      std::vector<RefPtr<FiniteTimeAction>> steps, parts;
      // Each round adds a delay and a call to steps but a single entry to parts. The sequence
      // therefore holds 6, 8, 10 and 18 actions where the spawn holds 3, 4, 5 and 9.
      for (int i = 0; i < children; ++i) {
        steps.push_back(DelayTime::create(0.1));
        steps.push_back(CallFunc::create([&inOrder] { inOrder.push_back(Director::getInstance().getFrameCount()); }));
        // Later parts get shorter delays. With three children they are 0.15, 0.10 and 0.05 s, so
        // the calls arrive as 2, 1, 0, which shows that the parts run side by side and not one
        // after another.
        parts.push_back(Sequence::create(
            {DelayTime::create(0.05 * (children - i)), CallFunc::create([&together, i] { together.push_back(i); })}));
      }
      RefPtr<Action> sequence = Sequence::create(steps), spawn = Spawn::create(parts);
      if (cloned) {
        sequence = sequence->clone();
        spawn = spawn->clone();
      }
      node->runAction(sequence.get());
      node->runAction(spawn.get());
      // The extra 0.05 s puts the end half a step past the last call, so rounding cannot push that
      // call out of the window.
      advance(0.1 * children + 0.05);
      ASSERT_EQ(inOrder.size(), static_cast<size_t>(children));
      // Measured from the first call because the Director is not reset between rounds and its
      // frame count runs on. 0.1 s is 6 frames, so the calls lie 6, 12, 18 and so on after the
      // first.
      for (int i = 1; i < children; ++i) EXPECT_EQ(inOrder[i], inOrder[0] + 6ul * i) << "a call every 0.1 s";
      ASSERT_EQ(together.size(), static_cast<size_t>(children));
      for (int i = 0; i < children; ++i) EXPECT_EQ(together[i], children - 1 - i) << "shortest first";
    }
  }
}

TEST_F(EngineActions, TagsFindAndStopActions) {
  RefPtr<Action> a = MoveBy::create(1, {10, 0});
  a->setTag(5);
  node->runAction(a);
  // Has no tag, so stopping tag 5 must leave it running; two seconds at 90 degrees each give the
  // 180 checked at the end.
  node->runAction(RepeatForever::create(RotateBy::create(1, 90)));
  EXPECT_EQ(node->getActionByTag(5), a.get());
  EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
  EXPECT_FALSE(Director::getInstance().isAtRest());
  node->stopActionByTag(5);
  EXPECT_EQ(node->getActionByTag(5), nullptr);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  EXPECT_TRUE(Director::getInstance().isAtRest()) << "a repeat-forever does not count";
  advance(2);
  EXPECT_NEAR(node->getRotation(), 180, 1e-3);
}

TEST_F(EngineActions, ANodeRunsActionsAgainAfterItsOwnEndedAndAfterAReset) {
  node->runAction(MoveBy::create(0.1, {10, 0}));
  advance(0.5);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  RefPtr<Action> again = MoveBy::create(0.1, {10, 0});
  again->setTag(7);
  node->runAction(again);
  EXPECT_EQ(node->getActionByTag(7), again.get()) << "a node whose actions ended gets a fresh list";
  advance(0.5);
  EXPECT_NEAR(node->getPositionX(), 20, 1e-3);

  // The director is reset while the node has actions; kept alive, the node runs new ones.
  node->runAction(RepeatForever::create(RotateBy::create(1, 90)));
  // Drops the actions but not the node, which the fixture still holds, nor its position of 20.
  Director::getInstance().reset();
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  // The old scene is still the parent, and the node has to leave it before it can be added to the
  // new one.
  node->removeFromParent();
  scene = Scene::create();
  Director::getInstance().runWithScene(scene);
  scene->addChild(node);
  node->runAction(MoveBy::create(0.1, {10, 0}));
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  advance(0.5);
  // The 20 from before the reset plus one more move of 10.
  EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
  EXPECT_NEAR(node->getRotation(), 0, 1e-3) << "the loop from before the reset is gone";
}

TEST_F(EngineActions, CallBacksOfEveryFormRunOnceWithTheirNodeAndData) {
  std::string calls;
  int data = 7;
  // A strong reference in the call back would form a ring: the node holds the action, the action
  // the function and the function the node.
  const WeakPtr<Node> weak(node.get());
  // Calling an empty std::function throws, so the action has to check for one and do nothing.
  const std::function<void()> empty;
  node->runAction(Sequence::create({
      CallFunc::create([&calls, weak] { calls += weak ? "plain " : "gone "; }),
      CallFunc::create([&calls, this](Node* n) { calls += n == node.get() ? "node " : "other "; }),
      CallFunc::create([&calls](Node*, void* d) { calls += *static_cast<int*>(d) == 7 ? "data" : "?"; }, &data),
      CallFunc::create(empty),
  }));
  // The original is gone at the end of this statement, so the clone needs its own copy of the
  // function.
  RefPtr<Action> again = CallFunc::create([&calls] { calls += " clone"; })->clone();
  node->runAction(again.get());
  // One frame is enough for all of them: actions without a duration follow each other within the
  // same frame.
  advance(Director::kFrameInterval);
  EXPECT_EQ(calls, "plain node data clone");
}

TEST_F(EngineActions, FadesBlinkAndShowHide) {
  node->setOpacity(255);
  node->runAction(Sequence::create({FadeOut::create(0.5), FadeTo::create(0.5, 100), Hide::create()}));
  advance(0.25);
  // Half of 255 is 127.5, so the rounding may go either way.
  EXPECT_NEAR(node->getOpacity(), 128, 1);
  advance(0.25);
  EXPECT_EQ(node->getOpacity(), 0);
  advance(0.5);
  EXPECT_EQ(node->getOpacity(), 100);
  // Hide takes no time and runs in the frame that finishes the second fade.
  EXPECT_FALSE(node->isVisible());
  // Show has to come first: blink puts back the visibility it found, and the node is hidden at
  // this point.
  node->runAction(Sequence::create({Show::create(), Blink::create(1, 4)}));
  advance(1.5);
  EXPECT_TRUE(node->isVisible()) << "blink restores what it found";
}

TEST_F(EngineActions, EaseSineInStartsSlowAndEndsOnTarget) {
  node->runAction(EaseSineIn::create(MoveTo::create(1, {100, 0})));
  advance(0.5);
  EXPECT_LT(node->getPositionX(), 50);
  // The sine curve at half time gives 100 * (1 - cos 45°), about 29.3, where a plain move would be
  // at 50.
  EXPECT_NEAR(node->getPositionX(), 100 * (1 - std::cos(M_PI / 4)), 1.5);
  advance(0.5);
  EXPECT_FLOAT_EQ(node->getPositionX(), 100);
}

TEST_F(EngineActions, CallBackThatRemovesItsNodeIsSafe) {
  int after = 0;
  node->runAction(Sequence::create({DelayTime::create(0.1),
                                    CallFunc::create([](Node* n) { n->removeFromParent(true); }),
                                    CallFunc::create([&] { ++after; })}));
  WeakPtr<Node> weak = node;
  // From here the scene holds the node, so the call back's removeFromParent() gives up the last
  // lasting reference while the node's own sequence is still running.
  node.reset();
  advance(0.5);
  EXPECT_EQ(after, 0) << "the clean-up stopped the rest of the sequence";
  EXPECT_TRUE(weak.expired());
}

TEST_F(EngineActions, ActionStartedDuringAFrameCountsFromTheNext) {
  // A timer starts a move; the move must take its full duration after that moment.
  std::vector<float> xs;
  node->scheduleOnce([&](float) { node->runAction(MoveBy::create(2.0 / 60, {2, 0})); }, 1.0f / 60, "start");
  for (int i = 0; i < 4; ++i) {
    advance(1.0 / 60);
    xs.push_back(node->getPositionX());
  }
  // The timer fires in frame 1 and x stays 0, frames 2 and 3 move one unit each, and frame 4 adds
  // nothing. If the move were stepped in the frame that started it, the list would begin with 1.
  EXPECT_EQ(xs, (std::vector<float>{0, 1, 2, 2}));
}

TEST_F(EngineActions, ActionsWaitWhileTheirNodeIsOffStage) {
  RefPtr<Node> loose = Node::create();
  loose->runAction(MoveBy::create(0.5, {10, 0}));
  // Twice the length of the move, so it would have finished if time counted off stage. The full
  // 0.5 s is still to run once the node is added.
  advance(1);
  EXPECT_EQ(loose->getPositionX(), 0) << "not in the running scene yet";
  scene->addChild(loose);
  advance(1);
  EXPECT_FLOAT_EQ(loose->getPositionX(), 10);
}

TEST_F(EngineActions, TimersRepeatAndFireOnce) {
  std::vector<unsigned long> ticks, once;
  node->schedule([&](float) { ticks.push_back(Director::getInstance().getFrameCount()); }, 1.0f, "tick");
  node->scheduleOnce([&](float) { once.push_back(Director::getInstance().getFrameCount()); }, 5.0f, "idle");
  // The waiting one-shot timer counts as work; a repeating one alone does not.
  EXPECT_FALSE(Director::getInstance().isAtRest());
  advance(5.5);
  // One second is 60 frames and each tick records one less. The one-shot at 5 s falls in the same
  // frame as the fifth tick, hence 299 in both lists.
  EXPECT_EQ(ticks, (std::vector<unsigned long>{59, 119, 179, 239, 299}));
  EXPECT_EQ(once, (std::vector<unsigned long>{299}));
  EXPECT_TRUE(Director::getInstance().isAtRest()) << "only the repeating tick is left";
  node->unschedule("tick");
  // Long enough for the ticks at 6 and 7 s, which must not come.
  advance(2);
  EXPECT_EQ(ticks.size(), 5u);
}

TEST_F(EngineActions, ATimersCallBackMayRunAFrameAndReplaceItself) {
  // The call back's own state lives on the heap: were its timer dropped while it runs, the
  // sanitizers would see the read after the nested frame.
  std::string log;
  // Forty characters do not fit the short-string buffer of the common standard libraries, so the
  // captured copy has its text on the heap.
  const std::string mark(40, 'x');
  node->scheduleOnce(
      [&log, mark, this](float) {
        // Runs a whole frame inside the call back. The timer has interval 0 and must not fire
        // again in there, or the log would hold more than one x.
        Director::getInstance().stepFrame(Director::kFrameInterval);
        log += mark.substr(0, 1);
        // Uses the name of the timer that is running now, so it replaces that timer while its
        // function is still on the stack.
        node->scheduleOnce([&log](float) { log += " again"; }, 0, "once");
      },
      0, "once");
  // Leaves frames for the replacement to fire and for a stray extra call to show up in the log.
  advance(3 * Director::kFrameInterval);
  EXPECT_EQ(log, "x again");
}

TEST_F(EngineActions, ReplacingTheSceneWaitsForTheNextFrame) {
  RefPtr<Scene> next = Scene::create();
  Scene* seenInCallback = nullptr;
  node->runAction(CallFunc::create([&] {
    Director::getInstance().replaceScene(next);
    // replaceScene() only notes the request: the old scene must stay the running one for the rest
    // of this frame, since its nodes are still being stepped.
    seenInCallback = Director::getInstance().getRunningScene();
  }));
  advance(1.0 / 60);
  EXPECT_EQ(seenInCallback, scene.get());
  EXPECT_EQ(Director::getInstance().getRunningScene(), scene.get());
  advance(1.0 / 60);
  EXPECT_EQ(Director::getInstance().getRunningScene(), next.get());
  // The fixture's reference keeps the old scene alive, so it can still be asked after the switch.
  EXPECT_FALSE(scene->isRunning());
}

}  // namespace

TEST_F(EngineActions, StoppedAnimationFreezesActionsAndTimersUntilStarted) {
  int ticks = 0;
  node->runAction(MoveBy::create(1.0, {60, 0}));
  node->schedule([&](float) { ++ticks; }, 0.25f, "tick");
  // Half of the move, 30 of 60, and the ticks due in 30 frames at one per 15.
  advance(0.5);
  const float x = node->getPositionX();
  const int ticksBefore = ticks;
  Director::getInstance().stopAnimation();
  // Without the stop, these two seconds would finish the move and add eight ticks.
  advance(2.0);
  EXPECT_FLOAT_EQ(node->getPositionX(), x) << "nothing moves while the app is away";
  EXPECT_EQ(ticks, ticksBefore);
  Director::getInstance().startAnimation();
  advance(0.5);
  EXPECT_FLOAT_EQ(node->getPositionX(), 60) << "the move resumes where it stopped";
  // The 0.5 s after the restart bring two ticks; time spent stopped is not made up for.
  EXPECT_EQ(ticks, ticksBefore + 2);
}
