// RecordingAnalytics: lookups over the recorded calls.
#include "services/RecordingAnalytics.h"

// Both lookups scan the calls vector from front to back and return copies, so results keep report
// order and outlast later changes to it.
std::vector<std::string> RecordingAnalytics::callNames() const {
  std::vector<std::string> names;
  for (const AnalyticsCall& call : calls) names.push_back(call.call);
  return names;
}

std::vector<AnalyticsCall> RecordingAnalytics::named(const std::string& name) const {
  std::vector<AnalyticsCall> out;
  for (const AnalyticsCall& call : calls) {
    if (call.call == name) out.push_back(call);
  }
  return out;
}
