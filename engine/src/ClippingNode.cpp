// ClippingNode: the stencil read as rectangles where it can be, as a mask where it cannot.
//
// Rectangles: the children are drawn once per disjoint piece of the covered (or, inverted,
// uncovered) area, each under a clip rectangle. Mask: the stencil is drawn into an
// off-screen mask, the children straight onto the target, and every pixel the mask refuses
// gets back what was there before; blending inside the clipped area stays exact that way.
#include "engine/ClippingNode.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/DrawNode.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"

namespace engine {
namespace {

// Limits a node's children to the area its stencil covers, or to the rest when inverted. visit()
// first walks the stencil tree and collects pixel rectangles; a single part that cannot be
// expressed that way abandons the attempt and sends the whole stencil through the mask. Collected
// rectangles are cut into pieces that do not overlap, so no pixel blends the children twice. The
// mask path needs its steps in order: draw and read the mask, save the target, draw the children,
// then put back the refused pixels. The stencil is held apart from the children, so life-cycle
// calls are passed on to it by hand.
bool nearly(float a, float b) { return std::fabs(a - b) < 1e-3f; }

// The pixel rectangle of a world-space quad (bottom-left, bottom-right, top-left, top-right)
// when it is axis-aligned on the target, turned by quarter turns or not.
bool pixelRect(Renderer& renderer, const AffineTransform& t, const Vec2 corners[4], Rect& out) {
  Vec2 p[4];
  for (int i = 0; i < 4; ++i) p[i] = renderer.toPixels(t.apply(corners[i]));
  // Straight means the bottom and top edges are level and the sides upright. The quarter test
  // expects the reverse, with the bottom edge running up or down. A quad turned by 45 degrees
  // passes neither.
  const bool straight = nearly(p[0].y, p[1].y) && nearly(p[2].y, p[3].y) && nearly(p[0].x, p[2].x) &&
                        nearly(p[1].x, p[3].x);
  const bool quarter = nearly(p[0].x, p[1].x) && nearly(p[2].x, p[3].x) && nearly(p[0].y, p[2].y) &&
                       nearly(p[1].y, p[3].y);
  if (!straight && !quarter) return false;
  // Flips and turns can put any corner at any end, so the extremes are taken over all four.
  const float x0 = std::min({p[0].x, p[1].x, p[2].x, p[3].x}), x1 = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
  const float y0 = std::min({p[0].y, p[1].y, p[2].y, p[3].y}), y1 = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
  out = Rect(x0, y0, x1 - x0, y1 - y0);
  return true;
}

// The order bottom-left, bottom-right, top-left, top-right is the one pixelRect() relies on when
// it pairs corners into edges.
void rectCorners(const Rect& r, Vec2 out[4]) {
  out[0] = {r.minX(), r.minY()};
  out[1] = {r.maxX(), r.minY()};
  out[2] = {r.minX(), r.maxY()};
  out[3] = {r.maxX(), r.maxY()};
}

// Adds the pixel rectangle of a local rectangle; false when it does not land axis-aligned.
bool addPixelRect(Renderer& renderer, const AffineTransform& t, const Rect& local, std::vector<Rect>& rects) {
  Vec2 corners[4];
  rectCorners(local, corners);
  Rect r;
  if (!pixelRect(renderer, t, corners, r)) return false;
  rects.push_back(r);
  return true;
}

// The grid that rectangles' edges cut an area into, and which of its cells they cover.
struct CoverGrid {
  std::vector<float> xs, ys;  // the cells' edges, ascending
  std::vector<char> covered;  // band by band, in the order of ys
  // Cells are one fewer than edges: {0, 20, 60, 100} bounds three columns. The area must not be
  // empty, or its two edges would merge into one; visit() returns early for an empty drawable.
  size_t columns() const { return xs.size() - 1; }
  size_t rows() const { return ys.size() - 1; }
  // Covered, or with `outside` left free.
  bool chosen(size_t column, size_t row, bool outside) const {
    // The comparison flips the answer when outside is set: a covered cell gives true != true, so
    // it is not chosen, and a free one gives false != true, so it is.
    return (covered[row * columns() + column] != 0) != outside;
  }
};

void sortUnique(std::vector<float>& values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
}

// Edges are rounded to whole pixels, as SDL clips.
CoverGrid coverGrid(const std::vector<Rect>& rects, const Rect& area) {
  // The area's own edges start the lists, so the margins around the rectangles become cells too.
  // With an area of 0 to 100 and a rectangle from 20.4 to 59.6, the edges become 0, 20, 60 and
  // 100, and only the middle column is covered.
  CoverGrid grid{{area.minX(), area.maxX()}, {area.minY(), area.maxY()}, {}};
  std::vector<Rect> clamped;
  for (const Rect& r : rects) {
    const float x0 = std::clamp(std::round(r.minX()), area.minX(), area.maxX());
    const float x1 = std::clamp(std::round(r.maxX()), area.minX(), area.maxX());
    const float y0 = std::clamp(std::round(r.minY()), area.minY(), area.maxY());
    const float y1 = std::clamp(std::round(r.maxY()), area.minY(), area.maxY());
    // A rectangle beside the area collapses here: 120 to 150 clamped to 0 to 100 gives 100 and
    // 100. One that rounds to no width or height is dropped too.
    if (x1 <= x0 || y1 <= y0) continue;
    clamped.emplace_back(x0, y0, x1 - x0, y1 - y0);
    grid.xs.insert(grid.xs.end(), {x0, x1});
    grid.ys.insert(grid.ys.end(), {y0, y1});
  }
  sortUnique(grid.xs);
  sortUnique(grid.ys);
  grid.covered.assign(grid.columns() * grid.rows(), 0);
  // Every edge looked up was put in the list above, so lower_bound lands on that edge and its
  // position is the cell that begins there.
  const auto index = [](const std::vector<float>& v, float x) {
    return static_cast<size_t>(std::lower_bound(v.begin(), v.end(), x) - v.begin());
  };
  for (const Rect& r : clamped) {
    const size_t i0 = index(grid.xs, r.minX()), i1 = index(grid.xs, r.maxX());
    const size_t j0 = index(grid.ys, r.minY()), j1 = index(grid.ys, r.maxY());
    for (size_t j = j0; j < j1; ++j)
      for (size_t i = i0; i < i1; ++i) grid.covered[j * grid.columns() + i] = 1;
  }
  return grid;
}

// Column ranges [first, second) of a grid row's runs of chosen cells.
using ColumnRun = std::pair<size_t, size_t>;

// Each run is as long as it can be. Covered flags 0 1 1 0 1 give [1, 3) and [4, 5), or with
// outside [0, 1) and [3, 4).
std::vector<ColumnRun> chosenRuns(const CoverGrid& grid, size_t row, bool outside) {
  std::vector<ColumnRun> runs;
  for (size_t i = 0; i < grid.columns();) {
    if (!grid.chosen(i, row, outside)) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < grid.columns() && grid.chosen(end, row, outside)) ++end;
    runs.emplace_back(i, end);
    i = end;
  }
  return runs;
}

// Cuts `area` into disjoint rectangles covering exactly the part of it that `rects` cover
// (or, with `outside`, that they leave free).
std::vector<Rect> partition(const std::vector<Rect>& rects, const Rect& area, bool outside) {
  // With an area of 100 x 100 and a rectangle from 20 to 60 both ways, the free part comes out as
  // four pieces: a 100 x 20 band, a 20 x 40 and a 40 x 40 piece beside the rectangle, and a 100 x
  // 40 band.
  const CoverGrid grid = coverGrid(rects, area);
  // Runs of chosen cells along each band; a run that repeats the one just above grows down.
  std::vector<Rect> out;
  std::vector<ColumnRun> openRuns;  // column ranges of out's last rectangles
  // Runs parallel to openRuns: entry k is the position in out of the rectangle that run k belongs
  // to.
  std::vector<size_t> openIndex;
  for (size_t j = 0; j < grid.rows(); ++j) {
    std::vector<ColumnRun> runs = chosenRuns(grid, j, outside);
    std::vector<size_t> nextIndex;
    for (const ColumnRun& run : runs) {
      const auto same = std::find(openRuns.begin(), openRuns.end(), run);
      // Only an identical column range grows the rectangle; a run that is wider, narrower or
      // shifted starts a new one.
      if (same != openRuns.end()) {
        const size_t k = openIndex[static_cast<size_t>(same - openRuns.begin())];
        out[k].size.height = grid.ys[j + 1] - out[k].minY();
        nextIndex.push_back(k);
      } else {
        const float x0 = grid.xs[run.first];
        out.emplace_back(x0, grid.ys[j], grid.xs[run.second] - x0, grid.ys[j + 1] - grid.ys[j]);
        nextIndex.push_back(out.size() - 1);
      }
    }
    // Swapped only after the whole band is done, so a run can extend only a rectangle that reaches
    // the band directly before it. A gap of one band ends the rectangle.
    openRuns = std::move(runs);
    openIndex = std::move(nextIndex);
  }
  return out;
}

}  // namespace

