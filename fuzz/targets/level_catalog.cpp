// Fuzz target: the stage catalogue "share/stage.xml" read into level records.
#include <vector>

#include "FuzzSupport.h"
#include "progress/LevelCatalog.h"

LUMORA_FUZZ_TARGET {
  fuzzsupport::setUpOnce();
  std::vector<LevelItem*> levels;
  LevelCatalog::parse(fuzzsupport::textOf(data, size), levels, "fuzz.xml");
  for (LevelItem* level : levels) delete level;
  return 0;
}
