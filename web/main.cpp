// lumora in a web page: the browser's host around the game library.
//
// The page (shell.html) starts the module; main() mounts the player's folder, which lives in
// IndexedDB, and reads it back; only then does lumoraStart launch the game and hand its frames to
// the browser's frame callback. The page's read-only hook, lumoraState(), answers what is on the
// screen as the desktop host's "state" script step does (docs/web.md).
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "DesktopHostTransport.h"
#include "ScriptPlayer.h"
#include "board/RandomSource.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Touch.h"
#include "screens/AppDelegate.h"
#include "services/HostBridge.h"

namespace {

// Where the page's preloaded assets sit, and the player's folder that IndexedDB mirrors.
constexpr const char* kAssetRoot = "/assets";
constexpr const char* kDataDir = "/data";

double g_lastFrameMs = 0;

// The browser's frame callback: real time since the last frame decides how many game steps run.
void runBrowserFrame() {
  const double now = emscripten_get_now();
  engine::Application::getInstance().runShownFrame((now - g_lastFrameMs) / 1000.0);
  g_lastFrameMs = now;
  if (engine::Director::getInstance().isEndRequested()) {
    emscripten_cancel_main_loop();
    engine::Application::getInstance().shutdown();
    EM_ASM({ if (Module.onGameEnded) Module.onGameEnded(); });
  }
}

}  // namespace

extern "C" {

// Launches the game once the player's folder has been read back; the page calls it. language is
// "zh", "en", ... (empty: the browser's); a seed of 0 or more fixes the board's random draws.
EMSCRIPTEN_KEEPALIVE int lumoraStart(const char* language, int seed) {
  static AppDelegate delegate;
  if (seed >= 0) RandomSource::setFixedSeed(static_cast<uint64_t>(seed));
  HostBridge::setTransport(std::make_unique<host::DesktopHostTransport>(kDataDir));
  HostBridge::markMainThread();
  engine::Application& app = engine::Application::getInstance();
  app.setDelegate(&delegate);
  app.setInputReceiver(&engine::TouchDispatcher::getInstance());
  engine::RunOptions options;
  options.language = language ? language : "";
  if (!app.launch(options)) {
    LOG_ERROR("lumora: the game could not start");
    app.shutdown();
    return 1;
  }
  g_lastFrameMs = emscripten_get_now();
  emscripten_set_main_loop(runBrowserFrame, 0, false);
  return 0;
}

// What is on the screen now, as JSON (the desktop host's "state" document). Reads only.
EMSCRIPTEN_KEEPALIVE const char* lumoraState() {
  static std::string text;
  text = host::describeScreen();
  return text.c_str();
}

}  // extern "C"

int main() {
  engine::FileUtils& files = engine::FileUtils::getInstance();
  files.setAssetRoot(kAssetRoot);
  files.setWritablePath(kDataDir);
  // The page goes on with lumoraStart once IndexedDB's copy of the folder is back in memory.
  EM_ASM(
      {
        const dir = UTF8ToString($0);
        FS.mkdir(dir);
        FS.mount(IDBFS, {}, dir);
        FS.syncfs(true, (error) => {
          if (error) console.error('storage: reading IndexedDB failed, starting afresh: ' + error);
          Module.onStorageReady();
        });
      },
      kDataDir);
  return 0;
}
