// Analytics: the start-up reports, sessions across background and foreground, the JSON-lines file,
// and application keys kept out of every file and log.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/SettingsStore.h"
#include "progress/ProgressTestSupport.h"
#include "services/Analytics.h"
#include "services/AppConfig.h"
#include "services/JsonLinesAnalytics.h"
#include "services/RecordingAnalytics.h"
#include "support/TestFiles.h"

namespace {

using progress_test::kNow;

// The two keys differ from each other and from every other text used here, so finding one in a
// file or a log means that the key itself was written there.
constexpr const char* kPluginKey = "plugin-key-5f1e";
constexpr const char* kGameKey = "0123456789ABCDEF0123456789ABCDEF";

using testsupport::readFile;

// Fixture that puts a recording backend in place of the current one and sets known keys. SetUp
// keeps the old backend and four settings, and TearDown puts them back, since both are shared by
// the process. Tests of the file format build their own JsonLinesAnalytics or switch to the
// default backend.
class AnalyticsTest : public progress_test::ProgressFixture {
 protected:
  void SetUp() override {
    ProgressFixture::SetUp();
    AppConfig& config = AppConfig::getInstance();
    // TearDown restores these by index, so the order here (plugin key, game key, log switch,
    // parameter address) has to match the order there.
    saved = {config.analyticsPluginKey(), config.gameAnalyticsKey(), config.get(AppConfig::kAnalyticsLog),
             config.onlineParamsUrl()};
    config.set(AppConfig::kAnalyticsPluginKey, kPluginKey);
    config.set(AppConfig::kGameAnalyticsKey, kGameKey);
    config.set(AppConfig::kOnlineParamsUrl, "");
    auto owned = std::make_unique<RecordingAnalytics>();
    // The plain pointer is taken before the move, because owned is empty afterwards. Analytics
    // owns the recorder, so this pointer is good only as long as the recorder stays the backend.
    recorder = owned.get();
    previous = Analytics::setBackend(std::move(owned));
  }
  void TearDown() override {
    // The test's own backend goes first, while the folder and clock of the base fixture are still
    // there.
    Analytics::setBackend(std::move(previous));
    AppConfig& config = AppConfig::getInstance();
    config.set(AppConfig::kAnalyticsPluginKey, saved[0]);
    config.set(AppConfig::kGameAnalyticsKey, saved[1]);
    config.set(AppConfig::kAnalyticsLog, saved[2]);
    config.set(AppConfig::kOnlineParamsUrl, saved[3]);
    ProgressFixture::TearDown();
  }

  static AppConfig& config() { return AppConfig::getInstance(); }

