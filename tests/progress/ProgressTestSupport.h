// Helpers for the progress and services tests: a scratch store and data folder, a fixed clock, logs.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/SettingsStore.h"
#include "support/FilesTestSupport.h"
#include "support/LogCapture.h"
#include "progress/WallClock.h"

namespace progress_test {

// The clock every test starts from.
constexpr int64_t kNow = 1'800'000'000;

// Each test gets a fresh settings file and data folder and a clock fixed at kNow.
class ProgressFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    engine::FileUtils::getInstance().setWritablePath(dir.path());
    ASSERT_TRUE(engine::SettingsStore::getInstance().open(dir / "settings.sqlite"));
    engine::MainThreadQueue::getInstance().runPending();
    WallClock::setNow(kNow);
  }
  void TearDown() override {
    engine::MainThreadQueue::getInstance().runPending();
    WallClock::clearNow();
    engine::SettingsStore::getInstance().close();
    engine::FileUtils::getInstance().setWritablePath("");
  }

  engine::SettingsStore& store() { return engine::SettingsStore::getInstance(); }

  files_test::TempDir dir;
};

using testsupport::LogCapture;

// Names a table row for ctest: letters and digits kept, everything else as '_'.
inline std::string testName(const std::string& label) {
  std::string out;
  for (char c : label) out += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  return out.empty() ? "empty" : out;
}

// The fixtures of these tests.
inline std::string fixture(const std::string& name) { return std::string(LUMORA_TEST_FIXTURES) + "/progress/" + name; }

}  // namespace progress_test
