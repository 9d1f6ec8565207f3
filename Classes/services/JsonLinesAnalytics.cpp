// JsonLinesAnalytics: jansson lines appended and flushed one by one.
#include "services/JsonLinesAnalytics.h"

#include <jansson.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/FileUtils.h"
#include "engine/JsonPtr.h"
#include "engine/Log.h"
#include "engine/StorageSync.h"
#include "progress/WallClock.h"

namespace {

using engine::JsonPtr;

// A JSON string, or null when the text is not valid UTF-8.
json_t* text(const std::string& value) { return json_stringn(value.data(), value.size()); }

json_t* toJson(const AnalyticsValue& value) {
  if (const auto* s = std::get_if<std::string>(&value)) return text(*s);
  if (const auto* n = std::get_if<int64_t>(&value)) return json_integer(*n);
  if (const auto* b = std::get_if<bool>(&value)) return json_boolean(*b);
  const auto& params = std::get<AnalyticsParams>(value);
  JsonPtr object(json_object());
  for (const auto& [key, entry] : params) {
    json_t* item = text(entry);
    if (!item || json_object_setn_new(object.get(), key.data(), key.size(), item) != 0) return nullptr;
  }
  return object.release();
}

}  // namespace

JsonLinesAnalytics::JsonLinesAnalytics(std::string path, long maxFileBytes, Flush flush)
    : m_path(std::move(path)), m_maxFileBytes(maxFileBytes), m_flush(flush) {
  if (m_path.empty()) m_path = engine::FileUtils::getInstance().getWritablePath() + kFileName;
  // Opened (made on a first launch) with the backend, so the first report does not wait on it; a file
  // that cannot be opened now is tried again, and reported, by the first report.
  m_file = std::fopen(m_path.c_str(), "ab");
}

JsonLinesAnalytics::~JsonLinesAnalytics() {
  if (m_file) std::fclose(m_file);
}

bool JsonLinesAnalytics::encode(const AnalyticsCall& call, int64_t time, std::string& line) {
  JsonPtr root(json_object());
  JsonPtr args(json_object());
  for (const auto& [name, value] : call.args) {
    json_t* item = toJson(value);
    if (!item || json_object_setn_new(args.get(), name.data(), name.size(), item) != 0) return false;
  }
  json_t* service = text(call.service);
  json_t* name = text(call.call);
  if (!service || !name) {
    json_decref(service);
    json_decref(name);
    return false;
  }
  json_object_set_new(root.get(), "time", json_integer(time));
  json_object_set_new(root.get(), "service", service);
  json_object_set_new(root.get(), "call", name);
  json_object_set_new(root.get(), "args", args.release());
  char* dumped = json_dumps(root.get(), JSON_COMPACT | JSON_PRESERVE_ORDER);
  if (!dumped) return false;
  line = dumped;
  std::free(dumped);
  return true;
}

void JsonLinesAnalytics::report(const AnalyticsCall& call) {
  std::string line;
  if (!encode(call, WallClock::now(), line)) {
    LOG_ERROR("analytics: %s dropped: a text in it is not UTF-8", call.call.c_str());
    return;
  }
  line += '\n';
  if (!m_file) m_file = std::fopen(m_path.c_str(), "ab");
  const bool written = m_file && std::fwrite(line.data(), 1, line.size(), m_file) == line.size() &&
                       (m_flush == Flush::Buffered || std::fflush(m_file) == 0);
  if (written) {
    m_reportedFailure = false;
    if (std::ftell(m_file) >= m_maxFileBytes) rotate();
    // Where the folder needs a step to last (a browser's storage), lines come in bursts: one copy for each.
    engine::syncWritableFolderSoon();
    return;
  }
  if (!m_reportedFailure) {
    LOG_ERROR("analytics: cannot append to %s (%s); reports are dropped", m_path.c_str(), std::strerror(errno));
    m_reportedFailure = true;
  }
  if (m_file) {
    std::fclose(m_file);
    m_file = nullptr;
  }
}

void JsonLinesAnalytics::rotate() {
  std::fclose(m_file);
  m_file = nullptr;
  const std::string aside = m_path + ".1";
  if (std::rename(m_path.c_str(), aside.c_str()) != 0) {
    LOG_ERROR("analytics: cannot set %s aside (%s); it keeps growing", m_path.c_str(), std::strerror(errno));
  }
}
