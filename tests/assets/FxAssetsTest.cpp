// Fonts, sounds and particle effects of the game's assets: each font holds every character its
// texts need and draws; every sound the game plays decodes to a sensible length and starts and
// ends in silence; every particle effect loads, looks like its effect and (unless it is meant to
// last) ends and removes itself. Pictures of the fonts and effects go to the temp folder to look at.
#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/LabelBMFont.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/TextureCache.h"
#include "engine/LabelsTestSupport.h"
#include "support/HeadlessFixture.h"
#include "support/TestFiles.h"

using namespace engine;

namespace {

std::string assetRoot() {
  const char* env = std::getenv("LUMORA_ASSETS");
  return env && *env ? env : LUMORA_SOURCE_ASSETS;
}

using testsupport::readFile;

std::string trim(const std::string& s, const char* blanks) {
  const size_t first = s.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// The texts of a localized file, read by the game's rules: comment lines skipped, quotes and the
// closing semicolon dropped, "\n" turned into a line feed.
std::map<std::string, std::string> readLocalized(const std::string& path) {
  std::map<std::string, std::string> table;
  std::string data = readFile(path);
  if (data.empty()) return table;
  data.pop_back();
  size_t start = 0;
  while (start <= data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    const std::string line = data.substr(start, end - start);
    start = end + 1;
    if (line.find("/*") != std::string::npos || line.find("////") != std::string::npos) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = trim(line.substr(0, eq), " \t");
    std::string text = trim(line.substr(eq + 1), " \t");
    key = trim(key, "\"");
    text.erase(0, text.find_first_not_of('"') == std::string::npos ? text.size() : text.find_first_not_of('"'));
    while (!text.empty() && text.back() == ';') text.pop_back();
    while (!text.empty() && text.back() == '"') text.pop_back();
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) text.replace(at, 2, "\n");
    table.emplace(key, text);
  }
  return table;
}

// Code points of UTF-8 text (a broken sequence yields U+FFFD, which no font holds: it shows up as missing).
std::vector<char32_t> codePoints(const std::string& text) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= text.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

std::string utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

const char* const kTextFiles[] = {"share/local/Localized_en", "share/local/Localized_zh"};

// A running headless scene over the real asset folder.
class AssetSceneFixture : public testsupport::HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    FileUtils& files = FileUtils::getInstance();
    m_oldRoot = files.getAssetRoot();
    files.setAssetRoot(assetRoot());
    files.setSearchPaths({});
    BitmapFont::purgeCache();
    scene = Scene::create();
    Director::getInstance().runWithScene(scene);
  }
  void TearDown() override {
    scene.reset();
    HeadlessFixture::TearDown();
    BitmapFont::purgeCache();
    FileUtils::getInstance().setAssetRoot(m_oldRoot);
  }
  void drawFrame() { Director::getInstance().drawScene(); }
  static std::string picturePath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("lumora-fx-" + name + ".png")).string();
  }

  RefPtr<Scene> scene;

 private:
  std::string m_oldRoot;
};

// ---------------------------------------------------------------- fonts

struct FontCase {
  const char* name;
  const char* file;
  const char* texts;  // the localized keys shown in it, comma separated; "*": any text (titles, captions)
  int minLineHeight, maxLineHeight;  // pixels (twice design units)
};
void PrintTo(const FontCase& c, std::ostream* os) { *os << c.file; }

const FontCase kFonts[] = {
    {"Bomb", "font/font_bomb.fnt", "", 30, 60},
    {"BannerSmall", "font/font_banner_small.fnt", "*", 28, 60},
    {"BannerFinish", "font_banner_finish.fnt", "ts_level_complete,ts_level_fail", 56, 110},
    {"Prim30", "share/prim30.fnt", "*", 28, 60},
};

class FontAssets : public AssetSceneFixture, public ::testing::WithParamInterface<FontCase> {};

