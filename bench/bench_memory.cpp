// bench_memory: the peak resident memory of headless host runs, each a new process with a fresh data
// folder — the main menu alone (goal: at most 30 MB) and the first-time player's path with every
// frame drawn, which plays level 1 to its end, shows the won popup and opens level 2 (goal: at most
// 60 MB), in English and in Chinese — against its floor in the same run: the bare SDL start that
// bench_startup times (SDL, a 640 x 960 software canvas, the menu background decoded and drawn).
// Each figure is the process's own peak (getrusage of the child), in MB of 2^20 bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <jansson.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kWork = fs::temp_directory_path() / "lumora_bench_memory";

// Runs the program to its end; its peak resident memory in MB, or a negative number when it failed.
double peakMegabytes(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

struct DrawnPath {
  std::string file;
  std::string seed;  // the path's own seed, as the test that plays it gives it
};

// The first-time path as a player's screen shows it: every frame drawn, no state files or screenshots.
DrawnPath drawnFirstTimePath() {
  json_error_t error;
  json_t* script = json_load_file(LUMORA_FIRST_TIME_PATH, 0, &error);
  if (!script) return {};
  const std::string seed = std::to_string(json_integer_value(json_object_get(script, "seed")));
  json_object_set_new(script, "drawEveryFrame", json_true());
  json_t* kept = json_array();
  size_t index;
  json_t* step;
  json_array_foreach(json_object_get(script, "steps"), index, step) {
    if (!json_object_get(step, "state") && !json_object_get(step, "screenshot")) json_array_append(kept, step);
  }
  json_object_set_new(script, "steps", kept);
  const fs::path path = kWork / "first_time_drawn.json";
  const bool written = json_dump_file(script, path.c_str(), 0) == 0;
  json_decref(script);
  return written ? DrawnPath{path.string(), seed} : DrawnPath{};
}

void measure(benchmark::State& state, const std::vector<std::string>& args) {
  double peak = 0;
  for (auto _ : state) {
    fs::remove_all(kWork / "data");
    const double run = peakMegabytes(args);
    if (run < 0) {
      state.SkipWithError("the program failed");
      return;
    }
    peak = std::max(peak, run);
  }
  state.counters["peak_MB"] = peak;
}

std::vector<std::string> hostRun(std::vector<std::string> extra) {
  std::vector<std::string> args{LUMORA_HOST_PATH, "--headless", "--data-dir", (kWork / "data").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

void mainMenuAlone(benchmark::State& state) { measure(state, hostRun({"--frames", "60"})); }
BENCHMARK(mainMenuAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

void levelPlayedToItsEnd(benchmark::State& state, const char* language) {
  fs::create_directories(kWork);
  const DrawnPath path = drawnFirstTimePath();
  if (path.file.empty()) {
    state.SkipWithError("the first-time path cannot be read");
    return;
  }
  measure(state, hostRun({"--lang", language, "--seed", path.seed, "--script", path.file}));
}
BENCHMARK_CAPTURE(levelPlayedToItsEnd, en, "en")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(levelPlayedToItsEnd, zh, "zh")->Unit(benchmark::kMillisecond)->Iterations(3);

void bareSdlStartFloor(benchmark::State& state) {
  measure(state, {LUMORA_STARTUP_FLOOR_PATH, LUMORA_SOURCE_ASSETS});
}
BENCHMARK(bareSdlStartFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