RefPtr<ClippingNode> ClippingNode::create() { return RefPtr<ClippingNode>(new ClippingNode()); }

RefPtr<ClippingNode> ClippingNode::create(Node* stencil) {
  RefPtr<ClippingNode> node = create();
  node->setStencil(stencil);
  return node;
}

ClippingNode::~ClippingNode() {
  // SDL ignores a null surface, so a node that never needed a mask can be destroyed the same way.
  SDL_FreeSurface(m_maskPixels);
  SDL_FreeSurface(m_beforePixels);
  SDL_FreeSurface(m_afterPixels);
}

void ClippingNode::setStencil(Node* stencil) {
  if (stencil == m_stencil.get()) return;
  // The old stencil must leave before the assignment, which may drop the last reference to it.
  if (m_stencil && isRunning()) m_stencil->onExit();
  m_stencil = stencil;
  // A stencil set while this node is running has missed both calls, so it gets them now in their
  // usual order.
  if (m_stencil && isRunning()) {
    m_stencil->onEnter();
    m_stencil->onEnterTransitionDidFinish();
  }
}

void ClippingNode::setAlphaThreshold(float threshold) { m_alphaThreshold = std::clamp(threshold, 0.0f, 1.0f); }

void ClippingNode::onEnter() {
  Node::onEnter();
  if (m_stencil) m_stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
  Node::onEnterTransitionDidFinish();
  if (m_stencil) m_stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExit() {
  // The stencil leaves before the node itself, the reverse of onEnter().
  if (m_stencil) m_stencil->onExit();
  Node::onExit();
}

void ClippingNode::cleanup() {
  if (m_stencil) m_stencil->cleanup();
  Node::cleanup();
}

const ClippingNode::OpaqueRegion& ClippingNode::alphaRange(Texture* texture, const Rect& rectPx) {
  // Summaries are kept per texture and region, so a stencil sprite drawn again does not have its
  // pixels scanned again.
  for (const OpaqueRegion& known : m_alphaRanges)
    if (known.texture.get() == texture && known.rect == rectPx) return known;
  // Both edges are cut to whole pixels and the size is their difference. For 10.6 to 20.4 that
  // gives 10 to 20, a width of 10, where cutting the width of 9.8 itself would lose a column.
  const int x0 = static_cast<int>(rectPx.minX()), y0 = static_cast<int>(rectPx.minY());
  const Texture::AlphaSummary summary = texture->alphaSummary(x0, y0, static_cast<int>(rectPx.maxX()) - x0,
                                                              static_cast<int>(rectPx.maxY()) - y0);
  const uint8_t lo = summary.minAlpha, hi = summary.maxAlpha;
  m_alphaRanges.push_back({texture, rectPx, lo, hi});
  return m_alphaRanges.back();
}

// Returns false as soon as one node needs the mask, and rects may then be partly filled and must
// not be used. A hidden node covers nothing, and neither does anything below it, so it counts as
// success.
bool ClippingNode::collectRectangles(Node* node, Renderer& renderer, const DrawContext& parent,
                                     std::vector<Rect>& rects) {
  if (!node->isVisible()) return true;
  const DrawContext self = node->childContext(parent);
  if (!addOwnRectangles(node, renderer, self, rects)) return false;
  DrawContext down = self;
  // Children always inherit the transform, but the opacity only if it cascades: under a parent at
  // 255, a node at 128 without cascading passes on 255.
  if (!node->isCascadeOpacityEnabled()) down.opacity = parent.opacity;
  for (const RefPtr<Node>& child : node->getChildren())
    if (!collectRectangles(child.get(), renderer, down, rects)) return false;
  return true;
}

bool ClippingNode::addOwnRectangles(Node* node, Renderer& renderer, const DrawContext& self, std::vector<Rect>& rects) {
  // Compares the exact type, so a subclass of Sprite or DrawNode, which may draw differently, does
  // not match and goes to the mask.
  const std::type_info& type = typeid(*node);
  if (type == typeid(Sprite)) return addSpriteRectangle(*static_cast<Sprite*>(node), renderer, self, rects);
  if (type == typeid(DrawNode)) return addShapeRectangles(*static_cast<DrawNode*>(node), renderer, self, rects);
  if (type == typeid(LayerColor)) {
    // A layer has one alpha throughout, so at or below the cutoff it covers nothing and no mask is
    // needed.
    if (self.opacity <= 0 || (testsAlpha() && self.opacity <= alphaCutoff())) return true;
    const Size s = node->getContentSize();
    return addPixelRect(renderer, self.transform, Rect(0, 0, s.width, s.height), rects);
  }
  // A kind of node whose drawing is not known here takes the mask.
  return type == typeid(Node) || type == typeid(Layer) || type == typeid(Scene);
}

bool ClippingNode::addSpriteRectangle(Sprite& sprite, Renderer& renderer, const DrawContext& self,
                                      std::vector<Rect>& rects) {
  SpriteFrame* frame = sprite.getSpriteFrame();
  if (!frame || self.opacity <= 0) return true;
  Vec2 corners[4];
  sprite.quadCorners(corners);
  Rect r;
  if (!pixelRect(renderer, self.transform, corners, r)) return false;
  if (testsAlpha()) {
    Texture* texture = frame->getTexture();
    // Without readable pixels the alpha cannot be judged here, so the mask decides.
    if (!texture->pixels()) return false;
    Rect region = frame->getRectInPixels();
    // A rotated frame lies on its side in the texture, so a 30 x 10 frame has to be scanned as 10
    // x 30.
    if (frame->isRotated()) region.size = {region.size.height, region.size.width};
    const OpaqueRegion& range = alphaRange(texture, region);
    // Node opacity dims the picture before the test. At opacity 128 and a cutoff of 127, alphas
    // from 200 to 255 become about 100 to 128, on both sides of the cutoff, so the sprite takes
    // the mask.
    const float scale = self.opacity / 255.0f;
    // Not opaque throughout: a picture clear throughout covers nothing, a partly clear one
    // takes the mask.
    if (range.minAlpha * scale <= alphaCutoff()) return range.maxAlpha * scale <= alphaCutoff();
  }
  rects.push_back(r);
  return true;
}

bool ClippingNode::addShapeRectangles(DrawNode& shapes, Renderer& renderer, const DrawContext& self,
                                      std::vector<Rect>& rects) {
  std::vector<Rect> local;
  float minAlpha = 1;
  if (!shapes.getSolidRects(local, minAlpha)) return false;
  if (self.opacity <= 0 || local.empty()) return true;
  // Only the lowest alpha of the shapes is known, so one faint shape sends them all to the mask,
  // even if every one would fail the test.
  if (testsAlpha() && minAlpha * self.opacity <= alphaCutoff()) return false;
  for (const Rect& shape : local)
    if (!addPixelRect(renderer, self.transform, shape, rects)) return false;
  return true;
}

bool ClippingNode::stencilRectangles(Renderer& renderer, const DrawContext& self, std::vector<Rect>& rects) {
  // No stencil is an empty list of rectangles: nothing is drawn, or everything when inverted.
  if (!m_stencil) return true;
  return collectRectangles(m_stencil.get(), renderer, self, rects);
}

void ClippingNode::visit(Renderer& renderer, const DrawContext& parent) {
  // Reset first, so each early return, and a mask that fails, leaves NotDrawn behind.
  m_lastPath = ClipPath::NotDrawn;
  if (!isVisible()) return;
  const Rect drawable = renderer.drawablePixels();
  if (drawable.size.width <= 0 || drawable.size.height <= 0) return;
  // The stencil is placed with this node's own context, while Node::visit() is handed the
  // parent's.
  const DrawContext self = childContext(parent);
  std::vector<Rect> rects;
  if (stencilRectangles(renderer, self, rects)) drawThroughRectangles(renderer, parent, rects, drawable);
  else drawThroughMask(renderer, parent, self, drawable);
}

void ClippingNode::drawThroughRectangles(Renderer& renderer, const DrawContext& parent, const std::vector<Rect>& rects,
                                         const Rect& drawable) {
  m_lastPath = ClipPath::Rectangles;
  // The children are visited once for each piece, and not at all if there is none.
  for (const Rect& piece : partition(rects, drawable, m_inverted)) {
    renderer.pushClipRectPixels(piece);
    Node::visit(renderer, parent);
    renderer.popClipRect();
  }
}

void ClippingNode::drawThroughMask(Renderer& renderer, const DrawContext& parent, const DrawContext& self,
                                   const Rect& drawable) {
  const int x = static_cast<int>(drawable.minX()), y = static_cast<int>(drawable.minY());
  const int w = static_cast<int>(drawable.size.width), h = static_cast<int>(drawable.size.height);
  // The target is kept from frame to frame and made again when the size changes or this renderer
  // no longer has its texture.
  if (!m_maskTarget || m_maskTarget->getPixelsWide() != w || m_maskTarget->getPixelsHigh() != h ||
      !m_maskTarget->sdlTexture(renderer.sdl()))
    m_maskTarget = Texture::createRenderTarget(renderer.sdl(), w, h);
  // The three surfaces are replaced together, so the size of one speaks for all.
  if (!m_maskPixels || m_maskPixels->w != w || m_maskPixels->h != h) {
    for (SDL_Surface** scratch : {&m_maskPixels, &m_beforePixels, &m_afterPixels}) {
      SDL_FreeSurface(*scratch);
      *scratch = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    }
  }
  if (!m_maskTarget || !m_maskPixels || !m_beforePixels || !m_afterPixels) {
    LOG_ERROR("ClippingNode: no room for a %d x %d mask; its children are not drawn", w, h);
    return;
  }
  // Mask pixel (0, 0) stands for target pixel (x, y), which lets the loop below use one row and
  // column for all three surfaces.
  renderer.pushRegionTarget(m_maskTarget.get(), x, y);
  // The target is reused, so marks from an earlier frame would count as stencil without this.
  renderer.clearTarget({0, 0, 0, 0});
  // This node may itself be drawn inside another stencil, so the outer mode is put back before its
  // children are drawn.
  const MaskMode outerMode = renderer.getMaskMode();
  renderer.setMaskMode(testsAlpha() ? MaskMode::Coverage : MaskMode::Solid);
  if (m_stencil) m_stencil->visit(renderer, self);
  renderer.setMaskMode(outerMode);
  // Has to happen before popTarget(), while the mask is still the current target; the read after
  // it takes the real target before the children touch it.
  const bool maskRead = renderer.readPixelsInto(m_maskPixels, 0, 0);
  renderer.popTarget();
  if (!maskRead || !renderer.readPixelsInto(m_beforePixels, x, y)) {
    LOG_ERROR("ClippingNode: cannot read the mask or the target; its children are not drawn");
    return;
  }
  m_lastPath = ClipPath::Mask;
  Node::visit(renderer, parent);
  if (!renderer.readPixelsInto(m_afterPixels, x, y)) {
    renderer.writePixels(m_beforePixels, x, y);  // better nothing than unclipped children
    return;
  }
  // A threshold of 0.5 gives 127, so alpha 128 passes and 127 does not. Without the alpha test any
  // alpha above 0 passes.
  const int cutoff = testsAlpha() ? static_cast<int>(std::floor(m_alphaThreshold * 255)) : 0;
  for (int row = 0; row < h; ++row) {
    // Rows are stepped by pitch, since a surface may pad its rows beyond w * 4 bytes.
    const auto* m = static_cast<const uint8_t*>(m_maskPixels->pixels) + static_cast<size_t>(row) * m_maskPixels->pitch;
    const auto* b = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(m_beforePixels->pixels) +
                                                      static_cast<size_t>(row) * m_beforePixels->pitch);
    auto* a = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(m_afterPixels->pixels) +
                                          static_cast<size_t>(row) * m_afterPixels->pitch);
    // Byte 3 of a mask pixel is its alpha in this format on little-endian machines. Without
    // inversion an alpha of 0 gives false == false, so the saved pixel returns; with inversion the
    // pixels that pass are the ones restored.
    for (int col = 0; col < w; ++col)
      if ((m[col * 4 + 3] > cutoff) == m_inverted) a[col] = b[col];
  }
  renderer.writePixels(m_afterPixels, x, y);
}

}  // namespace engine
