// Helpers for the host bridge tests: a scratch settings store, the main thread marked, a log capture.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/MainThreadQueue.h"
#include "engine/SettingsStore.h"
#include "support/FilesTestSupport.h"
#include "services/HostBridge.h"

namespace bridge_test {

// Each test gets a fresh settings file, this thread as the game's main thread and an empty task queue.
class BridgeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    ASSERT_TRUE(engine::SettingsStore::getInstance().open(dir / "settings.sqlite"));
    engine::MainThreadQueue::getInstance().runPending();
    HostBridge::markMainThread();
  }
  void TearDown() override {
    engine::MainThreadQueue::getInstance().runPending();
    HostBridge::clearMainThread();
    engine::SettingsStore::getInstance().close();
  }

  files_test::TempDir dir;
};

// Every line logged at warning level or above while it lives.
class ProblemLog {
 public:
  ProblemLog() {
    engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
      if (level >= engine::LogLevel::Warn) lines.push_back(line);
    });
  }
  ~ProblemLog() { engine::setLogSink(nullptr); }
  ProblemLog(const ProblemLog&) = delete;
  ProblemLog& operator=(const ProblemLog&) = delete;

  bool mentions(const std::string& text) const {
    for (const std::string& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::vector<std::string> lines;
};

// Names a table row for ctest: letters and digits kept, everything else as '_'.
inline std::string testName(const std::string& label) {
  std::string out;
  for (char c : label) out += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  return out.empty() ? "empty" : out;
}

}  // namespace bridge_test
