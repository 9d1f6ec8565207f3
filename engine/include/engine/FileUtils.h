// FileUtils: where assets and the player's files are found — asset root, search paths, file-name lookup.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {

// One per process, used from the main thread. Asset names are trusted; a name that is not found is a
// logged error and an empty result, never a crash.
class FileUtils {
 public:
  // The process-wide instance; its asset root starts at the source tree's assets folder.
  static FileUtils& getInstance();

  // Picks the asset root: cliAssets when non-empty, else $LUMORA_ASSETS, else an "assets" folder next to
  // the executable (argv0, or /proc/self/exe when argv0 has no directory), else the source tree's assets.
  static std::string resolveAssetRoot(const std::string& cliAssets, const char* argv0);

  // The folder relative search paths and relative names hang from; stored with a trailing '/'.
  void setAssetRoot(const std::string& root);
  const std::string& getAssetRoot() const;

  // Replaces the ordered search paths; a relative path is taken under the asset root. The asset root
  // itself is always searched last, so names like "share/stage.xml" resolve whatever the paths are.
  void setSearchPaths(std::vector<std::string> paths);
  // Adds one search path at the end, or at the front when front is true; a path already present is not doubled.
  void addSearchPath(const std::string& path, bool front = false);
  // The search paths as given (each with a trailing '/').
  const std::vector<std::string>& getSearchPaths() const;

  // Loads a file-name lookup table (a plist dict "filenames": name -> replacement, with "metadata"
  // "version" 1). Replaces the current table on success; on any fault keeps it and returns false.
  bool loadFilenameLookupFile(const std::string& name);
  // Sets the lookup table directly (name -> replacement).
  void setFilenameLookupDictionary(std::map<std::string, std::string> table);
  // The lookup table in use.
  const std::map<std::string, std::string>& getFilenameLookupDictionary() const;
  // The replacement for name, or name itself when the table has none. Applied once, never chained.
  std::string lookupFilename(const std::string& name) const;

  // The absolute path of name after lookup: an absolute name as is when it exists, else the first
  // search path holding it. "" and a logged error when nothing holds it.
  std::string fullPathForFilename(const std::string& name) const;
  // Whether name resolves to an existing regular file (no error logged when it does not).
  bool isFileExist(const std::string& name) const;
  // Counts the changes of what names resolve through (asset root, search paths, lookup table), so a
  // caller may keep what it found while this stays the same.
  uint64_t searchGeneration() const { return m_searchGeneration; }
  // The absolute path of name as fullPathForFilename finds it, or "" with nothing logged.
  std::string findFile(const std::string& name) const { return locate(name); }

  // Reads the whole file into out; false and a logged error when it cannot be found or read.
  bool getContents(const std::string& name, std::string& out) const;
  // The whole file as text; empty when it cannot be read.
  std::string getStringFromFile(const std::string& name) const;
  // The whole file as bytes; empty when it cannot be read.
  std::vector<uint8_t> getDataFromFile(const std::string& name) const;

  // Whether a name that one asset file gives for another (a map's tile set, a sheet's texture, a
  // font's page, a layout's picture) stays inside the folder it is looked up from: relative, and
  // no ".." step climbing above that folder. Any other is refused with a logged error naming
  // `file` and `field`, so no asset can reach files outside the asset folders.
  static bool isContainedName(const std::string& name, const std::string& file, const char* field);

  // Writes data to an absolute path all at once: a reader sees the old file or the new one, never half.
  // False and a logged error on failure (the old file is then left as it was).
  bool writeStringToFile(const std::string& data, const std::string& fullPath) const;

  // The per-user data folder with a trailing '/', created on first use: the path set by
  // setWritablePath, else $XDG_DATA_HOME/lumora/, else ~/.local/share/lumora/.
  std::string getWritablePath() const;
  // Overrides the data folder (the host's --data-dir); an empty path restores the default.
  void setWritablePath(const std::string& path);

 private:
  FileUtils();

  std::string searchDirectory(const std::string& path) const;
  std::string findInSearchPaths(const std::string& name) const;
  std::string locate(const std::string& name) const;

  std::string m_assetRoot;
  std::vector<std::string> m_searchPaths;
  std::map<std::string, std::string> m_lookup;
  std::string m_writablePath;
  uint64_t m_searchGeneration = 0;
};

}  // namespace engine
