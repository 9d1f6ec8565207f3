// AppConfig: settings file reading (jansson), environment overrides and address checks.
#include "services/AppConfig.h"

#include <jansson.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

#include "engine/FileUtils.h"
#include "engine/JsonPtr.h"
#include "engine/Log.h"

namespace {

using Kind = AppConfig::Setting::Kind;

using engine::JsonPtr;

// Works byte by byte on its own copy. The unsigned char parameter keeps tolower away from negative
// values, for which it is undefined.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool isWebAddress(const std::string& value) {
  const std::string head = lower(value.substr(0, 8));
  return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

// "true"/"false" for a switch written as text (environment), or "" when the text is no switch.
std::string switchText(const std::string& value) {
  // Case is ignored but blanks are not trimmed: "Yes" becomes "true", while "yes " is no switch.
  const std::string v = lower(value);
  if (v == "1" || v == "true" || v == "on" || v == "yes") return "true";
  if (v == "0" || v == "false" || v == "off" || v == "no") return "false";
  return "";
}

}  // namespace

const std::vector<AppConfig::Setting>& AppConfig::settings() {
  // Every setting with an accessor needs a row here, because the accessors use at(), which throws
  // for a missing name. Fallbacks are copied without going through store, so a base address given
  // here must already end in '/'. Row order is also the order of describe.
  static const std::vector<Setting> table = {
      {kApplicationId, "LUMORA_APP_ID", "org.orvalen.lumora.google", Kind::Text, false},
      {kBridgeClass, "LUMORA_BRIDGE_CLASS", "org.orvalen.game.AppBridge", Kind::Text, false},
      {kCheckinBaseUrl, "LUMORA_CHECKIN_URL", "", Kind::BaseAddress, false},
      {kCouponBaseUrl, "LUMORA_COUPON_URL", "", Kind::BaseAddress, false},
      {kOnlineParamsUrl, "LUMORA_ONLINE_PARAMS_URL", "", Kind::Address, false},
      {kAnalyticsPluginKey, "LUMORA_ANALYTICS_PLUGIN_KEY", "", Kind::Text, true},
      {kGameAnalyticsKey, "LUMORA_GAME_ANALYTICS_KEY", "", Kind::Text, true},
      {kAnalyticsLog, "LUMORA_ANALYTICS_LOG", "true", Kind::Switch, false},
      {kStudioName, "LUMORA_STUDIO_NAME", "Orvalen", Kind::Text, false},
      {kDownloadLink, "LUMORA_DOWNLOAD_LINK", "https://www.orvalen.org/lumora/", Kind::Address, false},
  };
  return table;
}

AppConfig& AppConfig::getInstance() {
  // The object is never deleted, so it remains usable while other statics are destroyed at exit.
  // The result of load is not needed: even after a bad file the defaults and the environment are
  // in place.
  static AppConfig* const instance = [] {
    auto* config = new AppConfig();
    config->load();
    return config;
  }();
  return *instance;
}

AppConfig::AppConfig() {
  // Fills in every row first, which is what lets the const accessors use at().
  for (const Setting& setting : settings()) m_values[setting.name] = setting.fallback;
  applyEnvironment();
}

// The pointer leads into the static table, so it stays valid for the life of the process.
const AppConfig::Setting* AppConfig::find(const std::string& name) const {
  for (const Setting& setting : settings()) {
    if (name == setting.name) return &setting;
  }
  return nullptr;
}

// The value is taken by copy because it may be normalised before it is stored: switches become
// "true" or "false", and base addresses gain their slash.
bool AppConfig::store(const Setting& setting, std::string value, const std::string& sourceName) {
  switch (setting.kind) {
    case Kind::Text:
      break;
    case Kind::Switch:
      value = switchText(value);
      // A refused switch keeps what was there, so an environment value of "maybe" leaves the
      // file's choice in force. The log line can show the kept value because no switch row is
      // secret.
      if (value.empty()) {
        LOG_ERROR("%s: setting %s wants true or false; kept %s", sourceName.c_str(), setting.name,
                  m_values[setting.name].c_str());
        return false;
      }
      break;
    case Kind::Address:
    case Kind::BaseAddress:
      // Empty is allowed and means no service. Unlike a refused switch, a refused address also
      // wipes the earlier value, so a bad variable turns off a service that the file had
      // configured.
      if (!value.empty() && !isWebAddress(value)) {
        LOG_ERROR("%s: setting %s is not an http(s) address; the service is off", sourceName.c_str(), setting.name);
        m_values[setting.name].clear();
        return false;
      }
      // The empty test must come before back(), which is undefined on an empty string. A value
      // ending in "/api" becomes "/api/"; one already ending in '/' is unchanged.
      if (setting.kind == Kind::BaseAddress && !value.empty() && value.back() != '/') value += '/';
      break;
  }
  m_values[setting.name] = std::move(value);
  return true;
}

