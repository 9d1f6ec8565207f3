// MixerLibrary: the SDL2_mixer functions Audio calls, as one table of function pointers.
//
// On the desktop the mixer (and the twenty-odd decoder and sound-server libraries it pulls in) is
// opened when the first sound needs it, or by a worker that a window run starts at launch, so a
// run that never sounds (headless, the tools) never loads it. The browser build links the mixer
// into the program and gets the same table filled directly.
#pragma once

#include <SDL_mixer.h>

#include <memory>
#include <string>

namespace engine {

class SharedLibrary;

// Each entry: the table's name for it and the mixer's own function.
#define LUMORA_MIXER_FUNCTIONS(X)                                                                        \
  X(init, Mix_Init) X(quit, Mix_Quit) X(openAudio, Mix_OpenAudio) X(closeAudio, Mix_CloseAudio)          \
  X(allocateChannels, Mix_AllocateChannels) X(loadWav, Mix_LoadWAV) X(loadMusic, Mix_LoadMUS)             \
  X(freeChunk, Mix_FreeChunk) X(freeMusic, Mix_FreeMusic) X(playMusic, Mix_PlayMusic)                     \
  X(haltMusic, Mix_HaltMusic) X(pauseMusic, Mix_PauseMusic) X(resumeMusic, Mix_ResumeMusic)               \
  X(playingMusic, Mix_PlayingMusic) X(pausedMusic, Mix_PausedMusic) X(volumeMusic, Mix_VolumeMusic)       \
  X(playChannel, Mix_PlayChannel) X(haltChannel, Mix_HaltChannel) X(playing, Mix_Playing)                 \
  X(pause, Mix_Pause) X(resume, Mix_Resume) X(volume, Mix_Volume)

struct MixerLibrary {
#define LUMORA_MIXER_ENTRY(entry, mixName) decltype(&mixName) entry = nullptr;
  LUMORA_MIXER_FUNCTIONS(LUMORA_MIXER_ENTRY)
#undef LUMORA_MIXER_ENTRY
  // Why the mixer cannot be used ("" when every function above is there).
  std::string unusable;
  // The library the functions come from (none in the browser, where they are linked in).
  std::shared_ptr<const SharedLibrary> library;
};

// The process's mixer, opened by the first caller on any thread (a caller that comes while
// another opens it waits for that one). It stays open until the process ends.
const MixerLibrary& mixerLibrary();

#ifndef __EMSCRIPTEN__
// The mixer's functions from the library of that file name, open while the table lives;
// `unusable` names the library and what is missing when it cannot be opened or lacks a function.
MixerLibrary openMixerLibrary(const char* fileName);
#endif

}  // namespace engine
