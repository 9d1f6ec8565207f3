// The window's input: the mouse is touch 0, a touch screen's fingers are touches of their own, and
// SDL's mouse events made up from fingers are not taken a second time.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Director.h"

namespace {

// One received callback: the touch number the application handed out, not SDL's finger id, and a
// position in design units with y up.
struct Recorded {
  std::string phase;
  int id;
  float x, y;
};

class RecordingInput : public engine::InputReceiver {
 public:
  void touchBegan(int id, engine::Vec2 at) override { events.push_back({"began", id, at.x, at.y}); }
  void touchMoved(int id, engine::Vec2 at) override { events.push_back({"moved", id, at.x, at.y}); }
  void touchEnded(int id, engine::Vec2 at) override { events.push_back({"ended", id, at.x, at.y}); }
  void touchCancelled(int id, engine::Vec2 at) override { events.push_back({"cancelled", id, at.x, at.y}); }
  void backKeyPressed() override {}
  std::vector<Recorded> events;
};

// SDL_TOUCH_MOUSEID in `which` marks an event SDL made up from a finger; the default 0 stands for
// a real mouse.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// Finger positions are fractions of the window, 0 to 1 with y down, whereas mouse events carry
// pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

class ApplicationInput : public testing::Test {
 protected:
  void SetUp() override {
    engine::Director::getInstance().setFrameSize(640, 960);  // 2 px per unit, 320 x 480 units
    // The application is a singleton that outlives the fixture, so TearDown must put this receiver
    // back; otherwise the application would keep pointing at a destroyed `input`.
    previous = app.getInputReceiver();
    app.setInputReceiver(&input);
  }
  void TearDown() override { app.setInputReceiver(previous); }

  void feed(const std::vector<SDL_Event>& events) {
    for (const SDL_Event& e : events) app.handleEvent(e);
  }

  void expectEvents(const std::vector<Recorded>& expected) {
    // A differing count ends this helper at once, so the loop below cannot index past the recorded
    // events.
    ASSERT_EQ(input.events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(input.events[i].phase, expected[i].phase);
      EXPECT_EQ(input.events[i].id, expected[i].id);
      EXPECT_FLOAT_EQ(input.events[i].x, expected[i].x);
      EXPECT_FLOAT_EQ(input.events[i].y, expected[i].y);
    }
  }

  engine::Application& app = engine::Application::getInstance();
  engine::InputReceiver* previous = nullptr;
  RecordingInput input;
};

TEST_F(ApplicationInput, TheMouseDragsAsTouchZeroInDesignUnits) {
  // Motion before the press and after the release yields nothing. The press at pixel (100, 860)
  // becomes x = 100 / 2 = 50 and y = (960 - 860) / 2 = 50.
  feed({mouseMotion(100, 100), mouseButton(SDL_MOUSEBUTTONDOWN, 100, 860), mouseMotion(200, 860),
        mouseButton(SDL_MOUSEBUTTONUP, 200, 860), mouseMotion(300, 300)});
  expectEvents({{"began", 0, 50, 50}, {"moved", 0, 100, 50}, {"ended", 0, 100, 50}});
}

TEST_F(ApplicationInput, FingersAreTouchesOfTheirOwnAndTheirMadeUpMouseIsIgnored) {
  // Finger 77 gets number 1, as 0 is the mouse's, and lands at 0.25 * 320 = 80 and (1 - 0.75) *
  // 480 = 120. Its release frees number 1 for finger 79 while 78 still holds 2. The last motion of
  // 78 follows its release and is dropped.
  feed({finger(SDL_FINGERDOWN, 77, 0.25f, 0.75f), mouseButton(SDL_MOUSEBUTTONDOWN, 160, 720, SDL_TOUCH_MOUSEID),
        finger(SDL_FINGERDOWN, 78, 0.5f, 0.5f), finger(SDL_FINGERMOTION, 77, 0.5f, 0.75f),
        mouseMotion(320, 720, SDL_TOUCH_MOUSEID), finger(SDL_FINGERUP, 77, 0.5f, 0.75f),
        mouseButton(SDL_MOUSEBUTTONUP, 320, 720, SDL_TOUCH_MOUSEID), finger(SDL_FINGERDOWN, 79, 0, 1),
        finger(SDL_FINGERUP, 78, 0.5f, 0.5f), finger(SDL_FINGERMOTION, 78, 0.1f, 0.1f)});
  expectEvents({{"began", 1, 80, 120},
                {"began", 2, 160, 240},
                {"moved", 1, 160, 120},
                {"ended", 1, 160, 120},
                {"began", 1, 0, 0},  // the first free number is taken again
                {"ended", 2, 160, 240}});
}

}  // namespace
