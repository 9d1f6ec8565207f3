// FileUtils: names go through the lookup table once, then through each search path in order.
#include "engine/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "engine/Log.h"
#include "engine/StorageSync.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr int kLookupFileVersion = 1;

bool isRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// An empty path stays empty: adding the slash would turn "no folder" into "/", the root of the
// file system.
std::string withSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// Makes the path absolute against the current folder and folds ".." by text alone, so "/a/b/../c"
// becomes "/a/c/". If that fails the path is kept as given, still with a closing slash, so callers
// can append a name directly.
std::string absoluteFolder(const std::string& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  return withSlash(ec ? path : absolute.lexically_normal().string());
}

// Per the XDG base-directory rules a relative $XDG_DATA_HOME is ignored.
std::string defaultWritablePath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && isAbsolute(xdg)) return withSlash(xdg) + "lumora/";
  const char* home = std::getenv("HOME");
  if (home && *home) return withSlash(home) + ".local/share/lumora/";
  return "/tmp/lumora/";
}

std::string executableFolder(const char* argv0) {
  std::string exe;
  // An argv0 with a slash is a path, and a relative one holds only while the working folder is the
  // one the process started in. A bare name tells no folder, so the /proc link is read instead.
  if (argv0 && std::strchr(argv0, '/')) {
    exe = argv0;
  } else {
    std::error_code ec;
    exe = fs::read_symlink("/proc/self/exe", ec).string();
    if (ec) return "";
  }
  std::error_code ec;
  const fs::path absolute = fs::absolute(exe, ec);
  return ec ? "" : absolute.parent_path().string();
}

// An explicit choice is honoured even when it is wrong, but never silently.
std::string chosenRoot(const std::string& root, const char* origin) {
  if (!isDirectory(root)) LOG_ERROR("asset root '%s' (from %s) is not a folder", root.c_str(), origin);
  return absoluteFolder(root);
}

// The value is whatever element follows the first matching key, so callers check its type with
// isElement. A missing key, or one with nothing after it, gives null.
const tinyxml2::XMLElement* dictValue(const tinyxml2::XMLElement* dict, const char* key) {
  for (const tinyxml2::XMLElement* child = dict->FirstChildElement("key"); child;
       child = child->NextSiblingElement("key")) {
    const char* text = child->GetText();
    if (text && std::strcmp(text, key) == 0) return child->NextSiblingElement();
  }
  return nullptr;
}

bool isElement(const tinyxml2::XMLElement* element, const char* name) {
  return element && std::strcmp(element->Name(), name) == 0;
}

// Reads the "filenames" dict: alternating <key> and <string> elements.
bool readLookupTable(const tinyxml2::XMLElement* dict, const std::string& path,
                     std::map<std::string, std::string>& table) {
  for (const tinyxml2::XMLElement* key = dict->FirstChildElement(); key; key = key->NextSiblingElement()) {
    const tinyxml2::XMLElement* value = key->NextSiblingElement();
    if (!isElement(key, "key") || !isElement(value, "string")) {
      LOG_ERROR("file lookup '%s': line %d is not a <key> followed by a <string>", path.c_str(), key->GetLineNum());
      return false;
    }
    const char* from = key->GetText();
    const char* to = value->GetText();
    if (!from || !to) {
      LOG_ERROR("file lookup '%s': empty name at line %d", path.c_str(), key->GetLineNum());
      return false;
    }
    // A name listed twice keeps its last replacement.
    table[from] = to;
    // Steps onto the value, and the loop's own advance then moves past it to the next key.
    key = value;
  }
  return true;
}

bool hasLookupVersion(const tinyxml2::XMLElement* root, const std::string& path) {
  const tinyxml2::XMLElement* metadata = dictValue(root, "metadata");
  const tinyxml2::XMLElement* version = isElement(metadata, "dict") ? dictValue(metadata, "version") : nullptr;
  int number = 0;
  if (!isElement(version, "integer") || version->QueryIntText(&number) != tinyxml2::XML_SUCCESS ||
      number != kLookupFileVersion) {
    LOG_ERROR("file lookup '%s': metadata version is not %d", path.c_str(), kLookupFileVersion);
    return false;
  }
  return true;
}

}  // namespace

FileUtils& FileUtils::getInstance() {
  static FileUtils files;
  return files;
}

FileUtils::FileUtils() : m_assetRoot(absoluteFolder(LUMORA_SOURCE_ASSETS)) {}

