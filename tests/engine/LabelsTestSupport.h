// Helpers for the label tests: a headless scene, a scratch folder for generated art, frame scans, a log capture.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Node.h"
#include "support/HeadlessFixture.h"

namespace labels_test {

// Writes a PNG whose pixel (x, y) (from the top-left) is paint(x, y); false when it cannot.
bool writePng(const std::string& path, int width, int height, const std::function<engine::Color4B(int, int)>& paint);
// Writes a text file; false when it cannot.
bool writeText(const std::string& path, const std::string& text);

// The pixels of the last frame, read once for many probes.
class Frame {
 public:
  explicit Frame(const engine::Renderer& renderer);
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  int width() const { return m_pixels ? m_pixels->w : 0; }
  int height() const { return m_pixels ? m_pixels->h : 0; }
  // Pixel (x, y) from the top-left; transparent black outside.
  engine::Color4B at(int x, int y) const;
  // Pixel under a design-space point (y up, 2 pixels per unit).
  engine::Color4B atDesign(float x, float y) const;

 private:
  SDL_Surface* m_pixels;
};

// Pixels of text or art on the black canvas.
inline bool isInk(engine::Color4B c) { return c.r + c.g + c.b > 150; }

// Where ink lies in a frame, in pixels (empty when count is 0).
struct InkBox {
  int minX = 0, minY = 0, maxX = -1, maxY = -1;
  long count = 0;
  float midX() const { return (minX + maxX + 1) / 2.0f; }
  float midY() const { return (minY + maxY + 1) / 2.0f; }
};
// Ink inside a pixel rectangle [x0, x1) x [y0, y1) of the frame, or the whole frame by default.
InkBox findInk(const Frame& frame, int x0 = 0, int y0 = 0, int x1 = 1 << 30, int y1 = 1 << 30);

// A node's bounding box as a pixel rectangle of the 640 x 960 canvas (x0, y0 top-left; x1, y1 exclusive).
struct PixelRect {
  int x0, y0, x1, y1;
};
PixelRect pixelRectOf(const engine::Node& node);

// A running scene on the headless canvas and a scratch folder removed at the end.
class LabelsFixture : public testsupport::HeadlessFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  void drawFrame();
  // A path inside the scratch folder.
  std::string scratch(const std::string& name) const { return m_dir + "/" + name; }
  // Copies a committed fixture into the scratch folder (beside generated page images).
  bool copyFixture(const std::string& name, const std::string& as) const;

  engine::RefPtr<engine::Scene> scene;

 private:
  std::string m_dir;
};

// Collects the lines logged at warning level and above while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& lines() const { return m_lines; }
  // Lines that contain the text.
  size_t count(const std::string& text) const;

 private:
  std::vector<std::string> m_lines;
};

}  // namespace labels_test
