// LabelBMFont: lays text out pen-by-pen in the font's pixels and keeps one vertex batch per page.
#include "engine/LabelBMFont.h"

#include <algorithm>
#include <set>
#include <utility>

#include "Utf8.h"
#include "engine/Director.h"
#include "engine/Log.h"

namespace engine {
namespace {

// Each missing character is reported once per font, not on every text change.
void reportMissing(const BitmapFont& font, char32_t c) {
  static std::set<std::pair<std::string, char32_t>> reported;
  if (reported.emplace(font.getPath(), c).second)
    LOG_WARN("bitmap font '%s' has no char %u; skipped", font.getPath().c_str(), static_cast<unsigned>(c));
}

// One line's characters with the pen position each glyph is drawn at.
struct PlacedLine {
  // The int is the pen in font pixels from the line's left edge, before the glyph's own xOffset is
  // added. The glyph pointers come from the font, so these lines are used only within the layout
  // that made them.
  std::vector<std::pair<const BitmapGlyph*, int>> glyphs;
  int width = 0;
};

std::vector<PlacedLine> placeLines(const BitmapFont& font, const std::vector<char32_t>& text) {
  // Starts with one line, so empty text yields one empty line and "a\n" yields two lines.
  std::vector<PlacedLine> lines(1);
  lines.back().glyphs.reserve(text.size());
  char32_t previous = 0;
  int pen = 0;
  for (const char32_t c : text) {
    if (c == U'\n') {
      lines.emplace_back();
      lines.back().glyphs.reserve(text.size());
      // Resetting both starts the new line at the left edge and stops kerning across the break.
      previous = 0;
      pen = 0;
      continue;
    }
    const BitmapGlyph* g = font.glyph(c);
    if (!g) {
      // A carriage return without a glyph is dropped silently, so "\r\n" breaks the line once with
      // no warning.
      if (c != U'\r') reportMissing(font, c);
      // The pen and previous stay as they are, so the characters on either side of a missing one
      // are kerned as neighbours.
      continue;
    }
    // Added before the glyph is placed, so the kerning shifts this glyph and everything after it
    // on the line.
    if (previous) pen += font.kerning(previous, c);
    PlacedLine& line = lines.back();
    line.glyphs.emplace_back(g, pen);
    pen += g->xAdvance;
    // A glyph's picture may reach past its advance. With the pen at 20, advance 8, offset 1 and
    // width 10, the pen moves to 28 but the picture ends at 31, so the line is 31 wide. Keeping
    // the old maximum stops negative kerning from shrinking the line.
    line.width = std::max({line.width, pen, pen - g->xAdvance + g->xOffset + g->width});
    previous = c;
  }
  return lines;
}

// The part of a line's spare width that goes to its left.
float alignmentShare(TextHAlignment alignment) {
  switch (alignment) {
    case TextHAlignment::Center: return 0.5f;
    case TextHAlignment::Right: return 1.0f;
    case TextHAlignment::Left: break;
  }
  return 0.0f;
}

}  // namespace

LabelBMFont::LabelBMFont() { setAnchorPoint({0.5f, 0.5f}); }

RefPtr<LabelBMFont> LabelBMFont::create(const std::string& text, const std::string& fntFile,
                                        TextHAlignment alignment) {
  // Loaded before the label is made, so a label returned from here has a font; the other methods
  // use m_font without a check.
  RefPtr<BitmapFont> font = BitmapFont::load(fntFile);
  if (!font) {
    LOG_ERROR("bitmap label: font '%s' unusable for text '%s'", fntFile.c_str(), text.c_str());
    return nullptr;
  }
  RefPtr<LabelBMFont> label(new LabelBMFont());
  label->m_font = font;
  label->m_text = text;
  label->m_alignment = alignment;
  label->layout();
  return label;
}

void LabelBMFont::setString(const std::string& text) {
  if (text == m_text) return;
  m_text = text;
  changed();
}

void LabelBMFont::setAlignment(TextHAlignment alignment) {
  if (alignment == m_alignment) return;
  m_alignment = alignment;
  changed();
}

// Does not compare with the current file, so naming the same font again still lays the text out
// anew. The old font is replaced only once the new one has loaded.
bool LabelBMFont::setFntFile(const std::string& fntFile) {
  RefPtr<BitmapFont> font = BitmapFont::load(fntFile);
  if (!font) {
    LOG_ERROR("bitmap label: font '%s' unusable; keeping '%s'", fntFile.c_str(), m_font->getPath().c_str());
    return false;
  }
  m_font = font;
  changed();
  return true;
}

void LabelBMFont::changed() {
  // The pages the text needs load with the change, as its layout would load them; only the quads wait.
  for (const char32_t c : utf8::decode(m_text)) {
    const BitmapGlyph* g = m_font->glyph(c);
    // Called only for its loading effect. Glyphs without a picture are passed over, as in addQuad,
    // so they do not load a page.
    if (g && g->width != 0 && g->height != 0) m_font->page(g->page);
  }
  m_layoutPending = true;
  markContentSizePending();
}

// Does nothing if the layout has already run, so the size is not worked out twice.
void LabelBMFont::settleContentSize() {
  if (m_layoutPending) layout();
}

void LabelBMFont::settleLayout() const {
  if (!m_layoutPending) return;
  // Reading the size lays the text out; a size set on the label since the change stays.
  if (isContentSizePending()) getContentSize();
  else const_cast<LabelBMFont*>(this)->layout(false);
}

size_t LabelBMFont::getQuadCount() const {
  settleLayout();
  return m_quadCount;
}

// Positions are in the font's pixels up to addQuad and setContentSize, where they are divided by
// the content scale. With setsSize false, only the quads are rebuilt.
void LabelBMFont::layout(bool setsSize) {
  m_layoutPending = false;
  // A score label is laid out again on every change of the score: the page batches of the last
  // layout keep their room for this one.
  for (PageBatch& batch : m_batches) {
    // Clearing a vector keeps its capacity, which is what makes the batch worth keeping as a
    // spare.
    batch.vertices.clear();
    batch.indices.clear();
    m_spareBatches.push_back(std::move(batch));
  }
  m_batches.clear();
  m_quadCount = 0;
  const std::vector<PlacedLine> lines = placeLines(*m_font, utf8::decode(m_text));
  int widest = 0;
  size_t glyphs = 0;
  for (const PlacedLine& line : lines) {
    widest = std::max(widest, line.width);
    glyphs += line.glyphs.size();
  }
  // Must be set before the first addQuad, because addBatch reserves its room from it.
  m_glyphsLaidOut = glyphs;
  const int lineHeight = m_font->getLineHeight();
  // placeLines returns a line even for empty text, so that case is set to zero by hand. Otherwise
  // two lines of 40 px give 80.
  const int height = m_text.empty() ? 0 : static_cast<int>(lines.size()) * lineHeight;
  const float share = alignmentShare(m_alignment);
  for (size_t i = 0; i < lines.size(); ++i) {
    // With the widest line at 100 px, a line of 60 moves right by 20 when centred and by 40 when
    // right-aligned.
    const float shift = (widest - lines[i].width) * share;
    // y grows upwards, so the first line hangs from the full height: two lines of 40 px have their
    // tops at 80 and 40. yOffset then goes down from there.
    const float top = static_cast<float>(height - static_cast<int>(i) * lineHeight);
    for (const auto& [glyph, pen] : lines[i].glyphs) addQuad(*glyph, shift + pen + glyph->xOffset, top - glyph->yOffset);
  }
  const float scale = Director::getInstance().getContentScaleFactor();
  if (setsSize) setContentSize({widest / scale, height / scale});
}

void LabelBMFont::addQuad(const BitmapGlyph& glyph, float left, float top) {
  // A space typically ends here: placeLines has already advanced the pen for it, so it needs no
  // quad.
  if (glyph.width == 0 || glyph.height == 0) return;
  Texture* texture = m_font->page(glyph.page);
  if (!texture) return;  // its page failed to decode (logged): the glyph shows nothing
  // Glyphs of one page share a batch, so draw makes one call per page in use.
  auto batch = std::find_if(m_batches.begin(), m_batches.end(), [&](const PageBatch& b) { return b.texture == texture; });
  if (batch == m_batches.end()) batch = addBatch(texture);
  const float scale = Director::getInstance().getContentScaleFactor();
  const float tw = static_cast<float>(texture->getPixelsWide()), th = static_cast<float>(texture->getPixelsHigh());
  const float x0 = left / scale, x1 = (left + glyph.width) / scale;
  const float y1 = top / scale, y0 = (top - glyph.height) / scale;
  // Texture rows count downwards, so v0 is the glyph's top and pairs with y1, the upper edge.
  const float u0 = glyph.x / tw, u1 = (glyph.x + glyph.width) / tw;
  const float v0 = glyph.y / th, v1 = (glyph.y + glyph.height) / th;
  const int base = static_cast<int>(batch->vertices.size());
  const Color4B white{};
  batch->vertices.push_back({{x0, y0}, {u0, v1}, white});
  batch->vertices.push_back({{x1, y0}, {u1, v1}, white});
  batch->vertices.push_back({{x0, y1}, {u0, v0}, white});
  batch->vertices.push_back({{x1, y1}, {u1, v0}, white});
  for (const int k : {0, 1, 2, 1, 3, 2}) batch->indices.push_back(base + k);
  // Counts quads really made: glyphs without a picture or without a loaded page are not included.
  ++m_quadCount;
}

// Inserting may move the batches in memory, which invalidates earlier iterators; the caller must
// go on with the returned one.
std::vector<LabelBMFont::PageBatch>::iterator LabelBMFont::addBatch(Texture* texture) {
  PageBatch batch;
  if (!m_spareBatches.empty()) {
    batch = std::move(m_spareBatches.back());
    m_spareBatches.pop_back();
  }
  // A reused spare still carries the page of its last layout until this line.
  batch.texture = texture;
  // Room for every glyph of the text, so a batch grows at most once.
  batch.vertices.reserve(m_glyphsLaidOut * 4);
  batch.indices.reserve(m_glyphsLaidOut * 6);
  return m_batches.insert(m_batches.end(), std::move(batch));
}

void LabelBMFont::draw(Renderer& renderer, const DrawContext& self) {
  settleLayout();
  if (self.opacity == 0) return;
  const Color4B color{self.color.r, self.color.g, self.color.b, self.opacity};
  thread_local std::vector<Vertex> world;
  for (const PageBatch& batch : m_batches) {
    world.resize(batch.vertices.size());
    for (size_t i = 0; i < batch.vertices.size(); ++i)
      world[i] = {self.transform.apply(batch.vertices[i].position), batch.vertices[i].uv, color};
    renderer.drawTriangles(batch.texture, world.data(), static_cast<int>(world.size()), batch.indices.data(),
                           static_cast<int>(batch.indices.size()), BlendMode::Alpha);
  }
}

}  // namespace engine
