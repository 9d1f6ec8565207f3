// The challenge map drawn headless: the title, the start and share buttons and the top bar land
// where the layout puts them, and the picture is kept for a look.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "challenge/ChallengeFixture.h"
#include "challenge/GameFailUpLayer.h"
#include "challenge/GameWinUpLayer.h"
#include "challenge/NoMoreLevelLayer.h"
#include "challenge/UpLevelLayer.h"
#include "challenge/UpModeLockLayer.h"
#include "services/LocalizedText.h"

using engine::RefPtr;

namespace {

class ChallengeMapRender : public challengetest::ChallengeFixture {};

bool differs(engine::Color4B a, engine::Color4B b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
}

TEST_F(ChallengeMapRender, DrawsTheTitleAndButtonsOverTheBackground) {
  setProgress(80, 12);
  GameData::getInstance()->setUpStatus(0);
  RefPtr<UpLevelLayer> map = UpLevelLayer::getLayer();
  ASSERT_TRUE(map);
  scene->addChild(map);
  engine::Director::getInstance().advance(engine::Director::kFrameInterval);
  const std::string shot = testing::TempDir() + "/challenge_map.png";
  ASSERT_TRUE(surface->screenshot(shot));
  std::printf("challenge map picture: %s\n", shot.c_str());

  // Each button's centre is drawn in its own colour, unlike the plain background beside it.
  for (engine::ControlButton* button : {map->getStartButton(), map->getShareButton()}) {
    ASSERT_NE(button, nullptr);
    const engine::Rect box = button->getBoundingBox();
    const engine::Vec2 centre = button->getParent()->convertToWorldSpace({box.midX(), box.midY()});
    const engine::Vec2 beside = button->getParent()->convertToWorldSpace({box.minX() - 30, box.midY()});
    EXPECT_TRUE(differs(pixelAtDesign(centre.x, centre.y), pixelAtDesign(beside.x, beside.y)))
        << "button " << button->getTag();
  }
  engine::LabelBMFont* title = map->getTitleLabel();
  ASSERT_NE(title, nullptr);
  EXPECT_GT(title->getContentSize().width, 60) << "the title is a line of text";
}

// Each popup over the map, kept for a look; its panel covers the middle of the screen.
TEST_F(ChallengeMapRender, PopupsDrawTheirPanelsOverTheMap) {
  setProgress(80, 12);
  const std::vector<std::pair<std::string, RefPtr<engine::Node>>> popups = {
      {"lock", UpModeLockLayer::getLayer(LocalizedText("up_level_up_limit"))},
      {"nomore", NoMoreLevelLayer::getLayer(LocalizedText("level_not_open_up"))},
      {"won", GameWinUpLayer::getLayer(2)},
      {"lost", GameFailUpLayer::getLayer()},
  };
  for (const auto& [name, popup] : popups) {
    ASSERT_TRUE(popup) << name;
    RefPtr<UpLevelLayer> map = UpLevelLayer::getLayer();
    ASSERT_TRUE(map);
    scene->addChild(map);
    engine::Director::getInstance().advance(engine::Director::kFrameInterval);
    const engine::Color4B bare = pixelAtDesign(20, 240);
    map->addChild(popup, 100);
    engine::Director::getInstance().advance(1.0);
    const std::string shot = testing::TempDir() + "/challenge_popup_" + name + ".png";
    ASSERT_TRUE(surface->screenshot(shot));
    std::printf("challenge popup picture: %s\n", shot.c_str());
    EXPECT_TRUE(differs(bare, pixelAtDesign(20, 240))) << name << " dims the map";
    map->removeFromParent(true);
  }
}

}  // namespace
