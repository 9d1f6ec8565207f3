// Host bridge costs: writing a share envelope, reading one from the host, a share report to listeners.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "services/HostBridge.h"
#include "services/ShareCallback.h"

namespace {

// Encode and decode both work on this one message, so their times can be compared; its content
// mixes multi-byte and plain ASCII text.
const HostMessage kShare{"startShare",
                         HostParams{{"to_be_called", "onShared"},
                                    {"content", "\xE6\x88\x91\xE5\x9C\xA8\xE7\xAC\xAC 12 \xE5\x85\xB3\xE5\xBE\x97\xE4\xBA\x86 "
                                                "3 \xE9\xA2\x97\xE6\x98\x9F I cleared level 12 with three stars"},
                                    {"imagePath", "/sdcard/image-1.jpg"}}};

void BM_EncodeShareEnvelope(benchmark::State& state) {
  std::string out, error;
  for (auto _ : state) {
    HostBridge::encodeEnvelope(kShare, out, error);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_EncodeShareEnvelope);

void BM_DecodeHostEnvelope(benchmark::State& state) {
  std::string envelope, error;
  // The envelope is built once before the loop, so only decoding is timed.
  HostBridge::encodeEnvelope(kShare, envelope, error);
  HostMessage message;
  for (auto _ : state) {
    HostBridge::decodeEnvelope(envelope, message, error);
    benchmark::DoNotOptimize(message.name.data());
  }
}
BENCHMARK(BM_DecodeHostEnvelope);

class CountingListener : public ShareCallback {
 public:
  // Summing the codes gives each call a visible effect at next to no cost of its own.
  void onUmShared(int err, const char*) override { count += err; }
  long count = 0;
};

void BM_ShareReportToListeners(benchmark::State& state) {
  HostBridge::markMainThread();
  std::vector<std::unique_ptr<CountingListener>> listeners;
  // Each listener has its own heap allocation, so its address stays put while the vector grows;
  // all are destroyed when the run returns.
  for (int i = 0; i < state.range(0); ++i) listeners.push_back(std::make_unique<CountingListener>());
  for (auto _ : state) HostBridge::shareCompleted(1, 200, "shared");
  // front() needs at least one listener, so every Arg must be 1 or more.
  benchmark::DoNotOptimize(listeners.front()->count);
}
// Two sizes separate the fixed cost from the cost per listener: the time difference divided by 14.
BENCHMARK(BM_ShareReportToListeners)->Arg(2)->Arg(16);

}  // namespace

BENCHMARK_MAIN();
