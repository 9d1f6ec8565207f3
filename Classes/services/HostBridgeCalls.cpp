// HostBridge: the host's calls into the game — coin grants, share reports, the highest level — and the
// rule that they touch game state on the main thread only.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>

#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/SettingsStore.h"
#include "progress/GameData.h"
#include "services/Analytics.h"
#include "services/HostBridge.h"
#include "services/ShareCallback.h"

namespace {

constexpr const char* kApkRewardReason = "下载推荐";
constexpr const char* kOfferWallReason = "积分墙";
// How long a host thread waits for the main thread to read the highest level.
constexpr auto kMaxLevelWait = std::chrono::milliseconds(500);

std::mutex g_threadMutex;
std::thread::id g_mainThread;  // default id: none set
std::atomic<int> g_lastMaxLevel{1};

void reportReward(int coins, const char* reason) { Analytics::VirtualCurrency::onReward(coins, reason); }

bool isSaneGrant(int coins) { return coins >= 1 && coins <= HostBridge::kMaxHostCoinGrant; }

// Outside text made safe for one log line: printable ASCII kept, the rest shown as '?', long text cut.
std::string loggable(const std::string& text) {
  std::string out = text.substr(0, HostBridge::kMaxApkKeyLength);
  for (char& c : out) {
    if (c < 0x20 || c > 0x7e) c = '?';
  }
  return text.size() > out.size() ? out + "..." : out;
}

bool isPlainKeyChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

HostBridge::CallResult onMain(std::function<void()> work) {
  return HostBridge::runOnMainThread(std::move(work)) ? HostBridge::CallResult::Done
                                                      : HostBridge::CallResult::Posted;
}

// Pays once; runs on the main thread with a key already checked.
HostBridge::CallResult payApkReward(const std::string& apkKey, int coins) {
  if (HostBridge::isApkRewardPaid(apkKey)) {
    LOG_INFO("recommended app %s was rewarded before", apkKey.c_str());
    return HostBridge::CallResult::AlreadyPaid;
  }
  GameData::getInstance()->addCoinsCount(coins, engine::SettingsStore::Batch().setBool(HostBridge::kApkFlagPrefix + apkKey, true));
  reportReward(coins, kApkRewardReason);
  return HostBridge::CallResult::Done;
}

}  // namespace

bool HostBridge::isPlainApkKey(const std::string& apkKey) {
  return !apkKey.empty() && apkKey.size() <= kMaxApkKeyLength && std::all_of(apkKey.begin(), apkKey.end(), isPlainKeyChar);
}

bool HostBridge::isApkRewardPaid(const std::string& apkKey) {
  if (!isPlainApkKey(apkKey)) return false;
  engine::SettingsStore& store = engine::SettingsStore::getInstance();
  if (store.getBoolForKey(kApkFlagPrefix + apkKey, false)) return true;
  // An older install kept the flag under the raw key; one of the game's own keys never counts as a flag.
  return !GameData::isGameKey(apkKey) && store.getBoolForKey(apkKey, false);
}

HostBridge::CallResult HostBridge::awardApkCoins(const std::string& apkKey, int coins) {
  if (!isPlainApkKey(apkKey)) {
    LOG_ERROR("awardApkCoins: refused key \"%s\" (want 1..%zu letters, digits, '.', '_' or '-')",
              loggable(apkKey).c_str(), kMaxApkKeyLength);
    return CallResult::Refused;
  }
  if (!isSaneGrant(coins)) {
    LOG_ERROR("awardApkCoins: refused %d coins for %s (want 1..%d)", coins, apkKey.c_str(), kMaxHostCoinGrant);
    return CallResult::Refused;
  }
  if (isMainThread()) return payApkReward(apkKey, coins);
  runOnMainThread([apkKey, coins] { payApkReward(apkKey, coins); });
  return CallResult::Posted;
}

HostBridge::CallResult HostBridge::addCoins(int coins) {
  if (!isSaneGrant(coins)) {
    LOG_ERROR("addCoins: refused %d coins (want 1..%d)", coins, kMaxHostCoinGrant);
    return CallResult::Refused;
  }
  return onMain([coins] {
    GameData::getInstance()->addCoinsCount(coins);
    reportReward(coins, kOfferWallReason);
  });
}

HostBridge::CallResult HostBridge::shareStarted() {
  LOG_INFO("host: share started");
  return CallResult::Done;
}

HostBridge::CallResult HostBridge::shareCompleted(int platform, int err, const std::string& des) {
  return onMain([platform, err, des] {
    LOG_INFO("host: share finished on platform %d with %d (%s)", platform, err, loggable(des).c_str());
    g_ShareCallbacks.notifyShared(err, des.c_str());
  });
}

HostBridge::CallResult HostBridge::activityCreated() {
  LOG_INFO("host: activity created");
  return CallResult::Done;
}

int HostBridge::maxLevel() {
  auto readOnMain = [] {
    const int level = GameData::getInstance()->getMaxLevel();
    g_lastMaxLevel = level;
    return level;
  };
  bool hasMainThread;
  {
    std::lock_guard<std::mutex> lock(g_threadMutex);
    hasMainThread = g_mainThread != std::thread::id();
  }
  // Before the game runs there is no other reader of the store to race with.
  if (!hasMainThread || isMainThread()) return readOnMain();
  auto answer = std::make_shared<std::promise<int>>();
  std::future<int> result = answer->get_future();
  engine::MainThreadQueue::getInstance().post([answer, readOnMain] { answer->set_value(readOnMain()); });
  if (result.wait_for(kMaxLevelWait) == std::future_status::ready) return result.get();
  LOG_WARN("getMaxLevel: the game did not answer in time; giving the last level read (%d)", g_lastMaxLevel.load());
  return g_lastMaxLevel;
}

void HostBridge::setMainThread(std::thread::id id) {
  std::lock_guard<std::mutex> lock(g_threadMutex);
  g_mainThread = id;
}

void HostBridge::clearMainThread() { setMainThread(std::thread::id()); }

bool HostBridge::isMainThread() {
  std::lock_guard<std::mutex> lock(g_threadMutex);
  return g_mainThread != std::thread::id() && g_mainThread == std::this_thread::get_id();
}

bool HostBridge::runOnMainThread(std::function<void()> work) {
  if (isMainThread()) {
    work();
    return true;
  }
  engine::MainThreadQueue::getInstance().post(std::move(work));
  return false;
}
