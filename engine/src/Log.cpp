// Log: the one place diagnostic lines leave the process.
#include "engine/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace engine {
namespace {

// Formats printf-style lines, drops those below the threshold, writes the rest to stderr or the
// Android log and then hands them to one optional sink. One mutex covers both the output and the
// change of sink, so lines from different threads do not mix. The sink is called with that mutex
// held, so it must neither log nor set a sink itself.
std::mutex g_logMutex;
LogSink g_sink;

LogLevel initialThreshold() {
  const char* env = std::getenv("LUMORA_LOG");
  if (!env) return LogLevel::Info;
  if (!strcmp(env, "debug")) return LogLevel::Debug;
  if (!strcmp(env, "warn")) return LogLevel::Warn;
  if (!strcmp(env, "error")) return LogLevel::Error;
  return LogLevel::Info;
}

// The environment is read once, at start-up; after that only setLogThreshold changes the level.
LogLevel g_threshold = initialThreshold();

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warn";
    case LogLevel::Error: return "error";
  }
  return "?";
}

}  // namespace

void setLogThreshold(LogLevel level) { g_threshold = level; }
LogLevel logThreshold() { return g_threshold; }

// The swap leaves the old sink in the parameter, which is returned so that the caller can chain to
// it or restore it.
LogSink setLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(g_logMutex);
  std::swap(g_sink, sink);
  return sink;
}

LogErrorCapture::LogErrorCapture() {
  // Keeps only the first error but passes every line on. The sink captures this, so nested
  // captures must end in reverse order.
  m_previous = setLogSink([this](LogLevel level, const std::string& line) {
    if (level == LogLevel::Error && m_first.empty()) m_first = line;
    if (m_previous) m_previous(level, line);
  });
}

LogErrorCapture::~LogErrorCapture() { setLogSink(std::move(m_previous)); }

void logLineV(LogLevel level, const char* fmt, va_list args) {
  // Relies on the levels being declared in order of severity.
  if (level < g_threshold) return;
  // Longer lines are cut to 2047 characters.
  char buffer[2048];
  vsnprintf(buffer, sizeof buffer, fmt, args);
  std::lock_guard<std::mutex> lock(g_logMutex);
#ifdef __ANDROID__
  static const int prio[] = {ANDROID_LOG_DEBUG, ANDROID_LOG_INFO, ANDROID_LOG_WARN, ANDROID_LOG_ERROR};
  __android_log_write(prio[static_cast<int>(level)], "lumora", buffer);
#else
  std::fprintf(stderr, "[%s] %s\n", levelName(level), buffer);
#endif
  if (g_sink) g_sink(level, buffer);
}

void logLine(LogLevel level, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  logLineV(level, fmt, args);
  va_end(args);
}

void reportAssert(const char* file, const char* function, int line, const char* what) {
  logLine(LogLevel::Error, "assertion failed: %s (%s, %s, line %d)", what, file, function, line);
}

}  // namespace engine
