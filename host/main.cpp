// lumora: the desktop host. Plays the part of the phone app around the game library.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "FrameStats.h"
#include "HostOptions.h"
#include "ScriptPlayer.h"
#include "Sessions.h"
#include "StartChecks.h"
#include "DesktopHostTransport.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Touch.h"
#include "board/RandomSource.h"
#include "screens/AppDelegate.h"
#include "services/HostBridge.h"

namespace {

// Sets the asset root: the folder named on the command line is checked as given, before anything
// reads from it; the root found (named or beside the program) must hold the catalogue and the
// first level. False with the reason in `error`.
bool useAssetRoot(const host::HostOptions& options, const char* program, std::string& error) {
  engine::FileUtils& files = engine::FileUtils::getInstance();
  if (!options.assets.empty() && !host::checkAssetRoot(options.assets, error)) return false;
  files.setAssetRoot(engine::FileUtils::resolveAssetRoot(options.assets, program));
  return host::checkAssetRoot(files.getAssetRoot(), error) &&
         host::checkFirstLevel(files.getAssetRoot(), options.level, error);
}

// The seed asked for (if any) and the desktop's answers to the game's host messages.
void useDesktopServices(const host::HostOptions& options) {
  if (options.seed >= 0) RandomSource::setFixedSeed(static_cast<uint64_t>(options.seed));
  HostBridge::setTransport(std::make_unique<host::DesktopHostTransport>(options.dataDir));
  HostBridge::markMainThread();
}

// Loads the script and plays it a frame at a time; a headless run (or --exit-after-script) ends
// when it has played. Null with the reason in `error` when it cannot be read.
std::unique_ptr<host::ScriptPlayer> playScript(engine::Application& app, const host::HostOptions& options,
                                               std::string& error) {
  std::unique_ptr<host::ScriptPlayer> script = host::ScriptPlayer::load(options.script, error);
  if (!script) return nullptr;
  const bool endWhenDone = options.run.headless || options.exitAfterScript;
  app.addFrameHook([player = script.get(), endWhenDone, last = 0.0]() mutable {
    engine::Director& director = engine::Director::getInstance();
    const double now = director.getTotalTime();
    // In the background the game's clock stands still; the script's waits still pass, a frame a step.
    player->onFrame(director.isAnimating() ? now - last : engine::Director::kFrameInterval);
    last = now;
    if (endWhenDone && player->isFinished()) director.end();
  });
  return script;
}

// Times every frame, telling apart those that change the screen.
void countFrames(engine::Application& app, host::FrameStats& frameStats) {
  app.addFrameHook([&frameStats, shown = static_cast<const engine::Scene*>(nullptr)]() mutable {
    const engine::Director& director = engine::Director::getInstance();
    // A frame that built the next screen (it waits to be shown) or drew a screen for the first time.
    const bool changesScreen = director.isSceneChangePending() || director.getRunningScene() != shown;
    shown = director.getRunningScene();
    frameStats.endFrame(changesScreen);
  });
}

// Reads the command line; the exit status when the program ends here (a bad argument, --help).
std::optional<int> readOptions(int argc, char** argv, host::HostOptions& options) {
  std::string error;
  if (!host::parseHostOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "lumora: %s (lumora --help lists the options)\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(host::hostUsage(), stdout);
    return 0;
  }
  return std::nullopt;
}

// Runs the game, timing its frames when --frame-stats names a file; the run's exit status (1 when
// the figures cannot be written).
int runCountingFrames(engine::Application& app, const host::HostOptions& options) {
  host::FrameStats frameStats;
  if (!options.frameStats.empty()) countFrames(app, frameStats);
  frameStats.start();
  int code = app.run(options.run);
  if (!options.frameStats.empty() && !frameStats.write(options.frameStats) && code == 0) code = 1;
  return code;
}

// The exit status of a run that ended by itself: the script's verdict, then the sessions'.
int endOfRun(int code, const host::ScriptPlayer* script, host::Sessions& sessions, const host::HostOptions& options) {
  if (script && !script->isFinished()) LOG_ERROR("lumora: the run ended before the script did");
  if (code == 0 && script && (script->failures() > 0 || !script->isFinished())) code = 1;
  code = sessions.finish(code, options);
  if (code != 0 && code != 3 && !options.run.headless) LOG_ERROR("lumora: no display? try --headless");
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  host::HostOptions options;
  if (const std::optional<int> exitCode = readOptions(argc, argv, options)) return *exitCode;
  // Headless runs are silent: no audio device is opened (nor waited for at the exit); the record of
  // what the game asked to hear is kept all the same.
  if (options.run.headless) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Audio::getInstance().runSilent();
  }
  host::Sessions sessions;
  if (const int code = sessions.prepare(options); code >= 0) return code;
  std::string error;
  if (!useAssetRoot(options, argv[0], error)) {
    std::fprintf(stderr, "lumora: %s\n", error.c_str());
    return 2;
  }
  engine::Application::installStopSignals();
  if (!options.dataDir.empty()) engine::FileUtils::getInstance().setWritablePath(options.dataDir);

  useDesktopServices(options);

  AppDelegate delegate;
  delegate.setFirstLevel(options.level);
  engine::Application& app = engine::Application::getInstance();
  app.setDelegate(&delegate);
  app.setInputReceiver(&engine::TouchDispatcher::getInstance());
  sessions.attach(app, delegate, options);

  std::unique_ptr<host::ScriptPlayer> script;
  if (!options.script.empty()) {
    script = playScript(app, options, error);
    if (!script) {
      std::fprintf(stderr, "lumora: %s\n", error.c_str());
      return 2;
    }
  } else if (options.run.headless && options.run.frames < 0 && options.replay.empty()) {
    options.run.frames = 1;  // a headless run without a script or replay draws one frame unless told more
  }
  const int code = runCountingFrames(app, options);
  if (const int signal = engine::Application::stopSignal()) {
    LOG_INFO("lumora: stopped by signal %d", signal);
    sessions.finish(0, options);  // a recording in progress still ends on disk
    return 128 + signal;
  }
  return endOfRun(code, script.get(), sessions, options);
}
