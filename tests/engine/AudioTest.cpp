// Audio tests: the request record, music and effect state, with a device and without one.
#include <gtest/gtest.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "MixerLibrary.h"

namespace {

using engine::Audio;
using engine::AudioEvent;
using engine::AudioEventKind;
using namespace std::chrono_literals;

// Globals in one source file are initialised from top to bottom, so kDir has to stay above the
// paths built from it.
const std::string kDir = std::string(LUMORA_TEST_FIXTURES) + "/audio/";
const std::string kClick = kDir + "click.wav";
const std::string kPop = kDir + "pop.wav";
const std::string kHum = kDir + "hum.wav";  // long enough to still sound when the test looks
const std::string kTune = kDir + "tune.mp3";
const std::string kBroken = kDir + "broken.wav";
const std::string kMissing = kDir + "no-such-sound.wav";

// Points SDL at a driver for one test and puts the previous choice back afterwards.
class AudioDriverScope {
 public:
  explicit AudioDriverScope(const char* driver) {
    // The old value is copied before setenv, which may invalidate the pointer getenv returned. An
    // unset variable leaves m_previous empty, and the destructor then unsets it again instead of
    // setting it to some text.
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) m_previous = old;
    setenv("SDL_AUDIODRIVER", driver, 1);
  }
  ~AudioDriverScope() {
    if (m_previous) setenv("SDL_AUDIODRIVER", m_previous->c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
  }

 private:
  std::optional<std::string> m_previous;
};

class AudioTestBase : public ::testing::Test {
 protected:
  // Audio is one instance shared by all these tests, so its leftovers are cleared here. The driver
  // is chosen before close(), so that whatever opens the device next finds the new choice in the
  // environment. The device itself is not opened here; each fixture decides when that happens.
  void startWithDriver(const char* driver) {
    m_driver.emplace(driver);
    audio().close();
    audio().clearRecord();
    audio().setMusicVolume(1.0f);
    audio().setEffectsVolume(1.0f);
    // The sink captures this fixture, so TearDown has to remove it before the fixture is
    // destroyed. Lines below or above the Error level are not kept.
    engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
      if (level == engine::LogLevel::Error) m_errors.push_back(line);
    });
  }
  void TearDown() override {
    engine::setLogSink(nullptr);
    // Audio is closed while the test's driver is still chosen; the earlier environment comes back
    // last, with m_driver.reset().
    audio().close();
    audio().clearRecord();
    m_driver.reset();
  }
  static Audio& audio() { return Audio::getInstance(); }
  bool errorNamed(const std::string& file) const {
    for (const std::string& line : m_errors) {
      if (line.find(file) != std::string::npos) return true;
    }
    return false;
  }

  std::vector<std::string> m_errors;

 private:
  std::optional<AudioDriverScope> m_driver;
};

struct AudioMode {
  const char* name;
  const char* driver;
  // The result expected from opening with this driver: true when no device can be had.
  bool silent;
};

// GoogleTest finds this through argument-dependent lookup and shows the mode's name in its
// messages; without it the struct would be printed as raw bytes.
void PrintTo(const AudioMode& mode, std::ostream* out) { *out << mode.name; }

class AudioModeTest : public AudioTestBase, public ::testing::WithParamInterface<AudioMode> {
 protected:
  void SetUp() override {
    startWithDriver(GetParam().driver);
    // open() returns true just when a real device was opened, hence the negation. A mismatch stops
    // the test before its body runs, so the cases below can rely on the mode they were given.
    ASSERT_EQ(!audio().open(), GetParam().silent);
    ASSERT_EQ(audio().isSilent(), GetParam().silent);
  }
};

