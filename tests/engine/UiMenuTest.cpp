// Menu: which touches a menu claims, when an item fires, and which picture it shows.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "support/UiFixture.h"

using engine::Vec2;

namespace {

// Drives a menu of two items with made-up touches and checks which callbacks run and which picture
// is drawn. The item callbacks and a listener on the scene push names into one list, so a touch
// the menu does not claim shows up as "board" and the order can be compared. Each item state has
// its own plain colour, so one canvas pixel is enough to tell the state, provided the scene has
// been drawn since the last change.
constexpr engine::Color4B kNormal{200, 0, 0, 255}, kSelected{0, 200, 0, 255}, kDisabled{0, 0, 200, 255};

class UiMenu : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // The items are 40 x 40, so play covers 80 to 120 and shop 180 to 220 across, with a gap in
    // which (150, 100) hits neither.
    play = makeItem("play", {100, 100});
    shop = makeItem("shop", {200, 100});
    menu = engine::Menu::create({play.get(), shop.get()});
    scene->addChild(menu);
    fallthrough = engine::MultiTouchListener::create(scene);
    fallthrough->onBegan = [this](const std::vector<engine::Touch*>&) { fired.push_back("board"); };
    dispatcher().addListener(fallthrough);
  }

  // The name is captured by value because the callback runs long after this call has returned.
  engine::RefPtr<engine::MenuItemImage> makeItem(const std::string& name, Vec2 at) {
    auto item = engine::MenuItemImage::createWithNodes(engine::LayerColor::create(kNormal, 40, 40),
                                                       engine::LayerColor::create(kSelected, 40, 40),
                                                       engine::LayerColor::create(kDisabled, 40, 40),
                                                       [this, name](engine::Node*) { fired.push_back(name); });
    item->setPosition(at);
    return item;
  }

  engine::RefPtr<engine::MenuItemImage> play, shop;
  engine::RefPtr<engine::Menu> menu;
  engine::RefPtr<engine::MultiTouchListener> fallthrough;
  std::vector<std::string> fired;
};

// One touch path with the menu's state beforehand and the names expected in the list. The path
// must not be empty.
struct TapCase {
  std::string label;
  std::vector<Vec2> path;  // down, moves..., up
  bool playEnabled;
  bool menuVisible;
  std::vector<std::string> expected;
};
// Shows the case by its name in test output.
inline void PrintTo(const TapCase& c, std::ostream* os) { *os << c.label; }

class UiMenuTaps : public UiMenu, public ::testing::WithParamInterface<TapCase> {};

TEST_P(UiMenuTaps, FiresTheItemUnderTheLift) {
  const TapCase& c = GetParam();
  play->setEnabled(c.playEnabled);
  menu->setVisible(c.menuVisible);
  dispatcher().touchBegan(0, c.path.front());
  for (size_t i = 1; i + 1 < c.path.size(); ++i) dispatcher().touchMoved(0, c.path[i]);
  dispatcher().touchEnded(0, c.path.back());
  EXPECT_EQ(fired, c.expected);
}

// An empty list and "board" mean different things. In DragOntoDisabledItemFiresNothing the touch
// starts on shop and is claimed, so nothing is recorded; in DisabledItemTakesNoTouch it starts on
// the disabled item, is not claimed and reaches the listener.
INSTANTIATE_TEST_SUITE_P(
    Ui, UiMenuTaps,
    ::testing::Values(
        TapCase{"TapOnItemFires", {{100, 100}, {100, 100}}, true, true, {"play"}},
        TapCase{"TapNearItemEdgeFires", {{119, 81}, {119, 81}}, true, true, {"play"}},
        TapCase{"TapBesideItemsFallsThrough", {{150, 100}, {150, 100}}, true, true, {"board"}},
        TapCase{"DisabledItemTakesNoTouch", {{100, 100}, {100, 100}}, false, true, {"board"}},
        TapCase{"HiddenMenuTakesNoTouch", {{100, 100}, {100, 100}}, true, false, {"board"}},
        TapCase{"LiftOutsideDoesNotFire", {{100, 100}, {150, 100}, {150, 100}}, true, true, {}},
        TapCase{"DragOutAndBackFires", {{100, 100}, {150, 150}, {101, 99}, {101, 99}}, true, true, {"play"}},
        TapCase{"DragOntoAnotherItemFiresThatOne", {{100, 100}, {200, 100}, {200, 100}}, true, true, {"shop"}},
        TapCase{"DragOntoDisabledItemFiresNothing", {{200, 100}, {100, 100}, {100, 100}}, false, true, {}}),
    [](const auto& info) { return info.param.label; });

