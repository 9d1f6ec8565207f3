// Application: the SDL event pump and frame pacing for window and headless runs.
#include "engine/Application.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdlib>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/LabelBMFont.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/SpriteFrame.h"
#include "engine/TextureCache.h"

namespace engine {
namespace {

constexpr int kBaseWidth = 640, kBaseHeight = 960;
constexpr double kLongestFrame = 0.1;  // a stall is not allowed to fast-forward the game
// The most game steps one shown frame may run to catch up; time beyond is dropped (the game slows).
constexpr int kMostStepsPerFrame = 6;

std::string languageFromLocale() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    if (value && *value && std::string(value) != "C" && std::string(value) != "POSIX")
      return std::string(value).substr(0, 2);
  }
  return "en";
}

}  // namespace

Application& Application::getInstance() {
  static Application app;
  return app;
}

std::string Application::getCurrentLanguage() const {
  std::string lang = m_language.empty() ? languageFromLocale() : m_language;
  std::transform(lang.begin(), lang.end(), lang.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lang.rfind("zh", 0) == 0) return "zh";
  // The locales "C", "C.UTF-8" and "POSIX" name no language.
  const bool named = lang.size() >= 2 && std::isalpha(static_cast<unsigned char>(lang[0])) &&
                     std::isalpha(static_cast<unsigned char>(lang[1])) && lang.rfind("posix", 0) != 0;
  return named ? lang.substr(0, 2) : "en";
}

namespace {

// Written by the signal handler only; lock-free, so the handler does nothing but this store.
std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void onStopSignal(int signal) { g_stopSignal.store(signal, std::memory_order_relaxed); }

bool stopSignalled() { return g_stopSignal.load(std::memory_order_relaxed) != 0; }

}  // namespace

void Application::installStopSignals() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  // SDL would put its own in their place (a quit event, which a headless run never reads).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

int Application::stopSignal() { return g_stopSignal.load(std::memory_order_relaxed); }

bool Application::launch(const RunOptions& options) {
  if (!options.language.empty()) m_language = options.language;
  // A window's first sound (the menu's music) comes with its first frame: the mixer library loads
  // beside the window's and the menu's set-up instead of before it. Headless runs never sound.
  if (!options.headless) Audio::getInstance().prepareInBackground();
  const int width = static_cast<int>(kBaseWidth * options.scale);
  const int height = static_cast<int>(kBaseHeight * options.scale);
  m_surface = options.headless ? RenderSurface::createHeadless(width, height)
                               : RenderSurface::createWindow(options.title, width, height);
  if (!m_surface) return false;
  Director& director = Director::getInstance();
  director.setFrameSize(width, height);
  director.setRenderer(&m_surface->renderer());
  m_owed = Director::kFrameInterval;  // the first frame shown runs one step
  if (!m_delegate) {
    LOG_ERROR("application: no delegate to launch");
    return false;
  }
  return m_delegate->applicationDidFinishLaunching();
}

void Application::shutdown() {
  // The last chance for settings changes a failing disk refused during the session.
  SettingsStore::getInstance().flush();
  Director& director = Director::getInstance();
  director.reset();
  director.setRenderer(nullptr);
  // The pictures nobody shows any more go with the renderer that holds their pixels: a renderer that
  // goes away copies back the pixels of every picture still held, which an ending run has no use for.
  SpriteFrameCache::getInstance().removeAll();
  TextureCache::getInstance().dropDecodedAhead();
  TextureCache::getInstance().removeAll();
  BitmapFont::purgeCache();
  m_surface.reset();
}

int Application::run(const RunOptions& options) {
  if (!launch(options)) {
    shutdown();
    return 1;
  }
  runFrames(options);
  if (!options.screenshot.empty()) {
    Director& director = Director::getInstance();
    m_surface->renderer().setPresentOnEnd(false);
    director.drawScene();
    if (!m_surface->screenshot(options.screenshot)) {
      shutdown();
      return 1;
    }
    LOG_INFO("screenshot written to %s", options.screenshot.c_str());
  }
  shutdown();
  return 0;
}

void Application::runFrames(const RunOptions& options) {
  Director& director = Director::getInstance();
  if (m_surface->isHeadless()) {
    // One game step per frame on the virtual clock.
    for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
      if (director.isEndRequested() || stopSignalled()) break;
      director.mainLoop(Director::kFrameInterval);
      for (auto& hook : m_frameHooks) hook();
    }
    return;
  }
  if (options.unpaced) {
    runUnpacedWindowFrames(options);
  } else {
    runPacedWindowFrames(options);
  }
}

void Application::runPacedWindowFrames(const RunOptions& options) {
  // The window: frames paced to 1/60 s of real time; each runs the steps time has called for.
  Director& director = Director::getInstance();
  Uint64 last = SDL_GetPerformanceCounter();
  const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
    if (director.isEndRequested() || stopSignalled()) break;
    const Uint64 now = SDL_GetPerformanceCounter();
    runShownFrame((now - last) / ticksPerSecond);
    last = now;
    const double spent = (SDL_GetPerformanceCounter() - last) / ticksPerSecond;
    if (spent < Director::kFrameInterval) SDL_Delay(static_cast<Uint32>((Director::kFrameInterval - spent) * 1000));
  }
}

