// TrueTypeText: picks a font per character, wraps lines greedily and blits the runs into one surface.
#include "TrueTypeText.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#if __has_include(<sys/mman.h>)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define LUMORA_MAPPED_FONTS 1
#endif

#include "Utf8.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine::ttf {
namespace {

constexpr const char* kSansRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kCJKFallback = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

std::string lowerCase(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool isFontFileName(const std::string& name) {
  const std::string lower = lowerCase(name);
  return endsWith(lower, ".ttf") || endsWith(lower, ".ttc") || endsWith(lower, ".otf");
}

bool startTrueType() {
  static const bool started = [] {
    if (TTF_WasInit() || TTF_Init() == 0) return true;
    LOG_ERROR("font: cannot start SDL_ttf: %s", TTF_GetError());
    return false;
  }();
  return started;
}

bool isSpace(char32_t c) { return c == U' ' || c == U'\t'; }

// One font per character: the primary unless only the fallback has the glyph.
TTF_Font* fontFor(char32_t c, TTF_Font* primary, TTF_Font* fallback) {
  if (!fallback || c > 0x10FFFF || TTF_GlyphIsProvided32(primary, static_cast<Uint32>(c))) return primary;
  return TTF_GlyphIsProvided32(fallback, static_cast<Uint32>(c)) ? fallback : primary;
}

class LineBuilder {
 public:
  LineBuilder(TTF_Font* primary, TTF_Font* fallback) : m_primary(primary), m_fallback(fallback) {}

  // Splits code points into same-font runs and measures them.
  Line build(const std::vector<char32_t>& cps) const {
    Line line;
    size_t start = 0;
    while (start < cps.size()) {
      TTF_Font* font = fontFor(cps[start], m_primary, m_fallback);
      size_t end = start + 1;
      while (end < cps.size() && fontFor(cps[end], m_primary, m_fallback) == font) ++end;
      Run run{font, utf8::encode(cps.data() + start, cps.data() + end), 0};
      int h = 0;
      if (TTF_SizeUTF8(font, run.utf8.c_str(), &run.width, &h) != 0) run.width = 0;
      line.width += run.width;
      line.runs.push_back(std::move(run));
      start = end;
    }
    return line;
  }

  int width(const std::vector<char32_t>& cps) const { return build(trimmed(cps)).width; }

  static std::vector<char32_t> trimmed(std::vector<char32_t> cps) {
    while (!cps.empty() && isSpace(cps.back())) cps.pop_back();
    return cps;
  }

 private:
  TTF_Font* m_primary;
  TTF_Font* m_fallback;
};

enum class TokenKind { Space, Word, CJK };

struct Token {
  TokenKind kind;
  std::vector<char32_t> cps;
};

TokenKind kindOf(char32_t c) {
  if (isSpace(c)) return TokenKind::Space;
  return utf8::isCJK(c) ? TokenKind::CJK : TokenKind::Word;
}

// Closing punctuation of CJK text, which a line never starts with: "。" at a line's head reads as
// a stray mark, so it stays with the character before it.
bool neverStartsALine(char32_t c) {
  static constexpr std::u32string_view kClosing = U"。，、．！？；：）」』】》〉〕｝”’…％";
  return kClosing.find(c) != std::u32string_view::npos;
}

// Opening brackets and quotes of CJK text, which a line never ends with: they stay with the
// character after them.
bool neverEndsALine(char32_t c) {
  static constexpr std::u32string_view kOpening = U"（「『【《〈〔｛“‘";
  return kOpening.find(c) != std::u32string_view::npos;
}

// Words and space runs stay whole; every CJK character is a token of its own, except that closing
// punctuation joins the token before it and an opening bracket the one after it. A joined token
// takes the kind of its last character, so what follows it starts a token of its own as usual.
std::vector<Token> tokenize(const std::vector<char32_t>& paragraph) {
  std::vector<Token> tokens;
  for (const char32_t c : paragraph) {
    const TokenKind kind = kindOf(c);
    const bool joins = !tokens.empty() && tokens.back().kind != TokenKind::Space && kind != TokenKind::Space &&
                       (neverStartsALine(c) || neverEndsALine(tokens.back().cps.back()));
    if (joins) {
      tokens.back().kind = kind;
    } else if (tokens.empty() || kind == TokenKind::CJK || tokens.back().kind != kind) {
      tokens.push_back({kind, {}});
    }
    tokens.back().cps.push_back(c);
  }
  return tokens;
}

bool hasInk(const std::vector<char32_t>& cps) {
  return std::any_of(cps.begin(), cps.end(), [](char32_t c) { return !isSpace(c); });
}

std::vector<char32_t> joined(const std::vector<char32_t>& a, const std::vector<char32_t>& b) {
  std::vector<char32_t> out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// Greedy breaking of one paragraph into lines of at most maxWidth pixels.
class ParagraphWrapper {
 public:
  ParagraphWrapper(const LineBuilder& builder, int maxWidth, std::vector<std::vector<char32_t>>& out)
      : m_builder(builder), m_maxWidth(maxWidth), m_out(out) {}

  void wrap(const std::vector<char32_t>& paragraph) {
    for (const Token& token : tokenize(paragraph)) add(token);
    m_out.push_back(m_line);
  }

 private:
  void add(const Token& token) {
    if (token.kind == TokenKind::Space) {
      // Spaces never start a wrapped line, and never force a break.
      if (!(m_line.empty() && m_wrapped)) m_line.insert(m_line.end(), token.cps.begin(), token.cps.end());
      return;
    }
    std::vector<char32_t> trial = joined(m_line, token.cps);
    if (m_builder.width(trial) <= m_maxWidth) {
      m_line = std::move(trial);
      return;
    }
    if (hasInk(m_line)) breakLine();
    trial = joined(m_line, token.cps);
    if (m_builder.width(trial) <= m_maxWidth) m_line = std::move(trial);
    else addByCharacter(token.cps);
  }

  // A word wider than a whole line breaks between its characters.
  void addByCharacter(const std::vector<char32_t>& cps) {
    for (const char32_t c : cps) {
      std::vector<char32_t> trial = m_line;
      trial.push_back(c);
      if (hasInk(m_line) && m_builder.width(trial) > m_maxWidth) {
        breakLine();
        trial = {c};
      }
      m_line = std::move(trial);
    }
  }

  void breakLine() {
    m_out.push_back(LineBuilder::trimmed(m_line));
    m_line.clear();
    m_wrapped = true;
  }

  const LineBuilder& m_builder;
  const int m_maxWidth;
  std::vector<std::vector<char32_t>>& m_out;
  std::vector<char32_t> m_line;
  bool m_wrapped = false;
};

std::vector<std::vector<char32_t>> splitParagraphs(const std::vector<char32_t>& text) {
  std::vector<std::vector<char32_t>> paragraphs(1);
  for (const char32_t c : text) {
    if (c == U'\n') paragraphs.emplace_back();
    else if (c != U'\r') paragraphs.back().push_back(c == U'\t' ? U' ' : c);
  }
  return paragraphs;
}

#ifdef LUMORA_MAPPED_FONTS
// A font file's bytes mapped once for the process and shared by every size opened from it. Through
// a file, FreeType seeks and reads for each table and each glyph it loads: two system calls a glyph.
struct MappedFile {
  const void* bytes = nullptr;
  size_t size = 0;
};

const MappedFile& mappedFontFile(const std::string& path) {
  static std::map<std::string, MappedFile> files;
  if (auto it = files.find(path); it != files.end()) return it->second;
  MappedFile mapped;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd >= 0 && ::fstat(fd, &info) == 0 && info.st_size > 0) {
    void* bytes = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (bytes != MAP_FAILED) mapped = {bytes, static_cast<size_t>(info.st_size)};
  }
  if (fd >= 0) ::close(fd);
  return files.emplace(path, mapped).first->second;
}
#endif

// Opens the font from its mapped bytes where the platform maps files, else from the file.
TTF_Font* openFontFile(const std::string& path, int pixelSize) {
#ifdef LUMORA_MAPPED_FONTS
  const MappedFile& file = mappedFontFile(path);
  if (file.bytes && file.size <= static_cast<size_t>(INT_MAX)) {
    if (SDL_RWops* bytes = SDL_RWFromConstMem(file.bytes, static_cast<int>(file.size)))
      return TTF_OpenFontRW(bytes, 1, pixelSize);
  }
#endif
  return TTF_OpenFont(path.c_str(), pixelSize);
}

}  // namespace

std::string resolveFontPath(const std::string& fontName) {
  if (isFontFileName(fontName)) {
    const std::string path = FileUtils::getInstance().fullPathForFilename(fontName);
    if (path.empty()) LOG_ERROR("font: font file '%s' not found", fontName.c_str());
    return path;
  }
  const char* path = lowerCase(fontName).find("bold") != std::string::npos ? kSansBold : kSansRegular;
  // Every label built asks; a system font found once stays installed while the game runs.
  static std::set<std::string> installed;
  if (installed.count(path)) return path;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    LOG_ERROR("font: system font '%s' needs '%s', which is not installed", fontName.c_str(), path);
    return "";
  }
  installed.insert(path);
  return path;
}

