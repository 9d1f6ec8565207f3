// Label: keeps the text's settings and re-renders its texture only when one of them changes.
#include "engine/Label.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "TrueTypeText.h"
#include "Utf8.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

namespace engine {
namespace {

// Turns a string and its font settings into one texture, in stages. A setter stores its value and
// calls render, which only marks the layout stale; layOut later measures the text, sets the
// content size and parks the text block in m_pending; rasterise makes m_texture from that block
// when getTexture or draw asks for it. Several changes with no read between them therefore cost
// one layout and one texture. Blocks come from a cache shared by the labels and preloadText.
// Layout works in pixels while the content size is in units, and the content scale factor converts
// between them.
int toPixels(float units) {
  return static_cast<int>(std::lround(units * Director::getInstance().getContentScaleFactor()));
}

// Treats 255 as one, so multiplying by white changes nothing. The product is computed as int and
// cannot overflow; the division rounds down: 200 and 128 give 25600 / 255 = 100.
uint8_t multiply(uint8_t a, uint8_t b) { return static_cast<uint8_t>(a * b / 255); }

// Counts cache misses in laidOut, not labels made, so a text served from the cache leaves it
// unchanged.
size_t g_textsLaidOut = 0;

// Text laid out before, by font file, pixel size, width limit and text: the labels every game builds
// again (a popup's captions, a counter's digits) are shaped once. Fonts stay open for the process,
// so the font of each run stays good. Emptied when it grows past a bound, so it cannot fill memory.
std::shared_ptr<const ttf::TextBlock> laidOut(const std::string& fontPath, int pixelSize, int maxWidth,
                                              const std::string& text, TTF_Font* primary) {
  constexpr size_t kMostBlocks = 2048;
  static std::unordered_map<std::string, std::shared_ptr<const ttf::TextBlock>> blocks;
  // The two integers have a fixed width and need no separator. The zero byte between path and text
  // keeps path "a" with text "bc" apart from path "ab" with text "c".
  std::string key(2 * sizeof(int), '\0');
  std::memcpy(key.data(), &pixelSize, sizeof(int));
  std::memcpy(key.data() + sizeof(int), &maxWidth, sizeof(int));
  key += fontPath;
  key += '\0';
  key += text;
  if (const auto known = blocks.find(key); known != blocks.end()) return known->second;
  // Dropping the whole map is harmless to labels that still hold a block: their shared_ptr keeps
  // it alive.
  if (blocks.size() >= kMostBlocks) blocks.clear();
  ++g_textsLaidOut;
  const std::vector<char32_t> codePoints = utf8::decode(text);
  auto block = std::make_shared<const ttf::TextBlock>(
      ttf::layoutText(codePoints, primary, ttf::fallbackFontFor(codePoints, primary, pixelSize), maxWidth));
  blocks.emplace(std::move(key), block);
  return block;
}

}  // namespace

Label::Label() { setAnchorPoint({0.5f, 0.5f}); }

// System names and font files take the same route: createResolved passes either one to
// ttf::resolveFontPath.
RefPtr<Label> Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                          Size dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
  return createResolved(text, fontName, fontSize, dimensions, hAlign, vAlign);
}

RefPtr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                   Size dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
  return createResolved(text, fontFile, fontSize, dimensions, hAlign, vAlign);
}

// Calls layoutText directly, so it warms glyphs but adds nothing to the cache of laid-out texts.
// False means the font could not be resolved or opened; an empty character list still succeeds.
bool Label::preloadFont(const std::string& fontName, float fontSize, const std::string& characters) {
  const std::string path = ttf::resolveFontPath(fontName);
  const int pixelSize = toPixels(fontSize);
  TTF_Font* primary = path.empty() ? nullptr : ttf::openFont(path, pixelSize);
  if (!primary) return false;
  // Measuring each character once loads its glyph; a glyph is loaded once per font and size.
  std::vector<char32_t> distinct = utf8::decode(characters);
  // std::unique removes only neighbouring duplicates, so the sort must come first: "banana"
  // becomes a, b, n.
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  std::erase_if(distinct, [](char32_t c) { return c == U'\n' || c == U'\r' || c == U'\t'; });
  if (!distinct.empty()) ttf::layoutText(distinct, primary, ttf::fallbackFontFor(distinct, primary, pixelSize), 0);
  return true;
}