void AppConfig::applyEnvironment() {
  for (const Setting& setting : settings()) {
    const char* value = std::getenv(setting.variable);
    // Because an empty variable is skipped, the environment can replace a file value but cannot
    // blank it.
    if (value && *value) store(setting, value, setting.variable);
  }
}

bool AppConfig::load(const std::string& fileName) {
  std::string json;
  engine::FileUtils& files = engine::FileUtils::getInstance();
  if (!files.isFileExist(fileName) || !files.getContents(fileName, json)) {
    LOG_WARN("%s: no settings file; built-in settings and the environment are used", fileName.c_str());
    // The reset matters on a repeated load, where values from an earlier file or from set would
    // otherwise remain.
    for (const Setting& setting : settings()) m_values[setting.name] = setting.fallback;
    applyEnvironment();
    return true;
  }
  return loadFromString(json, fileName);
}

bool AppConfig::loadFromString(const std::string& json, const std::string& sourceName) {
  // Starts from the defaults so that a setting absent from this document does not keep an older
  // value. The map entries are assigned in place, so references handed out by accessors stay valid
  // but show the new text.
  for (const Setting& setting : settings()) m_values[setting.name] = setting.fallback;
  json_error_t error;
  JsonPtr root(json_loadb(json.data(), json.size(), 0, &error));
  bool ok = true;
  if (!root || !json_is_object(root.get())) {
    if (root) {
      LOG_ERROR("%s: the settings are not a JSON object; built-in settings are used", sourceName.c_str());
    } else {
      LOG_ERROR("%s: the settings are not readable JSON (line %d: %s); built-in settings are used",
                sourceName.c_str(), error.line, error.text);
    }
    ok = false;
  } else {
    const char* name;
    json_t* value;
    json_object_foreach(root.get(), name, value) {
      const Setting* setting = find(name);
      if (!setting) {
        LOG_WARN("%s: unknown setting %s ignored", sourceName.c_str(), name);
        continue;
      }
      // In the file a switch must be a real JSON boolean; the quoted text "true" is a wrong type
      // here, though the same word works in the environment. It is turned into text because
      // m_values holds only strings.
      if (setting->kind == Kind::Switch && json_is_boolean(value)) {
        store(*setting, json_is_true(value) ? "true" : "false", sourceName);
      } else if (setting->kind != Kind::Switch && json_is_string(value)) {
        store(*setting, std::string(json_string_value(value), json_string_length(value)), sourceName);
      } else {
        LOG_ERROR("%s: setting %s has the wrong type (want %s); the built-in value is used", sourceName.c_str(),
                  name, setting->kind == Kind::Switch ? "true or false" : "a string");
      }
    }
  }
  // Applied last so that variables win over the file, and also after a parse failure. The result
  // reflects only the document as a whole: a single refused setting does not make it false.
  applyEnvironment();
  return ok;
}

std::string AppConfig::get(const std::string& name) const {
  auto it = m_values.find(name);
  return it == m_values.end() ? std::string() : it->second;
}

bool AppConfig::set(const std::string& name, const std::string& value) {
  const Setting* setting = find(name);
  if (!setting) {
    LOG_ERROR("settings: no setting named %s", name.c_str());
    return false;
  }
  // The new value also overrides the environment, but only until the next load rebuilds
  // everything.
  return store(*setting, value, "settings");
}

std::string AppConfig::describe() const {
  std::string out;
  for (const Setting& setting : settings()) {
    const std::string& value = m_values.at(setting.name);
    out += setting.name;
    out += " = ";
    if (setting.secret) {
      out += value.empty() ? "(not set)" : "(set, hidden)";
    } else {
      out += "\"" + value + "\"";
    }
    out += "\n";
  }
  return out;
}
