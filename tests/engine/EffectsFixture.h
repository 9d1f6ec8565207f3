// Helpers for the effects tests: a running scene on the headless canvas with the effects
// fixtures on the search path, solid test pictures, one-read frame probes and a log capture.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"
#include "support/HeadlessFixture.h"

namespace effects_test {

inline const char* const kFixtures = LUMORA_TEST_FIXTURES "/effects";

// A picture of one colour, w x h pixels.
inline engine::RefPtr<engine::Texture> solidTexture(int w, int h, engine::Color4B c) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
  engine::RefPtr<engine::Texture> t = engine::Texture::createFromSurface(s);
  SDL_FreeSurface(s);
  return t;
}

inline bool near(engine::Color4B a, engine::Color4B b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The pixels of a surface (or of the last frame), read once for many probes.
class Pixels {
 public:
  explicit Pixels(SDL_Surface* owned) : m_pixels(owned) {}
  explicit Pixels(const engine::Renderer& renderer) : m_pixels(renderer.readPixels()) {}
  ~Pixels() { SDL_FreeSurface(m_pixels); }
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;

  bool valid() const { return m_pixels != nullptr; }
  int width() const { return m_pixels ? m_pixels->w : 0; }
  int height() const { return m_pixels ? m_pixels->h : 0; }
  // Pixel (x, y) from the top-left; transparent black outside.
  engine::Color4B at(int x, int y) const {
    if (!m_pixels || x < 0 || y < 0 || x >= m_pixels->w || y >= m_pixels->h) return {0, 0, 0, 0};
    SDL_Surface* rgba = m_pixels;
    const auto* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  // Pixel under a design point (y up, 2 pixels per unit, bottom row at design y = 0).
  engine::Color4B atDesign(float x, float y) const {
    return at(static_cast<int>(x * 2), static_cast<int>(height() - y * 2));
  }

 private:
  SDL_Surface* m_pixels;
};

// Collects the lines logged at warning level and above while it lives.
class LogCapture {
 public:
  LogCapture() {
    engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
      if (level >= engine::LogLevel::Warn) m_lines.push_back(line);
    });
  }
  ~LogCapture() { engine::setLogSink(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  // Whether some line holds every one of the texts.
  bool has(const std::string& a, const std::string& b = "") const {
    for (const std::string& line : m_lines)
      if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) return true;
    return false;
  }
  const std::vector<std::string>& lines() const { return m_lines; }

 private:
  std::vector<std::string> m_lines;
};

// A running scene on the 640 x 960 software canvas, the effects fixtures found by name.
class EffectsFixture : public testsupport::HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    m_savedPaths = engine::FileUtils::getInstance().getSearchPaths();
    engine::FileUtils::getInstance().addSearchPath(kFixtures, true);
    scene = engine::Scene::create();
    engine::Director::getInstance().runWithScene(scene);
  }
  void TearDown() override {
    scene.reset();
    engine::TextureCache::getInstance().removeAll();
    engine::FileUtils::getInstance().setSearchPaths(m_savedPaths);
    HeadlessFixture::TearDown();
  }
  // Runs one frame of the virtual clock, drawing it.
  void frame() { engine::Director::getInstance().advance(1.0 / 60); }
  // Where a test may write, and the PNG it leaves for a person to look at.
  static std::string outPath(const std::string& name) {
    std::string safe;
    for (char ch : name) safe += (std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-') ? ch : '_';
    return testing::TempDir() + "/" + safe;
  }

  engine::RefPtr<engine::Scene> scene;

 private:
  std::vector<std::string> m_savedPaths;
};

}  // namespace effects_test
