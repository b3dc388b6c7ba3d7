/*
 * Builds the shapes of the box, circle, polygon and edge colliders from their public fields.
 * BuildShapes checks the fields in local units, maps them through the ShapeFrame into the body's
 * frame and adds the result to a ShapeList, which can still refuse what the scale has made too
 * small; either failure goes to ShapeError. TakeShapeChange compares the fields with the copies
 * from its last call and then renews them, so asking for a change also consumes it.
 */
#include "platform/physics/shape_colliders2d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/physics/physics_math.h"
#include "platform/physics/polygon_decompose.h"
#include "platform/physics/shape_list.h"

namespace ink {
namespace {

std::string Pair(const Vector2& v) {
  std::string s = "(";
  s += std::to_string(v.x);
  s += ", ";
  s += std::to_string(v.y);
  s += ")";
  return s;
}

bool NonNegative(float v) {
  return std::isfinite(v) && v >= 0;
}

}  // namespace

// ---- box ----------------------------------------------------------------------------------

void BoxCollider2D::BuildShapes(const ShapeFrame& frame, ShapeList& out) const {
  // Finite has to be asked as well, because NaN compares false and would slip past both sign
  // tests.
  if (!Finite(size) || size.x <= 0 || size.y <= 0) {
    ShapeError("size " + Pair(size) + " must be positive; the box has no shape");
    return;
  }
  if (!NonNegative(edgeRadius)) {
    ShapeError("edgeRadius " + std::to_string(edgeRadius) +
               " must be at least 0; the box has no shape");
    return;
  }
  const Vector2 h = size * 0.5f;
  // Counter-clockwise in local space. A mirroring frame turns the order round, which AddPolygon
  // absorbs by ordering the corners itself. A size of (2, 1) gives corners from (-1, -0.5) to (1,
  // 0.5).
  const std::array<Vector2, 4> corners{frame.Point({-h.x, -h.y}), frame.Point({h.x, -h.y}),
                                       frame.Point({h.x, h.y}), frame.Point({-h.x, h.y})};
  if (!out.AddPolygon(corners.data(), 4, frame.Length(edgeRadius)))
    ShapeError("size " + Pair(size) +
               " at this scale is too small to collide; the box has no shape");
}

bool BoxCollider2D::TakeShapeChange() {
  const bool changed = size != builtSize_ || edgeRadius != builtEdgeRadius_;
  builtSize_ = size;
  builtEdgeRadius_ = edgeRadius;
  return changed;
}

// ---- circle -------------------------------------------------------------------------------

void CircleCollider2D::BuildShapes(const ShapeFrame& frame, ShapeList& out) const {
  if (!std::isfinite(radius) || radius <= 0) {
    ShapeError("radius " + std::to_string(radius) + " must be positive; the circle has no shape");
    return;
  }
  if (!out.AddCircle(frame.Point({0, 0}), frame.Length(radius)))
    ShapeError("radius " + std::to_string(radius) +
               " at this scale is too small to collide; the circle has no shape");
}

bool CircleCollider2D::TakeShapeChange() {
  const bool changed = radius != builtRadius_;
  builtRadius_ = radius;
  return changed;
}

// ---- polygon ------------------------------------------------------------------------------

void PolygonCollider2D::BuildShapes(const ShapeFrame& frame, ShapeList& out) const {
  // The split works on local points, so scale matters only later, when a mapped piece may turn out
  // too small.
  ConvexDecomposition parts = DecomposeConvex(points);
  if (!parts.error.empty()) {
    ShapeError("the outline " + parts.error + "; the polygon has no shape");
    return;
  }
  if (parts.selfIntersecting) ShapeError("the outline crosses itself; its pieces may not match it");
  size_t dropped = 0;
  std::array<Vector2, 8> mapped;
  for (const auto& piece : parts.pieces) {
    // The cap keeps a piece from writing past the 8 slots of mapped.
    const int n = static_cast<int>(std::min(piece.size(), mapped.size()));
    for (int i = 0; i < n; ++i) mapped[i] = frame.Point(piece[i]);
    if (!out.AddPolygon(mapped.data(), n, 0)) ++dropped;
  }
  if (dropped > 0)
    ShapeError(std::to_string(dropped) + " of " + std::to_string(parts.pieces.size()) +
               " pieces are too small at this scale and were left out");
}

bool PolygonCollider2D::TakeShapeChange() {
  // builtPoints_ starts empty, so the first call reports a change unless points is empty too. The
  // box and circle start with copies equal to their defaults and report nothing until a field
  // differs.
  const bool changed = points != builtPoints_;
  if (changed) builtPoints_ = points;
  return changed;
}

// ---- edge ---------------------------------------------------------------------------------

void EdgeCollider2D::BuildShapes(const ShapeFrame& frame, ShapeList& out) const {
  if (points.size() < 2) {
    ShapeError("needs at least 2 points, has " + std::to_string(points.size()) +
               "; the edge has no shape");
    return;
  }
  if (!NonNegative(edgeRadius)) {
    ShapeError("edgeRadius " + std::to_string(edgeRadius) +
               " must be at least 0; the edge has no shape");
    return;
  }
  const float skin = frame.Length(edgeRadius);
  size_t made = 0;
  // Checking the points before adding the first segment keeps a bad one from leaving half a chain
  // in the list. If point 2 is NaN, the pair at i = 1 finds it and, as point 1 is finite, reports
  // 2.
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    if (!Finite(points[i]) || !Finite(points[i + 1])) {
      ShapeError("point " + std::to_string(Finite(points[i]) ? i + 1 : i) +
                 " is not finite; the edge has no shape");
      return;
    }
  }
  // Segments shorter than the collision tolerance (repeated points) are skipped.
  for (size_t i = 0; i + 1 < points.size(); ++i)
    made += out.AddEdge(frame.Point(points[i]), frame.Point(points[i + 1]), skin) ? 1 : 0;
  // Four points with one repeated in a row can still make two segments, which is no error.
  if (made == 0) ShapeError("all its segments are too short to collide; the edge has no shape");
}

bool EdgeCollider2D::TakeShapeChange() {
  const bool changed = points != builtPoints_ || edgeRadius != builtEdgeRadius_;
  if (changed) builtPoints_ = points;
  builtEdgeRadius_ = edgeRadius;
  return changed;
}

}  // namespace ink
