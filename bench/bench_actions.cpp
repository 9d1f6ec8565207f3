// Action manager and virtual-clock costs.
#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

#include "engine/Actions.h"
#include "engine/Director.h"

using namespace engine;

namespace {

// One action-manager update over 1,000 nodes, each running a sequence.
void BM_ActionUpdate1000Sequences(benchmark::State& state) {
  // Times two loads on the shared Director: a single action-manager update over many sequences,
  // and a minute of virtual time over fewer. Both reset the director before building a scene and
  // again at the end, so neither inherits the other's nodes or actions.
  Director& director = Director::getInstance();
  director.reset();
  RefPtr<Scene> scene = Scene::create();
  director.runWithScene(scene);
  for (int i = 0; i < 1000; ++i) {
    RefPtr<Node> node = Node::create();
    scene->addChild(node);
    // A round lasts 1.75 s and undoes its own move and scale, so nodes do not drift however many
    // iterations run.
    node->runAction(RepeatForever::create(Sequence::create(
        {MoveBy::create(0.5, {10, 0}), ScaleTo::create(0.25, 1.5f), FadeTo::create(0.25, 100),
         MoveBy::create(0.5, {-10, 0}), ScaleTo::create(0.25, 1)})));
  }
  ActionManager& actions = director.getActionManager();
  for (auto _ : state) {
    // Driving the manager directly keeps drawing out of the timing.
    actions.beginFrame();
    actions.update(Director::kFrameInterval);
  }
  director.reset();
}
BENCHMARK(BM_ActionUpdate1000Sequences)->Unit(benchmark::kMicrosecond);

// 60 s of virtual time over a scene with 100 running actions; reports CPU time per 60 s.
void BM_SixtySecondsOfVirtualTime(benchmark::State& state) {
  Director& director = Director::getInstance();
  for (auto _ : state) {
    // Each iteration gets a fresh scene, built off the clock.
    state.PauseTiming();
    director.reset();
    RefPtr<Scene> scene = Scene::create();
    director.runWithScene(scene);
    for (int i = 0; i < 100; ++i) {
      RefPtr<Node> node = Node::create();
      scene->addChild(node);
      // A round takes 0.8 s, so 60 s covers 75 of them.
      node->runAction(RepeatForever::create(
          Sequence::create({MoveBy::create(0.3, {5, 0}), DelayTime::create(0.2), MoveBy::create(0.3, {-5, 0})})));
    }
    state.ResumeTiming();
    director.advance(60);
  }
  director.reset();
}
BENCHMARK(BM_SixtySecondsOfVirtualTime)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
