// Preload: an asset list loaded through the engine's own caches, so the screen's first use finds
// everything ready; each loader logs what it cannot load.
#include "engine/Preload.h"

#include <set>

#include "Utf8.h"
#include "engine/Audio.h"
#include "engine/Label.h"
#include "engine/LabelBMFont.h"
#include "engine/LayoutReader.h"
#include "engine/ParticleSystem.h"
#include "engine/SpriteFrame.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {

// Loads a list of assets ahead of use and counts those that fail. preload first widens the list
// with what its layouts name, then hands each kind to its own loader or cache. The order matters:
// layouts add to the later lists, and sprite sheets must be in before pictures are checked against
// their frames. A failure never stops the run.
template <typename T>
void appendAll(std::vector<T>& to, const std::vector<T>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// Each name once, in the order first given.
std::vector<std::string> distinct(const std::vector<std::string>& names) {
  std::set<std::string> seen;
  std::vector<std::string> out;
  for (const std::string& name : names)
    if (seen.insert(name).second) out.push_back(name);
  return out;
}

// Decodes the pages of the font that hold any of the characters; false when one fails to decode.
bool decodePagesFor(const BitmapFont& font, const std::vector<char32_t>& characters) {
  // A set, since many characters share a page and each page needs decoding once. Characters
  // without a glyph are passed over.
  std::set<int> pages;
  for (const char32_t c : characters)
    if (const BitmapGlyph* glyph = font.glyph(c)) pages.insert(glyph->page);
  bool decoded = true;
  // The page is asked for before `decoded` is tested, so one bad page doesn't keep the rest from
  // being decoded.
  for (const int page : pages) decoded = font.page(page) != nullptr && decoded;
  return decoded;
}

}  // namespace

// `other` must be a different list, as a vector can't insert a range of itself. Repeats are kept
// here and mostly dropped in preload.
void AssetList::append(const AssetList& other) {
  appendAll(layouts, other.layouts);
  appendAll(pictures, other.pictures);
  appendAll(spriteSheets, other.spriteSheets);
  appendAll(bitmapFonts, other.bitmapFonts);
  appendAll(particleFiles, other.particleFiles);
  appendAll(sounds, other.sounds);
  appendAll(trueTypeFonts, other.trueTypeFonts);
  appendAll(texts, other.texts);
  characters += other.characters;
}

int preload(const AssetList& assets) {
  int missing = 0;
  // A working copy, because the layouts add their own assets to it. Layouts added this way are not
  // visited by the loop below, which walks the caller's list.
  AssetList all = assets;
  for (const std::string& layout : distinct(assets.layouts)) {
    if (!LayoutReader::parsedDocument(layout)) ++missing;
    else all.append(assetsNamedByLayout(layout));
  }
  SpriteFrameCache& frames = SpriteFrameCache::getInstance();
  for (const std::string& sheet : distinct(all.spriteSheets))
    if (frames.addSpriteFramesWithFile(sheet) == 0) ++missing;
  // A picture may be a frame of a sheet loaded just above; only a name that is no frame is loaded
  // as a texture.
  for (const std::string& picture : distinct(all.pictures))
    if (!frames.hasFrame(picture) && !TextureCache::getInstance().addImage(picture)) ++missing;
  // Name and size together identify a font here, so one name at two sizes is preloaded twice, each
  // time with all the characters gathered.
  std::set<std::pair<std::string, float>> fonts;
  for (const AssetList::TrueTypeFont& font : all.trueTypeFonts)
    if (fonts.emplace(font.name, font.size).second && !Label::preloadFont(font.name, font.size, all.characters))
      ++missing;
  // Texts are not reduced to distinct ones, so the same failing text listed twice counts twice.
  for (const AssetList::Text& text : all.texts)
    if (!Label::preloadText(text.font.name, text.font.size, text.width, text.text)) ++missing;
  const std::vector<char32_t> characters = utf8::decode(all.characters);
  for (const std::string& name : distinct(all.bitmapFonts)) {
    // A font adds at most one to the count, whether its file fails or several of its pages do.
    const RefPtr<BitmapFont> font = BitmapFont::load(name);
    if (!font || !decodePagesFor(*font, characters)) ++missing;
  }
  for (const std::string& effect : distinct(all.particleFiles))
    if (!ParticleSystem::preloadFile(effect)) ++missing;
  for (const std::string& sound : distinct(all.sounds))
    if (!Audio::getInstance().locate(sound)) ++missing;
  return missing;
}

}  // namespace engine
