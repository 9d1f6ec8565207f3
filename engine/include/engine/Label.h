// Label: a line or block of TrueType text rendered once into a texture and drawn as a quad.
//
// Font sizes are design units; glyphs are rasterised at the content scale (2 pixels per
// unit) so the text stays crisp. "Arial", "Helvetica" and any other system font name map
// to the installed free sans font; characters it lacks (Chinese, Japanese, Korean) come
// from the CJK fallback font. A name ending in .ttf, .ttc or .otf is a font file found
// through the search paths.
#pragma once

#include <memory>
#include <string>

#include "engine/Node.h"
#include "engine/Texture.h"

namespace engine {

class Renderer;
namespace ttf {
struct TextBlock;
}

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Node {
 public:
  // Text in a system font. `dimensions` of 0 fit the text; a width wraps it into lines
  // (between words, or between any two CJK characters), a height fixes the box and the
  // vertical alignment places the lines in it. Null (and a logged error) when the font
  // cannot be found or opened.
  static RefPtr<Label> createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                            Size dimensions = {}, TextHAlignment hAlign = TextHAlignment::Left,
                                            TextVAlignment vAlign = TextVAlignment::Top);
  // Text in a font file found through the search paths; the same rules otherwise.
  static RefPtr<Label> createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                     Size dimensions = {}, TextHAlignment hAlign = TextHAlignment::Left,
                                     TextVAlignment vAlign = TextVAlignment::Top);

  // Opens a font (a system font name or a font file) at a size ahead of its first label and loads
  // the glyphs of `characters` (UTF-8; the fallback font's too where the font lacks one), so labels
  // of those characters find them loaded; false (and a logged error) when it cannot be found or opened.
  static bool preloadFont(const std::string& fontName, float fontSize, const std::string& characters = "");
  // Lays out a text as a label of that font, size and width limit (0: none) will, ahead of the label,
  // so the label finds it shaped; false (logged) when the font cannot be found or opened.
  static bool preloadText(const std::string& fontName, float fontSize, float width, const std::string& text);
  // How many texts have been laid out (shaped and broken into lines) since the process started.
  static size_t textsLaidOut();

  // Replaces the text; the same text again does not render anything.
  void setString(const std::string& text);
  const std::string& getString() const { return m_text; }

  // Switches font; false (and a logged error) keeps the current one when the new one is missing.
  bool setFontName(const std::string& fontName);
  const std::string& getFontName() const { return m_fontName; }
  void setFontSize(float size);
  float getFontSize() const { return m_fontSize; }
  void setDimensions(Size dimensions);
  Size getDimensions() const { return m_dimensions; }
  void setHorizontalAlignment(TextHAlignment align);
  TextHAlignment getHorizontalAlignment() const { return m_hAlign; }
  void setVerticalAlignment(TextVAlignment align);
  TextVAlignment getVerticalAlignment() const { return m_vAlign; }

  // The colour of the glyphs, multiplied with the node's own colour (white by default).
  void setTextColor(Color3B color) { m_textColor = color; }
  Color3B getTextColor() const { return m_textColor; }

  // Lines after wrapping and explicit '\n' breaks (0 for empty text).
  size_t getLineCount() const;
  // The rendered text, or null when there is nothing to draw; replaced whenever it re-renders.
  // The glyphs are rasterised when first asked for (or drawn), so text that is never shown
  // (a headless game without drawing) costs only its layout.
  Texture* getTexture() const;

  void draw(Renderer& renderer, const DrawContext& self) override;

 protected:
  Label();
  void settleContentSize() override;

 private:
  static RefPtr<Label> createResolved(const std::string& text, const std::string& fontName, float fontSize,
                                      Size dimensions, TextHAlignment hAlign, TextVAlignment vAlign);
  void render();
  void layOut(bool setsSize);
  void settleLayout() const;
  void rasterise() const;

  std::string m_text;
  std::string m_fontName;
  std::string m_fontPath;
  float m_fontSize = 12;
  Size m_dimensions;
  TextHAlignment m_hAlign = TextHAlignment::Left;
  TextVAlignment m_vAlign = TextVAlignment::Top;
  Color3B m_textColor = Color3B::white();
  size_t m_lineCount = 0;
  // A change waits to be laid out until its size, lines or pixels are asked for: a counter that
  // changes every move in a game that never draws then costs nothing.
  mutable bool m_layoutPending = false;
  mutable RefPtr<Texture> m_texture;
  // Laid out but not yet rasterised: the lines and the box in pixels.
  mutable std::shared_ptr<const ttf::TextBlock> m_pending;
  int m_boxW = 0, m_boxH = 0;
};

}  // namespace engine
