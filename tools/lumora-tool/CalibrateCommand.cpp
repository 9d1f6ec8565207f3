// lumora-tool calibrate: plays every level of a list on the real game headless, many games each, by
// a greedy or a random bot, in worker processes, and writes one CSV row per level and policy (pass
// rate with its Wilson interval, median moves, stars, endings, time), optionally one row per game
// and a plot of the pass rates against the planned curve.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CalibratePlot.h"
#include "ToolCommand.h"
#include "board/GameScene.h"
#include "board/RandomSource.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/TMXTiledMap.h"
#include "progress/GameData.h"
#include "progress/LevelCatalog.h"
#include "runners/CalibrationGame.h"
#include "runners/CalibrationTally.h"
#include "runners/MapLevel.h"
#include "services/HostBridge.h"
#include "services/OnlineParams.h"
#include "services/RecordingTransport.h"

namespace {

using calibration::GameResult;
using calibration::LevelTally;
using calibration::Policy;

constexpr const char* kUsage =
    "usage: lumora-tool calibrate LEVELS [--policy greedy|random|greedy,random] [--games N] [--seed S]\n"
    "                             [--jobs J] [--pace S] [--trials K] [--csv FILE] [--games-csv FILE]\n"
    "                             [--plot FILE.png] [--assets DIR]\n"
    "       lumora-tool calibrate --map FILE.tmx --stage N [same options]\n"
    "  LEVELS: 50, 1-400 or 3,7,9 (mixed: 1-20,50); --map plays a map file with level N's record.\n"
    "  --games N games per level and policy (default 40); --jobs J worker processes (default the cores);\n"
    "  --pace S game seconds per move on time levels, cascades included (default 3); --trials K the\n"
    "  greedy bot's trial swaps per move (default 8); --games-csv one row per game.\n";

struct Options {
  std::vector<int> levels;
  std::vector<Policy> policies{Policy::Greedy};
  int games = 40;
  uint64_t seed = 1;
  int jobs = 0;
  double pace = 3;
  int trials = 8;
  std::string csv, gamesCsv, plot, assets, map;
};

bool parseInt(const std::string& text, long low, long high, long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && !*end && errno == 0 && out >= low && out <= high;
}

// "50", "1-400", "3,7,9" and mixes ("1-20,50"); false for anything else.
bool parseLevels(const std::string& text, std::vector<int>& levels) {
  std::stringstream parts(text);
  std::string part;
  while (std::getline(parts, part, ',')) {
    const size_t dash = part.find('-');
    long first = 0, last = 0;
    if (dash == std::string::npos) {
      if (!parseInt(part, 1, 100000, first)) return false;
      last = first;
    } else if (!parseInt(part.substr(0, dash), 1, 100000, first) || !parseInt(part.substr(dash + 1), 1, 100000, last) ||
               last < first) {
      return false;
    }
    for (long l = first; l <= last; ++l) levels.push_back(static_cast<int>(l));
  }
  return !levels.empty() && text.back() != ',';
}

bool parsePolicies(const std::string& text, std::vector<Policy>& policies) {
  policies.clear();
  std::stringstream parts(text);
  std::string part;
  while (std::getline(parts, part, ',')) {
    if (part == "greedy") policies.push_back(Policy::Greedy);
    else if (part == "random") policies.push_back(Policy::Random);
    else return false;
  }
  return !policies.empty() && text.back() != ',';
}

// Exit 2 with one line.
int badArgument(const std::string& what) {
  std::fprintf(stderr, "lumora-tool calibrate: %s\n", what.c_str());
  return 2;
}

// One option and its value; nullopt when taken, else the exit status (2 for a bad value).
std::optional<int> takeOption(const std::string& arg, const std::string& value, Options& o, long& stage) {
  long n = 0;
  auto count = [&](long low, long high, int& out) -> std::optional<int> {
    if (!parseInt(value, low, high, n)) return badArgument("bad " + arg + " " + value);
    out = static_cast<int>(n);
    return std::nullopt;
  };
  if (arg == "--policy") {
    if (!parsePolicies(value, o.policies)) return badArgument("bad --policy " + value + " (greedy, random)");
  } else if (arg == "--games") {
    return count(1, 100000, o.games);
  } else if (arg == "--seed") {
    if (!parseInt(value, 0, 0x7fffffffL, n)) return badArgument("bad --seed " + value);
    o.seed = static_cast<uint64_t>(n);
  } else if (arg == "--jobs") {
    return count(1, 256, o.jobs);
  } else if (arg == "--trials") {
    return count(1, 200, o.trials);
  } else if (arg == "--pace") {
    char* end = nullptr;
    const double d = std::strtod(value.c_str(), &end);
    if (value.empty() || *end || !(d > 0 && d <= 120)) return badArgument("bad --pace " + value + " (0 to 120 s)");
    o.pace = d;
  } else if (arg == "--stage") {
    if (!parseInt(value, 1, 100000, stage)) return badArgument("bad --stage " + value);
  } else {
    const std::pair<const char*, std::string*> paths[] = {
        {"--csv", &o.csv}, {"--games-csv", &o.gamesCsv}, {"--plot", &o.plot}, {"--assets", &o.assets}, {"--map", &o.map}};
    for (const auto& [name, path] : paths) {
      if (arg == name) {
        *path = value;
        return std::nullopt;
      }
    }
    return badArgument("bad argument " + arg + " (see lumora-tool calibrate --help)");
  }
  return std::nullopt;
}

// The levels from LEVELS or from --map's --stage, and the default jobs; nullopt when all is well.
std::optional<int> settleLevels(Options& o, long stage) {
  if (!o.map.empty()) {
    if (!o.levels.empty()) return badArgument("give LEVELS or --map, not both");
    if (stage == 0) return badArgument("--map needs --stage N (the level whose record it is played with)");
    if (!std::filesystem::is_regular_file(o.map)) return badArgument("no map file " + o.map);
    o.levels = {static_cast<int>(stage)};
  } else if (stage != 0) {
    return badArgument("--stage goes with --map");
  }
  if (o.levels.empty()) return badArgument("give LEVELS (50, 1-400, 3,7,9) or --map FILE.tmx --stage N");
  if (o.jobs == 0) o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return std::nullopt;
}

std::optional<int> parseOptions(int argc, char** argv, Options& o) {
  long stage = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    const bool isOption = arg.size() > 2 && arg.compare(0, 2, "--") == 0;
    if (isOption) {
      if (i + 1 >= argc) return badArgument(arg + " needs a value");
      if (std::optional<int> code = takeOption(arg, argv[++i], o, stage)) return code;
    } else if (!o.levels.empty() || !parseLevels(arg, o.levels)) {
      return badArgument("bad argument " + arg + " (see lumora-tool calibrate --help)");
    }
  }
  return settleLevels(o, stage);
}

