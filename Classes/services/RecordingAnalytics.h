// RecordingAnalytics: an analytics backend that keeps every report in memory (tests and tools).
#pragma once

#include <string>
#include <vector>

#include "services/AnalyticsBackend.h"

class RecordingAnalytics : public AnalyticsBackend {
 public:
  void report(const AnalyticsCall& call) override { calls.push_back(call); }

  // The names of the recorded calls, in order ("logEvent", "onBegin", ...).
  std::vector<std::string> callNames() const;
  // The recorded calls with that name.
  std::vector<AnalyticsCall> named(const std::string& call) const;

  std::vector<AnalyticsCall> calls;
};
