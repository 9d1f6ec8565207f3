// ShareTexts: line splitting of the share text file.
#include "progress/ShareTexts.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "progress/GameData.h"

// Cuts the share text into lines and puts them into GameData's list, which is filled only when a
// call finds it empty.
std::vector<std::string> ShareTexts::split(const std::string& contents) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < contents.size()) {
    size_t end = contents.find('\n', start);
    const bool terminated = end != std::string::npos;
    // A last line without a line feed runs to the end of the text and keeps its carriage return:
    // "a\r\nb\r" gives "a" and "b\r".
    if (!terminated) end = contents.size();
    size_t length = end - start;
    if (terminated && length > 0 && contents[end - 1] == '\r') --length;
    lines.push_back(contents.substr(start, length));
    start = end + 1;
  }
  return lines;
}

size_t ShareTexts::loadOnce() {
  std::vector<std::string>& texts = GameData::getInstance()->shareTexts;
  // An empty file leaves the list empty, so a later call reads it again.
  if (!texts.empty()) return texts.size();
  std::string contents;
  if (!engine::FileUtils::getInstance().getContents(kFileName, contents)) {
    LOG_ERROR("%s: the share texts cannot be read; sharing offers no text", kFileName);
    return 0;
  }
  texts = split(contents);
  return texts.size();
}
