/*
 * Tests candidate shapes and stores the accepted ones by value as Box2D shapes, in the order they
 * were added. A polygon goes through Hull and Area first, so Box2D receives distinct corners in
 * counter-clockwise order; circles and edges need only finite values and a minimum size. A refused
 * shape leaves the list unchanged.
 */
#include "platform/physics/shape_list.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ink {
namespace {

bool Finite(const Vector2& p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// Twice the signed area of triangle o, a, b: positive for a left turn, 0 on a straight line. (0,
// 0), (1, 0), (0, 1) gives 1.
float Cross(const Vector2& o, const Vector2& a, const Vector2& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Convex hull (monotone chain) of at most 8 points, counter-clockwise, with points closer than
// the weld distance merged and straight corners dropped. Returns the corner count.
int Hull(const Vector2* in, int count, std::array<Vector2, b2_maxPolygonVertices>& out) {
  std::array<Vector2, b2_maxPolygonVertices> pts;
  int n = 0;
  for (int i = 0; i < count; ++i) {
    bool dup = false;
    for (int j = 0; j < n; ++j) dup = dup || glm::distance(in[i], pts[j]) < b2_linearSlop;
    if (!dup) pts[n++] = in[i];
  }
  if (n < 3) return 0;
  for (int i = 1; i < n; ++i)  // insertion sort by x, then y: there are at most 8
    for (int j = i; j > 0 && (pts[j].x < pts[j - 1].x ||
                              (pts[j].x == pts[j - 1].x && pts[j].y < pts[j - 1].y));
         --j)
      std::swap(pts[j], pts[j - 1]);
  std::array<Vector2, 2 * b2_maxPolygonVertices> h;
  int k = 0;
  for (int i = 0; i < n; ++i) {  // lower hull
    while (k >= 2 && Cross(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
    h[k++] = pts[i];
  }
  // Setting the limit to k + 1 keeps this pass from popping the finished lower chain. A unit
  // square enters with k = 3 and ends with k = 5, so m is 4; points on one line end with m = 2 and
  // are refused.
  for (int i = n - 2, lower = k + 1; i >= 0; --i) {  // upper hull
    while (k >= lower && Cross(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
    h[k++] = pts[i];
  }
  int m = k - 1;  // the last point repeats the first
  if (m < 3 || m > b2_maxPolygonVertices) return 0;
  std::copy(h.begin(), h.begin() + m, out.begin());
  return m;
}

float Area(const std::array<Vector2, b2_maxPolygonVertices>& v, int n) {
  float a = 0;
  for (int i = 1; i + 1 < n; ++i) a += Cross(v[0], v[i], v[i + 1]);
  return a * 0.5f;
}

}  // namespace

// The column lengths are the axis scales whatever the rotation: scales 2 and 3 turn 0.5 into 1.5.
float ShapeFrame::Length(float local) const {
  float sx = glm::length(Vector2(toBody[0])), sy = glm::length(Vector2(toBody[1]));
  return local * std::max(sx, sy);
}

// The reference points into the variant, so one taken from a ShapeList must not be used past a
// later Add or Clear, which may move or destroy the shape.
const b2Shape& AsShape(const Shape2D& shape) {
  return std::visit([](const auto& s) -> const b2Shape& { return s; }, shape);
}

bool ShapeList::AddPolygon(const Vector2* points, int count, float skin) {
  if (count < 3 || count > b2_maxPolygonVertices || !std::isfinite(skin)) return false;
  for (int i = 0; i < count; ++i)
    if (!Finite(points[i])) return false;
  std::array<Vector2, b2_maxPolygonVertices> hull;
  int n = Hull(points, count, hull);
  // The area test catches slivers whose corners are too far apart to merge, such as a triangle 1
  // wide and 0.00001 high.
  if (n < 3 || Area(hull, n) < kMinArea) return false;
  std::array<b2Vec2, b2_maxPolygonVertices> v;
  for (int i = 0; i < n; ++i) v[i].Set(hull[i].x, hull[i].y);
  b2PolygonShape poly;
  poly.Set(v.data(), n);
  // A negative skin counts as 0, so the radius never drops below Box2D's own.
  poly.m_radius = b2_polygonRadius + std::max(0.0f, skin);
  shapes_.emplace_back(poly);
  return true;
}

bool ShapeList::AddCircle(const Vector2& center, float radius) {
  if (!Finite(center) || !std::isfinite(radius) || radius < kMinRadius) return false;
  b2CircleShape circle;
  circle.m_p.Set(center.x, center.y);
  circle.m_radius = radius;
  shapes_.emplace_back(circle);
  return true;
}

bool ShapeList::AddEdge(const Vector2& a, const Vector2& b, float skin) {
  if (!Finite(a) || !Finite(b) || !std::isfinite(skin)) return false;
  if (glm::distance(a, b) <= b2_linearSlop) return false;
  b2EdgeShape edge;
  edge.SetTwoSided(b2Vec2(a.x, a.y), b2Vec2(b.x, b.y));
  edge.m_radius = b2_polygonRadius + std::max(0.0f, skin);
  shapes_.emplace_back(edge);
  return true;
}

}  // namespace ink
