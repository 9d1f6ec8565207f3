// DrawNode: shapes kept as coloured triangles in node space, turned to world space at draw time.
#include "engine/DrawNode.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace engine {
namespace {

// Collects shapes as coloured triangles in node space and gives them to the renderer in a single
// call. The shape methods append corners and indices, then report to noteShape whether the result
// is a plain rectangle and what its alpha is. While only rectangles have been added, getSolidRects
// can describe the whole node as a list of them. draw transforms and tints a scratch copy, so the
// stored shapes stay unchanged until clear.
Vec2 normalised(Vec2 v) {
  const float length = v.length();
  // A zero vector stays zero instead of being divided by its length, so an edge between two equal
  // points collapses harmlessly.
  return length > 0 ? v / length : Vec2{0, 0};
}

Rect rectBetween(Vec2 a, Vec2 b) {
  // The corners may come in any order: (10, 5) and (2, 9) give origin (2, 5) and size 8 by 4.
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// Four points forming an axis-aligned rectangle in any winding, or nothing.
bool asAxisRect(const Vec2* p, int count, Rect& out) {
  if (count != 4) return false;
  const float x0 = std::min({p[0].x, p[1].x, p[2].x, p[3].x}), x1 = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
  const float y0 = std::min({p[0].y, p[1].y, p[2].y, p[3].y}), y1 = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
  int seen = 0;  // one bit per corner of the box
  for (int i = 0; i < 4; ++i) {
    const bool onX = p[i].x == x0 || p[i].x == x1, onY = p[i].y == y0 || p[i].y == y1;
    if (!onX || !onY) return false;
    // Right adds 1 and top adds 2 to the bit number, so the top right corner sets bit 3. A
    // repeated corner leaves another bit clear, and the total then misses 0xF.
    seen |= 1 << ((p[i].x == x1 ? 1 : 0) + (p[i].y == y1 ? 2 : 0));
    // Neighbours along the outline must share an x or a y: that rules out the bow tie.
    const Vec2 next = p[(i + 1) % 4];
    if (next.x != p[i].x && next.y != p[i].y) return false;
  }
  // Written before the last test, so the caller may use it only when the result is true.
  out = {x0, y0, x1 - x0, y1 - y0};
  return seen == 0xF && out.size.width > 0 && out.size.height > 0;
}

Color4B tinted(const Color4F& c, const DrawContext& ctx) {
  // The node's colour and opacity multiply the corner's own: alpha 0.5 under opacity 128 comes to
  // about 0.25.
  Color4F t{c.r * ctx.color.r / 255.0f, c.g * ctx.color.g / 255.0f, c.b * ctx.color.b / 255.0f,
            c.a * ctx.opacity / 255.0f};
  return t.toColor4B();
}

}  // namespace

RefPtr<DrawNode> DrawNode::create() { return RefPtr<DrawNode>(new DrawNode()); }

void DrawNode::noteShape(bool isRect, const Rect& rect, float alpha) {
  m_minAlpha = std::min(m_minAlpha, alpha);
  // One shape of another kind ends the rectangle list until clear; the lowest alpha is still
  // tracked for all shapes.
  if (!isRect) m_onlyRects = false;
  else if (m_onlyRects) m_rects.push_back(rect);
}

void DrawNode::addTriangle(const Corner& a, const Corner& b, const Corner& c) {
  const int first = static_cast<int>(m_corners.size());
  m_corners.push_back(a);
  m_corners.push_back(b);
  m_corners.push_back(c);
  m_indices.insert(m_indices.end(), {first, first + 1, first + 2});
}

void DrawNode::addQuad(Vec2 bl, Vec2 br, Vec2 tl, Vec2 tr, Color4F color) {
  const int first = static_cast<int>(m_corners.size());
  m_corners.insert(m_corners.end(), {{bl, color}, {br, color}, {tl, color}, {tr, color}});
  // Indices count from the start of m_corners, hence the offset. The two triangles share the br to
  // tl edge and turn the same way.
  m_indices.insert(m_indices.end(), {first, first + 1, first + 2, first + 1, first + 3, first + 2});
}

void DrawNode::addThickEdge(Vec2 from, Vec2 to, float halfWidth, bool extendEnds, Color4F color) {
  const Vec2 along = normalised(to - from);
  // The edge direction turned a quarter left, at half the thickness: from (0, 0) to (10, 0) with
  // halfWidth 2 it is (0, 2), so the quad covers y from -2 to 2. With extendEnds, x runs from -2
  // to 12.
  const Vec2 across{-along.y * halfWidth, along.x * halfWidth};
  if (extendEnds) {
    from -= along * halfWidth;
    to += along * halfWidth;
  }
  addQuad(from - across, to - across, from + across, to + across, color);
}

void DrawNode::drawSolidRect(Vec2 origin, Vec2 destination, Color4F color) {
  const Rect r = rectBetween(origin, destination);
  addQuad({r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.minX(), r.maxY()}, {r.maxX(), r.maxY()}, color);
  noteShape(true, r, color.a);
}

void DrawNode::drawRect(Vec2 origin, Vec2 destination, float width, Color4F color) {
  const Rect r = rectBetween(origin, destination);
  const float h = std::max(0.0f, width) / 2;
  // Four disjoint bands: full-width top and bottom, then the sides between them.
  const float x0 = r.minX() - h, x1 = r.maxX() + h, y0 = r.minY() - h, y1 = r.maxY() + h;
  // For a 100 by 50 rectangle at the origin with width 4, the bottom band covers y -2 to 2, the
  // top 48 to 52, and the sides 2 to 48. As these do not overlap, a translucent outline does not
  // blend twice at the corners.
  drawSolidRect({x0, y0}, {x1, r.minY() + h}, color);
  drawSolidRect({x0, r.maxY() - h}, {x1, y1}, color);
  drawSolidRect({x0, r.minY() + h}, {r.minX() + h, r.maxY() - h}, color);
  drawSolidRect({r.maxX() - h, r.minY() + h}, {x1, r.maxY() - h}, color);
}

void DrawNode::drawPolygon(const Vec2* points, int count, Color4F fill, float borderWidth, Color4F borderColor) {
  if (!points || count < 3) {
    LOG_ERROR("DrawNode: a polygon needs at least 3 points, got %d", count);
    return;
  }
  const bool hasBorder = borderWidth > 0 && borderColor.a > 0;
  if (fill.a <= 0 && !hasBorder) return;  // nothing to see, and nothing for a stencil either
  // A fan from the first point: five points give 0-1-2, 0-2-3 and 0-3-4, which fills a convex
  // outline.
  if (fill.a > 0)
    for (int i = 1; i + 1 < count; ++i) addTriangle({points[0], fill}, {points[i], fill}, {points[i + 1], fill});
  // Edges run half the border width past both ends, which fills the outer notch at a right-angled
  // corner.
  if (hasBorder)
    for (int i = 0; i < count; ++i) addThickEdge(points[i], points[(i + 1) % count], borderWidth / 2, true, borderColor);

  Rect r;
  const bool isRect = asAxisRect(points, count, r);
  if (isRect && hasBorder) {
    const float h = borderWidth / 2;
    // The border straddles the outline: with width 4, a 100 by 50 rectangle is recorded as 104 by
    // 54, its origin moved by -2 both ways.
    r = {r.minX() - h, r.minY() - h, r.size.width + borderWidth, r.size.height + borderWidth};
  }
  // A clear fill adds no triangles, so its zero alpha is left out of the minimum.
  const float alpha = hasBorder ? (fill.a > 0 ? std::min(fill.a, borderColor.a) : borderColor.a) : fill.a;
  // A bordered rectangle with a clear inside is a frame, not a rectangle.
  noteShape(isRect && (fill.a > 0 || !hasBorder), r, alpha);
}

void DrawNode::drawTriangle(Vec2 a, Vec2 b, Vec2 c, Color4F color) {
  addTriangle({a, color}, {b, color}, {c, color});
  noteShape(false, {}, color.a);
}

void DrawNode::drawDot(Vec2 centre, float radius, Color4F color) {
  if (radius <= 0) return;
  // Segments follow the size: radius 10 gives 20, radius 3 is raised to 12, and anything from 32
  // up gets 64.
  const int segments = std::clamp(static_cast<int>(radius * 2), 12, 64);
  const Corner middle{centre, color};
  Vec2 previous = centre + Vec2{radius, 0};
  for (int i = 1; i <= segments; ++i) {
    const double angle = 2 * M_PI * i / segments;
    const Vec2 next = centre + Vec2{static_cast<float>(std::cos(angle)) * radius,
                                    static_cast<float>(std::sin(angle)) * radius};
    addTriangle(middle, {previous, color}, {next, color});
    previous = next;
  }
  noteShape(false, {}, color.a);
}

void DrawNode::drawSegment(Vec2 from, Vec2 to, float radius, Color4F color) {
  if (radius <= 0) return;
  // The edge is not extended, because the two dots supply the round ends.
  addThickEdge(from, to, radius, false, color);
  drawDot(from, radius, color);
  drawDot(to, radius, color);
  noteShape(false, {}, color.a);
}

void DrawNode::clear() {
  m_corners.clear();
  m_indices.clear();
  m_rects.clear();
  m_onlyRects = true;
  m_minAlpha = 1;
}

bool DrawNode::getSolidRects(std::vector<Rect>& rects, float& minAlpha) const {
  // On false both outputs are untouched. On true the rectangles are appended to what the caller
  // has, while minAlpha is overwritten; an empty node also returns true.
  if (!m_onlyRects) return false;
  rects.insert(rects.end(), m_rects.begin(), m_rects.end());
  minAlpha = m_minAlpha;
  return true;
}

Rect DrawNode::getShapeBounds() const {
  if (m_corners.empty()) return {};
  // Starting from a real corner keeps the origin out of the box when the shapes lie away from it.
  float x0 = m_corners[0].position.x, x1 = x0, y0 = m_corners[0].position.y, y1 = y0;
  for (const Corner& c : m_corners) {
    x0 = std::min(x0, c.position.x);
    x1 = std::max(x1, c.position.x);
    y0 = std::min(y0, c.position.y);
    y1 = std::max(y1, c.position.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

void DrawNode::draw(Renderer& renderer, const DrawContext& self) {
  if (m_indices.empty() || self.opacity == 0) return;
  // One scratch vertex per corner in the same order, so the stored indices fit unchanged.
  m_scratch.resize(m_corners.size());
  for (size_t i = 0; i < m_corners.size(); ++i)
    m_scratch[i] = {self.transform.apply(m_corners[i].position), {0, 0}, tinted(m_corners[i].color, self)};
  renderer.drawTriangles(nullptr, m_scratch.data(), static_cast<int>(m_scratch.size()), m_indices.data(),
                         static_cast<int>(m_indices.size()), m_blend);
}

}  // namespace engine
