// TMXDecode: csv, base64 and zlib/gzip layer data into little-endian 32-bit gids.
#include "TMXDecode.h"

#include <array>
#include <climits>

#include "Inflate.h"

namespace engine::tmx {
namespace {

// Decodes the text of a tile layer into exactly the expected number of 32-bit gids, or fails with
// a message. decodeLayerData picks the path by encoding: csv is parsed straight into numbers,
// while base64 goes through decodeBase64, then inflateExact if compressed, and is then joined four
// bytes at a time. Each path checks the final count or size itself, so a short or long layer is
// refused rather than padded or cut.
constexpr uint8_t kNotBase64 = 0xFF;

// Has an entry for every byte value, so any character can index it. Symbols map to 0..63, which
// cannot clash with kNotBase64.
constexpr std::array<uint8_t, 256> makeBase64Table() {
  std::array<uint8_t, 256> table{};
  for (uint8_t& v : table) v = kNotBase64;
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (uint8_t i = 0; i < 64; ++i) table[static_cast<uint8_t>(alphabet[i])] = i;
  return table;
}

constexpr std::array<uint8_t, 256> kBase64Table = makeBase64Table();

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Comma-separated decimal numbers that fit 32 bits, spaces and line breaks around each, in one pass.
bool decodeCsv(std::string_view text, size_t cellCount, std::vector<uint32_t>& gids, std::string& fault) {
  gids.clear();
  gids.reserve(cellCount);
  size_t count = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (true) {
    const char* const entry = p;
    while (p < end && isSpace(*p)) ++p;
    const char* const digits = p;
    uint64_t value = 0;
    // At most one digit past the ten a 32-bit number can have, so the sum cannot wrap.
    while (p < end && *p >= '0' && *p <= '9' && p - digits <= 10) value = value * 10 + static_cast<uint64_t>(*p++ - '0');
    const size_t length = static_cast<size_t>(p - digits);
    while (p < end && isSpace(*p)) ++p;
    // Refuses an empty entry, more than ten digits, a value such as 4294967296 that has ten digits
    // but is too large, and anything but a comma after the number, as in "1 2".
    if (length == 0 || length > 10 || value > UINT32_MAX || (p < end && *p != ',')) {
      const std::string_view rest(entry, static_cast<size_t>(end - entry));
      const std::string_view token = trimmed(rest.substr(0, rest.find(',')));
      fault = "csv data has a bad entry '" + std::string(token.substr(0, 16)) + "' at tile " + std::to_string(count);
      return false;
    }
    // Surplus entries are counted but not stored, so gids stays within cellCount while the message
    // below gives the true total.
    if (count < cellCount) gids.push_back(static_cast<uint32_t>(value));
    ++count;
    // Tested before stepping over the comma: "1,2," goes round once more, finds an empty entry and
    // fails.
    if (p == end) break;
    ++p;  // the comma
  }
  if (count != cellCount) {
    fault = "data has " + std::to_string(count) + " tiles, expected " + std::to_string(cellCount);
    return false;
  }
  return true;
}

// Inflates into exactly `expected` bytes; room for one byte more tells a longer stream apart.
bool inflateExact(const std::vector<uint8_t>& in, Compression compression, size_t expected,
                  std::vector<uint8_t>& out, std::string& fault) {
  const zip::Header header = compression == Compression::Gzip ? zip::Header::Gzip : zip::Header::Zlib;
  const zip::Inflated result = zip::inflateStream(in, header, expected + 1, out);
  const std::string name = compression == Compression::Gzip ? "gzip" : "zlib";
  // Both conditions are needed, since a stream can end properly and still hold too few or too many
  // bytes.
  if (result == zip::Inflated::Ended && out.size() == expected) return true;
  switch (result) {
    case zip::Inflated::Ended:
      fault = name + " data holds " + std::to_string(out.size()) + " bytes, expected " + std::to_string(expected);
      break;
    case zip::Inflated::Full:
      fault = name + " data holds more than the expected " + std::to_string(expected) + " bytes";
      break;
    case zip::Inflated::Corrupt: fault = "corrupt or truncated " + name + " data"; break;
    case zip::Inflated::CannotStart: fault = "cannot start decompression"; break;
  }
  return false;
}

bool decodeBinary(std::string_view text, Compression compression, size_t cellCount,
                  std::vector<uint32_t>& gids, std::string& fault) {
  std::vector<uint8_t> bytes;
  if (!decodeBase64(text, bytes)) {
    fault = "bad base64 data";
    return false;
  }
  const size_t expected = cellCount * 4;
  if (compression != Compression::None) {
    std::vector<uint8_t> inflated;
    if (!inflateExact(bytes, compression, expected, inflated, fault)) return false;
    // From here on bytes holds the plain data, whether or not it was compressed.
    bytes.swap(inflated);
  } else if (bytes.size() != expected) {
    fault = "data has " + std::to_string(bytes.size()) + " bytes, expected " + std::to_string(expected);
    return false;
  }
  gids.resize(cellCount);
  for (size_t i = 0; i < cellCount; ++i) {
    const uint8_t* b = &bytes[i * 4];
    // Built by shifts, so the machine's own byte order does not matter: bytes 05 00 00 80 give
    // 0x80000005. The widening comes first because shifting a promoted int by 24 could overflow.
    gids[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
  return true;
}

}  // namespace

bool decodeBase64(std::string_view text, std::vector<uint8_t>& out) {
  out.clear();
  out.reserve(text.size() * 3 / 4);
  uint32_t bits = 0;
  int bitCount = 0;
  size_t padding = 0;
  size_t symbols = 0;
  for (const char c : text) {
    if (isSpace(c)) continue;
    if (c == '=') {
      ++padding;
      ++symbols;
      continue;
    }
    const uint8_t v = kBase64Table[static_cast<uint8_t>(c)];
    if (v == kNotBase64 || padding > 0) return false;
    // Each symbol adds six bits, and a byte leaves as soon as eight are waiting. For "TW" (19, 22)
    // bits is 1238 with 12 waiting; shifting by 4 gives 77, the letter M, and the mask keeps the
    // low four bits, 6, for the next symbol.
    bits = (bits << 6) | v;
    bitCount += 6;
    ++symbols;
    if (bitCount >= 8) {
      bitCount -= 8;
      out.push_back(static_cast<uint8_t>(bits >> bitCount));
      bits &= (1u << bitCount) - 1;
    }
  }
  if (padding > 2) return false;
  // Padding may be left out, but if present it must complete a group of four: "TQ" and "TQ==" both
  // give one byte, "TQ=" fails.
  if (padding > 0 && symbols % 4 != 0) return false;
  // One leftover symbol cannot make a byte.
  return symbols % 4 != 1;
}

// Use gids only after true is returned: a csv failure can leave some entries in it, and a base64
// failure leaves its earlier contents. The encoding must match exactly, including case.
bool decodeLayerData(std::string_view text, std::string_view encoding, Compression compression,
                     size_t cellCount, std::vector<uint32_t>& gids, std::string& fault) {
  if (encoding == "csv") {
    if (compression != Compression::None) {
      fault = "csv data cannot be compressed";
      return false;
    }
    return decodeCsv(text, cellCount, gids, fault);
  }
  if (encoding == "base64") return decodeBinary(text, compression, cellCount, gids, fault);
  fault = "unknown encoding '" + std::string(encoding) + "'";
  return false;
}

}  // namespace engine::tmx
