// Renderer: draws textured and coloured triangles in design units through SDL_Renderer.
//
// Design space is y-up; the renderer maps it to pixels (y-down) by the frame scale.
// Upright and quarter-turned quads take SDL's copy (texel-exact, flips included); other
// turns and shears go through geometry, with tint and opacity in the vertex colours. Shapes
// wholly outside the clip rectangle are skipped before they reach SDL.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Texture.h"
#include "engine/Types.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_FRect;
struct SDL_Rect;
struct SDL_Texture;

namespace engine {

struct Vertex {
  Vec2 position;  // world design units
  Vec2 uv;        // 0..1 in the texture
  Color4B color;
};

struct RenderStats {
  size_t quads = 0, fastCopies = 0, geometryCalls = 0, culled = 0;
  size_t canvasQuads = 0;    // batched quads blended straight onto the headless canvas
  size_t keptStretches = 0;  // large stretches copied from an earlier frame's instead of done again
};

// How shapes reach the target. Stencils are drawn in one of the mask modes.
enum class MaskMode {
  Normal,    // as the nodes say
  Solid,     // every shape opaque white, textures and colours ignored: its outline is what counts
  Coverage,  // as the nodes say but always alpha-blended, so the target's alpha records coverage
};

class Renderer {
 public:
  // Wraps an SDL renderer drawing `widthPx` x `heightPx` pixels at `scale` pixels per unit.
  Renderer(SDL_Renderer* renderer, int widthPx, int heightPx, float scale);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  SDL_Renderer* sdl() const { return m_sdl; }
  // The surface a software renderer draws into when no target is pushed: blended solid fills on
  // it are done here, many times faster than SDL's per-pixel blending and to the same bytes.
  void setSoftwareCanvas(SDL_Surface* canvas) { m_canvas = canvas; }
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
  // `count` quads of the whole texture, four vertices each (same order as drawQuad, the texture's
  // top-left texel at the top-left corner), each in one colour: a particle burst. On the headless
  // canvas they are blended straight onto its pixels (upright ones as SDL's scaled copies land);
  // elsewhere they go to SDL as one batch of triangles.
  void drawQuadBatch(Texture* texture, const Vertex* vertices, int count, BlendMode blend);
  // A flat-coloured quad given by its corners (same order as drawQuad).
  void fillQuad(const Vec2 corners[4], Color4B color, BlendMode blend);

  // Limits drawing to an axis-aligned world rectangle, intersected with any enclosing one.
  void pushClipRect(const Rect& world);
  // The same with a rectangle in pixels of the current target (y down).
  void pushClipRectPixels(const Rect& pixels);
  void popClipRect();
  // The pixels of the current target that drawing may still reach (whole pixels, y down).
  Rect drawablePixels() const;

  // Draws into a texture until popTarget(); the texture's height sets the y flip, so design
  // point (0, 0) is its bottom-left corner.
  void pushTarget(Texture* target);
  // Draws into a texture that stands for the current target's pixels from (x, y) on: what
  // lands there lands exactly where it would have on the current target.
  void pushRegionTarget(Texture* target, int x, int y);
  void popTarget();
  // Fills the whole current target with one colour, clip and blending aside.
  void clearTarget(Color4B color);

  void setMaskMode(MaskMode mode) { m_maskMode = mode; }
  MaskMode getMaskMode() const { return m_maskMode; }

  Vec2 toPixels(Vec2 design) const;
  // The current target's pixels as an RGBA surface (caller frees with SDL_FreeSurface).
  SDL_Surface* readPixels() const;
  // A rectangle of them (pixels of the current target, y down); null when it cannot.
  SDL_Surface* readPixels(int x, int y, int w, int h) const;
  // The same into an RGBA surface that gives the size; false (logged) when it cannot.
  bool readPixelsInto(SDL_Surface* into, int x, int y) const;
  // Puts an RGBA surface's pixels onto the current target at (x, y), replacing what is there.
  void writePixels(SDL_Surface* pixels, int x, int y);
  bool savePNG(const std::string& path) const;
  bool saveJPEG(const std::string& path, int quality) const;

 private:
  struct TargetState {
    RefPtr<Texture> texture;
    int baseHeightPx;     // the height that flips design y into pixel rows
    float offsetX, offsetY;  // pixel rows and columns of the base the texture starts at
    std::vector<Rect> savedClips;
  };
  void applyClip();
  // Blends a solid colour over whole pixels of the canvas as SDL's software fill would; false
  // when the canvas is not the target or the surface is not ARGB8888, and SDL must do it.
  bool blendFillOnCanvas(const SDL_FRect& rect, Color4B color);
  // Whether drawing lands on the software canvas, which the renderer may then write itself.
  bool drawsOnCanvas() const;
  // The part of the canvas pixels [x0, x1) x [y0, y1) inside the clip and the canvas (may be empty).
  SDL_Rect canvasWindow(int x0, int y0, int x1, int y1) const;
  void setBlend(Texture* texture, BlendMode blend);
  bool copyQuad(Texture* texture, SDL_Texture* gpu, const Vertex quad[4], const Vec2 px[4], BlendMode blend);
  void copyUnturned(Texture* texture, SDL_Texture* gpu, SDL_Rect src, SDL_Rect dst, Color4B c, BlendMode blend);
  // Blends a batch of whole-texture quads onto the canvas; false when SDL must draw them.
  bool blendQuadsOntoCanvas(Texture* texture, const Vertex* vertices, int count, BlendMode blend);
  // Stretches an opaque picture's own pixels onto the canvas; false when SDL must do it.
  bool stretchOntoCanvas(Texture* texture, const SDL_Rect& src, const SDL_Rect& dst);
  // Makes the scratch target for stretched copies at least w x h pixels.
  bool prepareStretch(int w, int h);
  // True when nothing of a shape with these pixel bounds can reach the target.
  bool outsideDrawable(float x0, float y0, float x1, float y1) const;
  int targetWidth() const;
  int targetHeight() const;

  SDL_Renderer* m_sdl;
  int m_width, m_height;
  float m_scale;
  Color4B m_clear{0, 0, 0, 255};
  bool m_present = false;
  MaskMode m_maskMode = MaskMode::Normal;
  RenderStats m_stats;
  std::vector<Rect> m_clipStack;  // in pixels of the current target
  std::vector<TargetState> m_targets;
  SDL_Texture* m_upload = nullptr;  // kept for writePixels, remade when the size changes
  SDL_Surface* m_canvas = nullptr;
  SDL_Texture* m_stretch = nullptr;  // scratch for stretched copies, grown as needed

  // A stretch of an opaque picture onto the canvas kept for the next frames: the picture, its source
  // rectangle, where it was drawn and the part of it the canvas showed, and those pixels (ARGB).
  struct KeptStretch {
    RefPtr<Texture> texture;
    std::array<int, 12> key{};
    // Left unset until stretched into, so the picture is written once rather than zeroed first.
    std::unique_ptr<uint32_t[]> pixels;
    size_t capacity = 0;  // pixels held
    uint64_t lastFrame = 0;  // the frame that last showed it
  };
  // Stretches showing at least this share (1/n) of the canvas are kept: a screen's background.
  static constexpr int kKeptStretchShare = 4;
  KeptStretch m_keptStretch;
  uint64_t m_frames = 0;  // frames begun
};

}  // namespace engine
