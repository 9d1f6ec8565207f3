// LevelCatalog: reads the stage catalogue "share/stage.xml" into LevelItem records.
#pragma once

#include <string>
#include <vector>

#include "progress/LevelItem.h"

class LevelCatalog {
 public:
  // The catalogue's asset name, resolved through the search paths.
  static constexpr const char* kFileName = "share/stage.xml";

  // Appends one record per record element of the document, in document order. A malformed record
  // (a missing element, too few list items, more than four collect targets) is skipped with a logged
  // error naming it; the others still load. Returns the number of records appended, or -1 (logged,
  // nothing appended) when the document cannot be parsed or has no root. `sourceName` names the
  // document in log lines. The caller owns the records appended.
  static int parse(const std::string& xml, std::vector<LevelItem*>& out, const std::string& sourceName = kFileName);

  // Reads the named file through FileUtils and parses it; -1 (logged) when it cannot be read.
  static int load(const std::string& fileName, std::vector<LevelItem*>& out);

  // Has GameData's catalogue read now rather than at its first use (it is read once, see
  // GameData::levels), for runs that want it in place before they start. Returns its length.
  static size_t loadOnce();

  // A decimal field by the C rules of atoi (leading blanks, optional sign, digits up to the first
  // other character, none gives 0), saturated to the 32-bit range instead of overflowing.
  static int32_t toInt(const char* text);
  // Splits a list on every comma; two commas in a row give an empty item, a comma at the end gives no
  // further item, and an empty text gives no item at all.
  static std::vector<std::string> splitList(const std::string& text);
};
