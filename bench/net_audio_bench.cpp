// Benchmarks of the HTTP client's round trip on loopback and of starting cached sound effects.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "../tests/support/LoopbackHttpServer.h"
#include "engine/Audio.h"
#include "engine/HttpClient.h"
#include "engine/MainThreadQueue.h"

namespace {

// One GET from send() until its completion has run on this thread.
void BM_HttpRoundTripOnLoopback(benchmark::State& state) {
  nettest::LoopbackHttpServer server([](const std::string&) {
    return nettest::LoopbackReply{200, "1395000000", {}, ""};
  });
  const std::string url = server.url("/checkin.php");
  for (auto _ : state) {
    bool done = false;
    engine::HttpRequest req;
    req.url = url;
    req.onComplete = [&done](const engine::HttpResponse& r) { done = r.succeeded; };
    engine::HttpClient::getInstance().send(std::move(req));
    while (!done) {
      engine::MainThreadQueue::getInstance().runPending();
      std::this_thread::yield();
    }
  }
}
BENCHMARK(BM_HttpRoundTripOnLoopback)->Unit(benchmark::kMicrosecond);

// What a cascade pays per pop: one cached effect started (and recorded), then stopped.
void BM_PlayAndStopCachedEffect(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  engine::Audio& audio = engine::Audio::getInstance();
  const std::string pop = std::string(LUMORA_TEST_FIXTURES) + "/audio/pop.wav";
  if (!audio.open() || !audio.preloadEffect(pop)) {
    state.SkipWithError("no dummy audio device");
    return;
  }
  int64_t played = 0;
  for (auto _ : state) {
    audio.stopEffect(audio.playEffect(pop));
    if (++played % 4096 == 0) audio.clearRecord();
  }
  audio.close();
}
BENCHMARK(BM_PlayAndStopCachedEffect)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
