// Log: printf-style diagnostic lines with a level, to stderr (and the Android log on a phone).
#pragma once

#include <cstdarg>
#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3 };

// Writes one line at the given level; lines below the threshold are dropped.
void logLine(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void logLineV(LogLevel level, const char* fmt, va_list args);

// Lines below this level are not written (default: Info; LUMORA_LOG=debug lowers it).
void setLogThreshold(LogLevel level);
LogLevel logThreshold();

// Tests hook every line here (after the threshold); pass nullptr to unhook. Returns the sink it
// replaces, so a passing capture can hand lines on and put it back.
using LogSink = std::function<void(LogLevel, const std::string&)>;
LogSink setLogSink(LogSink sink);

// Keeps the error lines logged while it lives (handing every line on to the sink before it), so a
// caller can show the reason a load failed, not only log it.
class LogErrorCapture {
 public:
  LogErrorCapture();
  ~LogErrorCapture();
  LogErrorCapture(const LogErrorCapture&) = delete;
  LogErrorCapture& operator=(const LogErrorCapture&) = delete;
  // The first error line logged since the capture began ("" when none).
  const std::string& firstError() const { return m_first; }

 private:
  LogSink m_previous;
  std::string m_first;
};

// Reports a failed assertion with where it failed; it logs and lets the caller carry on.
void reportAssert(const char* file, const char* function, int line, const char* what);

}  // namespace engine

#define LOG_DEBUG(...) ::engine::logLine(::engine::LogLevel::Debug, __VA_ARGS__)
#define LOG_INFO(...) ::engine::logLine(::engine::LogLevel::Info, __VA_ARGS__)
#define LOG_WARN(...) ::engine::logLine(::engine::LogLevel::Warn, __VA_ARGS__)
#define LOG_ERROR(...) ::engine::logLine(::engine::LogLevel::Error, __VA_ARGS__)

// A check that logs file, function and line at error level when it fails; evaluates to the condition.
#define ENGINE_ASSERT(cond, what) \
  ((cond) ? true : (::engine::reportAssert(__FILE__, __func__, __LINE__, what), false))