bool Label::preloadText(const std::string& fontName, float fontSize, float width, const std::string& text) {
  const std::string path = ttf::resolveFontPath(fontName);
  const int pixelSize = toPixels(fontSize);
  TTF_Font* primary = path.empty() ? nullptr : ttf::openFont(path, pixelSize);
  if (!primary) return false;
  // Size and width are rounded as in layOut, so the key equals the one a label with these settings
  // looks up. The result is dropped here because the cache keeps it.
  if (!text.empty()) laidOut(path, pixelSize, width > 0 ? toPixels(width) : 0, text, primary);
  return true;
}

size_t Label::textsLaidOut() { return g_textsLaidOut; }

RefPtr<Label> Label::createResolved(const std::string& text, const std::string& fontName, float fontSize,
                                    Size dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
  const std::string path = ttf::resolveFontPath(fontName);
  // Opening the font at the final pixel size here means a failure yields null before any label
  // exists.
  if (path.empty() || !ttf::openFont(path, toPixels(fontSize))) {
    LOG_ERROR("label: no font '%s' for text '%s'", fontName.c_str(), text.c_str());
    return nullptr;
  }
  // Fields are set directly rather than through the setters, so nothing is marked pending before
  // the one layout below.
  RefPtr<Label> label(new Label());
  label->m_text = text;
  label->m_fontName = fontName;
  label->m_fontPath = path;
  label->m_fontSize = fontSize;
  label->m_dimensions = dimensions;
  label->m_hAlign = hAlign;
  label->m_vAlign = vAlign;
  // Laid out at once: a new label is usually placed by its size straight away.
  label->layOut(true);
  return label;
}

void Label::setString(const std::string& text) {
  if (text == m_text) return;
  m_text = text;
  render();
}

// The new font is resolved and opened before any member changes, so a failure leaves the label as
// it was. m_fontName keeps the caller's spelling for the comparison; layOut uses m_fontPath.
bool Label::setFontName(const std::string& fontName) {
  if (fontName == m_fontName) return true;
  const std::string path = ttf::resolveFontPath(fontName);
  if (path.empty() || !ttf::openFont(path, toPixels(m_fontSize))) {
    LOG_ERROR("label: no font '%s'; keeping '%s'", fontName.c_str(), m_fontName.c_str());
    return false;
  }
  m_fontName = fontName;
  m_fontPath = path;
  render();
  return true;
}

void Label::setFontSize(float size) {
  if (size == m_fontSize) return;
  m_fontSize = size;
  render();
}

void Label::setDimensions(Size dimensions) {
  if (dimensions == m_dimensions) return;
  m_dimensions = dimensions;
  render();
}

void Label::setHorizontalAlignment(TextHAlignment align) {
  if (align == m_hAlign) return;
  m_hAlign = align;
  render();
}

void Label::setVerticalAlignment(TextVAlignment align) {
  if (align == m_vAlign) return;
  m_vAlign = align;
  render();
}

// Measures and draws nothing itself. Marking the size pending makes the next size read come back
// through settleContentSize.
void Label::render() {
  m_layoutPending = true;
  markContentSizePending();
}

void Label::settleContentSize() {
  if (m_layoutPending) layOut(true);
}

// Const because readers such as getLineCount must be able to trigger a late layout; hence the cast
// below.
void Label::settleLayout() const {
  if (!m_layoutPending) return;
  // Reading the size lays the text out; a size set on the label since the change stays.
  if (isContentSizePending()) getContentSize();
  else const_cast<Label*>(this)->layOut(false);
}

