// Analytics: the reports as calls on the backend in use, and the start-up sequence.
#include "services/Analytics.h"

#include <cctype>
#include <random>

#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "services/AppConfig.h"
#include "services/CommunityAccountManager.h"
#include "services/JsonLinesAnalytics.h"
#include "services/OnlineParams.h"

namespace {

constexpr const char* kPlugin = "plugin";
constexpr const char* kGame = "game";
constexpr const char* kSdkVersion = "lumora-analytics 1.0";

// A null backend has two meanings, and the flag tells them apart. With chosen false nothing has
// been picked yet and getBackend builds the default; with chosen true, null is a decision to skip
// reports.
struct BackendSlot {
  std::unique_ptr<AnalyticsBackend> backend;
  bool chosen = false;
};

// A function-local static is built on the first call, so the slot is ready whichever caller comes
// first.
BackendSlot& slot() {
  static BackendSlot value;
  return value;
}

// The plug-in key of the running session, so coming back to the foreground restarts it.
std::string& sessionKey() {
  static std::string key;
  return key;
}

// Every report in this file passes through here. Asking getBackend each time means a backend
// swapped in mid-session receives the very next report, and a null one drops it without a log
// line.
void send(const char* service, const char* call, std::vector<std::pair<std::string, AnalyticsValue>> args = {},
          const std::string& secret = "") {
  AnalyticsBackend* backend = Analytics::getBackend();
  if (!backend) return;
  backend->report(AnalyticsCall{service, call, std::move(args), secret});
}

// The size is tested first, then each character: digits and A to F pass, so a key with a
// lower-case "a" is refused.
bool isUpperHexKey(const std::string& key) {
  if (key.size() != 32) return false;
  for (char c : key) {
    // The cast matters because isdigit is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'A' || c > 'F')) return false;
  }
  return true;
}

std::string newDeviceId() {
  std::random_device source;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  // Each draw gives one digit: a draw of 27 leaves 27 % 16 = 11, which picks 'b'.
  for (int i = 0; i < 32; ++i) id += kHex[source() % 16];
  return id;
}

}  // namespace

// If no backend was chosen before, the result is null. Handing that null back later switches
// reports off; it does not bring the default back, because chosen stays true.
std::unique_ptr<AnalyticsBackend> Analytics::setBackend(std::unique_ptr<AnalyticsBackend> backend) {
  BackendSlot& s = slot();
  std::unique_ptr<AnalyticsBackend> previous = std::move(s.backend);
  s.backend = std::move(backend);
  s.chosen = true;
  return previous;
}

AnalyticsBackend* Analytics::getBackend() {
  BackendSlot& s = slot();
  return s.chosen ? s.backend.get() : useDefaultBackend();
}

AnalyticsBackend* Analytics::useDefaultBackend() {
  BackendSlot& s = slot();
  s.chosen = true;
  // The old backend is destroyed before its successor is built, so the two never exist together.
  // Pointers obtained earlier from getBackend are dangling from here on.
  s.backend.reset();
  if (AppConfig::getInstance().analyticsLogEnabled()) {
    s.backend = std::make_unique<JsonLinesAnalytics>();
  } else {
    LOG_INFO("analytics: switched off by the settings; reports are skipped");
  }
  return s.backend.get();
}

void Analytics::startUp(int maxLevel, const std::string& languageCode) {
  const AppConfig& config = AppConfig::getInstance();
  // With no backend chosen yet, this first report makes getBackend create the default one. A
  // backend that must see the whole sequence has to be set before startUp.
  Plugin::setDebugMode(false);
  Plugin::startSession(config.analyticsPluginKey());
  Plugin::setCaptureUncaughtException(true);
  Plugin::setSessionContinueMillis(kSessionContinueMillis);
  LOG_INFO("analytics SDK version: %s", Plugin::getSDKVersion().c_str());
  Plugin::updateOnlineConfig();
  Plugin::setReportLocation(true);
  Plugin::logPageView();

  const std::string& gameKey = config.gameAnalyticsKey();
  // An empty key is an accepted state and gets no warning. A malformed one is warned about by
  // setting name only and is still passed to onStart.
  if (!gameKey.empty() && !isUpperHexKey(gameKey)) {
    LOG_WARN("analytics: setting %s is not 32 upper-case hexadecimal characters", AppConfig::kGameAnalyticsKey);
  }
  GameAnalytics::onStart(gameKey, kChannel);
  Account::setAccount(GameAnalytics::getDeviceId());
  Account::setAccountType(kAnonymousAccount);
  Account::setLevel(maxLevel);
  Account::setGameServer(languageCode);
  if (CommunityAccountManager::isLoggedIn()) {
    if (const auto account = CommunityAccountManager::currentAccount()) {
      Account::setAccountName(account->nickname);
      Account::setGender(account->gender);
    }
  }
}

void Analytics::enterBackground() { Plugin::stopSession(); }

// The argument is the stored key itself, so the assignment inside startSession leaves it
// unchanged. Before the first startSession it is empty and the report says appKeySet false.
void Analytics::enterForeground() { Plugin::startSession(sessionKey()); }