TEST_P(FontAssets, HoldsEveryCharacterOfItsTexts) {
  const FontCase& c = GetParam();
  RefPtr<BitmapFont> font = BitmapFont::load(c.file);
  ASSERT_TRUE(font) << c.file;
  EXPECT_GE(font->getLineHeight(), c.minLineHeight);
  EXPECT_LE(font->getLineHeight(), c.maxLineHeight);

  std::set<char32_t> wanted;
  for (char32_t ch = 0x20; ch < 0x7F; ++ch) wanted.insert(ch);
  const std::string keys = std::string(",") + c.texts + ",";
  const auto shown = [&](const std::string& key) { return keys == ",*," || keys.find("," + key + ",") != std::string::npos; };
  int textFiles = 0;
  for (const char* rel : kTextFiles) {
    const std::string path = assetRoot() + "/" + rel;
    if (!std::filesystem::exists(path)) continue;
    ++textFiles;
    for (const auto& [key, text] : readLocalized(path)) {
      if (!shown(key)) continue;
      for (char32_t ch : codePoints(text))
        if (ch != '\n' && ch != '\r' && ch != '\t') wanted.insert(ch);
    }
  }
  std::string missing;
  int missingCount = 0;
  for (char32_t ch : wanted) {
    if (font->glyph(ch)) continue;
    if (++missingCount <= 30) missing += utf8(ch) + " ";
  }
  EXPECT_EQ(missingCount, 0) << c.file << " lacks " << missingCount << " characters (of " << wanted.size()
                             << ", from " << textFiles << " text files): " << missing
                             << "\nrun tools/assetgen/fonts.py after changing the texts";
}

TEST_P(FontAssets, DrawsALabel) {
  const FontCase& c = GetParam();
  RefPtr<LabelBMFont> label = LabelBMFont::create("Level 25", c.file);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->getQuadCount(), 7u);  // the space draws nothing
  label->setPosition(160, 240);
  scene->addChild(label);
  drawFrame();
  const labels_test::Frame frame(surface->renderer());
  const labels_test::InkBox ink = labels_test::findInk(frame);
  ASSERT_GT(ink.count, 100) << c.file;
  // Centred on its position (anchor 0.5, 0.5): the ink sits around pixel (320, 480).
  EXPECT_NEAR(ink.midX(), 320, 12) << c.file;
  EXPECT_NEAR(ink.midY(), 480, c.maxLineHeight / 2.0) << c.file;
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontAssets, ::testing::ValuesIn(kFonts),
                         [](const ::testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

// The fonts where the game shows them, saved for a look: the finish and award banners, a bomb's
// countdown, a level number, and a Chinese line when the Chinese texts are there.
TEST_F(AssetSceneFixture, FontShowcase) {
  const std::string zhPath = assetRoot() + "/share/local/Localized_zh";
  const auto zh = readLocalized(zhPath);
  const auto zhText = [&](const char* key, const char* otherwise) {
    auto it = zh.find(key);
    return it != zh.end() && !it->second.empty() ? it->second : std::string(otherwise);
  };
  struct Line {
    std::string text;
    const char* font;
    const char* banner;
    float y, scale;
  };
  const Line lines[] = {
      {"Level Complete!", "font_banner_finish.fnt", "images/bg_banner_win.png", 420, 0.6f},
      {zhText("ts_level_complete", "Level Complete!"), "font_banner_finish.fnt", "images/bg_banner_win.png", 330, 0.8f},
      {"Bonus Time!", "font/font_banner_small.fnt", "images/bg_banner_award.png", 240, 1},
      {zhText("ts_no_swap_fruit", "No more moves"), "font/font_banner_small.fnt", "images/bg_banner_noswap.png", 160,
       1},
      {"123 45 0789", "share/prim30.fnt", nullptr, 90, 1},
      {"3 2 1 0", "font/font_bomb.fnt", nullptr, 40, 1},
  };
  for (const Line& line : lines) {
    if (line.banner && FileUtils::getInstance().isFileExist(line.banner)) {
      RefPtr<Sprite> banner = Sprite::create(line.banner);
      if (banner) {
        banner->setPosition(160, line.y);
        scene->addChild(banner);
      }
    }
    RefPtr<LabelBMFont> label = LabelBMFont::create(line.text, line.font);
    ASSERT_TRUE(label) << line.font;
    label->setPosition(160, line.y + (line.banner ? 5 : 0));
    label->setScale(line.scale);
    scene->addChild(label);
  }
  drawFrame();
  const std::string out = picturePath("fonts");
  EXPECT_TRUE(surface->screenshot(out));
  std::cout << "fonts: " << out << "\n";
}

// ---------------------------------------------------------------- sounds

struct SoundCase {
  const char* file;
  double minSeconds, maxSeconds;
  bool music;  // also started as music (looping or once)
};
void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.file; }

