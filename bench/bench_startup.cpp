// bench_startup: a cold start of the desktop host, headless, to the main menu's first frame
// (goal: at most 300 ms). Each run is a new process with a fresh data folder, as on a first launch.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace {

void coldStartToMenu(benchmark::State& state) {
  const std::string dir = "/tmp/lumora_bench_startup";
  const std::string cmd = std::string("SDL_AUDIODRIVER=dummy ") + LUMORA_HOST_PATH + " --headless --frames 1 --data-dir " +
                          dir + " 2>/dev/null";
  for (auto _ : state) {
    state.PauseTiming();
    std::system(("rm -rf " + dir).c_str());
    state.ResumeTiming();
    const int status = std::system(cmd.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the host did not start");
      break;
    }
  }
}
BENCHMARK(coldStartToMenu)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