// One unit of work: some games of one level under one policy.
struct Task {
  int level;
  int policy;  // index into Options::policies
  int firstGame;
  int gameCount;
};

std::vector<Task> makeTasks(const Options& o) {
  // Enough pieces that every worker stays busy to the end, and no smaller than needed.
  const long units = static_cast<long>(o.levels.size() * o.policies.size());
  const long wanted = 3L * o.jobs;
  const int pieces = static_cast<int>(std::clamp((wanted + units - 1) / units, 1L, static_cast<long>(o.games)));
  const int chunk = (o.games + pieces - 1) / pieces;
  std::vector<Task> tasks;
  for (int level : o.levels) {
    for (int p = 0; p < static_cast<int>(o.policies.size()); ++p) {
      for (int g = 0; g < o.games; g += chunk) tasks.push_back({level, p, g, std::min(chunk, o.games - g)});
    }
  }
  return tasks;
}

uint64_t mix(uint64_t a, uint64_t b) {
  uint64_t z = a * 0x9e3779b97f4a7c15ULL ^ (b + 0x632be59bd9b4e019ULL + (a << 6) + (a >> 2));
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// The worker's world: assets, scratch settings, no sound, no host, the catalogue, no guides, no lives
// spent. Returns the scratch folder, empty when none could be made.
std::string prepareWorker(const Options& o, const char* argv0) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  engine::setLogThreshold(engine::LogLevel::Error);
  engine::initMediaLibraries();
  engine::FileUtils& files = engine::FileUtils::getInstance();
  files.setAssetRoot(engine::FileUtils::resolveAssetRoot(o.assets, argv0));
  char pattern[] = "/tmp/lumora-calibrate-XXXXXX";
  if (!mkdtemp(pattern)) return "";
  files.setWritablePath(pattern);
  files.writeStringToFile("{\"noLife\": \"1\"}", OnlineParams::filePath());
  OnlineParams::reload();
  engine::Director& director = engine::Director::getInstance();
  director.setFrameSize(640, 960);
  director.setRenderer(nullptr);
  // Nothing of these games is seen, heard or kept: pictures stay undecoded, no audio device opens and
  // the settings live in memory, so no write waits for the disk.
  director.setNeverDraws(true);
  engine::Audio::getInstance().runSilent();
  engine::SettingsStore::getInstance().open(":memory:");
  HostBridge::markMainThread();
  LevelCatalog::loadOnce();
  GameData* data = GameData::getInstance();
  data->setSoundOn(false);
  data->setMusicOn(false);
  data->setGuideLevel(1000000);
  return pattern;
}

