// AnalyticsBackend: where the Analytics layer's reports go — one interface, several backends.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// Event parameters: string keys to string values, numbers as decimal text.
using AnalyticsParams = std::map<std::string, std::string>;

// One argument of a report, by name.
using AnalyticsValue = std::variant<std::string, int64_t, bool, AnalyticsParams>;

// One report exactly as the game made it.
struct AnalyticsCall {
  // "plugin" (sessions, page views, events) or "game" (account, missions, currency, items).
  std::string service;
  // The call's name: "logEvent", "onBegin", "onReward", ...
  std::string call;
  std::vector<std::pair<std::string, AnalyticsValue>> args;
  // An application key the call carries. Backends that write or log anything never write it.
  std::string secret;

  // The named argument, or null.
  const AnalyticsValue* arg(const std::string& name) const {
    for (const auto& [key, value] : args) {
      if (key == name) return &value;
    }
    return nullptr;
  }
};

class AnalyticsBackend {
 public:
  virtual ~AnalyticsBackend() = default;
  // Takes one report; never fails the caller (problems are the backend's to log).
  virtual void report(const AnalyticsCall& call) = 0;
};