const SoundCase kSounds[] = {
    {"sounds/pop1.wav", 0.1, 0.5, false},        {"sounds/pop2.wav", 0.1, 0.5, false},
    {"sounds/pop3.wav", 0.1, 0.5, false},        {"sounds/pop4.wav", 0.1, 0.5, false},
    {"sounds/pop5.wav", 0.1, 0.5, false},        {"sounds/swap_error.wav", 0.15, 0.7, false},
    {"sounds/drop.wav", 0.05, 0.4, false},       {"sounds/tiao.wav", 0.2, 1.0, false},
    {"sounds/bz.wav", 0.3, 1.5, false},          {"sounds/cs.wav", 0.4, 1.8, false},
    {"sounds/teshu_candy.wav", 0.2, 1.2, false}, {"sounds/xr_down.wav", 0.3, 1.5, false},
    {"sounds/star.wav", 0.2, 1.2, false},        {"sounds/achieve.wav", 0.5, 2.5, false},
    {"sounds/button_click.wav", 0.02, 0.25, false},
    {"sounds/win.wav", 1.0, 5.0, true},          {"sounds/fail.wav", 1.0, 5.0, true},
    {"sounds/bomb.mp3", 0.5, 3.0, false},        {"sounds/s_sweet.wav", 0.3, 2.0, false},
    {"sounds/s_tasty.wav", 0.3, 2.0, false},     {"sounds/s_divine.wav", 0.3, 2.0, false},
    {"sounds/s_delicious.wav", 0.3, 2.0, false}, {"sounds/bg1.mp3", 60, 120, true},
    {"sounds/bg2.mp3", 60, 120, true},
};

std::string soundTestName(const ::testing::TestParamInfo<SoundCase>& info) {
  std::string name = std::filesystem::path(info.param.file).filename().string();
  std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
  return name;
}

// The mixer opened on the dummy driver for the whole suite, as the game opens it.
class SoundAssets : public ::testing::TestWithParam<SoundCase> {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Audio::getInstance().close();
    s_open = Audio::getInstance().open();
  }
  static void TearDownTestSuite() { Audio::getInstance().close(); }
  static std::string path(const char* file) { return assetRoot() + "/" + file; }
  // Seconds of a decoded chunk in the mixer's output format.
  static double seconds(const Mix_Chunk& chunk) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    const int frameBytes = channels * (SDL_AUDIO_BITSIZE(format) / 8);
    return frameBytes > 0 && rate > 0 ? static_cast<double>(chunk.alen) / frameBytes / rate : 0;
  }
  static bool s_open;
};
bool SoundAssets::s_open = false;

TEST_P(SoundAssets, DecodesToASensibleLength) {
  const SoundCase& c = GetParam();
  ASSERT_TRUE(s_open) << "the mixer did not open on the dummy driver";
  ASSERT_TRUE(std::filesystem::exists(path(c.file))) << c.file;
  if (!c.music || std::string(c.file).ends_with(".wav")) {
    Mix_Chunk* chunk = Mix_LoadWAV(path(c.file).c_str());
    ASSERT_NE(chunk, nullptr) << c.file << ": " << Mix_GetError();
    EXPECT_GE(seconds(*chunk), c.minSeconds) << c.file;
    EXPECT_LE(seconds(*chunk), c.maxSeconds) << c.file;
    Mix_FreeChunk(chunk);
  }
  if (c.music) {
    Mix_Music* music = Mix_LoadMUS(path(c.file).c_str());
    ASSERT_NE(music, nullptr) << c.file << ": " << Mix_GetError();
    const double length = Mix_MusicDuration(music);
    EXPECT_GE(length, c.minSeconds) << c.file;
    EXPECT_LE(length, c.maxSeconds) << c.file;
    Mix_FreeMusic(music);
  }
}

INSTANTIATE_TEST_SUITE_P(Sounds, SoundAssets, ::testing::ValuesIn(kSounds), soundTestName);

// 16-bit samples of a WAV file (all channels interleaved); empty when it is not 16-bit PCM.
std::vector<int16_t> wavSamples(const std::string& file, int* rate = nullptr) {
  SDL_AudioSpec format;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  std::vector<int16_t> out;
  if (!SDL_LoadWAV(file.c_str(), &format, &buffer, &length)) return out;
  if (format.format == AUDIO_S16LSB && format.channels == 1) {
    out.resize(length / 2);
    std::memcpy(out.data(), buffer, out.size() * 2);
    if (rate) *rate = format.freq;
  }
  SDL_FreeWAV(buffer);
  return out;
}

class SoundEdges : public ::testing::TestWithParam<SoundCase> {};