  RecordingAnalytics* recorder = nullptr;
  std::unique_ptr<AnalyticsBackend> previous;
  std::vector<std::string> saved;
};

// Reads one argument of a recorded call as type T. A missing name is reported as a failure, and
// the function then returns an empty T so that the test can go on. The type has to match the
// stored alternative exactly: numbers are held as int64_t, so asking for int does not work.
template <typename T>
T argOf(const AnalyticsCall& call, const std::string& name) {
  const AnalyticsValue* value = call.arg(name);
  // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns void.
  EXPECT_NE(value, nullptr) << call.call << " has no " << name;
  // std::get throws if the variant holds another type, so the type is checked first.
  if (!value || !std::holds_alternative<T>(*value)) return T{};
  return std::get<T>(*value);
}

// The exact order matters: the session is opened before anything else is reported about it, and
// the account is set before its type, level and server. The indices below follow the list of
// names, so calls[1] is startSession and calls[8] is onStart.
TEST_F(AnalyticsTest, StartUpReportsTheSessionThenTheAccountInOrder) {
  Analytics::startUp(17, "zh");
  EXPECT_EQ(recorder->callNames(),
            (std::vector<std::string>{"setDebugMode", "startSession", "setCaptureUncaughtException",
                                      "setSessionContinueMillis", "getSDKVersion", "updateOnlineConfig",
                                      "setReportLocation", "logPageView", "onStart", "setAccount", "setAccountType",
                                      "setLevel", "setGameServer"}));
  const auto& calls = recorder->calls;
  EXPECT_EQ(calls[0].service, "plugin");
  EXPECT_FALSE(argOf<bool>(calls[0], "on"));
  // The key travels in the separate secret field. The arguments only say that a key is set, which
  // is what allows a backend to write them out.
  EXPECT_EQ(calls[1].secret, kPluginKey);
  EXPECT_TRUE(argOf<bool>(calls[1], "appKeySet"));
  EXPECT_TRUE(argOf<bool>(calls[2], "on"));
  EXPECT_EQ(argOf<int64_t>(calls[3], "millis"), 10000);
  EXPECT_TRUE(argOf<bool>(calls[6], "on"));
  EXPECT_EQ(calls[8].service, "game");
  EXPECT_EQ(calls[8].secret, kGameKey);
  EXPECT_EQ(argOf<std::string>(calls[8], "channel"), "App Store");
  const std::string deviceId = argOf<std::string>(calls[9], "accountId");
  // The device id is 32 characters long, and the next check allows only lowercase hexadecimal
  // digits.
  EXPECT_EQ(deviceId.size(), 32u);
  EXPECT_EQ(deviceId.find_first_not_of("0123456789abcdef"), std::string::npos) << deviceId;
  EXPECT_EQ(argOf<int64_t>(calls[10], "type"), 0);
  EXPECT_EQ(argOf<int64_t>(calls[11], "level"), 17);
  EXPECT_EQ(argOf<std::string>(calls[12], "server"), "zh");
}

// The store is closed between the two calls, so the id has to survive that. The last check reads
// the stored value directly, which shows that the id was saved under its key and not merely
// remembered.
TEST_F(AnalyticsTest, TheDeviceIdIsMadeOnceAndKept) {
  const std::string first = Analytics::GameAnalytics::getDeviceId();
  store().close();
  EXPECT_EQ(Analytics::GameAnalytics::getDeviceId(), first);
  EXPECT_EQ(store().getStringForKey(Analytics::kDeviceIdKey), first);
}

TEST_F(AnalyticsTest, BackgroundStopsTheSessionAndForegroundRestartsItWithTheSameKey) {
  Analytics::startUp(1, "en");
  // startUp has already recorded a startSession of its own. Clearing the list leaves only the
  // calls caused by going to the background and back.
  recorder->calls.clear();
  Analytics::enterBackground();
  Analytics::enterForeground();
  ASSERT_EQ(recorder->callNames(), (std::vector<std::string>{"stopSession", "startSession"}));
  EXPECT_EQ(recorder->calls[1].secret, kPluginKey);
}

TEST_F(AnalyticsTest, EventAndProgressCallsCarryTheirArguments) {
  Analytics::Plugin::logEvent("game_finish_score_12", {{"__ct__", "9100"}, {"success", "true"}, {"star", "3"}});
  // levelName(12) gives "level12" and missionName(3) gives "mission3", as the checks below show,
  // so levels and missions cannot share a name.
  Analytics::Mission::onBegin(Analytics::Mission::levelName(12));
  Analytics::Mission::onFailed(Analytics::Mission::missionName(3), "fail");
  Analytics::VirtualCurrency::onReward(25, "签到");
  Analytics::Item::onPurchase("plus5", 1, 15);
  Analytics::Item::onUse("plus5", 1);
  const auto& calls = recorder->calls;
  // Stops the test if a call is missing or doubled, because the lines below index the list by
  // position.
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(argOf<std::string>(calls[0], "name"), "game_finish_score_12");
  EXPECT_EQ(argOf<AnalyticsParams>(calls[0], "params"),
            (AnalyticsParams{{"__ct__", "9100"}, {"success", "true"}, {"star", "3"}}));
  EXPECT_EQ(argOf<std::string>(calls[1], "mission"), "level12");
  EXPECT_EQ(argOf<std::string>(calls[2], "mission"), "mission3");
  EXPECT_EQ(argOf<std::string>(calls[2], "cause"), "fail");
  EXPECT_EQ(argOf<int64_t>(calls[3], "amount"), 25);
  EXPECT_EQ(argOf<std::string>(calls[3], "reason"), "签到");
  EXPECT_EQ(argOf<int64_t>(calls[4], "price"), 15);
  EXPECT_EQ(argOf<int64_t>(calls[5], "count"), 1);
}

TEST_F(AnalyticsTest, NoBackendSkipsEveryReport) {
  // The recorder is handed back by this call and destroyed with the unused result, so the recorder
  // pointer must not be used in the rest of this test.
  Analytics::setBackend(nullptr);
  Analytics::startUp(3, "en");
  Analytics::Plugin::logEvent("add_heart", {{"type", "full"}});
  SUCCEED();  // nothing to report to, nothing fails
}

// --- the JSON-lines file ---

TEST_F(AnalyticsTest, EachReportIsOneJsonLineInTheWritablePath) {
  // The switch has to be set before useDefaultBackend, which decides by it whether there is a
  // backend at all.
  config().set(AppConfig::kAnalyticsLog, "true");
  Analytics::useDefaultBackend();
  Analytics::VirtualCurrency::onReward(25, "签到");
  Analytics::Plugin::logEvent("add_heart", {{"type", "one"}});
  Analytics::Plugin::logPageView();
  // Compares the whole file byte for byte: one line per report in the order of the calls, the time
  // taken from the fixed test clock, text outside ASCII written as it is and not escaped, and
  // empty arguments written as {}.
  EXPECT_EQ(readFile(dir / JsonLinesAnalytics::kFileName),
            "{\"time\":1800000000,\"service\":\"game\",\"call\":\"onReward\",\"args\":{\"amount\":25,\"reason\":\"签到\"}}\n"
            "{\"time\":1800000000,\"service\":\"plugin\",\"call\":\"logEvent\",\"args\":{\"name\":\"add_heart\","
            "\"params\":{\"type\":\"one\"}}}\n"
            "{\"time\":1800000000,\"service\":\"plugin\",\"call\":\"logPageView\",\"args\":{}}\n");
}

// The keys pass through the backend at start-up, and the plugin key once more when the foreground
// opens a new session, so both paths are covered.
TEST_F(AnalyticsTest, ApplicationKeysNeverReachTheFileOrTheLog) {
  config().set(AppConfig::kAnalyticsLog, "true");
  Analytics::useDefaultBackend();
  // Capturing has to begin before startUp, or the lines written at the start would be missed.
  progress_test::LogCapture log;
  Analytics::startUp(5, "en");
  Analytics::enterBackground();
  Analytics::enterForeground();
  const std::string written = readFile(dir / JsonLinesAnalytics::kFileName);
  // Shows that the session was really written. Without this, the searches for the keys would also
  // succeed on an empty file. The check for "application key set" does the same for the log.
  EXPECT_NE(written.find("\"call\":\"startSession\",\"args\":{\"appKeySet\":true}"), std::string::npos) << written;
  EXPECT_EQ(written.find(kPluginKey), std::string::npos) << written;
  EXPECT_EQ(written.find(kGameKey), std::string::npos) << written;
  EXPECT_FALSE(log.mentions(kPluginKey)) << log.all();
  EXPECT_FALSE(log.mentions(kGameKey)) << log.all();
  EXPECT_TRUE(log.mentions("application key set")) << log.all();
}

// The byte ff never occurs in UTF-8, and c3 announces a second byte that does not follow. One
// stands in a plain value and the other inside nested parameters, so both places are checked. Each
// bad report loses its whole line and logs one error, and the third report is written as usual.
TEST_F(AnalyticsTest, ATextThatIsNotUtf8DropsItsLineAndTheNextStillGoesOut) {
  JsonLinesAnalytics backend(dir / "lines.jsonl");
  progress_test::LogCapture errors(engine::LogLevel::Error);
  backend.report(AnalyticsCall{"plugin", "logEvent", {{"name", std::string("bad\xff")}}, ""});
  backend.report(AnalyticsCall{"plugin", "logEvent", {{"params", AnalyticsParams{{"type", "\xc3"}}}}, ""});
  backend.report(AnalyticsCall{"plugin", "logPageView", {}, ""});
  EXPECT_EQ(readFile(dir / "lines.jsonl"),
            "{\"time\":1800000000,\"service\":\"plugin\",\"call\":\"logPageView\",\"args\":{}}\n");
  EXPECT_EQ(errors.lines.size(), 2u) << errors.all();
  EXPECT_TRUE(errors.mentions("not UTF-8")) << errors.all();
}

// Three reports fail in the same way, but only the first logs an error, so a lasting fault does
// not fill the log. Each call still returns normally.
TEST_F(AnalyticsTest, AFileThatCannotBeWrittenIsReportedOnceAndTheGameGoesOn) {
  const std::string folder = dir / "taken";  // a folder where the file should be: no rights can write it
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  JsonLinesAnalytics backend(folder);
  progress_test::LogCapture errors(engine::LogLevel::Error);
  for (int i = 0; i < 3; ++i) backend.report(AnalyticsCall{"plugin", "logPageView", {}, ""});
  EXPECT_EQ(errors.lines.size(), 1u) << errors.all();
  EXPECT_TRUE(errors.mentions("cannot append")) << errors.all();
}

TEST_F(AnalyticsTest, AFullFileIsSetAsideAndANewOneStarted) {
  const std::string path = dir / "lines.jsonl";
  JsonLinesAnalytics backend(path, 200);  // three lines of about 77 bytes pass the limit
  // Each report ends with a newline, so counting newlines counts the reports.
  auto lineCount = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
  for (int i = 1; i <= 7; ++i) {
    // The braces make the value an int64_t, the integer type that the argument holds.
    backend.report(AnalyticsCall{"game", "setLevel", {{"level", int64_t{i}}}, ""});
  }
  const std::string current = readFile(path);
  const std::string aside = readFile(path + ".1");
  EXPECT_EQ(lineCount(current), 1) << current;
  EXPECT_NE(current.find("\"level\":7"), std::string::npos) << current;
  EXPECT_EQ(lineCount(aside), 3) << aside;  // the second full file replaced the first
  EXPECT_NE(aside.find("\"level\":4"), std::string::npos) << aside;
  EXPECT_NE(aside.find("\"level\":6"), std::string::npos) << aside;
}

// With the switch off there is no default backend, so the reports that follow are skipped and the
// file is never created.
TEST_F(AnalyticsTest, SwitchedOffInTheSettingsNoFileIsWritten) {
  config().set(AppConfig::kAnalyticsLog, "false");
  EXPECT_EQ(Analytics::useDefaultBackend(), nullptr);
  Analytics::startUp(2, "en");
  Analytics::Plugin::logEvent("add_heart", {{"type", "one"}});
  EXPECT_FALSE(engine::FileUtils::getInstance().isFileExist(dir / JsonLinesAnalytics::kFileName));
}

}  // namespace
