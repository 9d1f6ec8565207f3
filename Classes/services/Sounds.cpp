// Sounds: the switches of GameData in front of the engine's audio.
#include "services/Sounds.h"

#include "engine/Audio.h"
#include "engine/Log.h"
#include "progress/GameData.h"

void playSoundEffect(const std::string& file) {
  if (!GameData::getInstance()->isSoundOn()) return;
  engine::Audio::getInstance().playEffect(file);
}

void playMusic(const std::string& file, bool loop) {
  const bool on = GameData::getInstance()->isMusicOn();
  LOG_INFO("playMusic isOn: %d", on ? 1 : 0);
  if (!on) return;
  engine::Audio::getInstance().playMusic(file, loop);
}
