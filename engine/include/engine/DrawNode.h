// DrawNode: flat-coloured shapes (rectangles, convex polygons, dots, segments) drawn in one batch.
#pragma once

#include <vector>

#include "engine/Node.h"
#include "engine/Renderer.h"

namespace engine {

class DrawNode : public Node {
 public:
  static RefPtr<DrawNode> create();

  // A filled axis-aligned rectangle between two opposite corners (node space).
  void drawSolidRect(Vec2 origin, Vec2 destination, Color4F color);
  // The outline of an axis-aligned rectangle, `width` units thick, centred on its edges.
  void drawRect(Vec2 origin, Vec2 destination, float width, Color4F color);
  // A filled convex polygon with an optional border `borderWidth` units thick centred on its edges.
  void drawPolygon(const Vec2* points, int count, Color4F fill, float borderWidth, Color4F borderColor);
  void drawSolidPolygon(const std::vector<Vec2>& points, Color4F fill) {
    drawPolygon(points.data(), static_cast<int>(points.size()), fill, 0, {0, 0, 0, 0});
  }
  void drawTriangle(Vec2 a, Vec2 b, Vec2 c, Color4F color);
  // A filled disc.
  void drawDot(Vec2 centre, float radius, Color4F color);
  // A line `radius` * 2 units thick with round ends.
  void drawSegment(Vec2 from, Vec2 to, float radius, Color4F color);
  // Forgets every shape.
  void clear();

  void setBlendMode(BlendMode blend) { m_blend = blend; }
  BlendMode getBlendMode() const { return m_blend; }
  bool isEmpty() const { return m_indices.empty(); }

  // When every shape is an axis-aligned filled rectangle, gives them (node space) and the
  // least alpha among their colours, and returns true; clipping uses this to clip by rectangles.
  bool getSolidRects(std::vector<Rect>& rects, float& minAlpha) const;
  // The node-space rectangle around every shape (zero size when empty).
  Rect getShapeBounds() const;

  void draw(Renderer& renderer, const DrawContext& self) override;

 protected:
  DrawNode() = default;

 private:
  struct Corner {
    Vec2 position;
    Color4F color;
  };
  void addTriangle(const Corner& a, const Corner& b, const Corner& c);
  void addQuad(Vec2 bl, Vec2 br, Vec2 tl, Vec2 tr, Color4F color);
  void addThickEdge(Vec2 from, Vec2 to, float halfWidth, bool extendEnds, Color4F color);
  void noteShape(bool isRect, const Rect& rect, float alpha);

  std::vector<Corner> m_corners;
  std::vector<int> m_indices;
  std::vector<Rect> m_rects;  // the shapes, while every one is a rectangle
  bool m_onlyRects = true;
  float m_minAlpha = 1;
  BlendMode m_blend = BlendMode::Alpha;
  std::vector<Vertex> m_scratch;
};

}  // namespace engine
