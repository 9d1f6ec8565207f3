// lumora-tool scenario: sets up a board from a scenario file on a real game screen, headless, plays
// its steps on the virtual clock and prints one JSON line per settled state (docs/scenario-format.md).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "ToolCommand.h"
#include "runners/BoardScenario.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/RenderSurface.h"
#include "engine/SettingsStore.h"
#include "services/Analytics.h"
#include "services/HostBridge.h"
#include "services/RecordingAnalytics.h"
#include "services/RecordingTransport.h"

namespace {

// Turns the arguments into either a parsed scenario or a level number, builds the headless
// surroundings a game needs and hands over to ScenarioRun, which sends its lines back through a
// callback that writes them to stdout. Messages go to stderr, so stdout carries the run's output
// alone. The surroundings are process-wide objects (file utilities, director, analytics,
// settings), so order counts: the asset root and data folder are set before the renderer is made,
// and scenarioMain clears the director and closes the settings while the surface and scratch
// folder still exist.
constexpr const char* kUsage =
    "usage: lumora-tool scenario FILE [--assets DIR] [--also DIR] [--data-dir DIR] [--screenshot PNG]\n"
    "       lumora-tool scenario --level N [same options]\n"
    "  --also DIR  a folder searched before the assets (test pictures, layouts)\n";

struct Options {
  std::string file, assets, also, dataDir, screenshot;
  // 0 means no --level was given, which works because parseLevel refuses anything below 1.
  int level = 0;
};

bool parseLevel(const char* text, int& out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // The empty string needs its own test, since strtol then leaves end on the terminator just as
  // after a whole number. "12x" stops at the x and is refused. On failure out keeps its old value.
  if (!*text || *end || value < 1 || value > 100000) return false;
  out = static_cast<int>(value);
  return true;
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as the value and moves i past it, so the loop does not read it again
    // as an option or file. A value that starts with a dash is taken as it is.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return error = arg + " needs a value", false;
      out = argv[++i];
      return true;
    };
    if (arg == "--assets") {
      if (!value(o.assets)) return false;
    } else if (arg == "--also") {
      if (!value(o.also)) return false;
    } else if (arg == "--data-dir") {
      if (!value(o.dataDir)) return false;
    } else if (arg == "--screenshot") {
      if (!value(o.screenshot)) return false;
    } else if (arg == "--level") {
      std::string text;
      if (!value(text)) return false;
      if (!parseLevel(text.c_str(), o.level)) return error = "--level needs a level number", false;
    } else if (!arg.empty() && arg[0] == '-') {
      return error = "unknown option " + arg, false;
    } else if (o.file.empty()) {
      o.file = arg;
    } else {
      return error = "one scenario file only", false;
    }
  }
  // Equal sides mean neither or both were given: no file with level 0 compares true to true, a
  // file with level 12 compares false to false.
  if (o.file.empty() == (o.level == 0)) return error = "give a scenario FILE or --level N", false;
  return true;
}

// A fresh folder for the stored settings, removed when the run ends.
struct ScratchDataDir {
  std::string path;
  ScratchDataDir() {
    char pattern[] = "/tmp/lumora-scenario-XXXXXX";
    if (mkdtemp(pattern)) path = pattern;
  }
  ~ScratchDataDir() {
    if (path.empty()) return;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

// The asset root, and the extra folder searched before it.
void useAssets(const Options& options, const char* argv0) {
  engine::FileUtils& files = engine::FileUtils::getInstance();
  files.setAssetRoot(engine::FileUtils::resolveAssetRoot(options.assets, argv0));
  if (!options.also.empty()) {
    // Setting search paths names the root again, so it has to be resolved and stored before it is
    // read back here.
    files.setSearchPaths({std::filesystem::absolute(options.also).string(), files.getAssetRoot()});
  }
}

// Plays the scenario (or the stored level) printing one line per settled state, then writes the
// screenshot asked for; the run's exit code.
int playAndShoot(const Options& options, const std::optional<BoardScenario>& scenario, engine::RenderSurface& surface) {
  ScenarioRun run;
  auto print = [](const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    // Flushed per line so a reader on a pipe gets each state as it settles.
    std::fflush(stdout);
  };
  std::string error;
  const int code = scenario ? run.run(*scenario, print, error) : run.runLevel(options.level, print, error);
  if (code != ScenarioRun::kOk) std::fprintf(stderr, "lumora-tool scenario: %s\n", error.c_str());
  if (code == ScenarioRun::kOk && !options.screenshot.empty()) {
    engine::Director::getInstance().drawScene();
    if (!surface.screenshot(options.screenshot)) {
      std::fprintf(stderr, "lumora-tool scenario: cannot write %s\n", options.screenshot.c_str());
    }
  }
  return code;
}

int scenarioMain(int argc, char** argv) {
  Options options;
  std::string error;
  if (!parseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "lumora-tool scenario: %s\n%s", error.c_str(), kUsage);
    return ScenarioRun::kBadFile;
  }
  std::optional<BoardScenario> scenario;
  if (!options.file.empty()) {
    scenario = BoardScenario::parseFile(options.file, error);
    if (!scenario) {
      std::fprintf(stderr, "lumora-tool scenario: %s: %s\n", options.file.c_str(), error.c_str());
      return ScenarioRun::kBadFile;
    }
  }

  // Set before the media libraries start so SDL finds it; the 0 keeps a driver the caller's
  // environment already names.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  engine::initMediaLibraries();
  useAssets(options, argv[0]);
  ScratchDataDir scratch;
  // A given --data-dir wins and is kept afterwards, since scratch removes only the folder it made
  // itself.
  const std::string dataDir = options.dataDir.empty() ? scratch.path : options.dataDir;
  if (dataDir.empty()) {
    std::fprintf(stderr, "lumora-tool scenario: no folder for the stored settings\n");
    return ScenarioRun::kCannotRun;
  }
  engine::FileUtils::getInstance().setWritablePath(dataDir);

  std::unique_ptr<engine::RenderSurface> surface = engine::RenderSurface::createHeadless(640, 960);
  if (!surface) {
    std::fprintf(stderr, "lumora-tool scenario: the headless renderer cannot start\n");
    return ScenarioRun::kCannotRun;
  }
  engine::Director& director = engine::Director::getInstance();
  director.setFrameSize(640, 960);
  director.setRenderer(&surface->renderer());
  HostBridge::markMainThread();
  ScopedRecordingTransport transport;
  std::unique_ptr<AnalyticsBackend> previousAnalytics = Analytics::setBackend(std::make_unique<RecordingAnalytics>());

  const int code = playAndShoot(options, scenario, *surface);
  // Locals are destroyed in reverse order on return, surface before scratch, so the director must
  // drop its pointer to the surface's renderer, and the settings must close, before that.
  director.reset();
  director.setRenderer(nullptr);
  Analytics::setBackend(std::move(previousAnalytics));
  engine::SettingsStore::getInstance().close();
  return code;
}

const tool::ToolRegistrar registrar{
    {"scenario", "FILE | --level N  plays a board scenario headless, one JSON line per settled state", &scenarioMain}};

}  // namespace
