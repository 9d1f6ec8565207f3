// Types: the few non-trivial operations on geometry and colour values.
#include "engine/Types.h"

#include <algorithm>
#include <limits>
#include <ostream>

namespace engine {

// Prints geometry and colour values as text and does the rectangle, number-conversion and affine
// arithmetic on them. Rect prints through the Vec2 and Size operators, so its format follows
// theirs. The arithmetic returns new values and changes no operand.
std::ostream& operator<<(std::ostream& out, const Vec2& v) { return out << "(" << v.x << ", " << v.y << ")"; }
std::ostream& operator<<(std::ostream& out, const Size& s) { return out << s.width << " x " << s.height; }
std::ostream& operator<<(std::ostream& out, const Rect& r) { return out << "[" << r.origin << " " << r.size << "]"; }
std::ostream& operator<<(std::ostream& out, const Color3B& c) {
  // The casts make byte channels print as numbers; a stream would write them as characters.
  return out << "rgb(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}
std::ostream& operator<<(std::ostream& out, const Color4B& c) {
  return out << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

Rect Rect::unionWith(const Rect& r) const {
  const float x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
  const float x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
  return {x0, y0, x1 - x0, y1 - y0};
}

int saturatingInt(double value) {
  // Only NaN differs from itself; it passes both range tests below, and casting it is undefined.
  if (!(value == value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

// Adding 0.5 before the cast rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
Color4B Color4F::toColor4B() const {
  // Written so a NaN channel (no comparison holds) gives 0 rather than an undefined cast.
  auto byte = [](float v) { return static_cast<uint8_t>((v > 0 ? (v < 1 ? v : 1.0f) : 0.0f) * 255.0f + 0.5f); };
  return {byte(r), byte(g), byte(b), byte(a)};
}

// This transform acts first, then o: a shift of 10 followed by a scale of 2 gives tx = 20.
AffineTransform AffineTransform::then(const AffineTransform& o) const {
  return {a * o.a + b * o.c,        a * o.b + b * o.d,        c * o.a + d * o.c,
          c * o.b + d * o.d,        tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
}

AffineTransform AffineTransform::inverted() const {
  const float det = a * d - b * c;
  // Only an exactly zero determinant counts as singular; callers get the identity with no error.
  if (det == 0) return identity();
  const float inv = 1.0f / det;
  return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

// Rotation can make any corner the extreme one, so all four are mapped and boxed.
Rect AffineTransform::applyToRect(const Rect& r) const {
  const Vec2 p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                     apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const Vec2& q : p) {
    x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine
