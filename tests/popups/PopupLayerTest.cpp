// The popup pattern: buttons collected and localized, every touch claimed by the popup shown
// last, touches handed to its own buttons, actions by tag with the click sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/SettingsStore.h"
#include "popups/PopupLayer.h"
#include "progress/GameData.h"
#include "support/UiFixture.h"
#include "support/TestFiles.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

// A small popup writes each action to a log shared with the fixture, as its name and the button's
// tag, and closes itself on tag 2. The fixture places a listener under the popups that logs
// "screen" for touches reaching it. Tests tap at coordinates and compare the whole log, which
// shows which popup acted, in what order, and whether a touch got through. Each popup must get its
// log pointer before the first tap.
class TestPopup : public PopupLayer {
 public:
  static RefPtr<TestPopup> getLayer(std::vector<std::string>* log, const std::string& name) {
    // The layout is loaded from the fixture folder by this name; a failed load leaves the pointer
    // null and is passed on.
    RefPtr<TestPopup> popup = readPopup<TestPopup>("TestPopup");
    if (popup) {
      popup->m_log = log;
      popup->m_name = name;
    }
    return popup;
  }

 protected:
  void onButtonTag(int tag, engine::Node*) override {
    // The second button of a popup named "a" is logged as "a:2".
    m_log->push_back(m_name + ":" + std::to_string(tag));
    // The entry is written first, so the log also shows the press that closed the popup.
    if (tag == 2) close();
  }

 private:
  std::vector<std::string>* m_log = nullptr;
  std::string m_name;
};

class PopupLayerTest : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // A scratch directory keeps the stored settings of these tests apart from any others.
    dataDir = testsupport::scratchDir("popup_data", testing::TempDir());
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setWritablePath(dataDir);
    files.addSearchPath(LUMORA_TEST_FIXTURES "/popups", true);
    engine::SettingsStore::getInstance().open(dataDir + "/settings.sqlite");
    // The click sound depends on this stored switch, so it is set after the store is open.
    GameData::getInstance()->setSoundOn(true);
    engine::Audio::getInstance().clearRecord();
    beneath = engine::TouchListener::create(scene);
    beneath->onBegan = [this](engine::Touch*) {
      // Claims every touch it receives, so a "screen" entry proves that no popup took that touch.
      log.push_back("screen");
      return true;
    };
    dispatcher().addListener(beneath, 0, true);
  }
  void TearDown() override {
    engine::SettingsStore::getInstance().close();
    UiFixture::TearDown();
  }
  RefPtr<TestPopup> show(const std::string& name) {
    RefPtr<TestPopup> popup = TestPopup::getLayer(&log, name);
    // The test must still check the result, since a popup that failed to load is not added.
    if (popup) scene->addChild(popup, 10);
    return popup;
  }

  std::string dataDir;
  RefPtr<engine::TouchListener> beneath;
  std::vector<std::string> log;
};

TEST_F(PopupLayerTest, CollectsTheContainersButtonsInOrderWithLocalizedTitles) {
  RefPtr<TestPopup> popup = show("a");
  ASSERT_TRUE(popup);
  // The size is asserted first because the lines below index the list.
  ASSERT_EQ(popup->getButtons().size(), 3u) << "the sprite among them is skipped";
  EXPECT_EQ(popup->getButtons()[0]->getTag(), 1);
  EXPECT_EQ(popup->getButtons()[0]->getTitleForState(engine::ControlState::Normal), "OK");
  EXPECT_EQ(popup->getButtons()[1]->getTitleForState(engine::ControlState::Normal), "Close");
  EXPECT_EQ(popup->getButtons()[2]->getTitleForState(engine::ControlState::Normal), "not_a_key")
      << "a key without a text shows as itself";
}

TEST_F(PopupLayerTest, OnlyTheLastPopupShownReactsAndNothingBeneathDoes) {
  RefPtr<TestPopup> first = show("first");
  RefPtr<TestPopup> second = show("second");
  // In this layout (160, 200) hits button 1, (160, 300) button 2 and (160, 360) the third one.
  tap({160, 200});
  tap({10, 10});  // outside every button: claimed, nothing happens
  EXPECT_EQ(log, (std::vector<std::string>{"second:1"}));
  tap({160, 300});  // the second closes itself...
  tap({160, 200});  // ...and the first takes the touches again
  EXPECT_EQ(log, (std::vector<std::string>{"second:1", "second:2", "first:1"}));
  EXPECT_EQ(second->getParent(), nullptr);
}

TEST_F(PopupLayerTest, DisabledOrHiddenButtonTakesNoTouchButThePopupStillClaimsIt) {
  RefPtr<TestPopup> popup = show("p");
  // Button 1 is disabled and button 2 hidden; taps on them must give neither an action nor a
  // "screen" entry.
  popup->getButtonByTag(1)->setEnabled(false);
  popup->getButtonByTag(2)->setVisible(false);
  tap({160, 200});
  tap({160, 300});
  tap({160, 360});  // a button whose selector resolves to nothing does nothing
  EXPECT_TRUE(log.empty());
}

TEST_F(PopupLayerTest, ClickSoundFollowsTheSwitchAndTheActionHappensEitherWay) {
  RefPtr<TestPopup> popup = show("p");
  tap({160, 200});
  GameData::getInstance()->setSoundOn(false);
  tap({160, 200});
  // Both taps act, but only the first is heard, as the sound was switched off between them.
  EXPECT_EQ(log, (std::vector<std::string>{"p:1", "p:1"}));
  EXPECT_EQ(engine::Audio::getInstance().recordedEffects(), (std::vector<std::string>{"sounds/button_click.wav"}));
}

TEST_F(PopupLayerTest, ClosedPopupLeavesTheDispatcher) {
  RefPtr<TestPopup> popup = show("p");
  popup->close();
  // Dropping the last reference held here checks that no listener of the popup stays behind to
  // claim the tap.
  popup.reset();
  tap({160, 200});
  EXPECT_EQ(log, (std::vector<std::string>{"screen"}));
}

}  // namespace