void Analytics::Plugin::setDebugMode(bool on) { send(kPlugin, "setDebugMode", {{"on", on}}); }

void Analytics::Plugin::startSession(const std::string& appKey) {
  // Stored before the report and whether or not a backend exists, since enterForeground depends on
  // it.
  sessionKey() = appKey;
  LOG_INFO("analytics: session started (application key %s)", appKey.empty() ? "not set" : "set");
  // The arguments say only whether a key is set; the key itself travels in the separate secret
  // field, which keeps it out of whatever a backend writes from the arguments.
  send(kPlugin, "startSession", {{"appKeySet", !appKey.empty()}}, appKey);
}

void Analytics::Plugin::stopSession() { send(kPlugin, "stopSession"); }

void Analytics::Plugin::setCaptureUncaughtException(bool on) {
  send(kPlugin, "setCaptureUncaughtException", {{"on", on}});
}

void Analytics::Plugin::setSessionContinueMillis(int64_t millis) {
  send(kPlugin, "setSessionContinueMillis", {{"millis", millis}});
}

std::string Analytics::Plugin::getSDKVersion() {
  // Asking for the version counts as a report too, but the answer is the constant below and does
  // not depend on a backend.
  send(kPlugin, "getSDKVersion");
  return kSdkVersion;
}

void Analytics::Plugin::updateOnlineConfig() {
  send(kPlugin, "updateOnlineConfig");
  // Runs even when reports are skipped, because send drops only the report. Switching analytics
  // off therefore does not stop the parameter refresh.
  OnlineParams::updateOnlineConfig();
}

void Analytics::Plugin::setReportLocation(bool on) { send(kPlugin, "setReportLocation", {{"on", on}}); }

void Analytics::Plugin::logPageView() { send(kPlugin, "logPageView"); }

void Analytics::Plugin::logEvent(const std::string& name, const AnalyticsParams& params) {
  send(kPlugin, "logEvent", {{"name", name}, {"params", params}});
}

void Analytics::GameAnalytics::onStart(const std::string& appKey, const std::string& channel) {
  LOG_INFO("analytics: game service started on channel %s (application key %s)", channel.c_str(),
           appKey.empty() ? "not set" : "set");
  send(kGame, "onStart", {{"appKeySet", !appKey.empty()}, {"channel", channel}}, appKey);
}

std::string Analytics::GameAnalytics::getDeviceId() {
  engine::SettingsStore& store = engine::SettingsStore::getInstance();
  // The empty default doubles as the sign of a first run. The id is stored as soon as it is made,
  // so later calls return the same one; no report is sent from here.
  std::string id = store.getStringForKey(kDeviceIdKey, "");
  if (id.empty()) {
    id = newDeviceId();
    store.setStringForKey(kDeviceIdKey, id);
  }
  return id;
}

void Analytics::Account::setAccount(const std::string& accountId) {
  send(kGame, "setAccount", {{"accountId", accountId}});
}

// The explicit int64_t selects the integer alternative of AnalyticsValue, which also has a bool
// that an int could convert to. The other int arguments below are widened for the same reason.
void Analytics::Account::setAccountType(int type) { send(kGame, "setAccountType", {{"type", int64_t{type}}}); }

void Analytics::Account::setLevel(int level) { send(kGame, "setLevel", {{"level", int64_t{level}}}); }

void Analytics::Account::setGameServer(const std::string& server) {
  send(kGame, "setGameServer", {{"server", server}});
}

void Analytics::Account::setAccountName(const std::string& name) { send(kGame, "setAccountName", {{"name", name}}); }

void Analytics::Account::setGender(int gender) { send(kGame, "setGender", {{"gender", int64_t{gender}}}); }

std::string Analytics::Mission::levelName(int level) { return "level" + std::to_string(level); }

std::string Analytics::Mission::missionName(int level) { return "mission" + std::to_string(level); }

// The mission text is passed on as given, so callers build it with missionName or levelName and
// must use the same text for begin, completed and failed if the reports are to match.
void Analytics::Mission::onBegin(const std::string& mission) { send(kGame, "onBegin", {{"mission", mission}}); }

void Analytics::Mission::onCompleted(const std::string& mission) {
  send(kGame, "onCompleted", {{"mission", mission}});
}

void Analytics::Mission::onFailed(const std::string& mission, const std::string& cause) {
  send(kGame, "onFailed", {{"mission", mission}, {"cause", cause}});
}

void Analytics::VirtualCurrency::onReward(int64_t amount, const std::string& reason) {
  send(kGame, "onReward", {{"amount", amount}, {"reason", reason}});
}

void Analytics::Item::onPurchase(const std::string& item, int count, int64_t price) {
  send(kGame, "onPurchase", {{"item", item}, {"count", int64_t{count}}, {"price", price}});
}

void Analytics::Item::onUse(const std::string& item, int count) {
  send(kGame, "onUse", {{"item", item}, {"count", int64_t{count}}});
}
