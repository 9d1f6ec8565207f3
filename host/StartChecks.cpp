// StartChecks: the asset root and the first level, checked against the catalogue on disk.
#include "StartChecks.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "progress/LevelCatalog.h"

namespace host {
namespace {

// Two checks that answer true, or false with a printable reason, by looking at the catalogue file
// under the asset root. The folder check comes first in a run, because the level check reads the
// catalogue without testing that it opened. Both build the path the same way, with trailing
// slashes trimmed but a lone "/" kept.
std::string withoutSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string catalogPath(const std::string& root) { return withoutSlash(root) + "/" + LevelCatalog::kFileName; }

}  // namespace

bool checkAssetRoot(const std::string& root, std::string& error) {
  // With an error code the queries do not throw; a path that cannot be examined counts as absent.
  std::error_code ignored;
  if (!std::filesystem::is_directory(root, ignored)) {
    error = "the asset folder " + withoutSlash(root) + " does not exist (--assets names the folder that holds " +
            LevelCatalog::kFileName + ")";
    return false;
  }
  if (!std::filesystem::is_regular_file(catalogPath(root), ignored)) {
    error = "the asset folder " + withoutSlash(root) + " has no " + LevelCatalog::kFileName +
            " (--assets names the folder that holds it)";
    return false;
  }
  return true;
}

bool checkFirstLevel(const std::string& root, int level, std::string& error) {
  if (level == 0) return true;
  std::ifstream in(catalogPath(root), std::ios::binary);
  const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<LevelItem*> records;
  const int count = LevelCatalog::parse(xml, records, catalogPath(root));
  // Only the count matters here, and the records are the caller's to delete.
  for (LevelItem* record : records) delete record;
  // Record 0 stands before level 1; level N is record N.
  const int last = std::min(kLastPlayableLevel, count - 1);
  if (level >= 1 && level <= last) return true;
  error = "--level " + std::to_string(level) + " is not a level of the catalogue: choose 1.." + std::to_string(last);
  // With no record beyond record 0 the range would read "1..0", so this message replaces it.
  if (last < 1) error = "--level " + std::to_string(level) + ": the catalogue " + catalogPath(root) + " holds no level";
  return false;
}

}  // namespace host