TEST_F(UiMenu, SelectedPictureShowsWhileTheFingerIsOnTheItem) {
  dispatcher().touchBegan(0, {100, 100});
  EXPECT_TRUE(play->isSelected());
  EXPECT_TRUE(play->getSelectedImage()->isVisible());
  EXPECT_FALSE(play->getNormalImage()->isVisible());
  // Pixels are read from the canvas, so the changed picture has to be drawn first.
  engine::Director::getInstance().drawScene();
  EXPECT_EQ(pixelAtDesign(100, 100), kSelected);

  dispatcher().touchMoved(0, {150, 100});
  EXPECT_FALSE(play->isSelected());
  EXPECT_TRUE(play->getNormalImage()->isVisible());
  dispatcher().touchCancelled(0, {150, 100});
  EXPECT_TRUE(fired.empty());
}

TEST_F(UiMenu, DisabledItemShowsItsDisabledPicture) {
  shop->setEnabled(false);
  engine::Director::getInstance().drawScene();
  EXPECT_EQ(pixelAtDesign(200, 100), kDisabled);
  // The other item is the control: disabling one must not change its neighbour.
  EXPECT_EQ(pixelAtDesign(100, 100), kNormal);
  shop->setEnabled(true);
  engine::Director::getInstance().drawScene();
  EXPECT_EQ(pixelAtDesign(200, 100), kNormal);
}

TEST_F(UiMenu, MenuTakesOneTouchAtATime) {
  dispatcher().touchBegan(0, {100, 100});
  dispatcher().touchBegan(1, {200, 100});  // second finger on the other item
  // This finger went to the listener when it came down, so lifting it over shop fires nothing.
  dispatcher().touchEnded(1, {200, 100});
  dispatcher().touchEnded(0, {100, 100});
  EXPECT_EQ(fired, (std::vector<std::string>{"board", "play"}));
}

TEST_F(UiMenu, ItemCallbackMayRemoveTheWholeMenu) {
  engine::Menu* rawMenu = menu.get();
  // Kept only to compare with the sender. A counted reference stored in the callback would keep
  // the item alive and spoil the test.
  engine::Node* rawPlay = play.get();
  play->setCallback([this, rawMenu, rawPlay](engine::Node* sender) {
    fired.push_back(sender == rawPlay ? "play" : "?");
    rawMenu->removeFromParent();
  });
  // With these gone, the removal inside the callback gives up the menu while one of its items is
  // still being called.
  menu.reset();  // the scene holds the only references now
  play.reset();
  shop.reset();
  tap({100, 100});
  EXPECT_EQ(fired, (std::vector<std::string>{"play"}));
  // The removed menu must not leave its touch handler registered with the dispatcher.
  EXPECT_EQ(dispatcher().targetedHandlerCount(), 0u);
}

TEST_F(UiMenu, MenuPriorityDecidesAgainstOtherHandlers) {
  auto popup = engine::TouchListener::create(scene);
  popup->onBegan = [this](engine::Touch*) { fired.push_back("popup"); return true; };
  // Lower numbers are asked first. The popup at -129 wins the first tap, and the menu wins the
  // second after moving to -130. "board" is absent both times, so whoever claims the touch keeps
  // it from the listener.
  dispatcher().addListener(popup, -129, true);
  tap({100, 100});
  menu->setTouchPriority(-130);
  tap({100, 100});
  EXPECT_EQ(fired, (std::vector<std::string>{"popup", "play"}));
}

TEST_F(UiMenu, ItemFromMissingPictureIsNull) {
  EXPECT_EQ(engine::MenuItemImage::create("images/no-such-picture.png", ""), nullptr);
  EXPECT_EQ(engine::MenuItemImage::createWithSpriteFrameNames("no-such-frame.png", ""), nullptr);
}

TEST_F(UiMenu, LabelItemGreysWhenDisabledAndFires) {
  auto text = engine::LayerColor::create({255, 255, 255, 255}, 60, 20);
  auto item = engine::MenuItemLabel::create(text, [this](engine::Node*) { fired.push_back("label"); });
  item->setPosition({160, 300});
  // Added after the menu is already in the scene, so this also covers items that join late.
  menu->addChild(item);
  item->setEnabled(false);
  EXPECT_EQ(text->getColor(), (engine::Color3B{126, 126, 126}));
  tap({160, 300});
  item->setEnabled(true);
  EXPECT_EQ(text->getColor(), engine::Color3B::white());
  tap({160, 300});
  // The tap on the disabled label falls through to the listener; only the tap after enabling it
  // fires.
  EXPECT_EQ(fired, (std::vector<std::string>{"board", "label"}));
}

}  // namespace
