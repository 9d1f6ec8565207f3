// ShareTexts: the share text file "share/share.txt" split into GameData's `shareTexts`.
#pragma once

#include <string>
#include <vector>

class ShareTexts {
 public:
  static constexpr const char* kFileName = "share/share.txt";

  // One entry per line: an empty line gives an empty entry, a final line feed gives no extra entry,
  // and a carriage return before a line feed is not part of the text.
  static std::vector<std::string> split(const std::string& contents);

  // Fills GameData's `shareTexts` from "share/share.txt" only while the list is empty; a missing file
  // is a logged error and leaves the list empty. Returns the list's length afterwards.
  static size_t loadOnce();
};
