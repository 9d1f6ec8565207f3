// The engine's renderer entries: the first start creates and launches the application on the drawing
// thread; a later one (the drawing context was re-created) redraws at the new size. A frame entry runs
// one frame, which also runs the host calls posted from other threads; pause and resume are the app
// going to the background and coming back.
#include <jni.h>

#include <memory>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Touch.h"
#include "screens/AppDelegate.h"
#include "services/HostBridge.h"

namespace {

constexpr float kBaseWidthPx = 640;

std::unique_ptr<AppDelegate> g_delegate;
bool g_launched = false;

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_org_orvalen_engine_EngineRenderer_nativeInit(JNIEnv*, jclass, jint width, jint height) {
  if (width <= 0 || height <= 0) {
    LOG_ERROR("renderer: refused a %dx%d surface", width, height);
    return;
  }
  engine::Director& director = engine::Director::getInstance();
  if (g_launched) {
    LOG_INFO("renderer: drawing context re-created at %dx%d", width, height);
    director.setFrameSize(width, height);
    director.drawScene();
    return;
  }
  // The thread that starts the renderer is the game's main thread from now on.
  HostBridge::markMainThread();
  g_delegate = std::make_unique<AppDelegate>();
  engine::Application& app = engine::Application::getInstance();
  app.setDelegate(g_delegate.get());
  app.setInputReceiver(&engine::TouchDispatcher::getInstance());
  engine::RunOptions options;
  options.headless = true;
  options.scale = static_cast<float>(width) / kBaseWidthPx;
  if (!app.launch(options)) {
    LOG_ERROR("renderer: the application did not launch");
    app.shutdown();
    return;
  }
  director.setFrameSize(width, height);
  g_launched = true;
  LOG_INFO("renderer: started at %dx%d", width, height);
}

JNIEXPORT void JNICALL Java_org_orvalen_engine_EngineRenderer_nativeRender(JNIEnv*, jclass) {
  if (!g_launched) return;
  engine::Director::getInstance().mainLoop(engine::Director::kFrameInterval);
}

// The activity went to the background or came back; the game hears it on its main thread.
JNIEXPORT void JNICALL Java_org_orvalen_engine_EngineRenderer_nativeOnPause(JNIEnv*, jclass) {
  if (!g_launched) return;
  HostBridge::runOnMainThread([] { engine::Application::getInstance().enterBackground(); });
}

JNIEXPORT void JNICALL Java_org_orvalen_engine_EngineRenderer_nativeOnResume(JNIEnv*, jclass) {
  if (!g_launched) return;
  HostBridge::runOnMainThread([] { engine::Application::getInstance().enterForeground(); });
}

}  // extern "C"