// One game of a level (or of the map file with the level's record); nullopt when it cannot be built.
std::optional<GameResult> playOne(const Options& o, int level, Policy policy, int game) {
  const uint64_t gameSeed = mix(mix(o.seed, static_cast<uint64_t>(level)), static_cast<uint64_t>(game));
  RandomSource::setFixedSeed(gameSeed & 0x7fffffffffffULL);
  GameData::getInstance()->setMaxLevel(level);
  engine::RefPtr<engine::Scene> scene;
  if (o.map.empty()) {
    scene = GameScene::createScene(level);
  } else {
    // A path on the command line names a file on disk, never one in the asset search paths.
    std::string error;
    std::optional<GameScene::LevelPreset> preset = MapLevel::load({o.map, level, {}}, error);
    if (!preset) {
      LOG_ERROR("calibrate: %s", error.c_str());
      return std::nullopt;
    }
    scene = GameScene::sceneWithPreset(std::move(*preset));
  }
  GameScene* screen =
      scene && !scene->getChildren().empty() ? dynamic_cast<GameScene*>(scene->getChildren()[0].get()) : nullptr;
  engine::Director& director = engine::Director::getInstance();
  std::optional<GameResult> result;
  if (screen && screen->map.tileMap) {
    director.runWithScene(scene.get());
    calibration::GameOptions options;
    options.policy = policy;
    options.seed = mix(gameSeed, 0x5eed);
    options.pace = o.pace;
    options.trials = o.trials;
    result = calibration::playGame(*screen, options);
  }
  director.reset();
  return result;
}

// A worker: reads task numbers from `tasksIn` until it closes, writes one line per game to `out`.
int runWorker(const Options& o, const std::vector<Task>& tasks, int tasksIn, int out, const char* argv0) {
  const std::string scratch = prepareWorker(o, argv0);
  if (scratch.empty()) return 3;
  ScopedRecordingTransport transport;
  uint32_t index = 0;
  while (read(tasksIn, &index, sizeof index) == static_cast<ssize_t>(sizeof index)) {
    const Task& t = tasks[index];
    for (int g = t.firstGame; g < t.firstGame + t.gameCount; ++g) {
      const std::optional<GameResult> r = playOne(o, t.level, o.policies[t.policy], g);
      char line[160];
      const int n = r ? std::snprintf(line, sizeof line, "%u %d %d %d %d %d %d %d %.4f\n", index, g, r->won ? 1 : 0,
                                      r->moves, r->stars, r->score, static_cast<int>(r->ending), r->goalMove, r->seconds)
                      : std::snprintf(line, sizeof line, "%u %d fail\n", index, g);
      if (write(out, line, static_cast<size_t>(n)) != n) return 3;
    }
  }
  engine::SettingsStore::getInstance().close();
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  return 0;
}

// Progress on stderr as the games come in: a bar redrawn in place on a terminal; into a log or a
// pipe, a line at each tenth of the games (and the last), so a long run does not write a line a game.
class ProgressReport {
 public:
  ProgressReport() : m_terminal(isatty(STDERR_FILENO) == 1) {}

  void show(size_t done, size_t total, double seconds) {
    const double eta = done ? seconds * static_cast<double>(total - done) / static_cast<double>(done) : 0;
    if (m_terminal) {
      constexpr int kWidth = 40;
      const int filled = total ? static_cast<int>(kWidth * done / total) : kWidth;
      std::fprintf(stderr, "\r[%.*s%*s] %zu/%zu games, %.0f s, about %.0f s left ", filled,
                   "########################################", kWidth - filled, "", done, total, seconds, eta);
      std::fflush(stderr);
      return;
    }
    const size_t tenth = total ? done * 10 / total : 10;
    if (tenth == m_lastTenth && done != total) return;
    m_lastTenth = tenth;
    std::fprintf(stderr, "calibrate: %zu/%zu games, %.0f s, about %.0f s left\n", done, total, seconds, eta);
  }

