// Audio: SDL2_mixer playback, the silent fallback and the record of requests.
#include "engine/Audio.h"

#include <SDL.h>

#include <cmath>

#include "engine/AssetPacks.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "MixerLibrary.h"

namespace engine {
namespace {

// Plays music and effects through SDL2_mixer and goes on answering when there is no usable device.
// open() settles the state as Open or Silent, and only close() or runSilent() moves it on from
// there. A request turns its file name into a full path, which is the key of two caches of decoded
// sounds, and then plays from the cache. Silent requests still check the file, hand out effect ids
// and follow the music state, so callers see the same answers either way. Cached sounds belong to
// the mixer, so they must be freed while it is still open.
constexpr int kMixChannels = 32;  // a long cascade pops many effects at once
constexpr int kSampleRate = 44100;
constexpr int kChunkSamples = 1024;

float clampVolume(float volume) {
  if (!(volume > 0.0f)) return 0.0f;  // also catches NaN
  return volume < 1.0f ? volume : 1.0f;
}

int mixerVolume(float volume) { return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)); }

// The mixer's functions; only called once open() found them all.
const MixerLibrary& mix() { return mixerLibrary(); }

}  // namespace

Audio& Audio::getInstance() {
  static Audio audio;
  return audio;
}

Audio::~Audio() {
  // Destroying a thread that is still joinable would end the program, so the loader is joined
  // whatever the state.
  if (m_loader.joinable()) m_loader.join();
  // After the host's SDL_Quit the mixer can no longer be closed cleanly; leave it to the exit.
  if (m_state == State::Open && SDL_WasInit(SDL_INIT_AUDIO)) close();
}

void Audio::prepareInBackground() {
#ifndef __EMSCRIPTEN__  // the browser's mixer is linked in, and its build has no threads
  // The joinable test also protects the assignment below: giving a new thread to one still
  // joinable terminates the program.
  if (m_state == State::Silent || m_loader.joinable()) return;
  m_loader = std::thread([] { mixerLibrary(); });
#endif
}

bool Audio::open() {
  if (m_state != State::Closed) return m_state == State::Open;
  if (m_loader.joinable()) m_loader.join();  // the first sound waits for a load still under way
  if (const std::string& missing = mix().unusable; !missing.empty()) {
    LOG_ERROR("Audio: %s; running silent", missing.c_str());
    m_state = State::Silent;
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LOG_WARN("Audio: no audio device (%s); running silent", SDL_GetError());
    m_state = State::Silent;
    return false;
  }
  mix().init(MIX_INIT_MP3 | MIX_INIT_OGG);
  if (mix().openAudio(kSampleRate, MIX_DEFAULT_FORMAT, 2, kChunkSamples) != 0) {
    LOG_WARN("Audio: cannot open the audio device (%s); running silent", Mix_GetError());
    // Failure undoes the two steps that had succeeded, in reverse order, because close() releases
    // nothing unless the state is Open.
    mix().quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_state = State::Silent;
    return false;
  }
  // One slot per channel the mixer really granted, which bounds every later channel lookup. 0
  // marks a channel that has played nothing yet, as real ids are above 0.
  m_channelEffectIds.assign(static_cast<size_t>(mix().allocateChannels(kMixChannels)), 0);
  m_state = State::Open;
  // Volumes set before the device opened were only stored, so they reach the mixer here.
  applyVolumes();
  LOG_INFO("Audio: playing through the \"%s\" driver", SDL_GetCurrentAudioDriver());
  return true;
}