TTF_Font* openFont(const std::string& path, int pixelSize) {
  if (path.empty() || !startTrueType()) return nullptr;
  pixelSize = std::max(1, pixelSize);
  // Kept open for the process: labels re-render with the same few fonts and sizes.
  static std::map<std::pair<std::string, int>, TTF_Font*> fonts;
  const auto key = std::make_pair(path, pixelSize);
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  TTF_Font* font = openFontFile(path, pixelSize);
  if (!font) {
    LOG_ERROR("font: cannot open '%s' at %d px: %s", path.c_str(), pixelSize, TTF_GetError());
    return nullptr;
  }
  // The first text measured in a font builds its shaping plan (the font's layout tables looked
  // through); build it with the font, so the first label does not wait on it.
  int width = 0, height = 0;
  TTF_SizeUTF8(font, "0", &width, &height);
  fonts.emplace(key, font);
  return font;
}

TTF_Font* fallbackFont(int pixelSize) {
  static const bool installed = [] {
    std::error_code ec;
    const bool present = std::filesystem::is_regular_file(kCJKFallback, ec);
    if (!present) LOG_WARN("font: CJK fallback '%s' is not installed; CJK text shows missing glyphs", kCJKFallback);
    return present;
  }();
  return installed ? openFont(kCJKFallback, pixelSize) : nullptr;
}

