// Fuzz target: a replay file (a recorded session as JSON lines) read whole, as a bug report
// handed to --replay would be.
#include "FuzzSupport.h"
#include "runners/ReplayFile.h"

LUMORA_FUZZ_TARGET {
  fuzzsupport::setUpOnce();
  std::string error;
  const std::optional<replay::Recording> recording = replay::parse(fuzzsupport::textOf(data, size), error);
  if (recording) recording->lastFrame();
  return 0;
}
