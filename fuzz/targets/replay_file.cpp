// Fuzz target: a replay file read from memory, as `lumora --replay` reads one from a bug report.
// A refusal is one line saying why; what is read keeps its steps in order and within bounds.
#include <cstdlib>

#include "FuzzSupport.h"
#include "runners/ReplayFile.h"

LUMORA_FUZZ_TARGET {
  std::string error;
  const std::string text = fuzzsupport::textOf(data, size);
  const std::optional<replay::Recording> recording = replay::parse(text, error);
  if (!recording) {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  int64_t last = 0;
  for (const replay::Event& event : recording->events) {
    if (event.frame < last || event.frame > replay::kLastFrame) std::abort();
    last = event.frame;
  }
  if (recording->lastFrame() < 0 || recording->lastFrame() > replay::kLastFrame) std::abort();
  return 0;
}
