// Preload: what a screen will show, loaded before its first frame so that nothing is read or
// decoded in the middle of play — pictures, sprite sheets, bitmap fonts with the pages its
// language's texts use, TrueType fonts at their sizes, particle effects, sound files' places, and layout documents
// (a popup the screen opens) together with everything they name.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct AssetList {
  struct TrueTypeFont {
    std::string name;  // a system font name or a font file, as a label names it
    float size = 0;    // design units
  };
  // A text a TrueType label (or a button's title) will show, as that label lays it out.
  struct Text {
    TrueTypeFont font;
    float width = 0;  // the label's width limit in design units; 0 for none
    std::string text;
  };

  std::vector<std::string> layouts;        // documents: parsed, and what they name loaded too
  std::vector<std::string> pictures;       // images into the texture cache (a name a loaded sheet holds as a frame is skipped)
  std::vector<std::string> spriteSheets;   // sheet plists and their pictures
  std::vector<std::string> bitmapFonts;    // .fnt files, with the pages that hold `characters` decoded
  std::vector<std::string> particleFiles;  // effect plists and their textures
  std::vector<std::string> sounds;         // sound and music files, found (no device opened, nothing decoded)
  std::vector<TrueTypeFont> trueTypeFonts;
  std::vector<Text> texts;  // laid out ahead, so their labels find them shaped
  // UTF-8 text the screen may show: the bitmap-font pages holding these characters are decoded, and
  // their glyphs loaded in every TrueType font and size on the list.
  std::string characters;

  // Adds another list's entries after this one's.
  void append(const AssetList& other);
};

// What a layout document names: its pictures, sheets, bitmap and TrueType fonts, effects and the
// texts of its TrueType labels and button titles, in document order. Empty (the fault logged) when the document cannot be read.
AssetList assetsNamedByLayout(const std::string& fileName);

// Loads everything on the list, layouts first and then what they name, sheets before pictures.
// Returns how many entries could not be had; each is logged by the loader that failed.
int preload(const AssetList& assets);

}  // namespace engine
