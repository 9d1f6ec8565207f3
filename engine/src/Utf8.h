// Utf8: decoding label text into code points and back, tolerant of broken bytes.
#pragma once

#include <string>
#include <vector>

namespace engine::utf8 {

// The replacement character stands in for every malformed or truncated sequence.
constexpr char32_t kReplacement = 0xFFFD;

// Code points of a UTF-8 string; bad bytes become kReplacement, one per bad byte.
std::vector<char32_t> decode(const std::string& text);
// UTF-8 bytes of code points (kReplacement for values that are not scalar values).
std::string encode(const char32_t* begin, const char32_t* end);

// Ideographs, kana, hangul and full-width forms: text that wraps between any two characters.
bool isCJK(char32_t c);

}  // namespace engine::utf8
