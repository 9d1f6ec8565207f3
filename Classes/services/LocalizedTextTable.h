// LocalizedTextTable: the process-wide key -> text table read from one localized text file.
#pragma once

#include <map>
#include <set>
#include <string>

// The file holds one entry per line, "key" = "text"; — the quotes, the blanks around '=' and the
// semicolon are optional. Lines with "/*" or "////" are comments; "\n" in a text is a line break.
// Main thread only.
class LocalizedTextTable {
 public:
  using Table = std::map<std::string, std::string>;

  // The text files: "share/local/" + "Localized_zh" or "Localized_en".
  static constexpr const char* kFolder = "share/local/";
  static constexpr const char* kChineseFile = "Localized_zh";
  static constexpr const char* kEnglishFile = "Localized_en";

  // The table's file name for a device language code: Chinese ("zh") or, for any other, English.
  static std::string fileNameFor(const std::string& language);

  // The entries of a text file's contents. Lines end at line feeds; a carriage return before a line
  // feed and one final line feed are not part of any line; an empty file gives an empty table. When a
  // key occurs twice the first entry stays.
  static Table parse(const std::string& contents);

  // The table the game uses.
  static LocalizedTextTable& shared();

  // Fills the table from the language's file while it is empty. A file that is missing, unreadable or
  // holds no entry leaves it empty (logged once per file name), so a later call tries again.
  // Returns whether the table holds entries.
  bool ensureLoaded(const std::string& language);
  // The text under key, or null when there is none.
  const std::string* find(const std::string& key) const;
  const Table& entries() const { return m_table; }
  bool empty() const { return m_table.empty(); }
  size_t size() const { return m_table.size(); }
  // Forgets the table so the next lookup loads again (tests and tools; the game never clears it).
  void clear();

 private:
  Table m_table;
  std::set<std::string> m_reportedMissing;
};