  // Ends the bar's line on a terminal.
  void finish() const {
    if (m_terminal) std::fprintf(stderr, "\n");
  }

 private:
  bool m_terminal;
  size_t m_lastTenth = static_cast<size_t>(-1);
};

struct GameRow {
  int level, game;
  Policy policy;
  GameResult result;
};

// The catalogue is read here once for the goal types (the workers read their own); exit 2 when a
// level of the list is not in it.
std::optional<int> checkCatalogue(const Options& o, const char* argv0) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  engine::setLogThreshold(engine::LogLevel::Error);
  engine::FileUtils::getInstance().setAssetRoot(engine::FileUtils::resolveAssetRoot(o.assets, argv0));
  LevelCatalog::loadOnce();
  for (int level : o.levels) {
    if (!GameData::getInstance()->getLevelItem(level)) return badArgument("the catalogue has no level " + std::to_string(level));
  }
  return std::nullopt;
}

// The worker processes and the pipe their results come back on.
struct Workers {
  std::vector<pid_t> pids;
  int results = -1;
};

// Forks `jobs` workers and hands them every task number; nullopt when no pipe could be made.
std::optional<Workers> startWorkers(const Options& o, const std::vector<Task>& tasks, int jobs, const char* argv0) {
  int taskPipe[2], resultPipe[2];
  if (pipe(taskPipe) != 0 || pipe(resultPipe) != 0) return std::nullopt;
  Workers workers;
  std::fflush(nullptr);
  for (int j = 0; j < jobs; ++j) {
    const pid_t pid = fork();
    if (pid == 0) {
      close(taskPipe[1]);
      close(resultPipe[0]);
      _exit(runWorker(o, tasks, taskPipe[0], resultPipe[1], argv0));
    }
    if (pid > 0) workers.pids.push_back(pid);
  }
  close(taskPipe[0]);
  close(resultPipe[1]);
  // Every task number fits the pipe at once; a worker takes the next when it is done with one.
  for (uint32_t i = 0; i < tasks.size(); ++i) {
    if (write(taskPipe[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) break;
  }
  close(taskPipe[1]);
  workers.results = resultPipe[0];
  return workers;
}

// One worker's line ("task game won moves stars score ending goal-move seconds"); false for a game
// that could not be played or a line that is not one.
bool readGameLine(const std::string& line, const Options& o, const std::vector<Task>& tasks, GameRow& row) {
  unsigned index = 0;
  int game = 0, won = 0, ending = 0;
  GameResult r;
  if (std::sscanf(line.c_str(), "%u %d %d %d %d %d %d %d %lf", &index, &game, &won, &r.moves, &r.stars, &r.score,
                  &ending, &r.goalMove, &r.seconds) != 9 ||
      index >= tasks.size()) {
    return false;
  }
  r.won = won != 0;
  r.ending = static_cast<calibration::Ending>(ending);
  row = {tasks[index].level, game, o.policies[tasks[index].policy], r};
  return true;
}

// The games the workers report, until every worker has closed its end; the progress bar as they come.
struct Collected {
  std::vector<GameRow> rows;
  size_t failed = 0;
};

Collected collectGames(int results, const Options& o, const std::vector<Task>& tasks,
                       std::chrono::steady_clock::time_point start) {
  const size_t total = static_cast<size_t>(o.games) * o.levels.size() * o.policies.size();
  Collected got;
  std::string pending;
  char buffer[4096];
  ProgressReport progress;
  progress.show(0, total, 0);
  for (;;) {
    const ssize_t n = read(results, buffer, sizeof buffer);
    if (n <= 0) break;
    pending.append(buffer, static_cast<size_t>(n));
    size_t eol;
    while ((eol = pending.find('\n')) != std::string::npos) {
      GameRow row{};
      if (readGameLine(pending.substr(0, eol), o, tasks, row)) {
        got.rows.push_back(row);
      } else {
        ++got.failed;
      }
      pending.erase(0, eol + 1);
      progress.show(got.rows.size() + got.failed, total,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  }
  close(results);
  progress.finish();
  return got;
}

// Waits for every worker; how many did not end well.
int waitForWorkers(const Workers& workers) {
  int failures = 0;
  for (pid_t pid : workers.pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
  }
  return failures;
}

// Tallies in the order of the list, each with its games in their own order.
std::vector<LevelTally> tallyGames(const Options& o, std::vector<GameRow>& rows) {
  std::sort(rows.begin(), rows.end(), [](const GameRow& a, const GameRow& b) {
    return std::tie(a.level, a.policy, a.game) < std::tie(b.level, b.policy, b.game);
  });
  std::vector<LevelTally> tallies;
  for (int level : o.levels) {
    for (Policy policy : o.policies) {
      LevelTally t;
      t.level = level;
      t.goal = GameData::getInstance()->getLevelItem(level)->getPassType();
      t.policy = policy;
      for (const GameRow& row : rows) {
        if (row.level == level && row.policy == policy) t.games.push_back(row.result);
      }
      tallies.push_back(std::move(t));
    }
  }
  return tallies;
}

bool writeOrSay(const std::string& text, const std::string& path) {
  if (engine::FileUtils::getInstance().writeStringToFile(text, path)) return true;
  std::fprintf(stderr, "lumora-tool calibrate: cannot write %s\n", path.c_str());
  return false;
}

std::string gamesCsv(const std::vector<GameRow>& rows) {
  std::string text = "level,policy,game,won,moves,stars,score,ending,goal_move,seconds\n";
  char line[160];
  for (const GameRow& row : rows) {
    std::snprintf(line, sizeof line, "%d,%s,%d,%d,%d,%d,%d,%s,%d,%.3f\n", row.level, calibration::policyName(row.policy),
                  row.game, row.result.won ? 1 : 0, row.result.moves, row.result.stars, row.result.score,
                  calibration::endingName(row.result.ending), row.result.goalMove, row.result.seconds);
    text += line;
  }
  return text;
}

// The CSV (stdout without --csv), the per-game rows and the plot; false when one cannot be written.
bool writeOutputs(const Options& o, const std::vector<LevelTally>& tallies, const std::vector<GameRow>& rows) {
  std::string csv = std::string(calibration::kCsvHeader) + "\n";
  for (const LevelTally& t : tallies) csv += t.csvRow() + "\n";
  if (o.csv.empty()) {
    std::fputs(csv.c_str(), stdout);
  } else if (!writeOrSay(csv, o.csv)) {
    return false;
  }
  if (!o.gamesCsv.empty() && !writeOrSay(gamesCsv(rows), o.gamesCsv)) return false;
  if (!o.plot.empty()) {
    std::vector<calibration::LevelFigures> figures;
    for (const LevelTally& t : tallies) figures.push_back(calibration::figuresOf(t));
    if (!drawCalibrationPlot(figures, o.plot)) {
      std::fprintf(stderr, "lumora-tool calibrate: cannot write the plot %s\n", o.plot.c_str());
      return false;
    }
  }
  return true;
}

int calibrateMain(int argc, char** argv) {
  Options o;
  if (std::optional<int> code = parseOptions(argc, argv, o)) return *code;
  if (std::optional<int> code = checkCatalogue(o, argv[0])) return *code;
  const std::vector<Task> tasks = makeTasks(o);
  const int jobs = std::min<int>(o.jobs, static_cast<int>(tasks.size()));
  const auto start = std::chrono::steady_clock::now();
  const std::optional<Workers> workers = startWorkers(o, tasks, jobs, argv[0]);
  if (!workers) return badArgument("no pipe for the workers");
  Collected got = collectGames(workers->results, o, tasks, start);
  const int workerFailures = waitForWorkers(*workers);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::vector<LevelTally> tallies = tallyGames(o, got.rows);
  if (!writeOutputs(o, tallies, got.rows)) return 3;
  double cpu = 0;
  for (const GameRow& row : got.rows) cpu += row.result.seconds;
  const bool someFailed = got.failed || workerFailures;
  std::fprintf(stderr, "%zu games in %.1f s on %d workers (%.1f s of play, %.3f s a game)%s\n", got.rows.size(), wall,
               jobs, cpu, got.rows.empty() ? 0.0 : cpu / got.rows.size(),
               someFailed ? " -- some games could not be played" : "");
  return someFailed ? 3 : 0;
}

tool::ToolRegistrar registrar{{"calibrate", "LEVELS [--policy P] [--games N] [--jobs J] [--csv F] [--plot F.png]  "
                                            "bots play levels; pass rates",
                               &calibrateMain}};

}  // namespace
