// Fuzz target: one layer's <data> text. The first line says how it is stored and how many cells it
// holds ("csv 81", "base64 81", "base64 zlib 81", "base64 gzip 81"); the rest is the text.
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "TMXDecode.h"

LUMORA_FUZZ_TARGET {
  fuzzsupport::setUpOnce();
  const std::string text = fuzzsupport::textOf(data, size);
  const size_t lineEnd = text.find('\n');
  std::istringstream header(text.substr(0, lineEnd));
  std::string encoding, word;
  header >> encoding;
  engine::tmx::Compression compression = engine::tmx::Compression::None;
  size_t cells = 0;
  while (header >> word) {
    if (word == "zlib") compression = engine::tmx::Compression::Zlib;
    else if (word == "gzip") compression = engine::tmx::Compression::Gzip;
    // The reader sizes a layer before decoding it; a layer never holds more than this many cells.
    else cells = std::strtoul(word.c_str(), nullptr, 10) % (1u << 16);
  }
  const std::string_view body = lineEnd == std::string::npos ? std::string_view() : std::string_view(text).substr(lineEnd + 1);
  std::vector<uint32_t> gids;
  std::string fault;
  engine::tmx::decodeLayerData(body, encoding, compression, cells, gids, fault);
  return 0;
}