// A sound that starts or stops away from zero clicks; the first and last few samples must be near silence.
TEST_P(SoundEdges, StartAndEndInSilence) {
  const SoundCase& c = GetParam();
  const std::vector<int16_t> pcm = wavSamples(assetRoot() + "/" + c.file);
  ASSERT_GT(pcm.size(), 64u) << c.file << " is not a mono 16-bit WAV";
  constexpr int kQuiet = 328;  // 1% of full scale
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_LE(std::abs(pcm[i]), kQuiet) << c.file << " sample " << i;
    EXPECT_LE(std::abs(pcm[pcm.size() - 1 - i]), kQuiet) << c.file << " sample " << pcm.size() - 1 - i;
  }
  const int16_t loudest = *std::max_element(pcm.begin(), pcm.end(), [](int16_t a, int16_t b) {
    return std::abs(a) < std::abs(b);
  });
  EXPECT_GT(std::abs(loudest), 8000) << c.file << " is too quiet";
}

std::vector<SoundCase> wavEffects() {
  std::vector<SoundCase> out;
  for (const SoundCase& c : kSounds)
    if (std::string(c.file).ends_with(".wav")) out.push_back(c);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Sounds, SoundEdges, ::testing::ValuesIn(wavEffects()), soundTestName);

// The pops climb with the combo: each one's main pitch (sign changes per second) is above the last's.
TEST(SoundPitch, PopsRiseWithTheCombo) {
  double previous = 0;
  for (int i = 1; i <= 5; ++i) {
    const std::string file = "sounds/pop" + std::to_string(i) + ".wav";
    int rate = 0;
    const std::vector<int16_t> pcm = wavSamples(assetRoot() + "/" + file, &rate);
    ASSERT_GT(rate, 0) << file;
    const size_t window = std::min(pcm.size(), static_cast<size_t>(rate / 10));  // the first 0.1 s
    int crossings = 0;
    for (size_t k = 1; k < window; ++k) crossings += (pcm[k - 1] < 0) != (pcm[k] < 0);
    const double pitch = crossings / 2.0 / (static_cast<double>(window) / rate);
    EXPECT_GT(pitch, previous) << file;
    previous = pitch;
  }
}

// The music loops: the decoded end runs into the start with no gap of silence and no jump in level.
TEST_F(SoundAssets, MusicLoopsWithoutASeam) {
  ASSERT_TRUE(s_open);
  for (const char* file : {"sounds/bg1.mp3", "sounds/bg2.mp3"}) {
    Mix_Chunk* chunk = Mix_LoadWAV(path(file).c_str());
    ASSERT_NE(chunk, nullptr) << file << ": " << Mix_GetError();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    ASSERT_EQ(format, AUDIO_S16SYS);
    const auto* pcm = reinterpret_cast<const int16_t*>(chunk->abuf);
    const size_t count = chunk->alen / 2;
    const size_t edge = static_cast<size_t>(rate / 50) * channels;  // 20 ms
    const auto rms = [&](size_t from) {
      double sum = 0;
      for (size_t k = from; k < from + edge; ++k) sum += static_cast<double>(pcm[k]) * pcm[k];
      return std::sqrt(sum / edge);
    };
    const double head = rms(0), tail = rms(count - edge);
    EXPECT_GT(head, 150) << file << " starts with silence (a gap at every loop)";
    EXPECT_GT(tail, 150) << file << " ends in silence (a gap at every loop)";
    // Across the seam (last frame -> first frame) the wave moves no more than it does between
    // neighbouring frames just before the end: no jump, so no click.
    for (int ch = 0; ch < channels; ++ch) {
      int steepest = 0;
      for (size_t k = count - edge + channels + ch; k < count; k += channels)
        steepest = std::max(steepest, std::abs(pcm[k] - pcm[k - channels]));
      const int seam = std::abs(pcm[ch] - pcm[count - channels + ch]);
      EXPECT_LE(seam, 2 * steepest + 64) << file << " channel " << ch << " jumps at the seam";
    }
    Mix_FreeChunk(chunk);
  }
}

// ---------------------------------------------------------------- particles

enum class Shape { Burst, Row, Column, Trail, Orbit };

struct ParticleCase {
  const char* name;
  Shape shape;
  bool tinted;      // the game sets its colours to a piece's colour
  bool forever;     // stays until its node goes (the few-moves warning)
  float minAspect;  // rows and columns: how much longer than wide (three rows are wider than one)
};
void PrintTo(const ParticleCase& c, std::ostream* os) { *os << c.name; }

