// LocalizedText: the lookup over the shared table in the device's language.
#include "services/LocalizedText.h"

#include "engine/Application.h"
#include "services/LocalizedTextTable.h"

// Both functions fill the shared table on demand before reading it, and an entry whose text is
// empty counts as missing, so its key is returned.
std::string LocalizedText(const std::string& key) {
  LocalizedTextTable& table = LocalizedTextTable::shared();
  table.ensureLoaded(engine::Application::getInstance().getCurrentLanguage());
  const std::string* text = table.find(key);
  return text && !text->empty() ? *text : key;
}

std::string AllLocalizedTexts() {
  LocalizedTextTable& table = LocalizedTextTable::shared();
  table.ensureLoaded(engine::Application::getInstance().getCurrentLanguage());
  std::string all;
  // Texts join in key order with nothing between them; repeated characters stay.
  for (const auto& [key, text] : table.entries()) all += text;
  return all;
}
