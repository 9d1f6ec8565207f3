// Helpers for the files and settings tests: a scratch folder, an environment override, a log capture.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace files_test {

// A fresh folder under the system temp dir, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumora-files-XXXXXX").string();
    m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(m_path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// Sets (or, with nullopt, unsets) one environment variable until the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    apply(value);
  }
  ~ScopedEnv() { apply(m_old); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void apply(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(m_name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(m_name.c_str());
    }
  }
  std::string m_name;
  std::optional<std::string> m_old;
};

// Collects the error lines logged while it lives.
class ErrorLog {
 public:
  ErrorLog() {
    engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
      if (level == engine::LogLevel::Error) m_lines.push_back(line);
    });
  }
  ~ErrorLog() { engine::setLogSink(nullptr); }
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;

  const std::vector<std::string>& lines() const { return m_lines; }
  bool mentions(const std::string& text) const {
    for (const std::string& line : m_lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  std::vector<std::string> m_lines;
};

// A disk with room for `room` more bytes of the store's write-ahead log (none by default): the file
// size limit makes every write past it fail as a full disk does, until the scope ends. The log only
// grows while a test runs (it is emptied at a checkpoint: a new file's first commit, then only after
// far more writes than a test makes), so `room` decides exactly how many commits still land; one
// commit of a few small values is one page. An empty log gets its header first, which is given too.
class ScopedFullDisk {
 public:
  static constexpr size_t kOneCommit = 4096 + 24;  // a page and its frame header
  static constexpr size_t kLogHeader = 32;         // what an empty log starts with

  explicit ScopedFullDisk(const std::string& storePath, size_t room = 0) {
    std::error_code ec;
    const uintmax_t logSize = std::filesystem::file_size(storePath + "-wal", ec);
    ::getrlimit(RLIMIT_FSIZE, &m_before);
    m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_before;
    const uintmax_t header = ec || logSize == 0 ? kLogHeader : 0;
    limit.rlim_cur = static_cast<rlim_t>((ec ? 0 : logSize) + (room > 0 ? header + room : 0));
    m_applied = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~ScopedFullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &m_before);
    ::signal(SIGXFSZ, m_oldHandler);
  }
  ScopedFullDisk(const ScopedFullDisk&) = delete;
  ScopedFullDisk& operator=(const ScopedFullDisk&) = delete;

  // False when the limit could not be set (the test cannot play a full disk then).
  bool applied() const { return m_applied; }

 private:
  rlimit m_before{};
  sighandler_t m_oldHandler = SIG_DFL;
  bool m_applied = false;
};

inline void writeFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace files_test