void Application::runUnpacedWindowFrames(const RunOptions& options) {
  Director& director = Director::getInstance();
  for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
    if (director.isEndRequested()) break;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
    director.stepFrame(Director::kFrameInterval);
    for (auto& hook : m_frameHooks) hook();
    if (director.isAnimating()) director.drawScene();  // nothing is drawn while in the background
  }
}

// The game still moves in whole 1/60 s steps, as many as real time has called for since the last
// shown frame (a few at most), so it plays exactly as headless; the frame hooks (scripts) follow
// every step. Then the frame is shown.
void Application::runShownFrame(double elapsedSeconds) {
  Director& director = Director::getInstance();
  SDL_Event event;
  while (SDL_PollEvent(&event)) handleEvent(event);
  m_owed += std::clamp(elapsedSeconds, 0.0, kLongestFrame);
  int steps = 0;
  for (; m_owed >= Director::kFrameInterval - kTimeEpsilon && steps < kMostStepsPerFrame; ++steps) {
    m_owed -= Director::kFrameInterval;
    director.stepFrame(Director::kFrameInterval);
    for (auto& hook : m_frameHooks) hook();
    if (director.isEndRequested()) return;
  }
  if (steps == kMostStepsPerFrame) m_owed = std::min(m_owed, Director::kFrameInterval);
  if (director.isAnimating()) director.drawScene();  // nothing is drawn while in the background
}

Vec2 Application::toDesign(float pixelX, float pixelY) const {
  const Director& director = Director::getInstance();
  const float scale = director.getFrameScale();
  return {pixelX / scale, director.getVisibleSize().height - pixelY / scale};
}

void Application::enterBackground() {
  if (m_background) return;
  m_background = true;
  if (m_delegate) m_delegate->applicationDidEnterBackground();
  // A phone may end a program in the background without notice: what the disk refused is tried again now.
  SettingsStore::getInstance().flush();
}

void Application::enterForeground() {
  if (!m_background) return;
  m_background = false;
  if (m_delegate) m_delegate->applicationWillEnterForeground();
}

// A touch screen's fingers are touches of their own, numbered after the mouse's touch 0; SDL's
// mouse events made up from them are ignored above, so a finger is never seen twice.
void Application::handleFinger(uint32_t type, int64_t fingerId, float x, float y) {
  if (!m_input) return;
  const Size visible = Director::getInstance().getVisibleSize();
  const Vec2 world{x * visible.width, (1 - y) * visible.height};  // SDL gives 0..1 from the top left
  auto known = m_fingers.find(fingerId);
  if (type == SDL_FINGERDOWN) {
    if (known != m_fingers.end()) m_input->touchCancelled(known->second, world);
    int id = 1;
    while (std::any_of(m_fingers.begin(), m_fingers.end(), [id](const auto& f) { return f.second == id; })) ++id;
    m_fingers[fingerId] = id;
    m_input->touchBegan(id, world);
  } else if (known != m_fingers.end() && type == SDL_FINGERMOTION) {
    m_input->touchMoved(known->second, world);
  } else if (known != m_fingers.end()) {
    m_input->touchEnded(known->second, world);
    m_fingers.erase(known);
  }
}

void Application::handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: Director::getInstance().end(); break;
    case SDL_WINDOWEVENT:
      if (!m_followsFocus) break;
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST || event.window.event == SDL_WINDOWEVENT_MINIMIZED)
        enterBackground();
      else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.window.event == SDL_WINDOWEVENT_RESTORED)
        enterForeground();
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID && m_input) {
        m_mouseDown = true;
        m_input->touchBegan(0, toDesign(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      }
      break;
    case SDL_MOUSEMOTION:
      if (m_mouseDown && event.motion.which != SDL_TOUCH_MOUSEID && m_input)
        m_input->touchMoved(0, toDesign(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (m_mouseDown && event.button.button == SDL_BUTTON_LEFT && m_input) {
        m_mouseDown = false;
        m_input->touchEnded(0, toDesign(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      handleFinger(event.type, event.tfinger.fingerId, event.tfinger.x, event.tfinger.y);
      break;
    case SDL_KEYDOWN:
      if (!m_input) break;
      // A held key repeats; the back key acts once per press, as a phone's does.
      if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK) {
        if (!event.key.repeat) m_input->backKeyPressed();
      }
      else if (event.key.keysym.sym == SDLK_BACKSPACE || event.key.keysym.sym == SDLK_RETURN)
        m_input->editingKey(event.key.keysym.sym);
      break;
    case SDL_TEXTINPUT:
      if (m_input) m_input->textInput(event.text.text);
      break;
    default: break;
  }
}

}  // namespace engine
