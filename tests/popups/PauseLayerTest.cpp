// The settings popup on the real layout: switches stored at once and shown as stored, the
// click heard only with the sound as it was, music by screen, the invite-code button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"
#include "popups/PauseLayer.h"
#include "progress/GameData.h"
#include "screens/AppDelegate.h"
#include "screens/MainScene.h"
#include "services/OnlineParams.h"
#include "support/GameFolderFixture.h"

using engine::RefPtr;

namespace {

// Each test puts the switches into a known stored state, opens the settings popup over a chosen
// parent and presses buttons by tag. Results are read from three places: the stored values in
// GameData, the audio record, and the popup's own markers and buttons. The parent matters, because
// the choice between the code and back buttons depends on it.
class PauseLayerTest : public testsupport::GameFolderFixture {
 protected:
  void SetUp() override {
    GameFolderFixture::SetUp();
    // Audio is a shared instance, so sounds recorded earlier would otherwise be counted in the
    // exact comparisons below.
    engine::Audio::getInstance().clearRecord();
  }
  void TearDown() override {
    // Music started by a test would play on into the next one, as the audio instance outlives the
    // fixture.
    engine::Audio::getInstance().stopMusic();
    GameFolderFixture::TearDown();
  }
  // A popup that could not be built is returned as null, so callers assert on it before pressing
  // anything.
  RefPtr<PauseLayer> openOver(engine::Node* parent) {
    RefPtr<PauseLayer> popup = PauseLayer::getLayer();
    if (popup) parent->addChild(popup);
    return popup;
  }
  static void press(PauseLayer* popup, int tag) {
    popup->onButtonClicked(popup->getButtonByTag(tag), engine::ControlEvent::TouchUpInside);
  }
};

TEST_F(PauseLayerTest, SoundSwitchedOnIsSilentAndSwitchedOffClicksOnce) {
  // Starting from off makes the first press the silent one: the click follows the state before the
  // switch, not the one after it.
  GameData::getInstance()->setSoundOn(false);
  RefPtr<PauseLayer> popup = openOver(scene);
  ASSERT_TRUE(popup);
  press(popup, PauseLayer::kSound);
  EXPECT_TRUE(GameData::getInstance()->isSoundOn());
  EXPECT_TRUE(engine::Audio::getInstance().recordedEffects().empty()) << "the click played while the sound was off";
  press(popup, PauseLayer::kSound);
  EXPECT_FALSE(GameData::getInstance()->isSoundOn());
  // Two presses leave one click, the one made while the sound was still on.
  EXPECT_EQ(engine::Audio::getInstance().recordedEffects(), (std::vector<std::string>{"sounds/button_click.wav"}));
}

TEST_F(PauseLayerTest, MusicSwitchStartsTheMenuTuneAndStopsAtOnce) {
  // Music starts switched off, so the first press must start a tune and the second must stop it.
  GameData::getInstance()->setMusicOn(false);
  RefPtr<PauseLayer> popup = openOver(scene);
  ASSERT_TRUE(popup);
  press(popup, PauseLayer::kMusic);
  EXPECT_TRUE(engine::Audio::getInstance().isMusicPlaying());
  // isMusicPlaying does not tell which tune is running, so the record is searched for the file.
  bool startedMenuTune = false;
  for (const auto& e : engine::Audio::getInstance().record())
    if (e.file == "sounds/bg1.mp3") startedMenuTune = true;
  EXPECT_TRUE(startedMenuTune) << "away from the game screen the menu tune plays";
  press(popup, PauseLayer::kMusic);
  EXPECT_FALSE(engine::Audio::getInstance().isMusicPlaying());
  EXPECT_FALSE(GameData::getInstance()->isMusicOn());
}

TEST_F(PauseLayerTest, SwitchesShowTheStoredStatesAndSurviveARestart) {
  // Only notify and sound are switched off; music keeps its default of on, so the three markers
  // must differ.
  GameData::getInstance()->setNotify(false);
  GameData::getInstance()->setSoundOn(false);
  engine::SettingsStore::getInstance().close();  // a restart: the store is read afresh
  engine::SettingsStore::getInstance().open(dataDir + "/settings.sqlite");
  RefPtr<PauseLayer> popup = openOver(scene);
  ASSERT_TRUE(popup);
  // All three markers must exist before they are dereferenced below.
  ASSERT_TRUE(popup->onMarkerFor(PauseLayer::kMusic) && popup->onMarkerFor(PauseLayer::kSound) &&
              popup->onMarkerFor(PauseLayer::kNotify));
  EXPECT_TRUE(popup->onMarkerFor(PauseLayer::kMusic)->isVisible());
  EXPECT_FALSE(popup->onMarkerFor(PauseLayer::kSound)->isVisible());
  EXPECT_FALSE(popup->onMarkerFor(PauseLayer::kNotify)->isVisible());
  // Notify was stored as off, so one press must both store it as on and show its marker.
  press(popup, PauseLayer::kNotify);
  EXPECT_TRUE(GameData::getInstance()->isNotify());
  EXPECT_TRUE(popup->onMarkerFor(PauseLayer::kNotify)->isVisible()) << "the switch redraws at once";
  EXPECT_NE(popup->onMarkerFor(PauseLayer::kNotify)->getString(), "game_check_on") << "the marker is localized";
}

TEST_F(PauseLayerTest, CodeButtonReplacesBackOnlyOverTheMainMenuWhenSwitchedOn) {
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // reload reads it.
  std::ofstream(OnlineParams::filePath()) << R"({"showCode": "1"})";
  OnlineParams::reload();
  RefPtr<MainScene> menu = MainScene::create();
  ASSERT_TRUE(menu);
  // The popup recognises the main menu by its parent, so a real MainScene is needed here.
  scene->addChild(menu);
  RefPtr<PauseLayer> overMenu = openOver(menu);
  ASSERT_TRUE(overMenu);
  EXPECT_TRUE(overMenu->getButtonByTag(PauseLayer::kCode)->isVisible());
  EXPECT_FALSE(overMenu->getButtonByTag(PauseLayer::kBack)->isVisible());

  // The parameter is still switched on, so the plain layer as parent is the only difference, and
  // it keeps the back button.
  RefPtr<engine::Layer> otherScreen = engine::Layer::create();
  scene->addChild(otherScreen);
  RefPtr<PauseLayer> overOther = openOver(otherScreen);
  EXPECT_FALSE(overOther->getButtonByTag(PauseLayer::kCode)->isVisible());
  EXPECT_TRUE(overOther->getButtonByTag(PauseLayer::kBack)->isVisible());
}

TEST_F(PauseLayerTest, CloseButtonRemovesThePopup) {
  RefPtr<PauseLayer> popup = openOver(scene);
  ASSERT_TRUE(popup);
  press(popup, PauseLayer::kClose);
  // The test's own reference keeps the popup alive after it leaves the scene, so its parent can
  // still be read.
  EXPECT_EQ(popup->getParent(), nullptr);
}

}  // namespace
