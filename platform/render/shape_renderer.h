#pragma once
// ShapeRenderer: the game's flat vector look. A list of shapes in the object's local plane (x, y),
// each with a fill colour, an optional outline inside its edge, and a soft drop shadow drawn
// while shadows are on. Sizes are in world units; the material's colour and the lights tint.
// A shape with a `paint` name takes its fill from the material's colour of that name when the
// material has one, so one material recolours a figure drawn in parts (a skin of the hero).
//
//   auto& r = piece.AddComponent<ShapeRenderer>();
//   r.shapes.push_back(Shape::Box({1, 1}, 0.15f, Color::FromHex(0xFFB5A7FF)).Outline());

#include <string>
#include <vector>

#include "platform/render/renderer.h"
#include "platform/render/shape_images.h"

namespace ink {

enum class ShapeType { RoundedRect, Ellipse, Polygon, Capsule, Polyline, Arc };

struct Shape {
  static constexpr Color kOutline{0.17f, 0.14f, 0.24f, 1};  // the thin dark line of the look
  static constexpr float kOutlineWidth = 0.04f;

  ShapeType type = ShapeType::RoundedRect;
  Vector2 offset{0, 0};                  // in the object's local plane
  float rotation = 0;                    // degrees, counter-clockwise
  Vector2 size{1, 1};                    // RoundedRect, Ellipse (diameters), Capsule
  float cornerRadius = 0.15f;            // RoundedRect
  std::vector<Vector2> points;           // Polygon (any simple outline), Polyline
  bool closed = false;                   // Polyline
  float radius = 0.5f;                   // Arc
  float startAngle = 0, endAngle = 180;  // Arc, degrees counter-clockwise from +x
  float lineWidth = 0.1f;                // Polyline, Arc
  bool roundCaps = true;                 // Polyline, Arc
  Color fill{1, 1, 1, 1};
  std::string paint;  // the material colour that replaces `fill`, when the material has it
  Color outline = kOutline;
  float outlineWidth = 0;  // world units; 0: none
  bool castShadow = true;

  static Shape Box(const Vector2& size, float cornerRadius, const Color& fill);
  static Shape Circle(float radius, const Color& fill);
  static Shape Ellipse(const Vector2& size, const Color& fill);
  static Shape Polygon(std::vector<Vector2> points, const Color& fill);
  static Shape Capsule(const Vector2& size, const Color& fill);
  static Shape Line(std::vector<Vector2> points, float width, const Color& color);
  static Shape Arc(float radius, float startAngle, float endAngle, float width, const Color& color);

  Shape& Outline(const Color& color = kOutline, float width = kOutlineWidth);
  Shape& At(const Vector2& at, float degrees = 0);
  Shape& NoShadow();
  bool stroked() const { return type == ShapeType::Polyline || type == ShapeType::Arc; }
};

class ShapeRenderer : public Renderer {
  INK_COMPONENT(ShapeRenderer, Renderer)

 public:
  std::vector<Shape> shapes;

  Bounds bounds() const override;
  void Draw(RenderContext& context) override;

 private:
  void DrawShape(RenderContext& context, ShapeDrawing& drawing, const Shape& shape,
                 const glm::mat4& toWorld, float pixelsPerUnit, float pixelsPerWorldUnit,
                 const Color& tint);
  void BuildOutline(const Shape& shape, float pixelsPerUnit, std::vector<Vector2>& out) const;
  // The shape's fill: its paint from the material, else its own.
  Color PaintOf(const Shape& shape) const;
};

}  // namespace ink
