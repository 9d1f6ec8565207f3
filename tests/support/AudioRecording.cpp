// AudioRecording: the tests check what the game asked to hear, so the test binary keeps the audio
// record from its start (a game or a tool keeps none unless a reader asks).
#include "engine/Audio.h"

namespace {

[[maybe_unused]] const bool g_recordKept = [] {
  engine::Audio::getInstance().keepRecord(true);
  return true;
}();

}  // namespace