INSTANTIATE_TEST_SUITE_P(AudioModes, AudioModeTest,
                         ::testing::Values(AudioMode{"device", "dummy", false},
                                           AudioMode{"silent", "lumora-no-such-driver", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A game or a tool keeps no record until a reader asks for one: every request still behaves.
TEST_P(AudioModeTest, KeepsNoRecordUnlessAsked) {
  audio().keepRecord(false);
  audio().playMusic(kTune);
  EXPECT_GT(audio().playEffect(kClick), 0);
  audio().stopAllEffects();
  EXPECT_TRUE(audio().record().empty());
  audio().keepRecord(true);
  audio().playEffect(kPop);
  EXPECT_EQ(audio().recordedEffects(), (std::vector<std::string>{kPop}));
  audio().keepRecord(false);
  EXPECT_TRUE(audio().record().empty()) << "a record no one keeps is let go";
  // Startup and TearDown clear the record but do not switch it on, so keeping has to be restored
  // here for the later tests that read it.
  audio().keepRecord(true);
}

TEST_P(AudioModeTest, RecordsEveryRequestInOrder) {
  audio().playMusic(kTune);
  const int click = audio().playEffect(kClick);
  const int pop = audio().playEffect(kPop);
  audio().pauseMusic();
  audio().pauseAllEffects();
  audio().resumeAllEffects();
  audio().resumeMusic();
  audio().stopEffect(click);
  audio().stopAllEffects();
  audio().playMusic(kTune, false);
  audio().stopMusic();

  EXPECT_GT(click, 0);
  EXPECT_GT(pop, 0);
  EXPECT_NE(click, pop);
  // Each event holds the kind, the file, whether music loops, and the effect id. playMusic loops
  // unless told otherwise, so the first entry has true and the later playMusic(kTune, false) has
  // false. StopEffect carries the id that playEffect returned.
  const std::vector<AudioEvent> expected = {
      {AudioEventKind::PlayMusic, kTune, true, 0},
      {AudioEventKind::PlayEffect, kClick, false, click},
      {AudioEventKind::PlayEffect, kPop, false, pop},
      {AudioEventKind::PauseMusic, "", false, 0},
      {AudioEventKind::PauseAllEffects, "", false, 0},
      {AudioEventKind::ResumeAllEffects, "", false, 0},
      {AudioEventKind::ResumeMusic, "", false, 0},
      {AudioEventKind::StopEffect, "", false, click},
      {AudioEventKind::StopAllEffects, "", false, 0},
      {AudioEventKind::PlayMusic, kTune, false, 0},
      {AudioEventKind::StopMusic, "", false, 0},
  };
  EXPECT_EQ(audio().record(), expected);
  // Just the files of PlayEffect events are listed here; the two PlayMusic requests for kTune are
  // left out.
  EXPECT_EQ(audio().recordedEffects(), (std::vector<std::string>{kClick, kPop}));
  EXPECT_TRUE(m_errors.empty());

  audio().clearRecord();
  EXPECT_TRUE(audio().record().empty());
  audio().close();
  audio().playEffect(kClick);
  EXPECT_EQ(audio().recordedEffects(), std::vector<std::string>{kClick}) << "the record outlives close()";
}

TEST_P(AudioModeTest, MusicStateFollowsPlayPauseResumeStop) {
  EXPECT_FALSE(audio().isMusicPlaying());
  audio().playMusic(kTune);
  EXPECT_TRUE(audio().isMusicPlaying());
  audio().pauseMusic();
  EXPECT_FALSE(audio().isMusicPlaying());
  audio().resumeMusic();
  EXPECT_TRUE(audio().isMusicPlaying());
  audio().stopMusic();
  EXPECT_FALSE(audio().isMusicPlaying());
  audio().resumeMusic();
  EXPECT_FALSE(audio().isMusicPlaying()) << "resume does not restart stopped music";
  // Pausing while nothing plays must not leave a pause behind that would hold back the next
  // playMusic.
  audio().pauseMusic();
  audio().playMusic(kTune);
  EXPECT_TRUE(audio().isMusicPlaying()) << "new music plays even after a pause";
}

TEST_P(AudioModeTest, MissingFilesAreLoggedByNameRecordedAndHarmless) {
  audio().playMusic(kTune);
  audio().playMusic(kMissing);
  EXPECT_FALSE(audio().isMusicPlaying()) << "the missing music replaced the old one";
  EXPECT_EQ(audio().playEffect(kMissing), 0);
  EXPECT_FALSE(audio().preloadEffect(kMissing));
  EXPECT_FALSE(audio().preloadMusic(kMissing));
  EXPECT_EQ(audio().playEffect(""), 0);

  EXPECT_TRUE(errorNamed("no-such-sound.wav"));
  // Six requests were made but four events are expected: the two preload calls are not recorded,
  // while failed plays are, with effect id 0.
  const std::vector<AudioEvent> expected = {
      {AudioEventKind::PlayMusic, kTune, true, 0},
      {AudioEventKind::PlayMusic, kMissing, true, 0},
      {AudioEventKind::PlayEffect, kMissing, false, 0},
      {AudioEventKind::PlayEffect, "", false, 0},
  };
  EXPECT_EQ(audio().record(), expected);
  EXPECT_GT(audio().playEffect(kClick), 0) << "a bad file leaves the audio usable";
}

TEST_P(AudioModeTest, VolumesClampAndSurviveReopening) {
  // NaN compares false with everything, so a plain clamp could let it through; it has to come out
  // as 0. The 0.25 case stays last because that is the volume the reopening check below expects.
  const struct {
    float asked, kept;
  } cases[] = {{0.5f, 0.5f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {std::nanf(""), 0.0f}, {0.25f, 0.25f}};
  for (const auto& c : cases) {
    audio().setMusicVolume(c.asked);
    audio().setEffectsVolume(c.asked);
    EXPECT_EQ(audio().musicVolume(), c.kept) << c.asked;
    EXPECT_EQ(audio().effectsVolume(), c.kept) << c.asked;
  }
  audio().close();
  const bool device = audio().open();
  EXPECT_EQ(audio().musicVolume(), 0.25f);
  if (device) {
    // Passing -1 as the volume asks for the current value without changing it, and channel -1
    // averages over all channels. A volume of 0.25 gives 128 / 4 = 32. The mixer is asked only
    // when a device is open.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 4);
    EXPECT_EQ(Mix_Volume(-1, -1), MIX_MAX_VOLUME / 4);
  }
}

class AudioDeviceTest : public AudioTestBase {
 protected:
  void SetUp() override {
    startWithDriver("dummy");
    // Skipping in SetUp also keeps the test body from running, so the tests below can count on an
    // open device.
    if (!audio().open()) GTEST_SKIP() << "SDL has no dummy audio driver here";
  }
};

TEST_F(AudioDeviceTest, EffectsStopByIdPauseAndUnload) {
  const int first = audio().playEffect(kHum);
  const int second = audio().playEffect(kHum);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_TRUE(audio().isEffectPlaying(first));
  EXPECT_TRUE(audio().isEffectPlaying(second));

  audio().stopEffect(first);
  EXPECT_FALSE(audio().isEffectPlaying(first));
  EXPECT_TRUE(audio().isEffectPlaying(second));
  audio().stopEffect(12345);
  EXPECT_TRUE(audio().isEffectPlaying(second)) << "an unknown id stops nothing";

  audio().pauseAllEffects();
  // A paused effect still counts as playing, unlike paused music, for which isMusicPlaying() turns
  // false.
  EXPECT_TRUE(audio().isEffectPlaying(second)) << "paused, not ended";
  audio().resumeAllEffects();
  audio().stopAllEffects();
  EXPECT_FALSE(audio().isEffectPlaying(second));

  // The effect is still sounding when its file is unloaded, so the sound data must not be released
  // under a channel that is reading it.
  const int third = audio().playEffect(kHum);
  audio().unloadEffect(kHum);
  EXPECT_FALSE(audio().isEffectPlaying(third)) << "unloading silences the effect first";
  EXPECT_TRUE(audio().isEffectPlaying(audio().playEffect(kHum))) << "and it loads again on demand";
}

TEST_F(AudioDeviceTest, MusicPlayedOnceEndsByItselfWhileLoopedMusicGoesOn) {
  audio().playMusic(kTune, false);
  bool ended = false;
  // Polling every 10 ms allows up to about 10 seconds on a slow machine but leaves the loop as
  // soon as the tune has ended.
  for (int i = 0; i < 1000 && !ended; ++i) {
    std::this_thread::sleep_for(10ms);
    ended = !audio().isMusicPlaying();
  }
  EXPECT_TRUE(ended) << "a 0.4 s tune played once has ended";

  audio().playMusic(kTune, true);
  // One second is more than twice the tune's 0.4 s, so a tune played once would be over by now.
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(audio().isMusicPlaying()) << "the looped tune is still going after it ran through";
}

TEST_F(AudioDeviceTest, UndecodableFilesAreLoggedAndRecorded) {
  EXPECT_FALSE(audio().preloadEffect(kBroken));
  EXPECT_EQ(audio().playEffect(kBroken), 0);
  audio().playMusic(kBroken);
  EXPECT_FALSE(audio().isMusicPlaying());
  EXPECT_TRUE(errorNamed("broken.wav"));
  // The two are playEffect and playMusic; the failed preload adds no event.
  EXPECT_EQ(audio().record().size(), 2u);
  EXPECT_TRUE(audio().preloadEffect(kClick));
  EXPECT_TRUE(audio().preloadMusic(kTune));
}

// Puts the search paths back and empties the name lookup after a test that changed them.
class FileSearchScope {
 public:
  FileSearchScope() : m_paths(engine::FileUtils::getInstance().getSearchPaths()) {}
  ~FileSearchScope() {
    engine::FileUtils::getInstance().setSearchPaths(m_paths);
    // The lookup is emptied rather than put back, so entries set before the scope began are not
    // restored.
    engine::FileUtils::getInstance().setFilenameLookupDictionary({});
  }

 private:
  std::vector<std::string> m_paths;
};

TEST_P(AudioModeTest, NamesResolveThroughSearchPathsAndLookupButAreRecordedAsAsked) {
  // Declared before the changes, so its destructor undoes them even when an assertion leaves the
  // test early.
  FileSearchScope restore;
  engine::FileUtils& files = engine::FileUtils::getInstance();
  files.addSearchPath(kDir, true);
  // "sounds/tap.wav" is first mapped to "click.wav", which is then found in kDir; "pop.wav" needs
  // the search path alone.
  files.setFilenameLookupDictionary({{"sounds/tap.wav", "click.wav"}});

  EXPECT_GT(audio().playEffect("pop.wav"), 0);
  EXPECT_GT(audio().playEffect("sounds/tap.wav"), 0);
  EXPECT_TRUE(audio().preloadMusic("tune.mp3"));
  audio().playMusic("tune.mp3");
  EXPECT_TRUE(audio().isMusicPlaying());
  EXPECT_TRUE(m_errors.empty());
  EXPECT_EQ(audio().recordedEffects(), (std::vector<std::string>{"pop.wav", "sounds/tap.wav"}));
}

class AudioSilentTest : public AudioTestBase {
 protected:
  // The device is deliberately not opened here, so that the test can see the first request do it.
  void SetUp() override { startWithDriver("lumora-no-such-driver"); }
};

TEST_F(AudioSilentTest, EffectsGetIdsButNeverSound) {
  const int id = audio().playEffect(kClick);
  EXPECT_TRUE(audio().isSilent()) << "the first request opened the device lazily";
  EXPECT_GT(id, 0);
  // Without a device an effect has an id but no playing state, whereas music still reports itself
  // as playing in silent mode.
  EXPECT_FALSE(audio().isEffectPlaying(id));
  EXPECT_TRUE(audio().preloadEffect(kClick));
}

// The mixer is opened at run time by name: a misspelt or vanished function would only show there.
TEST(MixerLibrary, TheSystemMixerHasEveryFunctionAudioCallsAndAMissingOneIsNamed) {
  const engine::MixerLibrary system = engine::openMixerLibrary("libSDL2_mixer-2.0.so.0");
  EXPECT_EQ(system.unusable, "");
  // Equal addresses mean that the library opened by name and the linked one are the same loaded
  // copy, so direct Mix_ calls in these tests reach the same mixer state.
  EXPECT_EQ(system.playChannel, &Mix_PlayChannel) << "the same library the test links";
  EXPECT_EQ(system.volume, &Mix_Volume);

  const engine::MixerLibrary missing = engine::openMixerLibrary("liblumora-no-such-mixer.so.2");
  EXPECT_NE(missing.unusable.find("the sound mixer is missing"), std::string::npos) << missing.unusable;
  EXPECT_NE(missing.unusable.find("liblumora-no-such-mixer.so.2"), std::string::npos) << missing.unusable;
  // When the library cannot be opened its function pointers stay null, so `unusable` has to be
  // checked before calling through them.
  EXPECT_EQ(missing.init, nullptr);
  EXPECT_EQ(missing.openAudio, nullptr);
}

class AudioPreparedTest : public AudioTestBase {
 protected:
  void SetUp() override { startWithDriver("dummy"); }
};

TEST_F(AudioPreparedTest, TheFirstSoundUsesTheMixerLoadedInTheBackground) {
  audio().prepareInBackground();
  audio().prepareInBackground();  // a second call while the first load runs starts nothing more
  const int id = audio().playEffect(kHum);
  // Asked after playEffect, since that first request settles whether there is a device. In silent
  // mode the isEffectPlaying check below could not hold.
  if (audio().isSilent()) GTEST_SKIP() << "SDL has no dummy audio driver here";
  EXPECT_GT(id, 0);
  EXPECT_TRUE(audio().isEffectPlaying(id));
  EXPECT_TRUE(m_errors.empty());
}

}  // namespace