// Also leaves the Silent state, after which open() may try the device again. The caches and the
// mixer are touched only when it was Open.
void Audio::close() {
  if (m_state == State::Open) {
    mix().haltMusic();
    mix().haltChannel(-1);
    // The channels and the music are halted first so that nothing is playing from the memory freed
    // here, and the mixer is closed only afterwards.
    freeCaches();
    mix().closeAudio();
    mix().quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  m_state = State::Closed;
  m_musicState = MusicState::Stopped;
  m_channelEffectIds.clear();
}

void Audio::runSilent() {
  // This order matters: close() releases the device only while the state is still Open, and it
  // ends by setting Closed, which the next line replaces.
  close();
  m_state = State::Silent;
}

std::string Audio::fullPathOf(const std::string& file) const {
  const FileUtils& files = FileUtils::getInstance();
  if (file.empty()) return {};
  // A remembered path holds only while the asset root, the search paths and the looked-up name are
  // what they were when it was found; a change in any of them searches again.
  const auto known = m_found.find(file);
  if (known != m_found.end() && known->second.root == files.getAssetRoot() &&
      known->second.searchPaths == files.getSearchPaths() && known->second.lookedUp == files.lookupFilename(file)) {
    return known->second.path;
  }
  std::string path = files.findFile(file);
  // Only successes are remembered, so a file that appears later is found by the next request.
  if (!path.empty())
    m_found[file] = {files.getAssetRoot(), files.getSearchPaths(), files.lookupFilename(file), path};
  return path;
}

std::string Audio::resolve(const std::string& file) const {
  std::string path = fullPathOf(file);
  // A sound still on its way (a web page fetches them after it starts) is skipped, not a fault.
  if (path.empty() && assetsPending(file)) LOG_DEBUG("Audio: sound file \"%s\" not there yet", file.c_str());
  else if (path.empty()) LOG_ERROR("Audio: sound file \"%s\" not found", file.c_str());
  return path;
}

// The cache keeps ownership of the chunk. Keys are full paths, so two names that lead to one file
// share a chunk, and a failed decode is not stored, so the next request tries again.
Mix_Chunk* Audio::loadEffect(const std::string& path) {
  const auto cached = m_effects.find(path);
  if (cached != m_effects.end()) return cached->second;
  Mix_Chunk* chunk = mix().loadWav(path.c_str());
  if (!chunk) {
    LOG_ERROR("Audio: cannot decode sound effect \"%s\": %s", path.c_str(), Mix_GetError());
    return nullptr;
  }
  m_effects.emplace(path, chunk);
  return chunk;
}

_Mix_Music* Audio::loadMusic(const std::string& path) {
  const auto cached = m_music.find(path);
  if (cached != m_music.end()) return cached->second;
  Mix_Music* music = mix().loadMusic(path.c_str());
  if (!music) {
    LOG_ERROR("Audio: cannot decode music \"%s\": %s", path.c_str(), Mix_GetError());
    return nullptr;
  }
  m_music.emplace(path, music);
  return music;
}

bool Audio::locate(const std::string& file) { return !resolve(file).empty(); }

bool Audio::preloadMusic(const std::string& file) {
  const std::string path = resolve(file);
  if (path.empty()) return false;
  // Without a device nothing can be decoded, so finding the file counts as success.
  return !deviceReady() || loadMusic(path) != nullptr;
}

void Audio::playMusic(const std::string& file, bool loop) {
  note(AudioEventKind::PlayMusic, file, loop);
  // Numbers each request so that a late arrival can tell whether it is still wanted. If song A
  // waits as request 1 and song B is asked for as request 2, A's callback finds 1 != 2 and does
  // nothing.
  const unsigned request = ++m_musicRequest;
  m_musicState = startMusic(file, loop) ? MusicState::Playing : MusicState::Stopped;
  // Music still on its way starts when it arrives, unless other music or silence was asked for since.
  if (m_musicState == MusicState::Stopped && assetsPending(file)) {
    whenAssetsArrived(file, [this, file, loop, request] {
      if (request == m_musicRequest && startMusic(file, loop)) m_musicState = MusicState::Playing;
    });
  }
}

bool Audio::startMusic(const std::string& file, bool loop) {
  const bool device = deviceReady();
  if (device) mix().haltMusic();  // the new request replaces the old music even if it fails
  const std::string path = resolve(file);
  if (path.empty()) return false;
  if (!device) return true;
  Mix_Music* music = loadMusic(path);
  if (!music) return false;
  // Music takes a count of plays, with -1 for endless and 1 for once; playChannel() takes a count
  // of repeats, so its 0 also means once.
  if (mix().playMusic(music, loop ? -1 : 1) != 0) {
    LOG_ERROR("Audio: cannot play music \"%s\": %s", path.c_str(), Mix_GetError());
    return false;
  }
  return true;
}

void Audio::stopMusic() {
  note(AudioEventKind::StopMusic);
  // Makes any music still waiting for its file outdated, so it cannot start after this stop.
  ++m_musicRequest;
  if (m_state == State::Open) mix().haltMusic();
  m_musicState = MusicState::Stopped;
}

void Audio::pauseMusic() {
  note(AudioEventKind::PauseMusic);
  if (m_musicState != MusicState::Playing) return;
  if (m_state == State::Open) mix().pauseMusic();
  m_musicState = MusicState::Paused;
}

void Audio::resumeMusic() {
  note(AudioEventKind::ResumeMusic);
  if (m_musicState != MusicState::Paused) return;
  if (m_state == State::Open) mix().resumeMusic();
  m_musicState = MusicState::Playing;
}

bool Audio::isMusicPlaying() const {
  if (m_musicState != MusicState::Playing) return false;
  // Music that is not looped ends by itself without changing m_musicState, so an open mixer is
  // asked as well. Without one the state alone answers.
  return m_state != State::Open || (mix().playingMusic() != 0 && mix().pausedMusic() == 0);
}

void Audio::setMusicVolume(float volume) {
  m_musicVolume = clampVolume(volume);
  if (m_state == State::Open) applyVolumes();
}

bool Audio::preloadEffect(const std::string& file) {
  const std::string path = resolve(file);
  if (path.empty()) return false;
  return !deviceReady() || loadEffect(path) != nullptr;
}

void Audio::unloadEffect(const std::string& file) {
  // Uses fullPathOf() and not resolve(), so unloading a file that cannot be found logs no error.
  const auto cached = m_effects.find(fullPathOf(file));
  if (cached == m_effects.end()) return;
  mix().freeChunk(cached->second);  // halts the channels still playing it
  m_effects.erase(cached);
}

int Audio::playEffect(const std::string& file) {
  // Started before it is noted, so the record carries the id; a failed start is recorded with id
  // 0.
  const int effectId = startEffect(file);
  note(AudioEventKind::PlayEffect, file, false, effectId);
  return effectId;
}

int Audio::startEffect(const std::string& file) {
  const bool device = deviceReady();
  const std::string path = resolve(file);
  if (path.empty()) return 0;
  if (!device) return m_nextEffectId++;
  Mix_Chunk* chunk = loadEffect(path);
  if (!chunk) return 0;
  const int channel = mix().playChannel(-1, chunk, 0);
  if (channel < 0 || static_cast<size_t>(channel) >= m_channelEffectIds.size()) {
    LOG_WARN("Audio: no free channel for \"%s\"", file.c_str());
    return 0;
  }
  // Replaces the id of whatever used this channel before, so that older id is no longer found.
  m_channelEffectIds[static_cast<size_t>(channel)] = m_nextEffectId;
  return m_nextEffectId++;
}

int Audio::channelOf(int effectId) const {
  if (m_state != State::Open || effectId <= 0) return -1;
  for (size_t channel = 0; channel < m_channelEffectIds.size(); ++channel) {
    const int mixChannel = static_cast<int>(channel);
    // Ids stay in the table after their sound ends, so a match counts only while the channel is
    // busy. A paused channel still counts as playing.
    if (m_channelEffectIds[channel] == effectId && mix().playing(mixChannel)) return mixChannel;
  }
  return -1;
}

void Audio::stopEffect(int effectId) {
  note(AudioEventKind::StopEffect, {}, false, effectId);
  const int channel = channelOf(effectId);
  if (channel >= 0) mix().haltChannel(channel);
}

bool Audio::isEffectPlaying(int effectId) const { return channelOf(effectId) >= 0; }

void Audio::pauseAllEffects() {
  note(AudioEventKind::PauseAllEffects);
  if (m_state == State::Open) mix().pause(-1);
}

void Audio::resumeAllEffects() {
  note(AudioEventKind::ResumeAllEffects);
  if (m_state == State::Open) mix().resume(-1);
}

void Audio::stopAllEffects() {
  note(AudioEventKind::StopAllEffects);
  if (m_state == State::Open) mix().haltChannel(-1);
}

void Audio::setEffectsVolume(float volume) {
  m_effectsVolume = clampVolume(volume);
  if (m_state == State::Open) applyVolumes();
}

void Audio::keepRecord(bool on) {
  m_keepsRecord = on;
  if (!on) m_record.clear();
}

void Audio::note(AudioEventKind kind, const std::string& file, bool loop, int effectId) {
  if (m_keepsRecord) m_record.push_back({kind, file, loop, effectId});
}

// Lists the requested files in order, with repeats and failed starts included.
std::vector<std::string> Audio::recordedEffects() const {
  std::vector<std::string> files;
  for (const AudioEvent& event : m_record) {
    if (event.kind == AudioEventKind::PlayEffect) files.push_back(event.file);
  }
  return files;
}

void Audio::applyVolumes() const {
  // Needs an open mixer, which the callers make sure of; -1 below means every channel.
  mix().volumeMusic(mixerVolume(m_musicVolume));
  mix().volume(-1, mixerVolume(m_effectsVolume));
}

void Audio::freeCaches() {
  for (auto& [path, music] : m_music) mix().freeMusic(music);
  for (auto& [path, chunk] : m_effects) mix().freeChunk(chunk);
  m_music.clear();
  m_effects.clear();
}

}  // namespace engine
