// AssetPacks: parts of the assets that may arrive after the game has started.
//
// A web page starts on the few assets its first screens need and fetches the rest (the board's
// pictures and maps, the sounds) in the background. Code that needs such a part asks whether it is
// still on its way and waits for it, or goes on without it (a sound not there yet is not played).
// On the desktop and the phone every asset is there from the start.
#pragma once

#include <functional>
#include <string>

namespace engine {

// A part still on its way holds files under `path` (an asset file or folder, "sounds/bomb.mp3",
// "share/"): they are not there yet.
bool assetsPending(const std::string& path);

// Runs `then` on the main thread once nothing under `path` is on its way; at once when nothing is.
void whenAssetsArrived(const std::string& path, std::function<void()> then);

}  // namespace engine
