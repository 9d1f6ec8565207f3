// lumora: the desktop host. Plays the part of the phone app around the game library.
#include <cstdio>
#include <cstdlib>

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

int main(int argc, char** argv) {
  host::HostOptions options;
  std::string error;
  if (!host::parseHostOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "lumora: %s (lumora --help lists the options)\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(host::hostUsage(), stdout);
    return 0;
  }
  // Headless runs are silent: no audio device is opened (nor waited for at the exit); the record of
  // what the game asked to hear is kept all the same.
  if (options.run.headless) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Audio::getInstance().runSilent();
  }
  host::Sessions sessions;
  if (const int code = sessions.prepare(options); code >= 0) return code;
  engine::FileUtils& files = engine::FileUtils::getInstance();
  // A folder named on the command line is checked as given, before anything reads from it.
  if (!options.assets.empty() && !host::checkAssetRoot(options.assets, error)) {
    std::fprintf(stderr, "lumora: %s\n", error.c_str());
    return 2;
  }
  files.setAssetRoot(engine::FileUtils::resolveAssetRoot(options.assets, argv[0]));
  if (!host::checkAssetRoot(files.getAssetRoot(), error) ||
      !host::checkFirstLevel(files.getAssetRoot(), options.level, error)) {
    std::fprintf(stderr, "lumora: %s\n", error.c_str());
    return 2;
  }
  engine::Application::installStopSignals();
  if (!options.dataDir.empty()) files.setWritablePath(options.dataDir);

  if (options.seed >= 0) RandomSource::setFixedSeed(static_cast<uint64_t>(options.seed));
  HostBridge::setTransport(std::make_unique<host::DesktopHostTransport>(options.dataDir));
  HostBridge::markMainThread();

  AppDelegate delegate;
  delegate.setFirstLevel(options.level);
  engine::Application& app = engine::Application::getInstance();
  app.setDelegate(&delegate);
  app.setInputReceiver(&engine::TouchDispatcher::getInstance());
  sessions.attach(app, delegate, options);

  std::unique_ptr<host::ScriptPlayer> script;
  if (!options.script.empty()) {
    script = host::ScriptPlayer::load(options.script, error);
    if (!script) {
      std::fprintf(stderr, "lumora: %s\n", error.c_str());
      return 2;
    }
    const bool endWhenDone = options.run.headless || options.exitAfterScript;
    app.addFrameHook([&script, endWhenDone, last = 0.0]() mutable {
      engine::Director& director = engine::Director::getInstance();
      const double now = director.getTotalTime();
      // In the background the game's clock stands still; the script's waits still pass, a frame a step.
      script->onFrame(director.isAnimating() ? now - last : engine::Director::kFrameInterval);
      last = now;
      if (endWhenDone && script->isFinished()) director.end();
    });
  } else if (options.run.headless && options.run.frames < 0 && options.replay.empty()) {
    options.run.frames = 1;  // a headless run without a script or replay draws one frame unless told more
  }
  host::FrameStats frameStats;
  if (!options.frameStats.empty()) {
    app.addFrameHook([&frameStats, shown = static_cast<const engine::Scene*>(nullptr)]() mutable {
      const engine::Director& director = engine::Director::getInstance();
      // A frame that built the next screen (it waits to be shown) or drew a screen for the first time.
      const bool changesScreen = director.isSceneChangePending() || director.getRunningScene() != shown;
      shown = director.getRunningScene();
      frameStats.endFrame(changesScreen);
    });
  }
  frameStats.start();
  int code = app.run(options.run);
  if (!options.frameStats.empty() && !frameStats.write(options.frameStats) && code == 0) code = 1;
  if (const int signal = engine::Application::stopSignal()) {
    LOG_INFO("lumora: stopped by signal %d", signal);
    sessions.finish(0, options);  // a recording in progress still ends on disk
    return 128 + signal;
  }
  if (script && !script->isFinished()) LOG_ERROR("lumora: the run ended before the script did");
  if (code == 0 && script && (script->failures() > 0 || !script->isFinished())) code = 1;
  code = sessions.finish(code, options);
  if (code != 0 && code != 3 && !options.run.headless) LOG_ERROR("lumora: no display? try --headless");
  return code;
}