const ParticleCase kParticles[] = {
    {"bzbase", Shape::Burst, false, false, 0},         {"hengbaozha", Shape::Row, true, false, 6},
    {"shubaozha", Shape::Column, true, false, 6},      {"hengbaozha2", Shape::Row, false, false, 2.5f},
    {"shubaozha2", Shape::Column, false, false, 2.5f}, {"baozhuangbaozha1", Shape::Burst, true, false, 0},
    {"baozhuangbaozha2", Shape::Burst, false, false, 0}, {"caiseguanghuan", Shape::Trail, true, false, 0},
    {"shanliang", Shape::Burst, false, false, 0},      {"shengyukuang", Shape::Orbit, false, true, 0},
};

class ParticleAssets : public AssetSceneFixture, public ::testing::WithParamInterface<ParticleCase> {
 protected:
  // Where the particles are now, around the emitter (design units).
  static void extent(const ParticleSystem& system, float& width, float& height, int quadrants[4]) {
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const ParticleSystem::Particle& p : system.getParticles()) {
      minX = std::min(minX, p.pos.x);
      maxX = std::max(maxX, p.pos.x);
      minY = std::min(minY, p.pos.y);
      maxY = std::max(maxY, p.pos.y);
      if (p.pos.length() > 2) ++quadrants[(p.pos.x > 0 ? 1 : 0) + (p.pos.y > 0 ? 2 : 0)];
    }
    width = maxX - minX;
    height = maxY - minY;
  }
};

TEST_P(ParticleAssets, PlaysLikeItsEffectAndEnds) {
  const ParticleCase& c = GetParam();
  const std::string file = std::string("share/particle/") + c.name + ".plist";
  RefPtr<ParticleSystem> system = ParticleSystem::create(file);
  ASSERT_TRUE(system) << file;
  ASSERT_NE(system->getTexture(), nullptr) << file;
  system->setSeed(7);
  const Vec2 centre{160, 240};
  system->setPosition(centre);
  system->setAutoRemoveOnFinish(true);
  if (c.tinted) {  // as the game does for a red piece
    system->setStartColor({1, 0, 0, 1});
    system->setEndColor({1, 0, 0, 1});
  }
  if (c.shape == Shape::Trail) {  // as the colour bomb sends it to a target four cells away
    system->setDuration(0.5f);
    system->setTotalParticles(20);
    system->setStartSize(10);
    system->setEndSize(10);
    system->setStartSizeVar(0);
    system->setEndSizeVar(0);
    system->setPosVar({3, 3});
    system->runAction(MoveTo::create(0.3, centre + Vec2{140, 0}));
  }
  // Held here too, so that once the effect removes itself it can still be asked about.
  ParticleSystem* raw = system.get();
  scene->addChild(system);

  Director& director = Director::getInstance();
  const std::vector<double> looks = {0.1, 0.3, 0.6};
  double now = 0;
  for (size_t i = 0; i < looks.size(); ++i) {
    director.advance(looks[i] - now);
    now = looks[i];
    if (raw->getParent() == nullptr) break;  // over already: fine for the quick ones
    drawFrame();
    EXPECT_TRUE(surface->screenshot(picturePath(std::string(c.name) + "-" + std::to_string(i))));
    if (i == 0) {
      ASSERT_GT(raw->getParticleCount(), 0) << c.name << " shows nothing at 0.1 s";
      const labels_test::Frame frame(surface->renderer());
      EXPECT_GT(labels_test::findInk(frame).count, 20) << c.name << " draws nothing at 0.1 s";
      float width = 0, height = 0;
      int quadrants[4] = {0, 0, 0, 0};
      extent(*raw, width, height, quadrants);
      switch (c.shape) {
        case Shape::Row:
          EXPECT_GT(width, c.minAspect * height) << c.name << " should lie along the row";
          EXPECT_GT(width, 150) << c.name << " should cross most of the board";
          break;
        case Shape::Column:
          EXPECT_GT(height, c.minAspect * width) << c.name << " should lie along the column";
          EXPECT_GT(height, 150) << c.name << " should run down most of the board";
          break;
        case Shape::Burst:
          for (int q = 0; q < 4; ++q) EXPECT_GT(quadrants[q], 0) << c.name << " leaves quadrant " << q << " empty";
          EXPECT_LT(std::max(width, height), 6 * 35.0f) << c.name << " spreads beyond its blast";
          break;
        case Shape::Trail:
        case Shape::Orbit:
          break;
      }
    }
    if (i == 2 && c.shape == Shape::Orbit) {
      // Sparks circle the label: all round it, none at its middle, none far away.
      float width = 0, height = 0;
      int quadrants[4] = {0, 0, 0, 0};
      extent(*raw, width, height, quadrants);
      for (int q = 0; q < 4; ++q) EXPECT_GT(quadrants[q], 0) << c.name << " leaves quadrant " << q << " empty";
      for (const ParticleSystem::Particle& p : raw->getParticles()) {
        EXPECT_GT(p.pos.length(), 12) << c.name;
        EXPECT_LT(p.pos.length(), 35) << c.name;
      }
    }
    if (i == 1 && c.shape == Shape::Trail) {
      // Free particles stay where they were shed, so at 0.3 s the beads string out along the path.
      float first = 1e9f, last = -1e9f;
      for (const ParticleSystem::Particle& p : raw->getParticles()) {
        first = std::min(first, p.origin.x + p.pos.x);
        last = std::max(last, p.origin.x + p.pos.x);
      }
      EXPECT_GT(last - first, 60) << c.name << " should leave a trail behind the moving emitter";
    }
  }
  director.advance(4.0);
  if (c.forever) {
    ASSERT_NE(raw->getParent(), nullptr) << c.name << " should stay until its node goes";
    EXPECT_TRUE(raw->isActive());
    EXPECT_GT(raw->getParticleCount(), 0);
  } else {
    EXPECT_EQ(raw->getParent(), nullptr) << c.name << " is still on screen 4 s later";
    EXPECT_EQ(scene->getChildrenCount(), 0u);
  }
}

