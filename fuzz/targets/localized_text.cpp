// Fuzz target: a localized text file ("key" = "text"; lines) read into its table, and every text
// filled in as the screens fill their formats.
#include "FuzzSupport.h"
#include "services/LocalizedTextTable.h"
#include "services/TextFormat.h"

LUMORA_FUZZ_TARGET {
  fuzzsupport::setUpOnce();
  const LocalizedTextTable::Table table = LocalizedTextTable::parse(fuzzsupport::textOf(data, size));
  for (const auto& [key, text] : table) {
    formatText(text, {key, "12", "%s"});
    formatText(text, -2147483647 - 1);
  }
  return 0;
}
