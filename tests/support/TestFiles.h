// TestFiles: the small file and process helpers the suites share — a whole file as text, a fresh
// folder for one test, and the exit status of a shell command.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

// A fresh folder `name` in the temporary folder, of this process alone: suites of other checkouts
// running the same test at the same time on this machine never share it.
inline std::string scratchDir(const std::string& name, const std::string& temporaryFolder = "/tmp") {
  return freshDir(temporaryFolder + "/" + name + "_" + std::to_string(getpid()));
}

// The exit status of a command run by the shell; -1 when it did not exit normally.
inline int exitCodeOf(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