// The first source that is set wins: command line, environment, "assets" beside the executable,
// then the built-in folder. The result is only returned; it takes effect through setAssetRoot.
std::string FileUtils::resolveAssetRoot(const std::string& cliAssets, const char* argv0) {
  if (!cliAssets.empty()) return chosenRoot(cliAssets, "--assets");
  if (const char* env = std::getenv("LUMORA_ASSETS"); env && *env) return chosenRoot(env, "LUMORA_ASSETS");
  const std::string exeFolder = executableFolder(argv0);
  if (!exeFolder.empty() && isDirectory(exeFolder + "/assets")) return absoluteFolder(exeFolder + "/assets");
  return absoluteFolder(LUMORA_SOURCE_ASSETS);
}

// Relative search paths are joined to the root at each search, so they follow the new root without
// being rebuilt. The generation goes up because the same name may now lead to another file.
void FileUtils::setAssetRoot(const std::string& root) {
  m_assetRoot = absoluteFolder(root);
  ++m_searchGeneration;
}

const std::string& FileUtils::getAssetRoot() const { return m_assetRoot; }

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
  m_searchPaths.clear();
  // Counted here as well because addSearchPath counts only real additions: an empty list would
  // otherwise clear the paths with the counter unchanged.
  ++m_searchGeneration;
  for (const std::string& path : paths) addSearchPath(path);
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
  const std::string entry = withSlash(path);
  // Compared with the slash added, so "ui" and "ui/" are one entry. A path already listed keeps
  // its place, even when front asks for the head of the list.
  if (std::find(m_searchPaths.begin(), m_searchPaths.end(), entry) != m_searchPaths.end()) return;
  ++m_searchGeneration;
  if (front) {
    m_searchPaths.insert(m_searchPaths.begin(), entry);
  } else {
    m_searchPaths.push_back(entry);
  }
}

const std::vector<std::string>& FileUtils::getSearchPaths() const { return m_searchPaths; }

bool FileUtils::loadFilenameLookupFile(const std::string& name) {
  std::string text;
  if (!getContents(name, text)) return false;
  const std::string path = fullPathForFilename(name);
  tinyxml2::XMLDocument doc;
  if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
    LOG_ERROR("file lookup '%s': not XML (%s)", path.c_str(), doc.ErrorStr());
    return false;
  }
  const tinyxml2::XMLElement* plist = doc.RootElement();
  const tinyxml2::XMLElement* root = isElement(plist, "plist") ? plist->FirstChildElement("dict") : nullptr;
  if (!root) {
    LOG_ERROR("file lookup '%s': no <plist><dict> at the top", path.c_str());
    return false;
  }
  if (!hasLookupVersion(root, path)) return false;
  const tinyxml2::XMLElement* filenames = dictValue(root, "filenames");
  if (!isElement(filenames, "dict")) {
    LOG_ERROR("file lookup '%s': no \"filenames\" dict", path.c_str());
    return false;
  }
  // Filled apart from m_lookup, so a file that turns out bad halfway leaves the present table in
  // force. A good one replaces it whole, without merging.
  std::map<std::string, std::string> table;
  if (!readLookupTable(filenames, path, table)) return false;
  m_lookup = std::move(table);
  ++m_searchGeneration;
  return true;
}

void FileUtils::setFilenameLookupDictionary(std::map<std::string, std::string> table) {
  m_lookup = std::move(table);
  ++m_searchGeneration;
}

const std::map<std::string, std::string>& FileUtils::getFilenameLookupDictionary() const { return m_lookup; }

// One step only: with a to b and b to c in the table, a gives b. A name without an entry comes
// back unchanged.
std::string FileUtils::lookupFilename(const std::string& name) const {
  const auto it = m_lookup.find(name);
  return it == m_lookup.end() ? name : it->second;
}

std::string FileUtils::searchDirectory(const std::string& path) const {
  return isAbsolute(path) ? path : m_assetRoot + path;
}

// Folders are tried in list order and the first regular file wins, with the asset root as the last
// resort. With root "/g/" and "ui/" listed, "x.png" is tried as "/g/ui/x.png", then "/g/x.png".
std::string FileUtils::findInSearchPaths(const std::string& name) const {
  for (const std::string& path : m_searchPaths) {
    const std::string candidate = searchDirectory(path) + name;
    if (isRegularFile(candidate)) return candidate;
  }
  const std::string inRoot = m_assetRoot + name;
  return isRegularFile(inRoot) ? inRoot : "";
}

// The name the lookup gives is the only one tried: a replacement that is missing is not found, rather
// than quietly falling back to the original file.
std::string FileUtils::locate(const std::string& name) const {
  if (name.empty()) return "";
  const std::string file = lookupFilename(name);
  if (file.empty()) return "";
  // Checked after the lookup, so a relative name may be replaced by an absolute path, which then
  // skips the search folders.
  if (isAbsolute(file)) return isRegularFile(file) ? file : "";
  return findInSearchPaths(file);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
  const std::string path = locate(name);
  if (path.empty()) {
    const std::string file = lookupFilename(name);
    if (file == name) {
      LOG_ERROR("file '%s' not found in any search path", name.c_str());
    } else {
      LOG_ERROR("file '%s' (looked up as '%s') not found in any search path", name.c_str(), file.c_str());
    }
  }
  return path;
}

