// The virtual clock that jumps from event to event: the same call backs, in the same order, at
// the same clock times as frame by frame; loops that never end do not hold it back; a condition
// is looked at after every event; per-frame updates get the whole jumped step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/ParticleSystem.h"

using namespace engine;

namespace {

using Clock = Director::Clock;

struct Call {
  std::string name;
  double at;
};


const char* clockName(Clock clock) { return clock == Clock::Jump ? "jump" : "frames"; }

class JumpClock : public ::testing::Test {
 protected:
  void SetUp() override {
    Director::getInstance().reset();
    scene = Scene::create();
    Director::getInstance().runWithScene(scene);
  }
  void TearDown() override { Director::getInstance().reset(); }

  static double now() { return Director::getInstance().getTotalTime(); }
  RefPtr<Node> addNode() {
    RefPtr<Node> node = Node::create();
    scene->addChild(node);
    return node;
  }
  RefPtr<CallFunc> record(const std::string& name) {
    return CallFunc::create([this, name] { calls.push_back({name, now()}); });
  }
  RefPtr<DelayTime> delay(double s) { return DelayTime::create(s); }

  // Sequences, spawns, repeats, forever loops, eased calls, timers and call backs that start
  // more of them; several events share an instant, several fall between frames.
  void buildFixture() {
    RefPtr<Node> reader = addNode(), mover = addNode();
    // A call back that reads a piece still moving, stepped after it in the frame (frame by frame
    // it sees the position of the frame before), after quiet frames the jump passes over.
    reader->runAction(Sequence::create({delay(1.61), CallFunc::create([this, mover] {
                                          calls.push_back({"reads x=" + std::to_string(mover->getPositionX()), now()});
                                        })}));
    mover->runAction(MoveTo::create(2.0, {100, 0}));
    RefPtr<Node> a = addNode(), b = addNode(), c = addNode(), d = addNode();
    a->runAction(Sequence::create({record("a-start"), delay(0.3), record("a-0.3"), delay(0.25), record("a-0.55")}));
    b->runAction(Sequence::create({MoveTo::create(0.37, {10, 0}), record("b-move-end"),
                                   CallFunc::create([this, b] {
                                     b->runAction(Sequence::create({delay(0.15), record("b-nested")}));
                                   })}));
    c->runAction(Spawn::create({Sequence::create({delay(0.1), record("c-spawn-0.1")}),
                                Sequence::create({delay(0.55), record("c-spawn-0.55")}), FadeTo::create(0.8, 0)}));
    c->runAction(Repeat::create(Sequence::create({delay(0.2), record("c-repeat")}), 3));
    d->runAction(RepeatForever::create(Sequence::create({delay(0.45), record("d-forever")})));
    d->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    d->runAction(EaseSineIn::create(Sequence::create({delay(0.5), record("d-eased")})));
    d->runAction(Sequence::create({Repeat::create(MoveBy::create(0.1, {1, 0}), 4), record("d-after-moves")}));
    a->scheduleOnce(
        [this, a](float) {
          calls.push_back({"timer-0.7", now()});
          a->scheduleOnce([this](float) { calls.push_back({"timer-nested", now()}); }, 0.05f, "nested");
        },
        0.7f, "once");
    b->schedule([this](float) { calls.push_back({"timer-every-0.4", now()}); }, 0.4f, 2, 0, "every");
    c->schedule([this](float) { calls.push_back({"timer-delayed-0.2", now()}); }, 0.3f, 1, 0.2f, "delayed");
    // A per-frame update for ever, like a particle system's.
    d->schedule(
        [this](float dt) {
          ++perFrameCalls;
          perFrameTime += dt;
        },
        0, "per-frame");
  }

  std::vector<Call> runFixture(Clock clock, double seconds) {
    buildFixture();
    Director::getInstance().setClock(clock);
    Director::getInstance().advance(seconds);
    return calls;
  }

