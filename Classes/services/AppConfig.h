// AppConfig: the game's settings file "settings.json" (asset root) with environment overrides.
//
// Service addresses, the application id, the host bridge class, the analytics keys, the studio name
// and the download link live here and nowhere else in the code. Each setting can be overridden by an
// environment variable; a variable that is unset or empty leaves the file's value in force.
//
//   setting              variable                      default
//   applicationId        LUMORA_APP_ID                 "org.orvalen.lumora.google"
//   bridgeClass          LUMORA_BRIDGE_CLASS           "org.orvalen.game.AppBridge"
//   checkinBaseUrl       LUMORA_CHECKIN_URL            ""  (no check-in service)
//   couponBaseUrl        LUMORA_COUPON_URL             ""  (no invite-code service)
//   onlineParamsUrl      LUMORA_ONLINE_PARAMS_URL      ""  (online parameters are not refreshed)
//   analyticsPluginKey   LUMORA_ANALYTICS_PLUGIN_KEY   ""  secret
//   gameAnalyticsKey     LUMORA_GAME_ANALYTICS_KEY     ""  secret
//   analyticsLog         LUMORA_ANALYTICS_LOG          true (false/0/off stops the analytics file)
//   studioName           LUMORA_STUDIO_NAME            "Orvalen"
//   downloadLink         LUMORA_DOWNLOAD_LINK          "https://www.orvalen.org/lumora/"
//
// Addresses must be http:// or https://; anything else is a logged error and reads as "" (no
// service). Base addresses always end with '/', so "checkin.php" can be appended. Secrets are never
// written to the log: lines name the setting, not its value. Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

class AppConfig {
 public:
  static constexpr const char* kFileName = "settings.json";

  // Names of the settings.
  static constexpr const char* kApplicationId = "applicationId";
  static constexpr const char* kBridgeClass = "bridgeClass";
  static constexpr const char* kCheckinBaseUrl = "checkinBaseUrl";
  static constexpr const char* kCouponBaseUrl = "couponBaseUrl";
  static constexpr const char* kOnlineParamsUrl = "onlineParamsUrl";
  static constexpr const char* kAnalyticsPluginKey = "analyticsPluginKey";
  static constexpr const char* kGameAnalyticsKey = "gameAnalyticsKey";
  static constexpr const char* kAnalyticsLog = "analyticsLog";
  static constexpr const char* kStudioName = "studioName";
  static constexpr const char* kDownloadLink = "downloadLink";

  // One setting: its name, its environment variable and its built-in default.
  struct Setting {
    const char* name;
    const char* variable;
    const char* fallback;
    enum class Kind { Text, Address, BaseAddress, Switch } kind;
    bool secret;
  };
  static const std::vector<Setting>& settings();

  // The process-wide settings, read from "settings.json" through FileUtils on first use.
  static AppConfig& getInstance();

  // Built-in defaults and the environment, no file.
  AppConfig();

  // Reads the named file through FileUtils, then the environment. A missing or unreadable file is a
  // logged warning and leaves the defaults; false when the file was found but is not a JSON object.
  bool load(const std::string& fileName = kFileName);
  // The same from the document's text; `sourceName` names it in log lines. A value of the wrong type is
  // a logged error and keeps the default; an unknown name is a logged warning.
  bool loadFromString(const std::string& json, const std::string& sourceName = kFileName);

  // A setting's value ("" for a name that is not a setting).
  std::string get(const std::string& name) const;
  // Replaces one setting's value by the same rules as the file (tests, tools). False for an unknown
  // name or an address that is not http(s) (which then reads as "").
  bool set(const std::string& name, const std::string& value);

  const std::string& applicationId() const { return m_values.at(kApplicationId); }
  // The bridge class as written in the setting, dots as separators ("org.orvalen.game.AppBridge").
  const std::string& bridgeClass() const { return m_values.at(kBridgeClass); }
  const std::string& checkinBaseUrl() const { return m_values.at(kCheckinBaseUrl); }
  const std::string& couponBaseUrl() const { return m_values.at(kCouponBaseUrl); }
  const std::string& onlineParamsUrl() const { return m_values.at(kOnlineParamsUrl); }
  const std::string& analyticsPluginKey() const { return m_values.at(kAnalyticsPluginKey); }
  const std::string& gameAnalyticsKey() const { return m_values.at(kGameAnalyticsKey); }
  bool analyticsLogEnabled() const { return m_values.at(kAnalyticsLog) == "true"; }
  const std::string& studioName() const { return m_values.at(kStudioName); }
  const std::string& downloadLink() const { return m_values.at(kDownloadLink); }

  // One line per setting for logs and tools: secrets show only whether they are set.
  std::string describe() const;

 private:
  const Setting* find(const std::string& name) const;
  // Stores a value after the kind's checks; false (logged, "" stored for addresses) when refused.
  bool store(const Setting& setting, std::string value, const std::string& sourceName);
  void applyEnvironment();

  std::map<std::string, std::string> m_values;
};
