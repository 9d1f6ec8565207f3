// JsonLinesAnalytics: the default analytics backend — each report appended as one JSON line to a file.
#pragma once

#include <cstdio>
#include <string>

#include "services/AnalyticsBackend.h"

// A line: {"time":<seconds>,"service":"plugin","call":"logEvent","args":{...}} in UTF-8, compact, the
// arguments in the order made. Application keys are never written. A file that cannot be written is
// a logged error (once until it works again) and the report is dropped; the game goes on. When the
// file reaches its size limit it becomes "<file>.1" (replacing an older one) and a new file starts,
// so the reports of a long-lived install never fill the disk.
class JsonLinesAnalytics : public AnalyticsBackend {
 public:
  // The file's name inside the writable path.
  static constexpr const char* kFileName = "analytics.jsonl";

  // The size at which the file is set aside.
  static constexpr long kMaxFileBytes = 4L * 1024 * 1024;

  // Each line reaches the file as it is reported, or (a run nobody reads while it goes, such as a bot's)
  // in the stdio buffer's blocks and when the backend goes.
  enum class Flush { EachLine, Buffered };

  // Appends to the given path; empty: kFileName in FileUtils' writable path.
  explicit JsonLinesAnalytics(std::string path = "", long maxFileBytes = kMaxFileBytes,
                              Flush flush = Flush::EachLine);
  ~JsonLinesAnalytics() override;
  JsonLinesAnalytics(const JsonLinesAnalytics&) = delete;
  JsonLinesAnalytics& operator=(const JsonLinesAnalytics&) = delete;

  void report(const AnalyticsCall& call) override;

  // The report's line (without the line feed); false when a text in it is not valid UTF-8.
  static bool encode(const AnalyticsCall& call, int64_t time, std::string& line);

  const std::string& path() const { return m_path; }

 private:
  // Sets a full file aside as "<file>.1".
  void rotate();

  std::string m_path;
  long m_maxFileBytes;
  Flush m_flush;
  std::FILE* m_file = nullptr;
  bool m_reportedFailure = false;
};
