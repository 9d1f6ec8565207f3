// bench_startup: a cold start of the desktop host, headless, to the main menu's first frame, against
// its floor measured in the same run: a bare SDL program that starts the same way and draws the
// menu background once (goal: at most 1.5 times the floor). Each run is a new process with a fresh
// data folder, as on a first launch. Each also reports how many shared libraries the program loads
// as it starts (what the dynamic loader maps before main; a library opened later is not counted).
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The libraries the dynamic loader maps for the program at start, as ldd lists them (one a line).
int sharedLibrariesAtStart(const std::string& program) {
  std::FILE* listing = popen(("LD_TRACE_LOADED_OBJECTS=1 " + program).c_str(), "r");
  if (!listing) return -1;
  int lines = 0;
  for (int c; (c = std::fgetc(listing)) != EOF;) lines += c == '\n';
  return pclose(listing) == 0 ? lines : -1;
}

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
  state.counters["shared_libraries"] = sharedLibrariesAtStart(LUMORA_HOST_PATH);
}
BENCHMARK(coldStartToMenu)->Unit(benchmark::kMillisecond)->UseRealTime();

void bareSdlStartFloor(benchmark::State& state) {
  timeCommand(state, std::string(LUMORA_STARTUP_FLOOR_PATH) + " " + LUMORA_SOURCE_ASSETS, "");
  state.counters["shared_libraries"] = sharedLibrariesAtStart(LUMORA_STARTUP_FLOOR_PATH);
}
BENCHMARK(bareSdlStartFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
