// GameScreenAssets: what the game screen shows and what the popups it opens at the level's end
// show, declared in one place and loaded with the screen, so that neither the first move nor the
// level's end reads or decodes a file.
#pragma once

#include "engine/Preload.h"

// The game screen's list: the board's sheets, every effect a move or the end bonus sets off, the
// finish and bonus banners with their fonts, and the level-end popups of the mode being played
// (their layouts name the rest). `characters` holds the language's texts and the digits.
engine::AssetList gameScreenAssets(bool challengeMode);

// Loads the list, and reads the kept online parameters the first move asks for.
void preloadGameScreen(bool challengeMode);
