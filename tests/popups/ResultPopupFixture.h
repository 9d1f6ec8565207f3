// ResultPopupFixture: the real assets and catalogue, scratch stored settings and recorded analytics
// for the won, failed and continue popups; the screen a button left for.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"
#include "popups/PopupLayer.h"
#include "screens/AppDelegate.h"
#include "screens/MainScene.h"
#include "services/Analytics.h"
#include "services/OnlineParams.h"
#include "services/RecordingAnalytics.h"
#include "support/GameFolderFixture.h"

namespace popuptest {

class GameResultFixture : public testsupport::GameFolderFixture {
 protected:
  void SetUp() override {
    GameFolderFixture::SetUp();
    MainScene::initLevels();
    engine::Audio::getInstance().clearRecord();
    previous = Analytics::setBackend(std::make_unique<RecordingAnalytics>());
  }
  void TearDown() override {
    Analytics::setBackend(std::move(previous));
    engine::Audio::getInstance().stopMusic();
    GameFolderFixture::TearDown();
  }
  static void press(PopupLayer* popup, int tag) {
    popup->onButtonClicked(popup->getButtonByTag(tag), engine::ControlEvent::TouchUpInside);
  }
  // The screen of the running scene after a frame (a replaced scene takes over then).
  template <typename T>
  static T* screenAfterFrame() {
    engine::Director& director = engine::Director::getInstance();
    director.advance(engine::Director::kFrameInterval);
    engine::Scene* running = director.getRunningScene();
    if (!running || running->getChildren().empty()) return nullptr;
    return dynamic_cast<T*>(running->getChildren()[0].get());
  }
  static RecordingAnalytics* recorded() { return dynamic_cast<RecordingAnalytics*>(Analytics::getBackend()); }
  // The "type" parameter of each logEvent named `name`, in order.
  static std::vector<std::string> eventTypes(const std::string& name) {
    std::vector<std::string> types;
    for (const AnalyticsCall& call : recorded()->named("logEvent")) {
      const auto* n = std::get_if<std::string>(call.arg("name"));
      const auto* params = std::get_if<AnalyticsParams>(call.arg("params"));
      if (n && *n == name && params && params->count("type")) types.push_back(params->at("type"));
    }
    return types;
  }

  std::unique_ptr<AnalyticsBackend> previous;
};

}  // namespace popuptest
