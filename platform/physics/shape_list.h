#pragma once
// Shapes of a collider as Box2D fixtures take them: in the frame of the body that carries them,
// and checked first, so Box2D never sees a degenerate polygon, circle or edge (its checks abort).

#include <variant>
#include <vector>

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_polygon_shape.h>

#include "platform/core/math.h"

namespace ink {

// Maps a collider's local points (offset included by the caller) into its body's frame.
struct ShapeFrame {
  glm::mat4 toBody{1};

  Vector2 Point(const Vector2& local) const { return Vector2(toBody * glm::vec4(local, 0, 1)); }
  // A local length scaled by the larger of the two axis scales.
  float Length(float local) const;
};

using Shape2D = std::variant<b2PolygonShape, b2CircleShape, b2EdgeShape>;

const b2Shape& AsShape(const Shape2D& shape);

class ShapeList {
 public:
  // Smallest polygon area and circle radius kept, in square units and units.
  static constexpr float kMinArea = 1e-5f;
  static constexpr float kMinRadius = 1e-3f;

  void Clear() { shapes_.clear(); }
  // Each returns false, adding nothing, when the shape is too small or not finite.
  // `skin` is the rounding radius around a polygon or edge.
  bool AddPolygon(const Vector2* points, int count, float skin);
  bool AddCircle(const Vector2& center, float radius);
  bool AddEdge(const Vector2& a, const Vector2& b, float skin);

  const std::vector<Shape2D>& shapes() const { return shapes_; }
  size_t size() const { return shapes_.size(); }

 private:
  std::vector<Shape2D> shapes_;
};

}  // namespace ink
