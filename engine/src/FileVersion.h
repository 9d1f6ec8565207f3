// FileVersion: what tells one version of a file on disk from another without reading it, for the
// loaders that keep what they parsed from a file (tile sets, particle descriptions).
#pragma once

#include <sys/stat.h>

#include <string>

namespace engine {

// A file replaced, rewritten or touched has another inode, size or change time.
struct FileVersion {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{}, changed{};

  bool operator==(const FileVersion& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

// The version of the file at a full path; false when it cannot be looked at.
inline bool versionOf(const std::string& path, FileVersion& version) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  version = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  return true;
}

}  // namespace engine
