// PngWriter: pictures written as PNG files quickly, for screenshots and saved render targets.
//
// The pixels are stored exactly (8-bit RGBA); only the compression is chosen for speed: each
// row is filtered by its left neighbour and deflated at zlib's fastest level, several times
// quicker than the default level for files somewhat larger.
#pragma once

#include <string>

struct SDL_Surface;

namespace engine {

// Writes the surface (any pixel format SDL converts from) to `path`. On failure returns false
// with the reason in `error`; a file left half-written is removed.
bool writePng(SDL_Surface* surface, const std::string& path, std::string& error);

}  // namespace engine
