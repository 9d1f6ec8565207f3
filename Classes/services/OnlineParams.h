// OnlineParams: remote switches by key, kept as a JSON file of key -> string in the writable path and
// refreshed over HTTP from the address in the setting "onlineParamsUrl" when one is set.
#pragma once

#include <map>
#include <string>

namespace engine {
class HttpClient;
}

// The file and the reply share one form: a JSON object whose values are strings. A reply that is
// not such an object leaves the kept values as they were (logged); a value that is not a string is
// skipped (logged). Main thread only.
class OnlineParams {
 public:
  static constexpr const char* kFileName = "online-params.json";

  // The value under key; "" when absent.
  static std::string getConfigParams(const std::string& key);
  // The value's leading decimal digits as a number (saturated), 0 when it starts with none.
  static int getInt(const std::string& key);
  // Whether the value is exactly "1".
  static bool isOn(const std::string& key);

  // Fetches the parameters from the configured address (no address: nothing is fetched). On a good
  // reply the values replace the kept ones and the file is rewritten at once. Returns whether a
  // request went out. The completion runs on the main thread.
  static bool updateOnlineConfig();
  static bool updateOnlineConfig(engine::HttpClient& client, const std::string& url);

  // Reads a reply or a file's text: false (and the reason) when it is not an object of strings.
  // Entries whose value is not a string are skipped and named in `error` while the rest are taken.
  static bool parse(const std::string& json, std::map<std::string, std::string>& out, std::string& error);

  // The values in use, read from the file on first use.
  static const std::map<std::string, std::string>& values();
  // Forgets the values in memory so the next read takes the file again (tests, a changed data dir).
  static void reload();
  // The file's full path in the writable path.
  static std::string filePath();
  // Requests that went out and whose reply has not yet been handled.
  static int pendingRequests();
};
