// AppDelegate: what the game does when the host starts it, hides it and brings it back.
#include "screens/AppDelegate.h"

#include <string>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"
#include "board/GameScene.h"
#include "board/RandomSource.h"
#include "progress/GameData.h"
#include "screens/MainScene.h"
#include "services/Analytics.h"
#include "services/CommunityAccountManager.h"
#include "services/HostBridge.h"

void AppDelegate::setSearchPathsForLanguage(const std::string& language) {
  std::vector<std::string> paths{"./"};
  if (language == "zh") paths.push_back("share/Localized_zh");
  paths.push_back("share/Localized_en");
  engine::FileUtils::getInstance().setSearchPaths(paths);
}

bool AppDelegate::applicationDidFinishLaunching() {
  engine::Application& app = engine::Application::getInstance();
  const std::string language = app.getCurrentLanguage();
  GameData* data = GameData::getInstance();
  RandomSource::shared().seedForLaunch();

  // The display is 320 units wide at any height, drawn at twice its size.
  engine::Director& director = engine::Director::getInstance();
  director.setContentScaleFactor(2);
  setSearchPathsForLanguage(language);
  engine::FileUtils::getInstance().loadFilenameLookupFile("fileLookup.plist");
  // The menu's pictures decode on worker threads while the settings open (a first launch waits for
  // its first values to reach the disk) and the menu is laid out.
  const bool startsAtMenu = !m_firstScene && m_firstLevel <= 0;
  if (startsAtMenu) engine::TextureCache::getInstance().decodeAhead(MainScene::picturesShown());

  Analytics::startUp(data->getMaxLevel(), language);
  if (CommunityAccountManager::isLoggedIn()) {
    if (auto account = CommunityAccountManager::currentAccount()) {
      Analytics::Account::setAccountName(account->nickname);
      Analytics::Account::setGender(account->gender);
      LOG_INFO("community account logged in: %s", account->userId.c_str());
    }
  }

  if (m_firstScene) {
    MainScene::initShares();
    director.runWithScene(m_firstScene().get());
  } else if (m_firstLevel > 0) {
    // The share texts are read by the main menu; a run that skips it reads them here (the catalogue
    // is read when first asked for).
    MainScene::initShares();
    director.runWithScene(GameScene::createScene(m_firstLevel));
  } else {
    director.runWithScene(MainScene::scene());
    engine::TextureCache::getInstance().dropDecodedAhead();
  }
  return true;
}

void AppDelegate::applicationDidEnterBackground() {
  engine::Director::getInstance().stopAnimation();
  engine::Audio& audio = engine::Audio::getInstance();
  audio.pauseMusic();
  audio.pauseAllEffects();
  Analytics::enterBackground();
  GameData* data = GameData::getInstance();
  const int lives = data->getLifeCount();
  if (lives <= 4 && data->isNotify())
    HostBridge::sendMessage("startAlarm", {{"delaySeconds", std::to_string(alarmDelaySeconds(lives))}});
}

void AppDelegate::applicationWillEnterForeground() {
  Analytics::enterForeground();
  engine::Director::getInstance().startAnimation();
  engine::Audio& audio = engine::Audio::getInstance();
  if (GameData::getInstance()->isMusicOn()) audio.resumeMusic();
  audio.resumeAllEffects();
}