// Goes through locate rather than fullPathForFilename, so asking about a missing file logs no
// error.
bool FileUtils::isFileExist(const std::string& name) const { return !locate(name).empty(); }

bool FileUtils::getContents(const std::string& name, std::string& out) const {
  const std::string path = fullPathForFilename(name);
  if (path.empty()) return false;
  // One read of the size the file has, rather than a stream taken a character at a time.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    LOG_ERROR("file '%s' cannot be opened: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  struct stat st;
  std::string text;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) text.resize(static_cast<size_t>(st.st_size));
  size_t have = 0;
  bool failed = false;
  char more[4096];  // what a file grown since fstat (or one reporting no size) still holds
  for (;;) {
    // Once the expected size is in, reads go to the spare buffer until one returns 0. A 10-byte
    // file takes two reads, 10 bytes and then 0; had it grown to 12, the second would bring 2 to
    // append and a third would end the loop.
    const bool probing = have == text.size();
    char* into = probing ? more : text.data() + have;
    const size_t room = probing ? sizeof more : text.size() - have;
    const ssize_t got = ::read(fd, into, room);
    // A signal interrupted the read before any data came, so it is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      failed = got < 0;
      break;
    }
    if (probing) text.append(more, static_cast<size_t>(got));
    have += static_cast<size_t>(got);
  }
  // Saved because close may overwrite errno before the message is built.
  const int readError = errno;
  ::close(fd);
  if (failed) {
    LOG_ERROR("file '%s' cannot be read: %s", path.c_str(), std::strerror(readError));
    return false;
  }
  // Cuts the unused tail when the file shrank after fstat and fewer bytes came than text was sized
  // for.
  text.resize(have);
  out = std::move(text);
  return true;
}

// An empty result means an empty file or a failure; only getContents tells them apart.
std::string FileUtils::getStringFromFile(const std::string& name) const {
  std::string text;
  getContents(name, text);
  return text;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
  std::string text;
  if (!getContents(name, text)) return {};
  return {text.begin(), text.end()};
}

// Written beside the target, flushed to disk, then renamed over it: rename is atomic on one file system.
bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const {
  const std::string temporary = fullPath + ".tmp";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    LOG_ERROR("file '%s' cannot be written: %s", fullPath.c_str(), std::strerror(errno));
    return false;
  }
  // Stops at the first failure. fflush must come before fsync, which covers only what has left the
  // stdio buffer.
  const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size() && std::fflush(file) == 0 &&
                       ::fsync(fileno(file)) == 0;
  const int writeError = errno;
  const bool closed = std::fclose(file) == 0;
  // The rename is reached only when writing and closing both worked, so a failure before it leaves
  // the old target in place and only the temporary file is removed.
  if (!written || !closed || std::rename(temporary.c_str(), fullPath.c_str()) != 0) {
    LOG_ERROR("file '%s' cannot be written: %s", fullPath.c_str(), std::strerror(written ? errno : writeError));
    std::remove(temporary.c_str());
    return false;
  }
  syncWritableFolder();
  return true;
}

// Judges by text alone, following the depth below the starting folder. "a/../b" goes 1, 0, 1 and
// passes; "a/../../b" goes 1, 0, -1 and fails there, whatever follows. Empty parts and "." leave
// the depth alone, so an empty name passes.
bool FileUtils::isContainedName(const std::string& name, const std::string& file, const char* field) {
  bool contained = !isAbsolute(name);
  int depth = 0;
  for (size_t start = 0; contained && start <= name.size();) {
    const size_t slash = std::min(name.find('/', start), name.size());
    const std::string_view part(name.data() + start, slash - start);
    if (part == "..") {
      contained = --depth >= 0;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = slash + 1;
  }
  if (!contained) {
    LOG_ERROR("file '%s': %s '%s' lies outside the asset folders (absolute, or climbing out with \"..\"); not opened",
              file.c_str(), field, name.c_str());
  }
  return contained;
}

// The path is returned even when the folder could not be made, so a caller learns of that only
// from its own write failing.
std::string FileUtils::getWritablePath() const {
  const std::string path = m_writablePath.empty() ? defaultWritablePath() : m_writablePath;
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) LOG_ERROR("writable folder '%s' cannot be made: %s", path.c_str(), ec.message().c_str());
  return path;
}

// An empty path brings the default back, worked out anew at each getWritablePath.
void FileUtils::setWritablePath(const std::string& path) { m_writablePath = path.empty() ? "" : absoluteFolder(path); }

}  // namespace engine
