// Control buttons, the scroll view and the text field: which touches they take, what they
// report, and how their state shows.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/TextField.h"
#include "support/UiFixture.h"

using engine::ControlButton;
using engine::ControlEvent;
using engine::ControlState;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;

namespace {

// --- ControlButton ---------------------------------------------------------------------------

class UiControlButton : public uitest::UiFixture {
 protected:
  // The button hangs under a holder node instead of directly in the scene, so a case can hide the
  // parent and leave the button's own visible flag alone. The three handlers append to one list,
  // which lets tests compare the order of events as well as their kinds.
  void SetUp() override {
    UiFixture::SetUp();
    holder = engine::Node::create();
    scene->addChild(holder);
    button = ControlButton::create(engine::Label::createWithSystemFont("Play", "Arial", 14),
                                   engine::LayerColor::create({200, 40, 40, 255}, 80, 30));
    ASSERT_TRUE(button);
    button->setPreferredSize({80, 30});
    button->setPosition({160, 240});  // anchored at its centre: it spans 120..200 x 225..255
    holder->addChild(button);
    for (ControlEvent event : {ControlEvent::TouchDown, ControlEvent::TouchUpInside, ControlEvent::TouchUpOutside})
      button->addHandler(event, [this](engine::Node*, ControlEvent e) { events.push_back(e); });
  }
  RefPtr<engine::Node> holder;
  RefPtr<ControlButton> button;
  std::vector<ControlEvent> events;
};

// One touch and the events it should cause. The path must not be empty, since its first point is
// the touch down and its last the lift. The flags are applied before the touch begins.
struct ButtonCase {
  const char* name;
  std::vector<Vec2> path;  // down, moves..., up
  bool enabled = true;
  bool visible = true;
  bool parentVisible = true;
  std::vector<ControlEvent> expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the short name instead of the raw
// bytes of the struct.
inline void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class UiControlButtonTouches : public UiControlButton, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(UiControlButtonTouches, TakeOnlyTouchesInsideAnEnabledShownButton) {
  const ButtonCase& c = GetParam();
  button->setEnabled(c.enabled);
  button->setVisible(c.visible);
  holder->setVisible(c.parentVisible);
  dispatcher().touchBegan(0, c.path.front());
  // Sends only the points between the first and the last. A path of two points gives no move at
  // all, one of four gives moves at indexes 1 and 2.
  for (size_t i = 1; i + 1 < c.path.size(); ++i) dispatcher().touchMoved(0, c.path[i]);
  dispatcher().touchEnded(0, c.path.back());
  // The whole list is compared, so an extra or repeated event fails the case just as a missing one
  // does.
  EXPECT_EQ(events, c.expected);
}

constexpr auto kDown = ControlEvent::TouchDown, kUpIn = ControlEvent::TouchUpInside,
               kUpOut = ControlEvent::TouchUpOutside;

// The button spans 120 to 200 by 225 to 255. So (121, 226) is one unit inside its corner, (110,
// 240) is ten units left of it, and (160, 300) is above it. DragOutAndBack shows that only the
// place of the lift decides between the two up events: (150, 245) is inside again, so leaving on
// the way does not matter.
INSTANTIATE_TEST_SUITE_P(
    Ui, UiControlButtonTouches,
    ::testing::Values(ButtonCase{"TapInside", {{160, 240}, {160, 240}}, true, true, true, {kDown, kUpIn}},
                      ButtonCase{"TapNearCorner", {{121, 226}, {121, 226}}, true, true, true, {kDown, kUpIn}},
                      ButtonCase{"TapOutside", {{110, 240}, {110, 240}}, true, true, true, {}},
                      ButtonCase{"Disabled", {{160, 240}, {160, 240}}, false, true, true, {}},
                      ButtonCase{"Hidden", {{160, 240}, {160, 240}}, true, false, true, {}},
                      ButtonCase{"ParentHidden", {{160, 240}, {160, 240}}, true, true, false, {}},
                      ButtonCase{"LiftOutside", {{160, 240}, {160, 300}, {160, 300}}, true, true, true, {kDown, kUpOut}},
                      ButtonCase{"DragOutAndBack", {{160, 240}, {160, 300}, {150, 245}, {150, 245}}, true, true, true,
                                 {kDown, kUpIn}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiControlButton, PressShowsTheHighlightedStateAndTitlesFollowTheState) {
  button->setTitleForState("Play", ControlState::Normal);
  button->setTitleForState("Go!", ControlState::Highlighted);
  button->setTitleForState("Wait", ControlState::Disabled);
  // The local reference keeps the node at hand, so its visibility can be read after the button has
  // taken it as a background.
  RefPtr<engine::LayerColor> pressedLook = engine::LayerColor::create({40, 200, 40, 255}, 80, 30);
  button->setBackgroundSpriteForState(pressedLook, ControlState::Highlighted);
  // The label is fetched once and read after every change of state, so the test relies on the
  // button changing this label's text and not swapping the node. The cast gives null if the title
  // is some other kind of node.
  auto* title = dynamic_cast<engine::Label*>(button->getTitleNode());
  ASSERT_NE(title, nullptr);

  dispatcher().touchBegan(0, {160, 240});
  EXPECT_TRUE(button->isHighlighted());
  EXPECT_EQ(title->getString(), "Go!");
  EXPECT_TRUE(pressedLook->isVisible()) << "the pressed background shows while the finger is down";
  // y = 320 is 65 units above the button's top edge, with the finger still down.
  dispatcher().touchMoved(0, {160, 320});
  EXPECT_FALSE(button->isHighlighted()) << "dragged off, the button looks released";
  dispatcher().touchEnded(0, {160, 320});
  // The lift happened outside, yet the title and background are those of the normal state again.
  EXPECT_EQ(title->getString(), "Play");
  EXPECT_FALSE(pressedLook->isVisible());

  button->setEnabled(false);
  EXPECT_EQ(title->getString(), "Wait");
  button->setTitleForState("Later", ControlState::Disabled);
  EXPECT_EQ(title->getString(), "Later") << "a title changed at run time shows at once";
}

TEST_F(UiControlButton, HandlerMayRemoveTheButton) {
  // Runs in addition to the recording handler from set-up, which is why the list below still holds
  // the lift. Taking the button off its parent and resetting the member gives up both references
  // during the button's own callback, so the code that calls handlers must cope with losing them
  // there.
  button->addHandler(ControlEvent::TouchUpInside, [this](engine::Node* sender, ControlEvent) {
    sender->removeFromParent();
    button.reset();
  });
  tap({160, 240});
  EXPECT_FALSE(button);
  tap({160, 240});  // nothing is left to answer; nothing crashes
  // Two events, not four: the second tap reached no button.
  EXPECT_EQ(events, (std::vector<ControlEvent>{kDown, kUpIn}));
}

// --- ScrollView -----------------------------------------------------------------------------

class UiScrollView : public uitest::UiFixture {
 protected:
  // The content is 960 wide in a view of 320, three pages side by side, so the offset runs from 0
  // down to 320 - 960 = -640. Its height equals the view's, which leaves no room to scroll
  // vertically.
  void SetUp() override {
    UiFixture::SetUp();
    content = engine::LayerColor::create({30, 90, 200, 255}, 960, 200);
    view = engine::ScrollView::create({320, 200}, content);
    view->setPosition({0, 100});
    view->setDirection(engine::ScrollDirection::Horizontal);
    scene->addChild(view);
  }
  RefPtr<engine::LayerColor> content;
  RefPtr<engine::ScrollView> view;
};

TEST_F(UiScrollView, OffsetSetAtOnceOrOverADuration) {
  view->setContentOffset({-320, 0});
  EXPECT_EQ(view->getContentOffset(), Vec2(-320, 0));

  view->setContentOffsetInDuration({-640, 0}, 0.5);
  EXPECT_TRUE(view->isScrollAnimating());
  engine::Director::getInstance().advance(0.25);
  const float halfway = view->getContentOffset().x;
  // Only a value strictly between start and target is asked for, so the test does not depend on
  // the easing curve.
  EXPECT_LT(halfway, -320);
  EXPECT_GT(halfway, -640);
  // 0.25 + 0.3 seconds runs past the duration of 0.5, so this step would also reveal an overshoot.
  engine::Director::getInstance().advance(0.3);
  EXPECT_EQ(view->getContentOffset(), Vec2(-640, 0)) << "the scroll lands exactly on its target";
  EXPECT_FALSE(view->isScrollAnimating());

  view->setContentOffsetInDuration({0, 0}, 0.5);
  engine::Director::getInstance().advance(0.1);
  view->setContentOffset({-100, 0});
  // Long enough for the old scroll to have reached 0, had it still been running; staying at -100
  // proves that it was dropped.
  engine::Director::getInstance().advance(0.5);
  EXPECT_EQ(view->getContentOffset(), Vec2(-100, 0)) << "an offset set at once stops the scroll under way";
}

// Three drags on one view, each starting from the offset the one before left behind.
TEST_F(UiScrollView, DragScrollsWithinBoundsUnlessItsTouchIsOff) {
  dispatcher().touchBegan(0, {200, 200});
  dispatcher().touchMoved(0, {150, 200});
  // The finger has now moved 100 to the left and 10 up; only the horizontal part may show in the
  // offset.
  dispatcher().touchMoved(0, {100, 210});
  dispatcher().touchEnded(0, {100, 210});
  // Lets any movement that follows the lift come to rest before the offset is read.
  engine::Director::getInstance().advance(1);
  EXPECT_FLOAT_EQ(view->getContentOffset().x, -100) << "the content follows the finger";
  EXPECT_FLOAT_EQ(view->getContentOffset().y, 0) << "a horizontal view does not move up or down";

  dispatcher().touchBegan(0, {100, 200});
  // From -100, a drag of 200 to the right would reach +100 without the limit.
  dispatcher().touchMoved(0, {300, 200});
  dispatcher().touchEnded(0, {300, 200});
  engine::Director::getInstance().advance(1);
  EXPECT_FLOAT_EQ(view->getContentOffset().x, view->maxContainerOffset().x) << "no dragging past the first page";

  view->setTouchEnabled(false);
  dispatcher().touchBegan(0, {200, 200});
  dispatcher().touchMoved(0, {50, 200});
  dispatcher().touchEnded(0, {50, 200});
  EXPECT_FLOAT_EQ(view->getContentOffset().x, view->maxContainerOffset().x) << "the screen moves it itself now";
}

TEST_F(UiScrollView, TouchOutsideTheViewIsNotTaken) {
  // The view is placed at y = 100, so a drag along y = 50 runs below it and must leave the offset
  // untouched.
  dispatcher().touchBegan(0, {200, 50});
  dispatcher().touchMoved(0, {100, 50});
  dispatcher().touchEnded(0, {100, 50});
  EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
}

// --- TextField ------------------------------------------------------------------------------

class RecordingDelegate : public engine::TextFieldDelegate {
 public:
  void onEditingBegan(engine::TextField*) override { calls.push_back("began"); }
  void onTextChanged(engine::TextField*, const std::string& text) override { calls.push_back("text:" + text); }
  void onReturn(engine::TextField*) override { calls.push_back("return"); }
  void onEditingEnded(engine::TextField*) override { calls.push_back("ended"); }
  // All four callbacks write to this one list, so a test can check their order across kinds; text
  // changes also carry the text they reported.
  std::vector<std::string> calls;
};

class UiTextField : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    field = engine::TextField::create({200, 30}, engine::LayerColor::create({255, 255, 255, 255}, 10, 10));
    ASSERT_TRUE(field);
    field->setPosition({160, 300});
    field->setPlaceholder("Enter code");
    field->setPlaceholderFontColor({150, 150, 150});
    field->setFontColor({20, 20, 20});
    scene->addChild(field);
  }
  // Keystrokes go to this process-wide dispatcher and not to the field, so a test has to start
  // editing with a tap before typing has any effect.
  static engine::TextInputDispatcher& input() { return engine::TextInputDispatcher::getInstance(); }
  RefPtr<engine::TextField> field;
};

TEST_F(UiTextField, TapEditsTypingReachesTheDelegateAndReturnEnds) {
  RecordingDelegate delegate;
  // The field gets a plain pointer to a local object, and the field, a fixture member, outlives
  // it.
  field->setDelegate(&delegate);
  EXPECT_TRUE(field->isShowingPlaceholder());
  tap({160, 300});
  ASSERT_TRUE(field->isEditing());
  input().handleTextInput("ab");
  input().handleKey(SDLK_BACKSPACE);
  input().handleTextInput("z");
  EXPECT_EQ(field->getText(), "az");
  EXPECT_FALSE(field->isShowingPlaceholder());
  input().handleKey(SDLK_RETURN);
  EXPECT_FALSE(field->isEditing());
  input().handleTextInput("ignored");
  EXPECT_EQ(field->getText(), "az") << "no typing reaches a field that is not editing";
  // One input call makes one report, so "ab" arrives whole, and the backspace reports the
  // shortened text. The return is told before the end of editing, and the text typed afterwards
  // leaves no entry.
  EXPECT_EQ(delegate.calls, (std::vector<std::string>{"began", "text:ab", "text:a", "text:az", "return", "ended"}));
}

TEST_F(UiTextField, MaximumLengthCountsCharactersAndBadBytesAreDropped) {
  field->setMaxLength(4);
  tap({160, 300});
  // The limit counts characters, not bytes: the second letter takes two bytes, so the four
  // characters kept are five bytes long. The result is the number of characters taken in.
  EXPECT_EQ(field->insertText("h\xC3\xA9llo"), 4u) << "as many whole characters as fit";
  EXPECT_EQ(field->getText(), "h\xC3\xA9ll");
  EXPECT_EQ(field->getTextLength(), 4u);
  // FF never occurs in UTF-8, 01 is a control character, and the last two bytes begin a three-byte
  // character that is cut short. The literal is split because the b would otherwise be read as
  // another hex digit of the escape before it.
  field->setText("a\xFF\x01" "b\xE4\xBD");
  EXPECT_EQ(field->getText(), "ab") << "invalid UTF-8 and control characters never enter the text";
  field->setText("\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C!");
  field->setMaxLength(2);
  // Each of the characters before the exclamation mark takes three bytes, so a limit of 2 keeps
  // exactly the first six.
  EXPECT_EQ(field->getText(), "\xE4\xBD\xA0\xE5\xA5\xBD") << "a shorter limit cuts the text between characters";
}

TEST_F(UiTextField, DestroyedDelegateIsForgottenAndTapOutsideDoesNotEdit) {
  {
    // The inner scope destroys the delegate while the field still exists. The field must then
    // report null and not keep the old address.
    RecordingDelegate shortLived;
    field->setDelegate(&shortLived);
  }
  EXPECT_EQ(field->getDelegate(), nullptr);
  tap({20, 20});
  EXPECT_FALSE(field->isEditing());
  tap({160, 300});
  EXPECT_TRUE(field->isEditing());
  // Typing still works without a delegate, as the text read next shows.
  input().handleTextInput("x");  // no delegate to tell; nothing crashes
  EXPECT_EQ(field->getText(), "x");
}

}  // namespace
