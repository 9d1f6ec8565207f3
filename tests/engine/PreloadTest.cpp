// Preloading a screen's assets: what a layout document names, loading a list (and counting what is
// missing, sounds found without a device), the bitmap-font pages a language's text needs, and particle files kept while unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "EffectsFixture.h"
#include "LabelsTestSupport.h"
#include "engine/ControlButton.h"
#include "engine/LabelBMFont.h"
#include "engine/ParticleSystem.h"
#include "engine/Preload.h"
#include "support/FilesTestSupport.h"

namespace {

using namespace engine;
using Names = std::set<std::string>;

Names asSet(const std::vector<std::string>& names) { return {names.begin(), names.end()}; }

class Preloading : public effects_test::EffectsFixture {
 protected:
  void SetUp() override {
    EffectsFixture::SetUp();
    FileUtils::getInstance().addSearchPath(folder.path(), true);
  }
  files_test::TempDir folder;
};

TEST_F(Preloading, ALayoutNamesWhatItsNodesLoadAsTheyLoadIt) {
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
  EXPECT_EQ(asSet(named.pictures), (Names{"a.png", "card.png", "button.png", "button-down.png", "plain-button.png",
                                          "item.png", "item-on.png"}));
  EXPECT_EQ(named.spriteSheets, std::vector<std::string>{"sheet.plist"});
  EXPECT_EQ(named.bitmapFonts, std::vector<std::string>{"banner.fnt"});
  EXPECT_EQ(named.particleFiles, std::vector<std::string>{"sparks.plist"});
  using Fonts = std::set<std::pair<std::string, float>>;
  Fonts fonts;
  for (const AssetList::TrueTypeFont& font : named.trueTypeFonts) fonts.emplace(font.name, font.size);
  const Fonts expected = {{"Arial", 12.0f}, {"Arial", 16.0f}, {"Arial", 15.0f},
                          {ControlButton::kDefaultFontName, ControlButton::kDefaultFontSize}};
  EXPECT_EQ(fonts, expected);
}

TEST_F(Preloading, LoadsTheListAndCountsWhatCannotBeHad) {
  AssetList list;
  list.pictures = {"spark.png", "no-such-picture.png", "spark.png"};
  list.particleFiles = {"gravity.plist"};
  list.layouts = {"no-such-popup.ccbi"};
  list.trueTypeFonts = {{"Arial", 14}, {"no-such-font.ttf", 14}};
  list.sounds = {"tick.wav", "no-such-sound.wav"};
  list.characters = "Play \xe5\xbc\x80\xe5\xa7\x8b\n";  // "Play 开始": the fallback font's glyphs too
  ASSERT_TRUE(labels_test::writeText(folder / "tick.wav", "RIFF"));
  const effects_test::LogCapture log;
  EXPECT_EQ(preload(list), 4);
  EXPECT_TRUE(log.has("no-such-picture.png"));
  EXPECT_TRUE(log.has("no-such-font.ttf"));
  EXPECT_TRUE(log.has("no-such-popup.ccbi"));
  EXPECT_TRUE(log.has("no-such-sound.wav"));
  EXPECT_FALSE(log.has("tick.wav")) << "a sound that is there is only found, not decoded";
  EXPECT_TRUE(TextureCache::getInstance().find(FileUtils::getInstance().fullPathForFilename("spark.png")));
}

TEST_F(Preloading, DecodesOnlyTheBitmapFontPagesTheTextUses) {
  const auto page = [](int, int) { return Color4B{255, 255, 255, 255}; };
  ASSERT_TRUE(labels_test::writePng(folder / "latin.png", 64, 32, page));
  ASSERT_TRUE(labels_test::writePng(folder / "chinese.png", 64, 32, page));
  ASSERT_TRUE(labels_test::writeText(folder / "two.fnt", "common lineHeight=16 base=13\n"
                                                         "page id=0 file=\"latin.png\"\npage id=1 file=\"chinese.png\"\n"
                                                         "char id=65 x=0 y=0 width=8 height=12 xadvance=10 page=0\n"
                                                         "char id=20013 x=24 y=0 width=12 height=12 xadvance=14 page=1\n"));
  AssetList list;
  list.bitmapFonts = {folder / "two.fnt"};
  list.characters = "AAA";
  EXPECT_EQ(preload(list), 0);
  const RefPtr<BitmapFont> font = BitmapFont::load(folder / "two.fnt");
  ASSERT_TRUE(font);
  EXPECT_TRUE(font->isPageLoaded(0));
  EXPECT_FALSE(font->isPageLoaded(1)) << "English text decodes no Chinese page";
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
  ASSERT_TRUE(labels_test::writeText(folder / "kept.plist", text.replace(at, 21, "<integer>7</integer>")));
  const RefPtr<ParticleSystem> changed = ParticleSystem::create("kept.plist");
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->getTotalParticles(), 7) << "a file written again is read again";

  std::filesystem::remove(folder / "kept.plist");
  const effects_test::LogCapture log;
  EXPECT_FALSE(ParticleSystem::create("kept.plist")) << "a file gone is not answered from what was kept";
  EXPECT_TRUE(log.has("kept.plist", "not found"));
}

}  // namespace
