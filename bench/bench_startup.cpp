// bench_startup: a cold start of the desktop host, headless, to the main menu's first frame, against
// its floor measured in the same run: a bare SDL program that starts the same way and draws the
// menu background once (goal: at most 1.5 times the floor). Each run is a new process with a fresh
// data folder, as on a first launch.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace {

void timeCommand(benchmark::State& state, const std::string& command, const std::string& dataDir) {
  for (auto _ : state) {
    state.PauseTiming();
    if (!dataDir.empty()) std::system(("rm -rf " + dataDir).c_str());
    state.ResumeTiming();
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the program did not start");
      break;
    }
  }
}

void coldStartToMenu(benchmark::State& state) {
  const std::string dir = "/tmp/lumora_bench_startup";
  timeCommand(state,
              std::string("SDL_AUDIODRIVER=dummy ") + LUMORA_HOST_PATH + " --headless --frames 1 --data-dir " + dir +
                  " 2>/dev/null",
              dir);
}
BENCHMARK(coldStartToMenu)->Unit(benchmark::kMillisecond)->UseRealTime();

void bareSdlStartFloor(benchmark::State& state) {
  timeCommand(state, std::string(LUMORA_STARTUP_FLOOR_PATH) + " " + LUMORA_SOURCE_ASSETS, "");
}
BENCHMARK(bareSdlStartFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
