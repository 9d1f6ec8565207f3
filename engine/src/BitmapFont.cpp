// BitmapFont: the AngelCode BMFont text format — tagged lines of key=value pairs — and its page images.
#include <algorithm>
#include <charconv>
#include <climits>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/LabelBMFont.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"

namespace engine {
namespace {

// More pages than any real font uses; a larger id is a broken line.
constexpr int kMaxPages = 64;

// A line's name and its key=value pairs, as views into the line.
struct Tag {
  std::string_view name;
  std::vector<std::pair<std::string_view, std::string_view>> values;

  // The value of key; a key given twice takes its last value.
  const std::string_view* find(std::string_view key) const {
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
      if (it->first == key) return &it->second;
    }
    return nullptr;
  }
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits `name key=value key="quoted value" ...`; a quote left open runs to the line's end.
void parseTag(std::string_view line, Tag& tag) {
  tag.values.clear();
  size_t i = 0;
  const size_t n = line.size();
  auto skipBlanks = [&] { while (i < n && isBlank(line[i])) ++i; };
  auto runUntil = [&](auto stop) {
    const size_t from = i;
    while (i < n && !stop(line[i])) ++i;
    return line.substr(from, i - from);
  };
  skipBlanks();
  tag.name = runUntil(isBlank);
  while (true) {
    skipBlanks();
    if (i >= n) break;
    const std::string_view key = runUntil([](char c) { return c == '=' || isBlank(c); });
    std::string_view value;
    if (i < n && line[i] == '=') {
      ++i;
      if (i < n && line[i] == '"') {
        ++i;
        value = runUntil([](char c) { return c == '"'; });
        if (i < n) ++i;
      } else {
        value = runUntil(isBlank);
      }
    }
    tag.values.emplace_back(key, value);
  }
}

// A whole-string decimal that fits an int; false for anything else.
bool parseInt(std::string_view text, int& out) {
  // strtoll's forms: blanks and a sign before the digits.
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  if (i < text.size() && text[i] == '+') {
    ++i;
    if (i < text.size() && text[i] == '-') return false;
  }
  const char* const first = text.data() + i;
  const char* const last = text.data() + text.size();
  long long value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || value < INT_MIN || value > INT_MAX) return false;
  out = static_cast<int>(value);
  return true;
}

// Reads a required field; reports whether it was present and numeric.
bool field(const Tag& tag, const char* key, int& out) {
  const std::string_view* value = tag.find(key);
  return value && parseInt(*value, out);
}

// Reads an optional field, keeping `out` when absent; false only for a present, non-numeric value.
bool optionalField(const Tag& tag, const char* key, int& out) {
  const std::string_view* value = tag.find(key);
  return !value || parseInt(*value, out);
}

uint64_t kerningKey(char32_t first, char32_t second) { return (static_cast<uint64_t>(first) << 32) | second; }

// A "char" line: the character and its glyph; false when a field is missing, not numeric or out of range.
bool readGlyph(const Tag& tag, char32_t& character, BitmapGlyph& g) {
  int id = -1;
  const bool ok = field(tag, "id", id) && id >= 0 && id <= 0x10FFFF && optionalField(tag, "x", g.x) &&
                  optionalField(tag, "y", g.y) && optionalField(tag, "width", g.width) &&
                  optionalField(tag, "height", g.height) && optionalField(tag, "xoffset", g.xOffset) &&
                  optionalField(tag, "yoffset", g.yOffset) && optionalField(tag, "xadvance", g.xAdvance) &&
                  optionalField(tag, "page", g.page) && g.x >= 0 && g.y >= 0 && g.width >= 0 && g.height >= 0;
  character = static_cast<char32_t>(id);
  return ok;
}

// A "kerning" line: the pair's key and its amount; false when a field is missing or a character negative.
bool readKerning(const Tag& tag, uint64_t& pair, int& amount) {
  int first = -1, second = -1;
  const bool ok = field(tag, "first", first) && field(tag, "second", second) && field(tag, "amount", amount) &&
                  first >= 0 && second >= 0;
  pair = kerningKey(static_cast<char32_t>(first), static_cast<char32_t>(second));
  return ok;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::map<std::string, RefPtr<BitmapFont>>& fontCache() {
  static std::map<std::string, RefPtr<BitmapFont>> cache;
  return cache;
}

}  // namespace

RefPtr<BitmapFont> BitmapFont::load(const std::string& fntName) {
  if (auto it = fontCache().find(fntName); it != fontCache().end()) return it->second;
  std::string text;
  if (!FileUtils::getInstance().getContents(fntName, text)) {
    LOG_ERROR("bitmap font: '%s' not found", fntName.c_str());
    return nullptr;
  }
  RefPtr<BitmapFont> font = parse(text, FileUtils::getInstance().fullPathForFilename(fntName));
  if (font) fontCache()[fntName] = font;
  return font;
}

RefPtr<BitmapFont> BitmapFont::parse(const std::string& text, const std::string& fntPath) {
  RefPtr<BitmapFont> font(new BitmapFont());
  font->m_path = fntPath;
  if (!font->parseText(text) || !font->loadPages()) return nullptr;
  font->dropGlyphsOutsidePages();
  return font;
}

void BitmapFont::purgeCache() { fontCache().clear(); }

bool BitmapFont::parseText(const std::string& text) {
  int lineNumber = 0;
  bool haveCommon = false;
  Tag tag;
  for (size_t start = 0; start < text.size();) {
    const size_t feed = std::min(text.find('\n', start), text.size());
    const std::string_view line(text.data() + start, feed - start);
    start = feed + 1;
    ++lineNumber;
    parseTag(line, tag);
    bool ok = true;
    if (tag.name == "common") {
      ok = field(tag, "lineHeight", m_lineHeight) && m_lineHeight > 0;
      m_base = m_lineHeight;
      ok = ok && optionalField(tag, "base", m_base);
      haveCommon = haveCommon || ok;
    } else if (tag.name == "page") {
      int id = -1;
      const std::string_view* file = tag.find("file");
      ok = field(tag, "id", id) && id >= 0 && id < kMaxPages && file && !file->empty();
      if (ok) m_pageFiles[id] = std::string(*file);
    } else if (tag.name == "char") {
      char32_t id = 0;
      BitmapGlyph g;
      ok = readGlyph(tag, id, g);
      if (ok) m_glyphs[id] = g;
    } else if (tag.name == "kerning") {
      uint64_t pair = 0;
      int amount = 0;
      ok = readKerning(tag, pair, amount);
      if (ok) m_kerning[pair] = amount;
    }
    if (!ok) {
      LOG_WARN("bitmap font '%s' line %d: malformed '%s' line skipped", m_path.c_str(), lineNumber,
               std::string(tag.name).c_str());
    }
  }
  if (!haveCommon) {
    LOG_ERROR("bitmap font '%s': no 'common' line with a positive lineHeight", m_path.c_str());
    return false;
  }
  if (m_pageFiles.empty()) {
    LOG_ERROR("bitmap font '%s': no page image named", m_path.c_str());
    return false;
  }
  return true;
}

bool BitmapFont::loadPages() {
  const std::string folder = folderOf(m_path);
  for (const auto& [id, file] : m_pageFiles) {
    if (!FileUtils::isContainedName(file, m_path, "page file")) return false;
    const std::string path = FileUtils::getInstance().fullPathForFilename(folder + file);
    PageSize size;
    // A PNG page is only measured now and decoded when a glyph on it is first asked for: a font with
    // a page per language loads only the pages of the language shown.
    if (!path.empty() && Texture::readPngSize(path, size.width, size.height)) {
      m_pagePaths[id] = path;
      m_pageSizes[id] = size;
      continue;
    }
    RefPtr<Texture> texture = path.empty() ? nullptr : TextureCache::getInstance().addImage(path);
    if (!texture) {
      LOG_ERROR("bitmap font '%s': page %d image '%s' not found", m_path.c_str(), id, file.c_str());
      return false;
    }
    m_pages[id] = texture;
    m_pageSizes[id] = {texture->getPixelsWide(), texture->getPixelsHigh()};
  }
  return true;
}

void BitmapFont::dropGlyphsOutsidePages() {
  for (auto it = m_glyphs.begin(); it != m_glyphs.end();) {
    const BitmapGlyph& g = it->second;
    const auto size = m_pageSizes.find(g.page);
    // 64-bit sums: x + width of two large ints must not wrap round into range.
    const bool inside = size != m_pageSizes.end() && static_cast<int64_t>(g.x) + g.width <= size->second.width &&
                        static_cast<int64_t>(g.y) + g.height <= size->second.height;
    if (inside) {
      ++it;
      continue;
    }
    LOG_WARN("bitmap font '%s': char %u lies outside page %d; skipped", m_path.c_str(),
             static_cast<unsigned>(it->first), g.page);
    it = m_glyphs.erase(it);
  }
}

const BitmapGlyph* BitmapFont::glyph(char32_t id) const {
  auto it = m_glyphs.find(id);
  return it == m_glyphs.end() ? nullptr : &it->second;
}

int BitmapFont::kerning(char32_t first, char32_t second) const {
  auto it = m_kerning.find(kerningKey(first, second));
  return it == m_kerning.end() ? 0 : it->second;
}

Texture* BitmapFont::page(int id) const {
  if (auto it = m_pages.find(id); it != m_pages.end()) return it->second.get();
  auto path = m_pagePaths.find(id);
  if (path == m_pagePaths.end()) return nullptr;
  // Loaded once; a page that fails to decode is logged by the cache and stays empty.
  RefPtr<Texture> texture = TextureCache::getInstance().addImage(path->second);
  if (texture && (texture->getPixelsWide() != m_pageSizes.at(id).width ||
                  texture->getPixelsHigh() != m_pageSizes.at(id).height)) {
    LOG_ERROR("bitmap font '%s': page %d is not the size its header gave", m_path.c_str(), id);
    texture = nullptr;
  }
  m_pagePaths.erase(path);
  return (m_pages[id] = texture).get();
}

bool BitmapFont::isPageLoaded(int id) const { return m_pages.count(id) != 0; }

}  // namespace engine
