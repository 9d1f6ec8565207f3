// Asking for coins, or lacking them: the prompt hands over to the shop and the shop to the daily
// tasks, and neither stays on screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "coins/GetCoinsLayout.h"
#include "coins/NoCoinsLayout.h"
#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"
#include "popups/AddHeartLayer.h"
#include "progress/GameData.h"
#include "screens/AppDelegate.h"
#include "support/GameFolderFixture.h"

using engine::RefPtr;

namespace {

// Adds coin and lives popups to a plain layer and counts which are still attached. A popup that
// hands over leaves while addChild is still running, so the counts are taken at once, without
// advancing a frame. The tests hold their own references, which keeps a popup valid after it has
// left the layer.
class CoinRoutes : public testsupport::GameFolderFixture {
 protected:
  void SetUp() override {
    GameFolderFixture::SetUp();
    screen = engine::Layer::create();
    scene->addChild(screen);
  }
  void TearDown() override {
    GameFolderFixture::TearDown();
  }
  template <typename T>
  int countOn(engine::Node* parent) const {
    // Looks at direct children only, so a popup nested inside another is not counted.
    int n = 0;
    for (const auto& child : parent->getChildren())
      if (dynamic_cast<T*>(child.get())) ++n;
    return n;
  }
  RefPtr<engine::Layer> screen;
};

TEST_F(CoinRoutes, ShopAndPromptLeaveAsSoonAsTheyAreShown) {
  RefPtr<GetCoinsLayout> shop = GetCoinsLayout::getLayer();
  ASSERT_TRUE(shop);
  screen->addChild(shop, 50);
  EXPECT_EQ(countOn<GetCoinsLayout>(screen), 0);
  RefPtr<NoCoinsLayout> prompt = NoCoinsLayout::getLayer();
  ASSERT_TRUE(prompt);
  screen->addChild(prompt, 200);
  EXPECT_EQ(countOn<NoCoinsLayout>(screen), 0);
  EXPECT_EQ(countOn<GetCoinsLayout>(screen), 0) << "the shop it hands over to leaves too";
}

TEST_F(CoinRoutes, LivesBoughtWithTooFewCoinsGoThroughThePrompt) {
  GameData::getInstance()->setLifeCount(2);
  // One set of 49 coins is too little for the fill, and the same 49 must be there afterwards.
  GameData::getInstance()->setCoinsCount(49);
  RefPtr<AddHeartLayer> lives = AddHeartLayer::getLayer();
  ASSERT_TRUE(lives);
  screen->addChild(lives, 50);
  // Calls the handler directly, so no touch or button position is involved.
  lives->onButtonClicked(lives->getButtonByTag(AddHeartLayer::kFill), engine::ControlEvent::TouchUpInside);
  EXPECT_EQ(lives->getParent(), screen.get()) << "the lives popup stays open";
  // Counts cannot be negative, so a sum of 0 means that neither the prompt nor the shop is left.
  EXPECT_EQ(countOn<NoCoinsLayout>(screen) + countOn<GetCoinsLayout>(screen), 0);
  EXPECT_EQ(GameData::getInstance()->getCoinsCount(), 49);
}

}  // namespace
