#pragma once
// The plain collider shapes: box, circle, polygon and edge chain.

#include <vector>

#include "platform/physics/collider2d.h"

namespace ink {

// A rectangle of `size` around the offset; edgeRadius rounds it, growing it by that much.
class BoxCollider2D : public Collider2D {
  INK_COMPONENT(BoxCollider2D, Collider2D)

 public:
  Vector2 size{1, 1};
  float edgeRadius = 0;

 protected:
  void BuildShapes(const ShapeFrame& frame, ShapeList& out) const override;
  bool TakeShapeChange() override;

 private:
  Vector2 builtSize_{1, 1};
  float builtEdgeRadius_ = 0;
};

// A circle; under a non-uniform scale the radius follows the larger axis.
class CircleCollider2D : public Collider2D {
  INK_COMPONENT(CircleCollider2D, Collider2D)

 public:
  float radius = 0.5f;

 protected:
  void BuildShapes(const ShapeFrame& frame, ShapeList& out) const override;
  bool TakeShapeChange() override;

 private:
  float builtRadius_ = 0.5f;
};

// A closed outline of local points, either winding. A concave outline or one of more than 8
// corners is split into convex pieces (ear clipping, then pieces merged up to 8 corners).
class PolygonCollider2D : public Collider2D {
  INK_COMPONENT(PolygonCollider2D, Collider2D)

 public:
  std::vector<Vector2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

 protected:
  void BuildShapes(const ShapeFrame& frame, ShapeList& out) const override;
  bool TakeShapeChange() override;

 private:
  std::vector<Vector2> builtPoints_;
};

// An open chain of segments through local points, solid from both sides; edgeRadius thickens it.
// Segments have no area, so they add no mass.
class EdgeCollider2D : public Collider2D {
  INK_COMPONENT(EdgeCollider2D, Collider2D)

 public:
  std::vector<Vector2> points{{-0.5f, 0}, {0.5f, 0}};
  float edgeRadius = 0;

 protected:
  void BuildShapes(const ShapeFrame& frame, ShapeList& out) const override;
  bool TakeShapeChange() override;

 private:
  std::vector<Vector2> builtPoints_;
  float builtEdgeRadius_ = 0;
};

}  // namespace ink