TTF_Font* fallbackFontFor(const std::vector<char32_t>& text, TTF_Font* primary, int pixelSize) {
  // Line breaks and tabs never reach a font (see splitParagraphs); nor does what fontFor leaves to the primary.
  const bool lacking = std::any_of(text.begin(), text.end(), [primary](char32_t c) {
    return c != U'\n' && c != U'\r' && c != U'\t' && c <= 0x10FFFF &&
           !TTF_GlyphIsProvided32(primary, static_cast<Uint32>(c));
  });
  return lacking ? fallbackFont(pixelSize) : nullptr;
}

TextBlock layoutText(const std::vector<char32_t>& text, TTF_Font* primary, TTF_Font* fallback, int maxWidthPx) {
  const LineBuilder builder(primary, fallback);
  std::vector<std::vector<char32_t>> lines;
  for (const auto& paragraph : splitParagraphs(text)) {
    if (maxWidthPx > 0) ParagraphWrapper(builder, maxWidthPx, lines).wrap(paragraph);
    else lines.push_back(paragraph);
  }
  TextBlock block;
  bool usesFallback = false;
  for (const auto& cps : lines) {
    block.lines.push_back(builder.build(cps));
    block.width = std::max(block.width, block.lines.back().width);
    for (const Run& run : block.lines.back().runs) usesFallback = usesFallback || run.font != primary;
  }
  block.lineHeight = TTF_FontLineSkip(primary);
  block.ascent = TTF_FontAscent(primary);
  if (usesFallback) {
    // Both fonts share the baseline; the taller one sets the line's room.
    const int descent = std::max(TTF_FontHeight(primary) - TTF_FontAscent(primary),
                                 TTF_FontHeight(fallback) - TTF_FontAscent(fallback));
    block.ascent = std::max(block.ascent, TTF_FontAscent(fallback));
    block.lineHeight = std::max({block.lineHeight, TTF_FontLineSkip(fallback), block.ascent + descent});
  }
  return block;
}

SDL_Surface* rasterise(const TextBlock& block, int boxW, int boxH, TextHAlignment hAlign, TextVAlignment vAlign) {
  if (boxW <= 0 || boxH <= 0) return nullptr;
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, boxW, boxH, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!canvas) {
    LOG_ERROR("font: cannot make a %dx%d text surface: %s", boxW, boxH, SDL_GetError());
    return nullptr;
  }
  // Transparent white underneath keeps blended glyph edges white rather than darkened.
  SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, 255, 255, 255, 0));
  const float vShare = vAlign == TextVAlignment::Top ? 0.0f : vAlign == TextVAlignment::Center ? 0.5f : 1.0f;
  const float hShare = hAlign == TextHAlignment::Left ? 0.0f : hAlign == TextHAlignment::Center ? 0.5f : 1.0f;
  const int top = static_cast<int>((boxH - block.height()) * vShare);
  const SDL_Color white{255, 255, 255, 255};
  for (size_t i = 0; i < block.lines.size(); ++i) {
    const Line& line = block.lines[i];
    int x = static_cast<int>((boxW - line.width) * hShare);
    const int lineTop = top + static_cast<int>(i) * block.lineHeight;
    for (const Run& run : line.runs) {
      SDL_Surface* glyphs = run.utf8.empty() ? nullptr : TTF_RenderUTF8_Blended(run.font, run.utf8.c_str(), white);
      if (glyphs) {
        SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
        SDL_Rect at{x, lineTop + block.ascent - TTF_FontAscent(run.font), glyphs->w, glyphs->h};
        SDL_BlitSurface(glyphs, nullptr, canvas, &at);
        SDL_FreeSurface(glyphs);
      }
      x += run.width;
    }
  }
  return canvas;
}

}  // namespace engine::ttf
