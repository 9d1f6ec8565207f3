// JsonLinesAnalytics: the default analytics backend — each report appended as one JSON line to a file.
#pragma once

#include <cstdio>
#include <string>

#include "services/AnalyticsBackend.h"

// A line: {"time":<seconds>,"service":"plugin","call":"logEvent","args":{...}} in UTF-8, compact, the
// arguments in the order made. Application keys are never written. A file that cannot be written is
// a logged error (once until it works again) and the report is dropped; the game goes on.
class JsonLinesAnalytics : public AnalyticsBackend {
 public:
  // The file's name inside the writable path.
  static constexpr const char* kFileName = "analytics.jsonl";

  // Appends to the given path; empty: kFileName in FileUtils' writable path.
  explicit JsonLinesAnalytics(std::string path = "");
  ~JsonLinesAnalytics() override;
  JsonLinesAnalytics(const JsonLinesAnalytics&) = delete;
  JsonLinesAnalytics& operator=(const JsonLinesAnalytics&) = delete;

  void report(const AnalyticsCall& call) override;

  // The report's line (without the line feed); false when a text in it is not valid UTF-8.
  static bool encode(const AnalyticsCall& call, int64_t time, std::string& line);

  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
  std::FILE* m_file = nullptr;
  bool m_reportedFailure = false;
};
