// ClippingNode: draws its children only where its stencil draws, or, inverted, only where it
// does not.
//
// The stencil is any node tree (sprites, draw nodes, colour layers, labels...) placed in the
// clipping node's own space; it is never shown. Stencils made only of axis-aligned rectangles
// are cut with clip rectangles; anything else is cut through a mask, which works on every
// renderer, the software one included.
#pragma once

#include <vector>

#include "engine/Node.h"

struct SDL_Surface;

namespace engine {

class DrawNode;
class Sprite;
class Texture;

class ClippingNode : public Node {
 public:
  // How the last frame was cut; tests and benchmarks read it.
  enum class ClipPath { NotDrawn, Rectangles, Mask };

  // With an empty stencil: nothing is drawn until the stencil gets shapes (everything when inverted).
  static RefPtr<ClippingNode> create();
  static RefPtr<ClippingNode> create(Node* stencil);

  void setStencil(Node* stencil);
  Node* getStencil() const { return m_stencil.get(); }
  // Inverted: the children show everywhere except where the stencil draws.
  void setInverted(bool inverted) { m_inverted = inverted; }
  bool isInverted() const { return m_inverted; }
  // Stencil pixels whose alpha (0..1: the picture's alpha times the node's opacity) is at or
  // below the threshold do not count. 1, the default, turns the test off: every stencil
  // shape counts whole, transparent pixels too.
  void setAlphaThreshold(float threshold);
  float getAlphaThreshold() const { return m_alphaThreshold; }

  ClipPath getLastClipPath() const { return m_lastPath; }

  void visit(Renderer& renderer, const DrawContext& parent) override;
  void onEnter() override;
  void onEnterTransitionDidFinish() override;
  void onExit() override;
  void cleanup() override;

 protected:
  ClippingNode() = default;
  ~ClippingNode() override;

 private:
  struct OpaqueRegion {
    RefPtr<Texture> texture;
    Rect rect;
    uint8_t minAlpha, maxAlpha;
  };
  bool testsAlpha() const { return m_alphaThreshold < 1; }
  // The stencil as pixel rectangles of the current target; false when it has other shapes.
  bool stencilRectangles(Renderer& renderer, const DrawContext& self, std::vector<Rect>& rects);
  bool collectRectangles(Node* node, Renderer& renderer, const DrawContext& parent, std::vector<Rect>& rects);
  // The rectangles a node covers by itself, by its kind; false for a kind or a picture that
  // rectangles cannot stand for.
  bool addOwnRectangles(Node* node, Renderer& renderer, const DrawContext& self, std::vector<Rect>& rects);
  bool addSpriteRectangle(Sprite& sprite, Renderer& renderer, const DrawContext& self, std::vector<Rect>& rects);
  bool addShapeRectangles(DrawNode& shapes, Renderer& renderer, const DrawContext& self, std::vector<Rect>& rects);
  // The alpha (0..255, opacity applied) at or below which the stencil lets nothing through.
  float alphaCutoff() const { return m_alphaThreshold * 255; }
  // Least and greatest alpha of a texture region, remembered per region.
  const OpaqueRegion& alphaRange(Texture* texture, const Rect& rectPx);
  void drawThroughRectangles(Renderer& renderer, const DrawContext& parent, const std::vector<Rect>& rects,
                             const Rect& drawable);
  void drawThroughMask(Renderer& renderer, const DrawContext& parent, const DrawContext& self, const Rect& drawable);

  RefPtr<Node> m_stencil;
  bool m_inverted = false;
  float m_alphaThreshold = 1;
  ClipPath m_lastPath = ClipPath::NotDrawn;
  std::vector<OpaqueRegion> m_alphaRanges;
  RefPtr<Texture> m_maskTarget;
  // Scratch pixels of the mask path, kept between frames: the mask, the target before the
  // children drew, and after.
  SDL_Surface* m_maskPixels = nullptr;
  SDL_Surface* m_beforePixels = nullptr;
  SDL_Surface* m_afterPixels = nullptr;
};

}  // namespace engine
