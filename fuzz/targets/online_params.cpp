// Fuzz target: the online parameters file (a JSON object of key -> string) read as the game reads
// it at start-up, and every value read back as a number and a switch.
#include "FuzzSupport.h"
#include "engine/FileUtils.h"
#include "services/OnlineParams.h"

LUMORA_FUZZ_TARGET {
  fuzzsupport::setUpOnce();
  engine::FileUtils::getInstance().writeStringToFile(fuzzsupport::textOf(data, size), OnlineParams::filePath());
  OnlineParams::reload();
  for (const auto& [key, value] : OnlineParams::values()) {
    OnlineParams::getInt(key);
    OnlineParams::isOn(key);
    OnlineParams::getConfigParams(key);
  }
  return 0;
}
