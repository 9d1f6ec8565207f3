// LabelBMFont: text drawn from a bitmap font (AngelCode BMFont text .fnt and its page images).
//
// The font's pixel units are art at the content scale: a glyph 40 px high is 20 design
// units. Each character is one quad of its page; all quads of a page go out in one batch.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"

namespace engine {

// One character of a bitmap font, in the font's pixels.
struct BitmapGlyph {
  int x = 0, y = 0, width = 0, height = 0;  // where it lies in its page (y down)
  int xOffset = 0, yOffset = 0;             // from the pen position and the line's top
  int xAdvance = 0;
  int page = 0;
};

class BitmapFont : public Ref {
 public:
  // The font in a .fnt file found through the search paths, with its page images (relative to
  // the .fnt); loaded once per name. Null (and a logged error) when the file, its line height
  // or a page image is missing. Malformed lines and glyphs outside their page are logged and skipped.
  static RefPtr<BitmapFont> load(const std::string& fntName);
  // Parses .fnt text whose page names are relative to `fntPath`'s folder; the same rules as load().
  static RefPtr<BitmapFont> parse(const std::string& text, const std::string& fntPath);
  // Forgets every loaded font (labels keep the fonts they hold).
  static void purgeCache();

  // The glyph for a code point, or null when the font has none.
  const BitmapGlyph* glyph(char32_t id) const;
  // Extra advance between two characters (0 when the font names none).
  int kerning(char32_t first, char32_t second) const;
  int getLineHeight() const { return m_lineHeight; }
  int getBase() const { return m_base; }
  // A page image, or null for an unknown page id (or a page that failed to decode). PNG pages are
  // decoded when first asked for.
  Texture* page(int id) const;
  // Whether a page's image has been decoded (or tried) yet.
  bool isPageLoaded(int id) const;
  size_t getGlyphCount() const { return m_glyphs.size(); }
  const std::string& getPath() const { return m_path; }

 private:
  BitmapFont() = default;
  bool parseText(const std::string& text);
  bool loadPages();
  void dropGlyphsOutsidePages();

  std::string m_path;
  int m_lineHeight = 0, m_base = 0;
  std::unordered_map<char32_t, BitmapGlyph> m_glyphs;
  std::unordered_map<uint64_t, int> m_kerning;
  std::unordered_map<int, std::string> m_pageFiles;
  struct PageSize {
    int width = 0, height = 0;
  };
  std::unordered_map<int, PageSize> m_pageSizes;
  mutable std::unordered_map<int, std::string> m_pagePaths;  // pages measured, not yet decoded
  mutable std::unordered_map<int, RefPtr<Texture>> m_pages;
};

class LabelBMFont : public Node {
 public:
  // Null (and a logged error) when the font cannot be loaded. Text is UTF-8; '\n' breaks lines.
  static RefPtr<LabelBMFont> create(const std::string& text, const std::string& fntFile,
                                    TextHAlignment alignment = TextHAlignment::Left);

  // Replaces the text; characters the font lacks are skipped (each logged once per font).
  void setString(const std::string& text);
  const std::string& getString() const { return m_text; }
  // Lines of a multi-line text sit left, centred or right within the widest line.
  void setAlignment(TextHAlignment alignment);
  TextHAlignment getAlignment() const { return m_alignment; }
  // Switches font; false (and a logged error) keeps the current one.
  bool setFntFile(const std::string& fntFile);
  BitmapFont* getFont() const { return m_font.get(); }
  // Characters laid out as quads by the last text change.
  size_t getQuadCount() const;

  void draw(Renderer& renderer, const DrawContext& self) override;

 protected:
  LabelBMFont();
  void settleContentSize() override;

 private:
  // The quads of one page in node space, ready to be transformed and drawn.
  struct PageBatch {
    Texture* texture = nullptr;
    std::vector<Vertex> vertices;
    std::vector<int> indices;
  };
  void changed();
  void settleLayout() const;
  void layout(bool setsSize = true);
  void addQuad(const BitmapGlyph& glyph, float left, float top);
  // A batch for a page the text has not used yet, appended after the others.
  std::vector<PageBatch>::iterator addBatch(Texture* texture);

  RefPtr<BitmapFont> m_font;
  std::string m_text;
  TextHAlignment m_alignment = TextHAlignment::Left;
  std::vector<PageBatch> m_batches;
  std::vector<PageBatch> m_spareBatches;  // emptied batches of earlier layouts, kept for their room
  size_t m_glyphsLaidOut = 0;            // glyphs of the text being laid out (all pages)
  size_t m_quadCount = 0;
  // A change waits to be laid out until the size or quads are asked for or the label is drawn: the
  // score changes many times a move in a game that never draws.
  mutable bool m_layoutPending = false;
};

}  // namespace engine