// The effects where the game shows them, over a board of pieces, a little after they start: a red
// row stripe, a green column stripe, a blue bomb, a colour bomb's trails and a few clearing bursts.
TEST_F(AssetSceneFixture, EffectsOverABoard) {
  if (SpriteFrameCache::getInstance().addSpriteFramesWithFile("share/candy.plist") == 0) GTEST_SKIP() << "no piece sheet";
  const Vec2 board{2.5f, 80};
  const auto cell = [&](int x, int y) { return Vec2{board.x + (x + 0.5f) * 35, board.y + (y + 0.5f) * 35}; };
  for (int x = 0; x < 9; ++x) {
    for (int y = 0; y < 9; ++y) {
      RefPtr<Sprite> piece = Sprite::createWithSpriteFrameName("candy" + std::to_string(1 + (x * 7 + y * 3) % 6) + ".png");
      if (!piece) continue;
      piece->setPosition(cell(x, y));
      scene->addChild(piece);
    }
  }
  struct Shot {
    const char* name;
    int x, y;
    Color4F tint;  // alpha 0: the effect keeps its own colours
    Vec2 moveBy;
  };
  const Shot shots[] = {
      {"hengbaozha", 4, 6, {1, 0, 0, 1}, {}},         {"shubaozha", 2, 4, {0, 1, 0, 1}, {}},
      {"baozhuangbaozha1", 6, 2, {0, 0, 1, 1}, {}},   {"caiseguanghuan", 4, 3, {1, 0, 1, 1}, {105, 35}},
      {"caiseguanghuan", 4, 3, {1, 0, 1, 1}, {-70, -70}}, {"bzbase", 1, 1, {0, 0, 0, 0}, {}},
      {"bzbase", 7, 7, {0, 0, 0, 0}, {}},
  };
  for (const Shot& shot : shots) {
    RefPtr<ParticleSystem> effect = ParticleSystem::create(std::string("share/particle/") + shot.name + ".plist");
    ASSERT_TRUE(effect) << shot.name;
    effect->setPosition(cell(shot.x, shot.y));
    if (shot.tint.a > 0) {
      effect->setStartColor(shot.tint);
      effect->setEndColor(shot.tint);
    }
    if (shot.moveBy.x != 0 || shot.moveBy.y != 0) {
      effect->setDuration(0.5f);
      effect->setTotalParticles(20);
      effect->setStartSize(10);
      effect->setEndSize(10);
      effect->runAction(MoveTo::create(0.3, cell(shot.x, shot.y) + shot.moveBy));
    }
    effect->setAutoRemoveOnFinish(true);
    scene->addChild(effect, 50);
  }
  Director::getInstance().advance(0.15);
  drawFrame();
  const std::string out = picturePath("board");
  EXPECT_TRUE(surface->screenshot(out));
  std::cout << "effects over a board: " << out << "\n";
}

INSTANTIATE_TEST_SUITE_P(Particles, ParticleAssets, ::testing::ValuesIn(kParticles),
                         [](const ::testing::TestParamInfo<ParticleCase>& info) { return std::string(info.param.name); });

}  // namespace
