// AppConfig: the shipped settings file, environment overrides, address checks, secrets kept out of logs.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "support/FilesTestSupport.h"
#include "progress/ProgressTestSupport.h"
#include "services/AppConfig.h"

namespace {

using files_test::ScopedEnv;

// Every variable of the settings unset for the test, so the machine's environment cannot leak in.
class AppConfigTest : public ::testing::Test {
 protected:
  // Checks where each setting's value comes from and which source wins: built-in defaults, the
  // shipped file or a JSON string, environment variables and direct set() calls. The fixture first
  // unsets each variable named by AppConfig::settings(), so a test sees only the values it puts in
  // place through ScopedEnv, loading or set(). Tests that look at logging create their LogCapture
  // before the load whose lines they check. Values are then read back through the getters, through
  // get() by name or through describe().
  AppConfigTest() {
    for (const AppConfig::Setting& setting : AppConfig::settings()) {
      cleared.emplace_back(std::make_unique<ScopedEnv>(setting.variable, std::nullopt));
    }
  }
  // Held as a member so the variables stay unset through the whole test body. std::nullopt means
  // unset here, which differs from a variable that is set to an empty string.
  std::vector<std::unique_ptr<ScopedEnv>> cleared;
};

TEST_F(AppConfigTest, TheShippedFileHoldsTheApplicationIdAndEmptyKeys) {
  AppConfig config;
  progress_test::LogCapture problems(engine::LogLevel::Warn);
  // Fatal on failure, because the checks below would say nothing about the shipped file if it had
  // not been read.
  ASSERT_TRUE(config.load());
  EXPECT_TRUE(problems.lines.empty()) << problems.all();
  EXPECT_EQ(config.applicationId(), "org.orvalen.lumora.google");
  EXPECT_EQ(config.bridgeClass(), "org.orvalen.game.AppBridge");
  EXPECT_EQ(config.analyticsPluginKey(), "");
  EXPECT_EQ(config.gameAnalyticsKey(), "");
  EXPECT_TRUE(config.analyticsLogEnabled());
  EXPECT_FALSE(config.studioName().empty());
  EXPECT_EQ(config.downloadLink().rfind("https://", 0), 0u);
}

TEST_F(AppConfigTest, TheEnvironmentOverridesTheFileAndEmptyVariablesDoNot) {
  ScopedEnv app("LUMORA_APP_ID", "org.orvalen.lumora.test");
  ScopedEnv checkin("LUMORA_CHECKIN_URL", "http://127.0.0.1:8080/svc");
  // The word "off" reads as false for a switch and beats the true in the JSON below.
  ScopedEnv log("LUMORA_ANALYTICS_LOG", "off");
  // Set but empty, which counts as no override, so the name from the JSON survives.
  ScopedEnv studio("LUMORA_STUDIO_NAME", "");
  AppConfig config;
  config.loadFromString(R"({"applicationId": "from.file", "studioName": "File Studio", "analyticsLog": true})");
  EXPECT_EQ(config.applicationId(), "org.orvalen.lumora.test");
  EXPECT_EQ(config.checkinBaseUrl(), "http://127.0.0.1:8080/svc/");  // a base address ends with '/'
  EXPECT_FALSE(config.analyticsLogEnabled());
  EXPECT_EQ(config.studioName(), "File Studio");
}

struct BadSettingCase {
  const char* name;
  std::string json;
  const char* setting;
  std::string value;  // what it reads afterwards
  const char* logged;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures instead
// of the raw bytes of the struct.
void PrintTo(const BadSettingCase& c, std::ostream* os) { *os << c.name; }

class AppConfigBadInput : public AppConfigTest, public ::testing::WithParamInterface<BadSettingCase> {};

TEST_P(AppConfigBadInput, IsALoggedErrorAndTheSafeValue) {
  const BadSettingCase& c = GetParam();
  AppConfig config;
  progress_test::LogCapture problems(engine::LogLevel::Warn);
  config.loadFromString(c.json, "test.json");
  EXPECT_EQ(config.get(c.setting), c.value);
  EXPECT_TRUE(problems.mentions(c.logged)) << problems.all();
  EXPECT_EQ(config.applicationId(), "org.orvalen.lumora.google");  // the rest keeps its defaults
}

// A refused address falls back to empty, while a value of the wrong type leaves the default, so
// the number 7 for studioName keeps the built-in name. The shell text row needs the raw string
// delimiter json because its contents include a closing parenthesis followed by a quote, which
// would end a plain raw string early.
INSTANTIATE_TEST_SUITE_P(
    Settings, AppConfigBadInput,
    ::testing::Values(
        BadSettingCase{"FileAddressIsNotWeb", R"({"couponBaseUrl": "file:///etc/"})", AppConfig::kCouponBaseUrl, "",
                       "couponBaseUrl is not an http(s) address"},
        BadSettingCase{"ShellTextAsAddress", R"json({"onlineParamsUrl": "$(reboot)"})json", AppConfig::kOnlineParamsUrl, "",
                       "onlineParamsUrl is not an http(s) address"},
        BadSettingCase{"NumberForText", R"({"studioName": 7})", AppConfig::kStudioName, "Orvalen",
                       "studioName has the wrong type"},
        BadSettingCase{"TextForSwitch", R"({"analyticsLog": "maybe"})", AppConfig::kAnalyticsLog, "true",
                       "analyticsLog has the wrong type"},
        BadSettingCase{"UnknownName", R"({"adminPassword": "x"})", "adminPassword", "", "unknown setting adminPassword"},
        BadSettingCase{"NotAnObject", R"(["applicationId"])", AppConfig::kApplicationId, "org.orvalen.lumora.google",
                       "not a JSON object"},
        BadSettingCase{"NotJson", "{applicationId", AppConfig::kApplicationId, "org.orvalen.lumora.google",
                       "not readable JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppConfigTest, SecretsNeverReachTheLog) {
  const std::string secret = "0123456789ABCDEF0123456789ABCDEF";
  ScopedEnv key("LUMORA_GAME_ANALYTICS_KEY", secret);
  progress_test::LogCapture log;
  AppConfig config;
  // The number 5 has the wrong type for a key whose variable holds the real secret. The variable
  // must still win, and handling the bad value must not print the secret.
  config.loadFromString(R"({"analyticsPluginKey": "plugin-secret-1", "gameAnalyticsKey": 5})");
  EXPECT_EQ(config.gameAnalyticsKey(), secret);
  EXPECT_EQ(config.analyticsPluginKey(), "plugin-secret-1");
  const std::string description = config.describe();
  EXPECT_EQ(description.find(secret), std::string::npos) << description;
  EXPECT_EQ(description.find("plugin-secret-1"), std::string::npos) << description;
  // A secret that is set shows up as a fixed marker, so the dump still tells that the key is
  // there. Ordinary settings appear with their value.
  EXPECT_NE(description.find("gameAnalyticsKey = (set, hidden)"), std::string::npos) << description;
  EXPECT_NE(description.find("applicationId = \"org.orvalen.lumora.google\""), std::string::npos) << description;
  EXPECT_FALSE(log.mentions(secret)) << log.all();
  EXPECT_FALSE(log.mentions("plugin-secret-1")) << log.all();
}

TEST_F(AppConfigTest, SetFollowsTheSameRules) {
  AppConfig config;
  EXPECT_TRUE(config.set(AppConfig::kOnlineParamsUrl, "https://example.org/params.json"));
  EXPECT_EQ(config.onlineParamsUrl(), "https://example.org/params.json");
  // A refused address still changes the setting: the https value stored just before is replaced by
  // an empty one, so false does not mean that nothing happened.
  EXPECT_FALSE(config.set(AppConfig::kOnlineParamsUrl, "ftp://example.org/"));
  EXPECT_EQ(config.onlineParamsUrl(), "");
  EXPECT_FALSE(config.set("noSuchSetting", "1"));
}

}  // namespace
