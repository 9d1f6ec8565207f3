// Preloading a screen's assets: what a layout document names, loading a list (and counting what is
// missing, sounds found without a device), the bitmap-font pages a language's text needs, and particle files kept while unchanged.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "EffectsFixture.h"
#include "LabelsTestSupport.h"
#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "engine/LabelBMFont.h"
#include "engine/LayoutReader.h"
#include "engine/ParticleSystem.h"
#include "engine/Preload.h"
#include "engine/TextureCache.h"
#include "support/FilesTestSupport.h"

namespace {

using namespace engine;
using Names = std::set<std::string>;

// Checks the preload against the loading it is meant to replace. Tests write small layouts, fonts
// and plists into a folder of their own, run assetsNamedByLayout, preload, preloadFile or
// decodeAhead, and then load the same things the ordinary way. What they compare is either the
// result itself or traces left by the work, such as the count of texts laid out, the pages loaded
// or the lines logged. The caches are shared through the process, so the order of emptying,
// preloading and asking matters in each test.
Names asSet(const std::vector<std::string>& names) { return {names.begin(), names.end()}; }

class Preloading : public effects_test::EffectsFixture {
 protected:
  void SetUp() override {
    EffectsFixture::SetUp();
    // Makes files written into the folder reachable by bare name, as in "screen.ccbi".
    FileUtils::getInstance().addSearchPath(folder.path(), true);
  }
  // GoogleTest builds a new fixture object for every test, so each one gets a new folder and no
  // test sees another's files.
  files_test::TempDir folder;
};

TEST_F(Preloading, ALayoutNamesWhatItsNodesLoadAsTheyLoadIt) {
  // Each node puts its asset in a different property or form: a background given as a plain
  // string, as an object per state, and with a nested "frame" entry, and one button placed a level
  // deeper so that the walk must descend into children.
  ASSERT_TRUE(labels_test::writeText(folder / "screen.ccbi", R"({"format": "lumora-layout", "version": 1,
    "root": {"class": "Layer", "children": [
      {"class": "Sprite", "properties": {"image": "a.png"}},
      {"class": "Sprite", "properties": {"frame": "in-sheet.png", "sheet": "sheet.plist"}},
      {"class": "Scale9Sprite", "properties": {"image": "card.png"}},
      {"class": "LabelBMFont", "properties": {"text": "x", "fntFile": "banner.fnt"}},
      {"class": "Label", "properties": {"text": "plain"}},
      {"class": "Label", "properties": {"text": "sized", "font": "Arial", "fontSize": 16}},
      {"class": "Node", "children": [
        {"class": "ControlButton", "properties": {"titleFont": "Arial", "titleFontSize": 15,
          "background": {"normal": "button.png", "highlighted": {"frame": "button-down.png"}}}}]},
      {"class": "ControlButton", "properties": {"background": "plain-button.png"}},
      {"class": "MenuItemImage", "properties": {"normal": "item.png", "selected": "item-on.png"}},
      {"class": "MenuItemImage", "properties": {"frames": true, "normal": "framed-item.png"}},
      {"class": "ParticleSystem", "properties": {"file": "sparks.plist"}}]}})"));
  const AssetList named = assetsNamedByLayout("screen.ccbi");
  // in-sheet.png and framed-item.png must be missing here: the first is cut from sheet.plist, and
  // "frames": true marks the second as the name of a frame, not of a file. Sets are compared
  // because the order of pictures is not part of the rule.
  EXPECT_EQ(asSet(named.pictures), (Names{"a.png", "card.png", "button.png", "button-down.png", "plain-button.png",
                                          "item.png", "item-on.png"}));
  // Compared as a list and not as a set, so naming the sheet twice would fail.
  EXPECT_EQ(named.spriteSheets, std::vector<std::string>{"sheet.plist"});
  EXPECT_EQ(named.bitmapFonts, std::vector<std::string>{"banner.fnt"});
  EXPECT_EQ(named.particleFiles, std::vector<std::string>{"sparks.plist"});
  using Fonts = std::set<std::pair<std::string, float>>;
  Fonts fonts;
  for (const AssetList::TrueTypeFont& font : named.trueTypeFonts) fonts.emplace(font.name, font.size);
  // Two entries come from nodes that name no font: the label "plain" falls back to Arial at 12,
  // and the button with only a background falls back to ControlButton's defaults. The sizes 16 and
  // 15 are written in the layout.
  const Fonts expected = {{"Arial", 12.0f}, {"Arial", 16.0f}, {"Arial", 15.0f},
                          {ControlButton::kDefaultFontName, ControlButton::kDefaultFontSize}};
  EXPECT_EQ(fonts, expected);
  std::set<std::string> texts;
  for (const AssetList::Text& text : named.texts) texts.insert(text.text);
  // The bitmap-font label's "x" is not among them: only the texts of Label nodes are listed for
  // this layout.
  EXPECT_EQ(texts, (Names{"plain", "sized"}));
}

// A popup's captions and button titles are laid out by the preload as its labels lay them out: the
// build that follows shapes nothing.
TEST_F(Preloading, ALayoutsTextsAreLaidOutAsItsLabelsLayThemOut) {
  // Covers the things that change how a text is laid out: its size, a fixed width of 200 that
  // forces line breaks, a separate title per button state, and a title left to the default font.
  ASSERT_TRUE(labels_test::writeText(folder / "popup.ccbi", R"({"format": "lumora-layout", "version": 1,
    "root": {"class": "Layer", "children": [
      {"class": "Label", "properties": {"text": "Level 7 of 9", "fontSize": 21}},
      {"class": "Label", "properties": {"text": "Break every piece of ice before the moves run out",
                                        "fontSize": 18, "dimensions": [200, 0]}},
      {"class": "ControlButton", "properties": {"titleFont": "Arial", "titleFontSize": 23,
                                                "title": {"normal": "Try once more", "highlighted": "Again!"}}},
      {"class": "ControlButton", "properties": {"title": "Leave the level"}}]}})"));
  AssetList list;
  list.layouts = {"popup.ccbi"};
  ASSERT_EQ(preload(list), 0);
  // Read after the preload and before the build, so the difference measured below belongs to the
  // build alone.
  const size_t laidOut = Label::textsLaidOut();
  RefPtr<LayoutReader> reader = LayoutReader::create(LayoutLoaderLibrary::newDefaultLibrary().get());
  ASSERT_TRUE(reader->readNodeGraphFromFile("popup.ccbi"));
  // The count stays equal only if the preload used the same text, font, size and dimensions as the
  // labels do. A default that differs between the two would make a label lay its text out anew and
  // raise it.
  EXPECT_EQ(Label::textsLaidOut(), laidOut);
}

TEST_F(Preloading, LoadsTheListAndCountsWhatCannotBeHad) {
  AssetList list;
  // spark.png is listed twice to show that a repeated name adds nothing to the count of failures.
  list.pictures = {"spark.png", "no-such-picture.png", "spark.png"};
  list.particleFiles = {"gravity.plist"};
  list.layouts = {"no-such-popup.ccbi"};
  list.trueTypeFonts = {{"Arial", 14}, {"no-such-font.ttf", 14}};
  list.sounds = {"tick.wav", "no-such-sound.wav"};
  list.characters = "Play \xe5\xbc\x80\xe5\xa7\x8b\n";  // "Play 开始": the fallback font's glyphs too
  // Four bytes are no playable sound. The file passes because a sound only has to be found, so the
  // test needs neither a real recording nor an audio device.
  ASSERT_TRUE(labels_test::writeText(folder / "tick.wav", "RIFF"));
  const effects_test::LogCapture log;
  // One failure for each kind that has a missing entry: the picture, the layout, the font and the
  // sound. The line break in the characters must not count as a fifth.
  EXPECT_EQ(preload(list), 4);
  EXPECT_TRUE(log.has("no-such-picture.png"));
  EXPECT_TRUE(log.has("no-such-font.ttf"));
  EXPECT_TRUE(log.has("no-such-popup.ccbi"));
  EXPECT_TRUE(log.has("no-such-sound.wav"));
  EXPECT_FALSE(log.has("tick.wav")) << "a sound that is there is only found, not decoded";
  // The cache is asked by full path, and asked only to find, so the preload itself must have put
  // the texture there.
  EXPECT_TRUE(TextureCache::getInstance().find(FileUtils::getInstance().fullPathForFilename("spark.png")));
}

TEST_F(Preloading, DecodesOnlyTheBitmapFontPagesTheTextUses) {
  const auto page = [](int, int) { return Color4B{255, 255, 255, 255}; };
  ASSERT_TRUE(labels_test::writePng(folder / "latin.png", 64, 32, page));
  ASSERT_TRUE(labels_test::writePng(folder / "chinese.png", 64, 32, page));
  // Two pages with one character each: 65 is "A" on page 0, and 20013 is U+4E2D on page 1. Which
  // characters are asked for therefore decides which picture is needed.
  ASSERT_TRUE(labels_test::writeText(folder / "two.fnt", "common lineHeight=16 base=13\n"
                                                         "page id=0 file=\"latin.png\"\npage id=1 file=\"chinese.png\"\n"
                                                         "char id=65 x=0 y=0 width=8 height=12 xadvance=10 page=0\n"
                                                         "char id=20013 x=24 y=0 width=12 height=12 xadvance=14 page=1\n"));
  AssetList list;
  list.bitmapFonts = {folder / "two.fnt"};
  list.characters = "AAA";
  EXPECT_EQ(preload(list), 0);
  // The test relies on load returning the same shared font that preload worked on; a separate copy
  // would not show which pages the preload had loaded.
  const RefPtr<BitmapFont> font = BitmapFont::load(folder / "two.fnt");
  ASSERT_TRUE(font);
  EXPECT_TRUE(font->isPageLoaded(0));
  EXPECT_FALSE(font->isPageLoaded(1)) << "English text decodes no Chinese page";
  // The bytes e4 b8 ad are the UTF-8 form of U+4E2D, which is 20013, the character on the second
  // page. The font object from before must now report that page loaded as well.
  list.characters = "A\xe4\xb8\xad";  // "A中"
  EXPECT_EQ(preload(list), 0);
  EXPECT_TRUE(font->isPageLoaded(1));
}

TEST_F(Preloading, AParticleFileIsKeptUntilItChangesOnDisk) {
  std::filesystem::copy_file(std::string(effects_test::kFixtures) + "/spark.png", folder / "spark.png");
  std::string text;
  ASSERT_TRUE(FileUtils::getInstance().getContents(std::string(effects_test::kFixtures) + "/gravity.plist", text));
  ASSERT_TRUE(labels_test::writeText(folder / "kept.plist", text));
  ASSERT_TRUE(ParticleSystem::preloadFile("kept.plist"));
  const RefPtr<ParticleSystem> first = ParticleSystem::create("kept.plist");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->getTotalParticles(), 42);
  EXPECT_EQ(first->getPosition(), Vec2(160, 240));

