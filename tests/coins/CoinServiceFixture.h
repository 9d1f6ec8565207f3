// CoinServiceFixture: the real assets, a fresh data dir, recorded analytics and host messages, and
// a loopback server standing in for the check-in and coupon services, whose reply a test sets.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/MainThreadQueue.h"
#include "engine/SettingsStore.h"
#include "support/LoopbackHttpServer.h"
#include "popups/CoinsDisplay.h"
#include "popups/PopupLayer.h"
#include "progress/GameData.h"
#include "screens/AppDelegate.h"
#include "services/Analytics.h"
#include "services/AppConfig.h"
#include "services/OnlineParams.h"
#include "services/RecordingAnalytics.h"
#include "services/RecordingTransport.h"
#include "services/Toast.h"
#include "support/UiFixture.h"
#include "support/TestFiles.h"

namespace coinstest {

using namespace std::chrono_literals;

// A screen with a coin label, as the level map is.
class CoinScreen : public engine::Layer, public CoinsDisplay {
 public:
  static engine::RefPtr<CoinScreen> create() { return engine::RefPtr<CoinScreen>(new CoinScreen()); }
  void updateCoins() override { ++refreshes; }
  int refreshes = 0;
};

// Sets the process time zone for the life of the scope (POSIX rules, no zone files needed).
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) m_previous = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (m_previous)
      setenv("TZ", m_previous->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> m_previous;
};

class CoinServiceFixture : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dataDir = testsupport::scratchDir("coins_service_" + name, testing::TempDir());
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setAssetRoot(LUMORA_SOURCE_ASSETS);
    files.setWritablePath(dataDir);
    AppDelegate::setSearchPathsForLanguage("en");
    useStoreInWritablePath();
    OnlineParams::reload();
    Toast::clearRecord();
    auto recorder = std::make_unique<RecordingAnalytics>();
    analytics = recorder.get();
    Analytics::setBackend(std::move(recorder));
    server = std::make_unique<nettest::LoopbackHttpServer>([this](const std::string& target) {
      std::lock_guard<std::mutex> lock(replyMutex);
      return replyFor ? replyFor(target) : reply;
    });
    AppConfig& config = AppConfig::getInstance();
    ASSERT_TRUE(config.set(AppConfig::kCheckinBaseUrl, server->url("/")));
    ASSERT_TRUE(config.set(AppConfig::kCouponBaseUrl, server->url("/")));
    screen = CoinScreen::create();
    scene->addChild(screen);
  }
  void TearDown() override {
    // Every request a test left in flight ends before the server and the store go away.
    drainRequests();
    AppConfig& config = AppConfig::getInstance();
    config.set(AppConfig::kCheckinBaseUrl, "");
    config.set(AppConfig::kCouponBaseUrl, "");
    server.reset();
    screen.reset();
    Analytics::setBackend(nullptr);
    OnlineParams::reload();
    engine::SettingsStore::getInstance().close();
    UiFixture::TearDown();
  }

  // The process-wide store follows the writable path unless something opened it at a path of its
  // own; leaving it that way keeps later tests that rely on it working in the same process.
  static void useStoreInWritablePath() {
    engine::SettingsStore& settings = engine::SettingsStore::getInstance();
    settings.close();
    settings.hasKey("");
    const std::string expected = engine::FileUtils::getInstance().getWritablePath() + engine::SettingsStore::kFileName;
    if (settings.path() != expected) settings.open(expected);
  }
  void setReply(int status, std::string body, std::chrono::milliseconds delay = 0ms) {
    std::lock_guard<std::mutex> lock(replyMutex);
    reply = {status, std::move(body), delay, ""};
  }
  void setOnline(const std::string& json) {
    std::ofstream(OnlineParams::filePath()) << json;
    OnlineParams::reload();
  }
  // Runs the main-thread queue, as each frame does, until done() or a generous limit.
  static bool runUntil(const std::function<bool()>& done) {
    for (int round = 0; round < 4000; ++round) {
      engine::MainThreadQueue::getInstance().runPending();
      if (done()) return true;
      std::this_thread::sleep_for(2ms);
    }
    return false;
  }
  static void drainRequests() {
    runUntil([] { return engine::HttpClient::getInstance().pendingCount() == 0; });
    engine::MainThreadQueue::getInstance().runPending();
  }
  // Texts of the toasts shown since the last clear.
  static std::vector<std::string> toasts() {
    std::vector<std::string> texts;
    for (const Toast::Shown& shown : Toast::record()) texts.push_back(shown.text);
    return texts;
  }
  // The toast on the screen lies wholly outside the popup's card or wholly inside it, never across
  // its edge, and draws above the popup.
  void expectToastClearOfTheCardsEdge(const PopupLayer* popup) const {
    const engine::Node* toast = screen->getChildByName(Toast::kNodeName);
    ASSERT_NE(toast, nullptr);
    ASSERT_FALSE(toast->getChildren().empty());
    engine::Rect area = toast->getChildren()[0]->getBoundingBox();  // the background, around the centre
    area.origin = area.origin + toast->getPosition();
    const engine::Rect card = popup->cardRect();
    ASSERT_GT(card.size.height, 0);
    const bool outside = area.maxY() <= card.minY() || area.minY() >= card.maxY();
    const bool inside = area.minY() >= card.minY() && area.maxY() <= card.maxY();
    EXPECT_TRUE(outside || inside) << "toast " << area.minY() << ".." << area.maxY() << ", card " << card.minY()
                                   << ".." << card.maxY();
    EXPECT_GT(toast->getLocalZOrder(), popup->getLocalZOrder());
  }
  // The coin income reported, as "amount reason" lines.
  std::vector<std::string> rewards() const {
    std::vector<std::string> lines;
    for (const AnalyticsCall& call : analytics->named("onReward")) {
      const AnalyticsValue* amount = call.arg("amount");
      const AnalyticsValue* reason = call.arg("reason");
      if (!amount || !reason) continue;
      lines.push_back(std::to_string(std::get<int64_t>(*amount)) + " " + std::get<std::string>(*reason));
    }
    return lines;
  }
  // A loopback port nobody listens on.
  static int closedPort() { return nettest::closedLoopbackPort(); }
  static engine::SettingsStore& store() { return engine::SettingsStore::getInstance(); }
  static GameData* data() { return GameData::getInstance(); }

  std::string dataDir;
  RecordingAnalytics* analytics = nullptr;
  std::unique_ptr<nettest::LoopbackHttpServer> server;
  std::mutex replyMutex;
  nettest::LoopbackReply reply{200, "", 0ms, ""};
  std::function<nettest::LoopbackReply(const std::string&)> replyFor;
  engine::RefPtr<CoinScreen> screen;
  ScopedRecordingTransport host;
};

}  // namespace coinstest
