// LocalizedTextTable: the line rules of the localized text files.
#include "services/LocalizedTextTable.h"

#include <string_view>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

// Turns a localized text file into a key-to-text map and serves lookups from it. ensureLoaded
// picks the file by language, reads it whole and hands it to parse, which splits it into lines,
// cuts each at '=' and peels blanks, quotes and semicolons with the helpers here. The helpers work
// on views into the contents, so nothing is copied until an entry is stored.
std::string_view trimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string_view stripLeading(std::string_view text, char c) {
  while (!text.empty() && text.front() == c) text.remove_prefix(1);
  return text;
}

std::string_view stripTrailing(std::string_view text, char c) {
  while (!text.empty() && text.back() == c) text.remove_suffix(1);
  return text;
}

// Backslash followed by 'n' becomes a line feed, scanning left to right.
std::string expandLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The file's lines: a carriage return before a line feed is dropped, and one final line feed ends the
// last line rather than starting an empty one.
std::vector<std::string_view> splitLines(std::string_view contents) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < contents.size()) {
    const size_t end = contents.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(contents.substr(start));
      break;
    }
    std::string_view line = contents.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::string LocalizedTextTable::fileNameFor(const std::string& language) {
  return language == "zh" ? kChineseFile : kEnglishFile;
}

LocalizedTextTable::Table LocalizedTextTable::parse(const std::string& contents) {
  Table table;
  for (std::string_view line : splitLines(contents)) {
    if (line.find("/*") != std::string_view::npos || line.find("////") != std::string_view::npos) continue;
    // The first '=' splits the line, so a=b=c gives the key a and the text b=c.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view key = trimBlanks(line.substr(0, equals));
    std::string_view text = trimBlanks(line.substr(equals + 1));
    key = stripTrailing(stripLeading(key, '"'), '"');
    // The order matters: "Hi"; loses its leading quote, then the semicolon, and only then is the
    // closing quote last and removable. In "Wait;" the semicolon sits inside the quotes and
    // survives.
    text = stripTrailing(stripTrailing(stripLeading(text, '"'), ';'), '"');
    table.emplace(std::string(key), expandLineBreaks(text));
  }
  return table;
}

LocalizedTextTable& LocalizedTextTable::shared() {
  // Allocated once and never deleted, so references to it stay valid even while other statics are
  // destroyed at exit.
  static LocalizedTextTable* const table = new LocalizedTextTable();
  return *table;
}

bool LocalizedTextTable::ensureLoaded(const std::string& language) {
  // Once entries are held the language is ignored; another language takes effect only after
  // clear().
  if (!m_table.empty()) return true;
  const std::string name = kFolder + fileNameFor(language);
  engine::FileUtils& files = engine::FileUtils::getInstance();
  std::string contents;
  const bool read = files.isFileExist(name) && files.getContents(name, contents);
  if (read) m_table = parse(contents);
  // insert reports true only for a name not seen before, which limits the log to one line per
  // file.
  if (m_table.empty() && m_reportedMissing.insert(name).second) {
    LOG_ERROR("%s: %s; texts show their keys", name.c_str(), read ? "holds no text" : "cannot be read");
  }
  return !m_table.empty();
}

// The pointer leads into the map, so it must not be kept across clear().
const std::string* LocalizedTextTable::find(const std::string& key) const {
  auto it = m_table.find(key);
  return it == m_table.end() ? nullptr : &it->second;
}

void LocalizedTextTable::clear() {
  m_table.clear();
  m_reportedMissing.clear();
}
