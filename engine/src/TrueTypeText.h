// TrueTypeText: font files and the CJK fallback, line breaking, and rasterising text with SDL2_ttf.
#pragma once

#include <SDL_ttf.h>

#include <string>
#include <vector>

#include "engine/Label.h"

namespace engine::ttf {

// The file behind a font name: a .ttf/.ttc/.otf name through the search paths, any other
// name to the installed sans (bold when the name says so). "" and a logged error when missing.
std::string resolveFontPath(const std::string& fontName);
// The font at that pixel size, opened once and kept; null and a logged error when it cannot be opened.
TTF_Font* openFont(const std::string& path, int pixelSize);
// The CJK fallback at that pixel size; null (warned once) when it is not installed.
TTF_Font* fallbackFont(int pixelSize);
// The fallback for this text when the primary font lacks one of its characters, else null: a text
// the primary shows whole never opens the fallback (a large CJK font).
TTF_Font* fallbackFontFor(const std::vector<char32_t>& text, TTF_Font* primary, int pixelSize);

// A stretch of one line drawn in one font.
struct Run {
  TTF_Font* font = nullptr;
  std::string utf8;
  int width = 0;
};

struct Line {
  std::vector<Run> runs;
  int width = 0;
};

struct TextBlock {
  std::vector<Line> lines;
  int lineHeight = 0;  // pixels from one baseline to the next
  int ascent = 0;      // pixels from a line's top to its baseline
  int width = 0;       // widest line
  int height() const { return static_cast<int>(lines.size()) * lineHeight; }
};

// Breaks text at '\n' and, when maxWidthPx > 0, wherever a line would grow wider: between
// words, between CJK characters, or inside a word too wide for a line of its own.
TextBlock layoutText(const std::vector<char32_t>& text, TTF_Font* primary, TTF_Font* fallback, int maxWidthPx);

// The block in white glyphs (coverage in alpha) on a transparent box of boxW x boxH pixels,
// placed by the alignments; null when the box is empty or cannot be made.
SDL_Surface* rasterise(const TextBlock& block, int boxW, int boxH, TextHAlignment hAlign, TextVAlignment vAlign);

}  // namespace engine::ttf
