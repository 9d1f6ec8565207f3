// Audio: background music and sound effects over SDL2_mixer, with a record of every request when asked.
//
// The device opens on first use, and with it the SDL2_mixer library, which a run that never
// sounds never loads. When the library is missing, there is no audio device or the mixer cannot
// open it, the game runs silent (with the reason logged): every call still behaves (ids, playing
// state, volumes) and is still recorded, nothing is heard. The dummy SDL driver opens normally and plays into nothing.
//
// File names are resolved through FileUtils (file-name lookup, then the search paths). A file that cannot be found or
// decoded is a logged error naming the file, never a crash, and the request is still
// recorded as asked: the record says what the game wanted to hear, not what was audible. The record
// is kept only once something that reads it asks for it (tests, the scenario runner): a long session
// or a bot run plays sounds without end, and nothing else reads them.
// Call on the main thread only.
#pragma once

#include <map>
#include <string>
#include <thread>
#include <vector>

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

enum class AudioEventKind {
  PlayMusic,         // file, loop
  StopMusic,
  PauseMusic,
  ResumeMusic,
  PlayEffect,        // file, effectId (0 when it could not play)
  StopEffect,        // effectId
  PauseAllEffects,
  ResumeAllEffects,
  StopAllEffects,
};

struct AudioEvent {
  AudioEventKind kind;
  std::string file;
  bool loop = false;
  int effectId = 0;

  bool operator==(const AudioEvent&) const = default;
};

class Audio {
 public:
  static Audio& getInstance();

  // Opens the device if that has not been tried since the last close; false: running silent
  // (also when the sound mixer library is missing: the reason is logged).
  bool open();
  // Loads the sound mixer library on a worker thread, so that the first sound need not wait for
  // it; does nothing when running silent. The device itself still opens with the first sound.
  void prepareInBackground();
  // Stops everything, frees the cached sounds and releases the device; the record stays.
  void close();
  // Runs silent until the next close(), opening no device: for runs nobody listens to (the bot).
  // Every call still behaves and is recorded, as with no device at all.
  void runSilent();
  // True when the last attempt to open the device failed, or runSilent() asked for silence.
  bool isSilent() const { return m_state == State::Silent; }

  // Loads music into the cache so that starting it later does not wait for the disk.
  bool preloadMusic(const std::string& file);
  // Starts music in place of whatever plays now; loop false plays it once.
  void playMusic(const std::string& file, bool loop = true);
  void stopMusic();
  void pauseMusic();
  void resumeMusic();
  // True while music is started, not paused, and (for music played once) not yet finished.
  bool isMusicPlaying() const;
  // Volumes run from 0 (mute) to 1 (full); values outside are clamped.
  void setMusicVolume(float volume);
  float musicVolume() const { return m_musicVolume; }

  // Finds a sound or music file ahead of its first play, so that play does not search for it; opens
  // no device and decodes nothing. False (logged) when the file is not there.
  bool locate(const std::string& file);
  // Loads an effect into the cache; false when the file cannot be found or decoded.
  bool preloadEffect(const std::string& file);
  // Drops a cached effect, stopping it where it still plays.
  void unloadEffect(const std::string& file);
  // Plays an effect once; returns its id (> 0), or 0 when it cannot play.
  int playEffect(const std::string& file);
  // Stops one effect by id; an id that has finished or never played is ignored.
  void stopEffect(int effectId);
  // True while the effect sounds on the device (never when silent); paused counts as sounding.
  bool isEffectPlaying(int effectId) const;
  void pauseAllEffects();
  void resumeAllEffects();
  void stopAllEffects();
  void setEffectsVolume(float volume);
  float effectsVolume() const { return m_effectsVolume; }

  // Keeps a record of the requests from now on, or stops keeping it and empties it; not kept at first.
  void keepRecord(bool on);
  bool keepsRecord() const { return m_keepsRecord; }
  // Every request since the last clearRecord(), in order, while the record is kept.
  const std::vector<AudioEvent>& record() const { return m_record; }
  // The effect file names of the record, in order.
  std::vector<std::string> recordedEffects() const;
  void clearRecord() { m_record.clear(); }

  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

 private:
  enum class State { Closed, Open, Silent };
  enum class MusicState { Stopped, Playing, Paused };

  Audio() = default;
  ~Audio();

  // Opens on first use; true when sounds reach a device.
  bool deviceReady() { return open(); }
  // The file's full path through the search paths, or empty when it is not there.
  std::string fullPathOf(const std::string& file) const;
  // The same, logging an error that names a missing file.
  std::string resolve(const std::string& file) const;
  Mix_Chunk* loadEffect(const std::string& path);
  _Mix_Music* loadMusic(const std::string& path);
  bool startMusic(const std::string& file, bool loop);
  int startEffect(const std::string& file);
  int channelOf(int effectId) const;
  void applyVolumes() const;
  void freeCaches();

  State m_state = State::Closed;
  MusicState m_musicState = MusicState::Stopped;
  unsigned m_musicRequest = 0;  // counts playMusic and stopMusic calls: a late start checks it is still wanted
  float m_musicVolume = 1.0f;
  float m_effectsVolume = 1.0f;
  int m_nextEffectId = 1;
  std::map<std::string, Mix_Chunk*> m_effects;  // by full path
  std::map<std::string, _Mix_Music*> m_music;   // by full path
  std::vector<int> m_channelEffectIds;          // the effect id last started on each channel
  // Adds a request to the record when it is kept.
  void note(AudioEventKind kind, const std::string& file = {}, bool loop = false, int effectId = 0);

  std::vector<AudioEvent> m_record;
  bool m_keepsRecord = false;
  std::thread m_loader;  // prepareInBackground's load of the mixer library, joined by the first open
  // Files found before, so a sound played again costs no search; an entry counts only while the
  // asset root, the search paths and the file's lookup are what they were when it was found.
  struct Found {
    std::string root;
    std::vector<std::string> searchPaths;
    std::string lookedUp;
    std::string path;
  };
  mutable std::map<std::string, Found> m_found;
};

}  // namespace engine
