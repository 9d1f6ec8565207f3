// LogCapture: the engine's log lines kept while it lives, for tests that check what was logged.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace testsupport {

// Every line logged at or above a level while it lives.
class LogCapture {
 public:
  explicit LogCapture(engine::LogLevel from = engine::LogLevel::Debug) {
    m_previous = engine::logThreshold();
    engine::setLogThreshold(engine::LogLevel::Debug);
    engine::setLogSink([this, from](engine::LogLevel level, const std::string& line) {
      if (level >= from) lines.push_back(line);
    });
  }
  ~LogCapture() {
    engine::setLogSink(nullptr);
    engine::setLogThreshold(m_previous);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // How many lines start with the text.
  int count(const std::string& start) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
  }
  bool mentions(const std::string& text) const {
    for (const std::string& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::string all() const {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
  }

  std::vector<std::string> lines;

 private:
  engine::LogLevel m_previous;
};

}  // namespace testsupport
