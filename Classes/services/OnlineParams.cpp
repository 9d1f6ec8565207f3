// OnlineParams: the kept file, the HTTP refresh and the readings of a value.
#include "services/OnlineParams.h"

#include <jansson.h>

#include <climits>
#include <memory>
#include <optional>

#include "engine/FileUtils.h"
#include "engine/JsonPtr.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "services/AppConfig.h"

namespace {

using engine::JsonPtr;
using engine::parseJsonObject;

// Keeps one map of string values and a count of open requests in a single static that the helpers
// and the class's methods share. Reads go through loaded(), which fills the map from the kept file
// on first use. A refresh sends a request whose reply reaches onReply, which parses it, replaces
// the map and then rewrites the file. File and reply pass through the same parse, and a refused
// reply changes neither the map nor the file.
struct State {
  std::optional<std::map<std::string, std::string>> values;
  int pending = 0;
};

State& state() {
  static State value;
  return value;
}

std::map<std::string, std::string>& loaded() {
  State& s = state();
  if (!s.values) {
    // Set before the file is read, so a missing or refused file leaves an empty map that counts as
    // loaded and is not tried again until reload().
    s.values.emplace();
    const std::string path = OnlineParams::filePath();
    if (engine::FileUtils::getInstance().isFileExist(path)) {
      std::string text;
      std::string error;
      std::map<std::string, std::string> read;
      if (engine::FileUtils::getInstance().getContents(path, text) && OnlineParams::parse(text, read, error)) {
        *s.values = std::move(read);
      }
      if (!error.empty()) LOG_ERROR("online parameters %s: %s", path.c_str(), error.c_str());
    }
  }
  return *s.values;
}

bool save(const std::map<std::string, std::string>& values) {
  JsonPtr root(json_object());
  for (const auto& [key, value] : values) {
    json_object_setn_new(root.get(), key.data(), key.size(), json_stringn(value.data(), value.size()));
  }
  char* dumped = json_dumps(root.get(), JSON_INDENT(1) | JSON_SORT_KEYS);
  if (!dumped) return false;
  const std::string text = std::string(dumped) + "\n";
  std::free(dumped);
  return engine::FileUtils::getInstance().writeStringToFile(text, OnlineParams::filePath());
}

void onReply(const engine::HttpResponse& response) {
  // Counted down first, so failed and refused replies also end their request.
  --state().pending;
  if (!response.succeeded) {
    LOG_ERROR("online parameters: refresh failed (%ld, %s); the kept values stay", response.responseCode,
              response.errorText.c_str());
    return;
  }
  std::map<std::string, std::string> fresh;
  std::string error;
  if (!OnlineParams::parse(response.body, fresh, error)) {
    LOG_ERROR("online parameters: the reply is refused (%s); the kept values stay", error.c_str());
    return;
  }
  if (!error.empty()) LOG_WARN("online parameters: %s", error.c_str());
  // The whole map is replaced, not merged: a key absent from the reply is gone afterwards.
  loaded() = fresh;
  if (!save(fresh)) LOG_ERROR("online parameters: the new values are used but not kept for the next run");
  LOG_INFO("online parameters: %zu values refreshed", fresh.size());
}

}  // namespace

bool OnlineParams::parse(const std::string& json, std::map<std::string, std::string>& out, std::string& error) {
  const JsonPtr root = parseJsonObject(json, 0, error);
  if (!root) return false;
  // Cleared only once the text has proved to be an object, so a refusal leaves the caller's map
  // untouched.
  out.clear();
  error.clear();
  const char* key;
  json_t* value;
  json_object_foreach(root.get(), key, value) {
    if (!json_is_string(value)) {
      error += std::string(error.empty() ? "" : ", ") + "\"" + key + "\" is not a string";
      continue;
    }
    out[key] = std::string(json_string_value(value), json_string_length(value));
  }
  // Success can still leave a message in error, so callers must judge by the return value.
  if (!error.empty()) error += " (skipped)";
  return true;
}

std::string OnlineParams::getConfigParams(const std::string& key) {
  const auto& kept = loaded();
  auto it = kept.find(key);
  return it == kept.end() ? std::string() : it->second;
}

int OnlineParams::getInt(const std::string& key) {
  const std::string value = getConfigParams(key);
  long long number = 0;
  for (char c : value) {
    if (c < '0' || c > '9') break;
    number = number * 10 + (c - '0');
    // Checked after each digit, so number is at most INT_MAX before the next multiplication and
    // cannot overflow long long. "12abc" gives 12, "-5" gives 0 and "2147483648" gives INT_MAX.
    if (number > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(number);
}

bool OnlineParams::isOn(const std::string& key) { return getConfigParams(key) == "1"; }

bool OnlineParams::updateOnlineConfig() {
  return updateOnlineConfig(engine::HttpClient::getInstance(), AppConfig::getInstance().onlineParamsUrl());
}

bool OnlineParams::updateOnlineConfig(engine::HttpClient& client, const std::string& url) {
  if (url.empty()) {
    LOG_INFO("online parameters: no address set; the kept values are used");
    return false;
  }
  engine::HttpRequest request;
  request.url = url;
  request.tag = "onlineParams";
  request.onComplete = onReply;
  // Counted before sending, so the count is right even if the completion were to run inside send.
  ++state().pending;
  client.send(std::move(request));
  return true;
}

const std::map<std::string, std::string>& OnlineParams::values() { return loaded(); }

// Drops the map but not the pending count; references obtained from values() are invalid
// afterwards.
void OnlineParams::reload() { state().values.reset(); }

std::string OnlineParams::filePath() { return engine::FileUtils::getInstance().getWritablePath() + kFileName; }

int OnlineParams::pendingRequests() { return state().pending; }