  const size_t at = text.find("<integer>42</integer>");
  ASSERT_NE(at, std::string::npos);
  // 21 is the length of "<integer>42</integer>": 9 for the opening tag, 2 for the digits and 10
  // for the closing tag. The replacement is one character shorter, so the file changes in length
  // as well as in content.
  ASSERT_TRUE(labels_test::writeText(folder / "kept.plist", text.replace(at, 21, "<integer>7</integer>")));
  const RefPtr<ParticleSystem> changed = ParticleSystem::create("kept.plist");
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->getTotalParticles(), 7) << "a file written again is read again";

  // Both systems made from the file are still alive at this point, which must not keep the deleted
  // file available.
  std::filesystem::remove(folder / "kept.plist");
  const effects_test::LogCapture log;
  EXPECT_FALSE(ParticleSystem::create("kept.plist")) << "a file gone is not answered from what was kept";
  EXPECT_TRUE(log.has("kept.plist", "not found"));
}

// Pictures decoded on worker threads before the screen asks: the texture is the same picture a
// decode on the spot gives, a file that cannot be decoded is still reported once when it is asked
// for, and what nobody asks for is freed when the decodes are dropped.
TEST_F(Preloading, PicturesDecodedAheadAreTheSameAndTheirFaultsStillReported) {
  ASSERT_TRUE(labels_test::writeText(folder / "broken.png", "not a picture"));
  TextureCache& cache = TextureCache::getInstance();
  // The reference picture, decoded on the spot. This pointer must stay in scope: it keeps the
  // surface behind expected alive after the cache is emptied.
  const RefPtr<Texture> direct = cache.addImage("spark.png");
  ASSERT_TRUE(direct);
  const SDL_Surface* expected = direct->getSurface();
  ASSERT_NE(expected, nullptr);
  // Without this the next request would be answered with the texture already cached, and the
  // picture decoded ahead would never be compared.
  cache.removeAll();

  // Four different fates: a good picture that is asked for, one that cannot be decoded, one that
  // does not exist, and one that is decoded and then dropped unused.
  cache.decodeAhead({"spark.png", "broken.png", "no-such-picture.png", "bands.png"});  // bands.png: never asked for
  const effects_test::LogCapture log;
  const RefPtr<Texture> ahead = cache.addImage("spark.png");
  ASSERT_TRUE(ahead);
  const SDL_Surface* got = ahead->getSurface();
  ASSERT_NE(got, nullptr);
  ASSERT_EQ(got->w, expected->w);
  ASSERT_EQ(got->h, expected->h);
  // Rows are compared one by one over width times 4 bytes, because the two surfaces may have
  // different pitches and the padding at the end of a row has no defined content.
  for (int row = 0; row < got->h; ++row) {
    ASSERT_EQ(std::memcmp(static_cast<const uint8_t*>(got->pixels) + row * got->pitch,
                          static_cast<const uint8_t*>(expected->pixels) + row * expected->pitch,
                          static_cast<size_t>(got->w) * 4), 0) << "row " << row;
  }
  EXPECT_FALSE(cache.addImage("broken.png"));
  const auto broken = std::count_if(log.lines().begin(), log.lines().end(),
                                    [](const std::string& line) { return line.find("broken.png") != std::string::npos; });
  // Exactly one line: none would mean the fault was lost on the worker, two that both the worker
  // and the asking thread had reported it.
  EXPECT_EQ(broken, 1) << "one report, from the thread that asked";
  cache.dropDecodedAhead();

  // Once dropped, a picture is decoded on the spot again and a new set can be started.
  cache.removeAll();
  EXPECT_TRUE(cache.addImage("spark.png"));
  cache.removeAll();
  cache.decodeAhead({"spark.png"});
  EXPECT_TRUE(cache.addImage("spark.png"));
  // The cache outlives the test, so the decodes are dropped to leave none for the next one.
  cache.dropDecodedAhead();
}

}  // namespace