  RefPtr<Scene> scene;
  std::vector<Call> calls;
  int perFrameCalls = 0;
  double perFrameTime = 0;
};

TEST_F(JumpClock, RunsEveryCallBackInTheSameOrderAtTheSameTimesAsFrameByFrame) {
  const std::vector<Call> framed = runFixture(Clock::Frames, 2.0);
  const int framedSteps = perFrameCalls;
  SetUp();
  calls.clear();
  perFrameCalls = 0;
  perFrameTime = 0;
  const std::vector<Call> jumped = runFixture(Clock::Jump, 2.0);

  ASSERT_EQ(jumped.size(), framed.size());
  for (size_t i = 0; i < framed.size(); ++i) {
    EXPECT_EQ(jumped[i].name, framed[i].name) << "call " << i;
    EXPECT_NEAR(jumped[i].at, framed[i].at, 1e-9) << framed[i].name;
  }
  EXPECT_NEAR(now(), 2.0, 1e-9);
  EXPECT_NEAR(perFrameTime, 2.0, 1e-5) << "the per-frame update saw all the time";
  EXPECT_LT(perFrameCalls, framedSteps / 3) << "the jump skipped the quiet frames";
  // The fixture holds what it is meant to: calls between frames, calls at the same instant.
  bool shared = false;
  for (size_t i = 1; i < framed.size(); ++i) shared = shared || std::abs(framed[i].at - framed[i - 1].at) < 1e-9;
  EXPECT_TRUE(shared);
  EXPECT_GE(framed.size(), 18u);
}

TEST_F(JumpClock, SmoothMovesEndExactlyWhereFrameByFrameLeavesThem) {
  for (Clock clock : {Clock::Frames, Clock::Jump}) {
    SetUp();
    RefPtr<Node> node = addNode();
    node->runAction(Sequence::create({MoveTo::create(0.37, {100, 0}), MoveBy::create(0.2, {0, 40})}));
    node->runAction(Sequence::create({delay(0.25), record("mid")}));
    Director::getInstance().setClock(clock);
    Director::getInstance().advance(0.25);
    EXPECT_NEAR(node->getPositionX(), 100 * 0.25 / 0.37, 1e-3) << clockName(clock);
    Director::getInstance().advance(1);
    EXPECT_EQ(node->getPosition(), Vec2(100, 40)) << clockName(clock);
  }
}

TEST_F(JumpClock, LoopsThatNeverEndDoNotHoldTheClockBack) {
  RefPtr<Node> node = addNode();
  int eachFrame = 0, updates = 0;
  node->runAction(RepeatForever::create(RotateBy::create(0.5, 30)));
  node->runAction(RepeatForever::create(CallFunc::create([&] { ++eachFrame; })));
  node->schedule([&](float) { ++updates; }, 0, "per-frame");
  Director& director = Director::getInstance();
  director.setClock(Clock::Jump);
  EXPECT_FALSE(director.advanceUntil([] { return false; }, 10));
  EXPECT_NEAR(now(), 10, 1e-9);
  // Nothing but the loops: the clock takes its longest steps; a per-frame update runs once a
  // jump with the whole of it, a loop of an instant action once per step (quiet frames, last frame).
  EXPECT_EQ(updates, 10 * 60 / Director::kMaxJumpFrames);
  EXPECT_EQ(eachFrame, 2 * updates);
  EXPECT_TRUE(director.isAtRest());
}

TEST_F(JumpClock, ConditionIsLookedAtAfterEveryEvent) {
  // Each stop condition is met by one call back; the jump stops right after it, at the very time
  // frame by frame stops, before any later call back.
  for (int stopAfter = 1; stopAfter <= 5; ++stopAfter) {
    double framedStop = 0;
    for (Clock clock : {Clock::Frames, Clock::Jump}) {
      SetUp();
      calls.clear();
      RefPtr<Node> node = addNode();
      node->runAction(Sequence::create({delay(0.2), record("1"), delay(0.13), record("2"), delay(0.4), record("3")}));
      node->scheduleOnce([this](float) { calls.push_back({"4", now()}); }, 1.1f, "late");
      node->runAction(Sequence::create({delay(1.5), record("5")}));
      Director& director = Director::getInstance();
      director.setClock(clock);
      int checks = 0;
      EXPECT_TRUE(director.advanceUntil(
          [&] {
            ++checks;
            return static_cast<int>(calls.size()) >= stopAfter;
          },
          5));
      EXPECT_EQ(static_cast<int>(calls.size()), stopAfter) << clockName(clock);
      if (clock == Clock::Frames) framedStop = now();
      else {
        EXPECT_NEAR(now(), framedStop, 1e-9) << "stop after " << stopAfter;
        EXPECT_LE(checks, stopAfter + 1 + 1) << "one look per event (and the limit of a jump)";
      }
    }
  }
}

TEST_F(JumpClock, LimitAndWholeFramesAreKeptAsFrameByFrame) {
  RefPtr<Node> node = addNode();
  node->runAction(Sequence::create({delay(3), record("late")}));
  Director& director = Director::getInstance();
  director.setClock(Clock::Jump);
  EXPECT_FALSE(director.advanceUntil([this] { return !calls.empty(); }, 0.5));
  EXPECT_NEAR(now(), 0.5, 1e-9);
  // A remainder shorter than a frame waits for the next call, as it does frame by frame.
  director.advance(0.7 + Director::kFrameInterval / 2);
  EXPECT_NEAR(now(), 1.2, 1e-9);
  director.advance(Director::kFrameInterval / 2);
  EXPECT_NEAR(now(), 1.2 + Director::kFrameInterval, 1e-9);
  EXPECT_TRUE(calls.empty());
  director.advance(2);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NEAR(calls[0].at, 3 - Director::kFrameInterval, 1e-9);
}

TEST_F(JumpClock, PausedNodesSetNoDeadline) {
  RefPtr<Node> node = addNode();
  node->runAction(Sequence::create({delay(0.1), record("paused")}));
  node->scheduleOnce([this](float) { calls.push_back({"paused timer", now()}); }, 0.1f, "t");
  Director& director = Director::getInstance();
  director.getScheduler().pauseTarget(node.get());
  director.getActionManager().pauseTarget(node.get());
  EXPECT_EQ(director.framesToNextEvent(), Director::kMaxJumpFrames);
  director.setClock(Clock::Jump);
  director.advance(2);
  EXPECT_TRUE(calls.empty());
  director.getScheduler().resumeTarget(node.get());
  director.getActionManager().resumeTarget(node.get());
  EXPECT_EQ(director.framesToNextEvent(), 6);
}

TEST(ParticleLongStep, ALongStepIsSimulatedLikeManyShortOnes) {
  ParticleConfig config;
  config.totalParticles = 200;
  config.emissionRate = 60;
  config.life = 0.5f;
  config.speed = 100;
  config.angleVar = 0;
  RefPtr<ParticleSystem> framed = ParticleSystem::createWithConfig(config, nullptr);
  RefPtr<ParticleSystem> jumped = ParticleSystem::createWithConfig(config, nullptr);
  for (int i = 0; i < 60; ++i) framed->update(1.0f / 60);
  jumped->update(1.0f);
  // About half a second's worth alive in both, spread along the way rather than born together.
  EXPECT_NEAR(jumped->getParticleCount(), framed->getParticleCount(), 8);
  float nearest = 1e9f, farthest = 0;
  for (const ParticleSystem::Particle& p : jumped->getParticles()) {
    nearest = std::min(nearest, p.pos.y);
    farthest = std::max(farthest, p.pos.y);
  }
  EXPECT_GT(farthest - nearest, 25) << "particles of a long step were born over its length";
}

}  // namespace
