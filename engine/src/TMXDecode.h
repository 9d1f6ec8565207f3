// TMXDecode: turns a layer's <data> text (csv, base64, base64+zlib/gzip) into stored gids.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::tmx {

// Decodes base64 text, skipping white space; false on a character outside the alphabet or
// misplaced padding.
bool decodeBase64(std::string_view text, std::vector<uint8_t>& out);

enum class Compression { None, Zlib, Gzip };

// Reads exactly `cellCount` gids from the text of one <data> element. `encoding` is "csv" or
// "base64"; on failure returns false and says why in `fault` (without the file name).
bool decodeLayerData(std::string_view text, std::string_view encoding, Compression compression,
                     size_t cellCount, std::vector<uint32_t>& gids, std::string& fault);

}  // namespace engine::tmx
