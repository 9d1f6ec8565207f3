// Buying lives and paging through help, on the real layouts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"
#include "popups/AddHeartLayer.h"
#include "popups/CoinsDisplay.h"
#include "popups/HelpLayer.h"
#include "popups/PauseLayer.h"
#include "progress/GameData.h"
#include "screens/AppDelegate.h"
#include "services/Analytics.h"
#include "services/LocalizedText.h"
#include "services/RecordingAnalytics.h"
#include "support/GameFolderFixture.h"

using engine::RefPtr;

namespace {

// A screen with a coin display, as the maps are.
class CoinScreen : public engine::Layer, public CoinsDisplay {
 public:
  static RefPtr<CoinScreen> create() { return RefPtr<CoinScreen>(new CoinScreen()); }
  // Counts the calls instead of drawing, so a test can tell whether a purchase asked its opener
  // for a redraw.
  void updateCoins() override { ++refreshes; }
  int refreshes = 0;
};

// Gives each test a recording analytics backend and a coin screen on the scene. Popups are added
// to that screen rather than to the scene, so that their parent is a CoinsDisplay.
class PopupsOnAssets : public testsupport::GameFolderFixture {
 protected:
  void SetUp() override {
    GameFolderFixture::SetUp();
    auto recorder = std::make_unique<RecordingAnalytics>();
    // The raw pointer is taken before the move hands ownership to Analytics; it stays usable until
    // TearDown replaces the backend.
    analytics = recorder.get();
    Analytics::setBackend(std::move(recorder));
    screen = CoinScreen::create();
    scene->addChild(screen);
  }
  void TearDown() override {
    Analytics::setBackend(nullptr);
    GameFolderFixture::TearDown();
  }
  // Calls the click handler directly with the button of that tag, so no touch has to be aimed or
  // dispatched.
  template <typename Popup>
  static void press(Popup* popup, int tag) {
    popup->onButtonClicked(popup->getButtonByTag(tag), engine::ControlEvent::TouchUpInside);
  }
  // Keeps the order of the calls and skips events with another name. An add_heart event without a
  // type makes at() throw, which fails the test.
  std::vector<std::string> addHeartTypes() const {
    std::vector<std::string> types;
    for (const AnalyticsCall& call : analytics->named("logEvent")) {
      const AnalyticsValue* params = call.arg("params");
      const AnalyticsValue* name = call.arg("name");
      if (!params || !name || std::get<std::string>(*name) != "add_heart") continue;
      types.push_back(std::get<AnalyticsParams>(*params).at("type"));
    }
    return types;
  }

