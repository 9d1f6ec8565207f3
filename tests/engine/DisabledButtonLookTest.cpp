// A disabled button with no picture of its own for that state fades its normal background, so a
// button that takes no touch (the lives that cannot be bought with five lives) never looks live;
// enabled again it is drawn as before, and a button with its own disabled picture shows that.
#include <gtest/gtest.h>

#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "support/UiFixture.h"

namespace {

using engine::Color4B;
using engine::ControlButton;
using engine::ControlState;

class DisabledButtonLook : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // Black behind, a red button over it: a faded button shows darker red.
    scene->addChild(engine::LayerColor::create({0, 0, 0, 255}, 320, 480));
    button = ControlButton::create(engine::Label::createWithSystemFont("", "Arial", 14),
                                   engine::LayerColor::create({200, 0, 0, 255}, 80, 30));
    button->setPreferredSize({80, 30});
    button->setPosition({160, 240});
    scene->addChild(button);
  }
  Color4B drawn() {
    engine::Director::getInstance().drawScene();
    return pixelAtDesign(130, 230);  // inside the button, clear of its title
  }
  engine::RefPtr<ControlButton> button;
};

TEST_F(DisabledButtonLook, FadesWhileDisabledAndComesBackWhenEnabled) {
  const Color4B live = drawn();
  EXPECT_GT(live.r, 190);
  button->setEnabled(false);
  const Color4B off = drawn();
  EXPECT_LT(off.r, 120) << "a disabled button is drawn faded";
  EXPECT_GT(off.r, 40) << "but still shows where it is";
  button->setEnabled(true);
  EXPECT_EQ(drawn().r, live.r);
}

TEST_F(DisabledButtonLook, ItsOwnDisabledPictureShowsUnfaded) {
  button->setBackgroundSpriteForState(engine::LayerColor::create({0, 0, 220, 255}, 80, 30), ControlState::Disabled);
  button->setEnabled(false);
  const Color4B off = drawn();
  EXPECT_GT(off.b, 210);
  EXPECT_LT(off.r, 10);
}

}  // namespace
