// Sounds: the sound and music switches decide what reaches the audio engine.
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "progress/GameData.h"
#include "progress/ProgressTestSupport.h"
#include "services/Sounds.h"

namespace {

using engine::AudioEvent;
using engine::AudioEventKind;

// The tests flip the switches in GameData, call the play functions and compare the audio engine's
// record with what should have got through. The engine is shared between tests, so its record is
// cleared before and after each one.
class SoundsTest : public progress_test::ProgressFixture {
 protected:
  void SetUp() override {
    ProgressFixture::SetUp();
    audio().clearRecord();
  }
  void TearDown() override {
    audio().stopMusic();
    audio().stopAllEffects();
    // Cleared after the stops, so nothing they may record is left over.
    audio().clearRecord();
    ProgressFixture::TearDown();
  }
  static engine::Audio& audio() { return engine::Audio::getInstance(); }
  static std::string sound(const char* name) { return std::string(LUMORA_TEST_FIXTURES) + "/audio/" + name; }

  GameData& data = *GameData::getInstance();
};

TEST_F(SoundsTest, EffectsPlayOnlyWithTheSoundSwitchOn) {
  playSoundEffect(sound("click.wav"));
  data.setSoundOn(false);
  playSoundEffect(sound("pop.wav"));
  data.setMusicOn(false);  // the music switch does not silence effects
  data.setSoundOn(true);
  playSoundEffect(sound("pop.wav"));
  // pop.wav was asked for twice but is listed once: the request made with the sound switch off is
  // dropped, not played later.
  EXPECT_EQ(audio().recordedEffects(), (std::vector<std::string>{sound("click.wav"), sound("pop.wav")}));
}

TEST_F(SoundsTest, MusicStartsOnlyWithTheMusicSwitchOnAndAlwaysLogsIt) {
  progress_test::LogCapture log;
  data.setMusicOn(false);
  playMusic(sound("tune.mp3"));
  // Nothing reaches the engine, yet the call still logs the switch as 0.
  EXPECT_TRUE(audio().record().empty());
  EXPECT_TRUE(log.mentions("playMusic isOn: 0")) << log.all();

  data.setMusicOn(true);
  data.setSoundOn(false);  // the sound switch does not silence music
  playMusic(sound("tune.mp3"));
  playMusic(sound("hum.wav"), false);
  EXPECT_TRUE(log.mentions("playMusic isOn: 1")) << log.all();
  ASSERT_EQ(audio().record().size(), 2u);
  // The third field is the loop argument: true when left out, false as passed for hum.wav.
  EXPECT_EQ(audio().record()[0], (AudioEvent{AudioEventKind::PlayMusic, sound("tune.mp3"), true, 0}));
  EXPECT_EQ(audio().record()[1], (AudioEvent{AudioEventKind::PlayMusic, sound("hum.wav"), false, 0}));
}

}  // namespace