  RecordingAnalytics* analytics = nullptr;
  RefPtr<CoinScreen> screen;
};

// One row holds the lives and coins before the press, the button pressed, and the state expected
// afterwards.
struct BuyCase {
  const char* name;
  int lives, coins, tag;
  int livesAfter, coinsAfter;
  bool stillOpen;
  bool buyingEnabledAfter;
  const char* eventType;
};
// Lets a failing case be printed by its name instead of as raw bytes.
inline void PrintTo(const BuyCase& c, std::ostream* os) { *os << c.name; }

class AddHeartBuys : public PopupsOnAssets, public testing::WithParamInterface<BuyCase> {};

TEST_P(AddHeartBuys, ChargesAndRefillsByTheButton) {
  const BuyCase& c = GetParam();
  GameData* data = GameData::getInstance();
  data->setLifeCount(c.lives);
  data->setCoinsCount(c.coins);
  RefPtr<AddHeartLayer> popup = AddHeartLayer::getLayer();
  ASSERT_TRUE(popup);
  // The popup must sit on the coin screen, or the refresh count checked at the end would stay at
  // zero.
  screen->addChild(popup, 50);
  press(popup.get(), c.tag);
  EXPECT_EQ(data->getLifeCount(), c.livesAfter);
  EXPECT_EQ(data->getCoinsCount(), c.coinsAfter);
  EXPECT_EQ(popup->getParent() != nullptr, c.stillOpen);
  // The popup reference keeps the buttons alive, so they can be read even in the case where the
  // popup has closed.
  EXPECT_EQ(popup->getButtonByTag(AddHeartLayer::kFill)->isEnabled(), c.buyingEnabledAfter);
  EXPECT_EQ(popup->getButtonByTag(AddHeartLayer::kOne)->isEnabled(), c.buyingEnabledAfter);
  EXPECT_EQ(addHeartTypes(), (std::vector<std::string>{c.eventType})) << "the press is reported whatever came of it";
  // Coins that did not change must cause no redraw; a purchase causes exactly one.
  EXPECT_EQ(screen->refreshes, c.coinsAfter != c.coins ? 1 : 0) << "the opener redraws its coins after a purchase";
}

// A refill costs 50 coins and a single life 12: 60 coins become 10, 30 become 18, and 49 or 11 are
// one short, so nothing is charged. A refill closes the popup, while a single life keeps it open
// and disables both buying buttons only when it brings the lives to 5.
INSTANTIATE_TEST_SUITE_P(
    Popups, AddHeartBuys,
    testing::Values(BuyCase{"FillWithEnoughCoins", 1, 60, AddHeartLayer::kFill, 5, 10, false, true, "full"},
                    BuyCase{"FillShortOfCoinsChargesNothing", 2, 49, AddHeartLayer::kFill, 2, 49, true, true, "full"},
                    BuyCase{"OneLifeToFull", 4, 12, AddHeartLayer::kOne, 5, 0, true, false, "one"},
                    BuyCase{"OneLifeNotYetFull", 2, 30, AddHeartLayer::kOne, 3, 18, true, true, "one"},
                    BuyCase{"OneLifeShortOfCoins", 3, 11, AddHeartLayer::kOne, 3, 11, true, true, "one"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopupsOnAssets, FullLivesDisableBothBuyingButtonsFromTheStart) {
  // Five lives are the maximum, so there is nothing to buy and only the close button stays usable.
  GameData::getInstance()->setLifeCount(5);
  RefPtr<AddHeartLayer> popup = AddHeartLayer::getLayer();
  ASSERT_TRUE(popup);
  EXPECT_FALSE(popup->getButtonByTag(AddHeartLayer::kFill)->isEnabled());
  EXPECT_FALSE(popup->getButtonByTag(AddHeartLayer::kOne)->isEnabled());
  EXPECT_TRUE(popup->getButtonByTag(AddHeartLayer::kClose)->isEnabled());
}

TEST_F(PopupsOnAssets, HelpPagesThroughThreePagesThenCloses) {
  RefPtr<HelpLayer> help = HelpLayer::getLayer();
  ASSERT_TRUE(help);
  screen->addChild(help);
  ASSERT_TRUE(help->getPageImage() && help->getHelpText());
  EXPECT_EQ(help->getHelpText()->getString(), LocalizedText("help_1"));
  // The same button serves all three pages; only its title changes, so the pointer stays useful to
  // the end.
  engine::ControlButton* next = help->getButtonByTag(HelpLayer::kNext);
  EXPECT_EQ(next->getTitleForState(engine::ControlState::Normal), LocalizedText("next_page"));
  press(help.get(), HelpLayer::kNext);
  EXPECT_EQ(help->getPage(), 2);
  EXPECT_EQ(help->getHelpText()->getString(), LocalizedText("help_2"));
  press(help.get(), HelpLayer::kNext);
  EXPECT_EQ(help->getPage(), 3);
  EXPECT_EQ(next->getTitleForState(engine::ControlState::Normal), LocalizedText("btn_close"));
  // A key without a text shows as itself, so the title check above could pass on a missing
  // translation; this rules that out.
  EXPECT_NE(LocalizedText("btn_close"), "btn_close");
  // On the third page the same tag closes the popup instead of turning the page.
  press(help.get(), HelpLayer::kNext);
  EXPECT_EQ(help->getParent(), nullptr);
}

TEST_F(PopupsOnAssets, SettingsHelpButtonOpensHelpOverTheScreenAndCloses) {
  RefPtr<PauseLayer> settings = PauseLayer::getLayer();
  ASSERT_TRUE(settings);
  screen->addChild(settings);
  press(settings.get(), PauseLayer::kHelp);
  // The settings popup removes itself, and the help becomes a child of the screen that held it.
  EXPECT_EQ(settings->getParent(), nullptr);
  bool helpShown = false;
  // The test holds no reference to the help popup, so it searches the screen's children by type.
  for (const auto& child : screen->getChildren())
    if (dynamic_cast<HelpLayer*>(child.get())) helpShown = true;
  EXPECT_TRUE(helpShown);
}

}  // namespace
