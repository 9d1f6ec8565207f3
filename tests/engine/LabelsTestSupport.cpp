// Helpers for the label tests: PNG writing through SDL2_image, frame scans, scratch folders.
#include "engine/LabelsTestSupport.h"

#include <SDL_image.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/Director.h"
#include "engine/Renderer.h"

namespace labels_test {

// Makes input files for label tests and turns drawn frames into numbers they can compare. Pixels
// are copied once into a Frame, findInk reduces them to a box and a count, and pixelRectOf gives
// the rectangle a node should cover. Design space has y up and pixels have y down, so both
// conversions scale first and then subtract from the frame height. The fixture and the log capture
// change process-wide state and undo it when they end.
bool writePng(const std::string& path, int width, int height, const std::function<engine::Color4B(int, int)>& paint) {
  // On a little-endian machine ABGR8888 lies in memory as the bytes R, G, B, A, the order the loop
  // below stores.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
  if (!s) return false;
  for (int y = 0; y < height; ++y) {
    // Rows are stepped by pitch because SDL may pad them beyond width * 4 bytes.
    auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < width; ++x) {
      const engine::Color4B c = paint(x, y);
      row[x * 4 + 0] = c.r;
      row[x * 4 + 1] = c.g;
      row[x * 4 + 2] = c.b;
      row[x * 4 + 3] = c.a;
    }
  }
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

bool writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

Frame::Frame(const engine::Renderer& renderer) : m_pixels(renderer.readPixels()) {}

Frame::~Frame() { SDL_FreeSurface(m_pixels); }

engine::Color4B Frame::at(int x, int y) const {
  if (!m_pixels || x < 0 || y < 0 || x >= m_pixels->w || y >= m_pixels->h) return {0, 0, 0, 0};
  const auto* p = static_cast<const uint8_t*>(m_pixels->pixels) + y * m_pixels->pitch + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

engine::Color4B Frame::atDesign(float x, float y) const {
  const float scale = engine::Director::getInstance().getFrameScale();
  return at(static_cast<int>(x * scale), static_cast<int>(height() - y * scale));
}

InkBox findInk(const Frame& frame, int x0, int y0, int x1, int y1) {
  // The minima start above and the maxima below any real pixel, so the first ink pixel sets all
  // four edges.
  InkBox box{1 << 30, 1 << 30, -1, -1, 0};
  x1 = std::min(x1, frame.width());
  y1 = std::min(y1, frame.height());
  for (int y = std::max(0, y0); y < y1; ++y)
    for (int x = std::max(0, x0); x < x1; ++x) {
      if (!isInk(frame.at(x, y))) continue;
      ++box.count;
      box.minX = std::min(box.minX, x);
      box.maxX = std::max(box.maxX, x);
      box.minY = std::min(box.minY, y);
      box.maxY = std::max(box.maxY, y);
    }
  if (box.count == 0) box = InkBox{};
  return box;
}

PixelRect pixelRectOf(const engine::Node& node) {
  const engine::Rect r = node.getBoundingBox();
  const float scale = engine::Director::getInstance().getFrameScale();
  const float height = engine::Director::getInstance().getVisibleSize().height * scale;
  // Edges round outwards to take in partly covered pixels: at scale 2, x from 10.25 to 20.25
  // becomes 20 to 41. The bounding box is in the parent's space, so the result fits the canvas
  // only while the node's ancestors are untransformed.
  return {static_cast<int>(std::floor(r.minX() * scale)), static_cast<int>(std::floor(height - r.maxY() * scale)),
          static_cast<int>(std::ceil(r.maxX() * scale)), static_cast<int>(std::ceil(height - r.minY() * scale))};
}

void LabelsFixture::SetUp() {
  HeadlessFixture::SetUp();
  std::string pattern = (std::filesystem::temp_directory_path() / "lumora-labels-XXXXXX").string();
  // mkdtemp replaces the X's inside the buffer it is given, so pattern holds the real folder name
  // afterwards.
  m_dir = ::mkdtemp(pattern.data()) ? pattern : std::string();
  ASSERT_FALSE(m_dir.empty());
  scene = engine::Scene::create();
  engine::Director::getInstance().runWithScene(scene);
}

void LabelsFixture::TearDown() {
  scene.reset();
  HeadlessFixture::TearDown();
  std::error_code ec;
  std::filesystem::remove_all(m_dir, ec);
}

void LabelsFixture::drawFrame() { engine::Director::getInstance().drawScene(); }

bool LabelsFixture::copyFixture(const std::string& name, const std::string& as) const {
  std::error_code ec;
  std::filesystem::copy_file(std::string(LUMORA_TEST_FIXTURES) + "/labels/" + name, scratch(as),
                             std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

LogCapture::LogCapture() {
  // The sink captures this, so the destructor has to clear it before m_lines goes away.
  engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
    if (level >= engine::LogLevel::Warn) m_lines.push_back(line);
  });
}

LogCapture::~LogCapture() { engine::setLogSink(nullptr); }

size_t LogCapture::count(const std::string& text) const {
  return static_cast<size_t>(
      std::count_if(m_lines.begin(), m_lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

}  // namespace labels_test