size_t Label::getLineCount() const {
  settleLayout();
  return m_lineCount;
}

void Label::layOut(bool setsSize) {
  // Cleared before the work, so a settle call made while setContentSize runs returns at once
  // instead of starting a second layout.
  m_layoutPending = false;
  const float scale = Director::getInstance().getContentScaleFactor();
  const int pixelSize = toPixels(m_fontSize);
  TTF_Font* primary = ttf::openFont(m_fontPath, pixelSize);
  // The old texture stays until the new one is made (it is never drawn again).
  m_pending.reset();
  m_lineCount = 0;
  // Without a font the label keeps its requested dimensions as its size but has no lines and no
  // texture.
  if (!primary) {
    m_texture = nullptr;
    if (setsSize) setContentSize(m_dimensions);
    return;
  }
  const int maxWidth = m_dimensions.width > 0 ? toPixels(m_dimensions.width) : 0;
  // Empty text shares one block and takes no slot in the cache.
  static const auto kNoText = std::make_shared<const ttf::TextBlock>();
  std::shared_ptr<const ttf::TextBlock> block =
      m_text.empty() ? kNoText : laidOut(m_fontPath, pixelSize, maxWidth, m_text, primary);
  m_lineCount = block->lines.size();
  // A set dimension fixes the box; otherwise the text does. At scale 2, a width of 100 units gives
  // 200 px, while an unset width with text 151 px wide gives a content width of 75.5 units.
  const int boxW = m_dimensions.width > 0 ? maxWidth : block->width;
  const int boxH = m_dimensions.height > 0 ? toPixels(m_dimensions.height) : block->height();
  // A set dimension is used as given, not converted back from pixels: at scale 2, 33.3 units round
  // to 67 px, which would return as 33.5.
  if (setsSize)
    setContentSize({m_dimensions.width > 0 ? m_dimensions.width : boxW / scale,
                    m_dimensions.height > 0 ? m_dimensions.height : boxH / scale});
  if (m_lineCount == 0) {
    m_texture = nullptr;
    return;
  }
  // The box is stored with the block because rasterise may run much later and needs both from the
  // same layout.
  m_boxW = boxW;
  m_boxH = boxH;
  m_pending = std::move(block);
}

void Label::rasterise() const {
  settleLayout();
  if (!m_pending) return;
  // Taking the block out of m_pending allows one attempt per layout: if it fails, the label has no
  // texture until the next layout, rather than retrying on every draw.
  const std::shared_ptr<const ttf::TextBlock> block = std::move(m_pending);
  m_pending.reset();
  SDL_Surface* pixels = ttf::rasterise(*block, m_boxW, m_boxH, m_hAlign, m_vAlign);
  // The new texture is made before the old one goes.
  m_texture = pixels ? Texture::createFromSurface(pixels) : nullptr;
  if (pixels) SDL_FreeSurface(pixels);
}

Texture* Label::getTexture() const {
  rasterise();
  return m_texture.get();
}

void Label::draw(Renderer& renderer, const DrawContext& self) {
  // Comes before the opacity test, so a fully transparent label already has its texture when it
  // fades in.
  rasterise();
  if (!m_texture || self.opacity == 0) return;
  const Size s = getContentSize();
  const Color4B color{multiply(self.color.r, m_textColor.r), multiply(self.color.g, m_textColor.g),
                      multiply(self.color.b, m_textColor.b), self.opacity};
  // The image's first row is its top, so y = 0 takes v = 1. The quad spans the content size, not
  // the pixel box, so a size set by hand stretches the texture.
  const Vertex quad[4] = {{self.transform.apply({0, 0}), {0, 1}, color},
                          {self.transform.apply({s.width, 0}), {1, 1}, color},
                          {self.transform.apply({0, s.height}), {0, 0}, color},
                          {self.transform.apply({s.width, s.height}), {1, 0}, color}};
  renderer.drawQuad(m_texture.get(), quad, BlendMode::Alpha);
}

}  // namespace engine
