// Fuzz target: a host script (taps, drags, waits, screenshots) read into its steps.
#include "FuzzSupport.h"
#include "ScriptPlayer.h"

LUMORA_FUZZ_TARGET {
  fuzzsupport::setUpOnce();
  std::string error;
  std::unique_ptr<host::ScriptPlayer> player = host::ScriptPlayer::parse(fuzzsupport::textOf(data, size), error);
  if (!player) return 0;
  for (const host::ScriptStep& step : player->steps()) (void)step;
  return 0;
}
