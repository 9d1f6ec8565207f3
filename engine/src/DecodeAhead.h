// DecodeAhead: pictures decoded on worker threads before the screen that shows them asks for them.
#pragma once

#include <string>
#include <vector>

struct SDL_Surface;

namespace engine {

// A picture file's pixels in the CPU's order (ABGR8888), or null with the reason in `why`. Safe on
// any thread: it logs nothing.
SDL_Surface* decodePicture(const std::string& fullPath, std::string& why);

// Starts decoding these files (full paths) on a few worker threads. Does nothing in the browser build,
// which has no threads, or while an earlier set is still held.
void startDecodingAhead(const std::vector<std::string>& fullPaths);

// The result of a decode started ahead for this path, taken once: the surface (the caller owns it)
// or null with the reason in `why`. A decode no worker has begun yet is done here and now. `started`
// is false when no decode of the path was started ahead (or it was already taken).
SDL_Surface* takeDecodedAhead(const std::string& fullPath, bool& started, std::string& why);

// Waits for the workers and frees every picture nobody took; the ones not begun are not decoded.
void dropDecodedAhead();

}  // namespace engine
