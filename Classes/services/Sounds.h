// Sounds: sound effects and music that honour the player's sound and music switches.
#pragma once

#include <string>

// Plays a sound-effect file once when the sound switch is on; otherwise nothing happens.
void playSoundEffect(const std::string& file);

// Logs the music switch, then starts the file as background music (looping unless told) when the
// music switch is on; otherwise nothing starts.
void playMusic(const std::string& file, bool loop = true);
