// MixerLibrary: SDL2_mixer opened through SharedLibrary on the desktop, linked in the browser.
#include "MixerLibrary.h"

#ifndef __EMSCRIPTEN__
#include "engine/SharedLibrary.h"
#endif

namespace engine {

#ifdef __EMSCRIPTEN__

const MixerLibrary& mixerLibrary() {
  static const MixerLibrary mix = [] {
    MixerLibrary linked;
#define LUMORA_MIXER_LINKED(entry, mixName) linked.entry = &mixName;
    LUMORA_MIXER_FUNCTIONS(LUMORA_MIXER_LINKED)
#undef LUMORA_MIXER_LINKED
    return linked;
  }();
  return mix;
}

#else

namespace {

// The file the dynamic loader knows SDL2_mixer 2 by (its soname).
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

}  // namespace

MixerLibrary openMixerLibrary(const char* fileName) {
  auto library = std::make_shared<SharedLibrary>(fileName);
  MixerLibrary mix;
  bool complete = true;
#define LUMORA_MIXER_TAKEN(entry, mixName)                                  \
  mix.entry = library->function<decltype(mix.entry)>(#mixName);            \
  complete = complete && mix.entry != nullptr;
  LUMORA_MIXER_FUNCTIONS(LUMORA_MIXER_TAKEN)
#undef LUMORA_MIXER_TAKEN
  if (!complete) {
    MixerLibrary none;  // a table with some functions is no more usable than one with none
    none.unusable = "the sound mixer is missing: " + library->error();
    return none;
  }
  mix.library = std::move(library);
  return mix;
}

const MixerLibrary& mixerLibrary() {
  // Never destroyed, so never closed: the mixer's audio thread may still run while the process exits.
  static const MixerLibrary* const mix = new MixerLibrary(openMixerLibrary(kMixerLibrary));
  return *mix;
}

#endif

}  // namespace engine
