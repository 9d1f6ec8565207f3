// GameFolderFixture: a headless scene (UiFixture) over the game's own assets in English, with a
// fresh data folder for each test holding its stored settings and its online parameters — what
// every screen, popup and coin test starts from.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"
#include "screens/AppDelegate.h"
#include "services/OnlineParams.h"
#include "support/TestFiles.h"
#include "support/UiFixture.h"

namespace testsupport {

class GameFolderFixture : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    dataDir = scratchDir(currentTestName(), testing::TempDir());
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setAssetRoot(LUMORA_SOURCE_ASSETS);
    files.setWritablePath(dataDir);
    AppDelegate::setSearchPathsForLanguage("en");
    engine::SettingsStore::getInstance().open(dataDir + "/settings.sqlite");
    OnlineParams::reload();
  }
  void TearDown() override {
    engine::SettingsStore::getInstance().close();
    OnlineParams::reload();
    UiFixture::TearDown();
  }

  // "Suite_test" of the running test, fit for a folder name.
  static std::string currentTestName() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "_" + test->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    return name;
  }

  // The test's own folder: stored settings, online parameters, anything the game writes.
  std::string dataDir;
};

}  // namespace testsupport
