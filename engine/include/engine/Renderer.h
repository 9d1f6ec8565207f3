// Renderer: draws textured and coloured triangles in design units through SDL_Renderer.
//
// Design space is y-up; the renderer maps it to pixels (y-down) by the frame scale.
// Axis-aligned quads take SDL's fast copy; rotated or sheared ones go through geometry,
// with tint and opacity in the vertex colours.
#pragma once

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Texture.h"
#include "engine/Types.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

struct Vertex {
  Vec2 position;  // world design units
  Vec2 uv;        // 0..1 in the texture
  Color4B color;
};

struct RenderStats {
  size_t quads = 0, fastCopies = 0, geometryCalls = 0;
};

class Renderer {
 public:
  // Wraps an SDL renderer drawing `widthPx` x `heightPx` pixels at `scale` pixels per unit.
  Renderer(SDL_Renderer* renderer, int widthPx, int heightPx, float scale);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  SDL_Renderer* sdl() const { return m_sdl; }
  int getPixelWidth() const { return m_width; }
  int getPixelHeight() const { return m_height; }
  float getScale() const { return m_scale; }

  void setClearColor(Color4B color) { m_clear = color; }
  void beginFrame();
  // Presents a window's frame; for off-screen renderers it only finishes the frame.
  void endFrame();
  void setPresentOnEnd(bool present) { m_present = present; }
  const RenderStats& stats() const { return m_stats; }

  // Quad corners in order bottom-left, bottom-right, top-left, top-right.
  void drawQuad(Texture* texture, const Vertex quad[4], BlendMode blend);
  // Indexed triangles; texture may be null for flat colour.
  void drawTriangles(Texture* texture, const Vertex* vertices, int count, const int* indices, int indexCount,
                     BlendMode blend);
  // A flat-coloured quad given by its corners (same order as drawQuad).
  void fillQuad(const Vec2 corners[4], Color4B color, BlendMode blend);

  // Limits drawing to an axis-aligned world rectangle, intersected with any enclosing one.
  void pushClipRect(const Rect& world);
  void popClipRect();

  // Draws into a texture until popTarget(); the texture's height sets the y flip.
  void pushTarget(Texture* target);
  void popTarget();

  Vec2 toPixels(Vec2 design) const;
  // The current target's pixels as an RGBA surface (caller frees with SDL_FreeSurface).
  SDL_Surface* readPixels() const;
  bool savePNG(const std::string& path) const;
  bool saveJPEG(const std::string& path, int quality) const;

 private:
  struct TargetState {
    RefPtr<Texture> texture;
    int heightPx;
    std::vector<Rect> savedClips;
  };
  void applyClip();
  void setBlend(Texture* texture, BlendMode blend);

  SDL_Renderer* m_sdl;
  int m_width, m_height;
  float m_scale;
  Color4B m_clear{0, 0, 0, 255};
  bool m_present = false;
  RenderStats m_stats;
  std::vector<Rect> m_clipStack;  // in pixels of the current target
  std::vector<TargetState> m_targets;
};

}  // namespace engine
