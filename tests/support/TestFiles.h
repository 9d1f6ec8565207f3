// TestFiles: the small file and process helpers the suites share — a whole file as text, a fresh
// folder for one test, and the exit status of a shell command.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

// The whole file as bytes; "" when it cannot be read.
inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// An empty folder at `path`: whatever a run before left there is removed first.
inline std::string freshDir(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
  std::filesystem::create_directories(path, ignored);
  return path;
}

// The scratch folders this process made. They are removed when the process ends, unless a test
// failed: then they stay for a look, and their paths are printed. (ctest runs each test in a process
// of its own, so a folder named after the process id would otherwise pile up run after run.)
class ScratchFolders {
 public:
  static ScratchFolders& instance() {
    static ScratchFolders folders;
    return folders;
  }
  void add(const std::string& path) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_paths.push_back(path);
  }
  ~ScratchFolders() {
    // The test framework's singleton was made before the first folder (a test asked for it), so it
    // outlives this one.
    const bool keep = testing::UnitTest::GetInstance()->Failed();
    for (const std::string& path : m_paths) {
      if (keep) {
        std::fprintf(stderr, "scratch folder kept after a failure: %s\n", path.c_str());
      } else {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
      }
    }
  }

 private:
  ScratchFolders() = default;
  std::mutex m_mutex;
  std::vector<std::string> m_paths;
};

// A fresh folder `name` in the temporary folder, of this process alone: suites of other checkouts
// running the same test at the same time on this machine never share it. It is removed when the
// process ends (kept when a test failed).
inline std::string scratchDir(const std::string& name, const std::string& temporaryFolder = "/tmp") {
  const std::string path = freshDir(temporaryFolder + "/" + name + "_" + std::to_string(getpid()));
  ScratchFolders::instance().add(path);
  return path;
}

// The exit status of a command run by the shell; -1 when it did not exit normally.
inline int exitCodeOf(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
