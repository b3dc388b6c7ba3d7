/*
 * Makes 2D shape values and paints a list of them as one drawing. Draw works out the pixel scales
 * and the tint, then DrawShape takes each shape's points through its own rotation and offset, the
 * object's matrix and the projection to the screen, and records its shadow, border and fill. The
 * image cache then paints the whole record, directly or from a kept image. Point buffers come from
 * the context and the recording from the cache, and both are cleared and refilled, so nothing here
 * may hold on to them.
 */
#include "platform/render/shape_renderer.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/render/render_context.h"
#include "platform/render/shapes.h"

namespace ink {
namespace {

constexpr float kShadowMargin = 0.3f;  // world units the drop shadow may reach past a shape

// Positive degrees turn counter-clockwise with y up: (1, 0) by 90 gives (0, 1).
Vector2 Rotate(const Vector2& v, float degrees) {
  const float a = degrees * kDeg2Rad, c = std::cos(a), s = std::sin(a);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// Half size of the box around a shape before its own offset and rotation, and its centre.
void LocalBox(const Shape& s, Vector2& centre, Vector2& half) {
  centre = {0, 0};
  half = {0, 0};
  switch (s.type) {
    case ShapeType::RoundedRect:
    case ShapeType::Ellipse:
    case ShapeType::Capsule:
      // A negative size would turn the box inside out, so (-4, 2) gives half (2, 1).
      half = glm::abs(s.size) * 0.5f;
      break;
    case ShapeType::Arc:
      // The whole circle whatever the angles: too big for a short arc, but never too small.
      half = Vector2(std::abs(s.radius));
      break;
    case ShapeType::Polygon:
    case ShapeType::Polyline: {
      if (s.points.empty()) {
        half = {0, 0};
        break;
      }
      Vector2 lo = s.points[0], hi = s.points[0];
      for (const Vector2& p : s.points) lo = glm::min(lo, p), hi = glm::max(hi, p);
      // Points need not surround the origin: (1, 0) and (5, 2) give centre (3, 1) and half (2, 1).
      centre = (lo + hi) * 0.5f;
      half = (hi - lo) * 0.5f;
      break;
    }
  }
  // A line straddles its path, so half its width lies outside, and the border adds its full width:
  // 0.2 and 0.05 give 0.15.
  if (s.stroked()) half += Vector2(s.lineWidth * 0.5f + s.outlineWidth);
}

}  // namespace

// ---- shape values ------------------------------------------------------------------------

Shape Shape::Box(const Vector2& size, float cornerRadius, const Color& fill) {
  Shape s;
  s.type = ShapeType::RoundedRect;
  s.size = size;
  s.cornerRadius = cornerRadius;
  s.fill = fill;
  return s;
}

Shape Shape::Circle(float radius, const Color& fill) {
  return Ellipse(Vector2(radius * 2), fill);
}

Shape Shape::Ellipse(const Vector2& size, const Color& fill) {
  Shape s;
  s.type = ShapeType::Ellipse;
  s.size = size;
  s.fill = fill;
  return s;
}

Shape Shape::Polygon(std::vector<Vector2> points, const Color& fill) {
  Shape s;
  s.type = ShapeType::Polygon;
  s.points = std::move(points);
  s.fill = fill;
  return s;
}

Shape Shape::Capsule(const Vector2& size, const Color& fill) {
  Shape s = Ellipse(size, fill);
  s.type = ShapeType::Capsule;
  return s;
}

Shape Shape::Line(std::vector<Vector2> points, float width, const Color& color) {
  Shape s;
  s.type = ShapeType::Polyline;
  s.points = std::move(points);
  s.lineWidth = width;
  // A line's own colour lives in fill; outline is left for the border around it.
  s.fill = color;
  return s;
}

Shape Shape::Arc(float radius, float startAngle, float endAngle, float width, const Color& color) {
  Shape s;
  s.type = ShapeType::Arc;
  s.radius = radius;
  s.startAngle = startAngle;
  s.endAngle = endAngle;
  s.lineWidth = width;
  s.fill = color;
  return s;
}

Shape& Shape::Outline(const Color& color, float width) {
  outline = color;
  outlineWidth = width;
  return *this;
}

// Sets the placement outright, so a second call replaces the first. Rotation is about the shape's
// own origin, before the offset.
Shape& Shape::At(const Vector2& at, float degrees) {
  offset = at;
  rotation = degrees;
  return *this;
}

Shape& Shape::NoShadow() {
  castShadow = false;
  return *this;
}

// ---- renderer ----------------------------------------------------------------------------

Bounds ShapeRenderer::bounds() const {
  const glm::mat4 m = transform().localToWorldMatrix();
  // Without this, the inverted start values of lo and hi would become the box.
  if (shapes.empty()) return {Vector3(m[3]), Vector3(0)};
  Vector3 lo(1e30f), hi(-1e30f);
  for (const Shape& s : shapes) {
    Vector2 centre, half;
    LocalBox(s, centre, half);
    // The bits of k pick the signs, so k = 1 is (half.x, -half.y). Once rotated, any of the four
    // corners can be the extreme one.
    for (int k = 0; k < 4; ++k) {
      const Vector2 corner =
          centre + Vector2((k & 1) ? half.x : -half.x, (k & 2) ? half.y : -half.y);
      const Vector2 local = s.offset + Rotate(corner, s.rotation);
      const Vector3 world(m * glm::vec4(local, 0, 1));
      lo = glm::min(lo, world);
      hi = glm::max(hi, world);
    }
  }
  return Bounds::FromMinMax(lo - Vector3(kShadowMargin), hi + Vector3(kShadowMargin));
}

void ShapeRenderer::Draw(RenderContext& context) {
  const glm::mat4 m = transform().localToWorldMatrix();
  const Vector3 origin(m[3]);
  const float worldPixels = context.PixelsPerUnit(origin);
  // Line widths need a single factor, so the x and y scales are averaged: 2 and 4 give 3.
  const float scale = (glm::length(Vector3(m[0])) + glm::length(Vector3(m[1]))) * 0.5f;
  const Color tint = MultiplyColor(materialColor(), context.LightTint(origin));
  // Recorded, then drawn as one: from an image while nothing of it changes.
  ShapeImages& images = context.textures.shapes();
  ShapeDrawing& drawing = images.Start();
  // List order is paint order: later shapes cover earlier ones.
  for (const Shape& s : shapes)
    DrawShape(context, drawing, s, m, worldPixels * scale, worldPixels, tint);
  images.Draw(context.painter, drawing);
}

// A named colour is looked up in the material at each draw; with no name, no material or no such
// entry, the shape's own fill is used.
Color ShapeRenderer::PaintOf(const Shape& s) const {
  if (s.paint.empty()) return s.fill;
  const Material* m = material();
  if (!m) return s.fill;
  auto it = m->colors.find(s.paint);
  return it != m->colors.end() ? it->second : s.fill;
}

// The shape's outline (or its line) in its own units, with as many segments as its size on
// screen needs.
void ShapeRenderer::BuildOutline(const Shape& s, float ppu, std::vector<Vector2>& out) const {
  out.clear();
  switch (s.type) {
    case ShapeType::RoundedRect:
      AppendRoundedRect(out, s.size, s.cornerRadius, ArcSegments(s.cornerRadius * ppu, 90));
      break;
    case ShapeType::Ellipse:
      AppendEllipse(out, s.size * 0.5f,
                    ArcSegments(std::max(std::abs(s.size.x), std::abs(s.size.y)) * 0.5f * ppu));
      break;
    case ShapeType::Capsule:
      // Each end is a half circle across the shorter side: size (4, 1) at 100 pixels a unit asks
      // for segments for a radius of 50 over 180 degrees.
      AppendCapsule(
          out, s.size,
          ArcSegments(std::min(std::abs(s.size.x), std::abs(s.size.y)) * 0.5f * ppu, 180));
      break;
    case ShapeType::Polygon:
    case ShapeType::Polyline:
      out.insert(out.end(), s.points.begin(), s.points.end());
      break;
    case ShapeType::Arc:
      AppendArc(out, s.radius, s.startAngle, s.endAngle,
                ArcSegments(s.radius * ppu, s.endAngle - s.startAngle));
      break;
  }
}

void ShapeRenderer::DrawShape(RenderContext& context, ShapeDrawing& drawing, const Shape& s,
                              const glm::mat4& toWorld, float ppu, float worldPixels,
                              const Color& tint) {
  std::vector<Vector2>& local = context.localPoints;
  std::vector<Vector2>& screen = context.screenPoints;
  BuildOutline(s, ppu, local);
  screen.clear();
  for (const Vector2& q : local) {
    const Vector2 p = s.offset + Rotate(q, s.rotation);
    screen.push_back(context.ToScreen(Vector3(toWorld * glm::vec4(p, 0, 1))));
  }
  const Color fill = MultiplyColor(PaintOf(s), tint);
  const Color line = MultiplyColor(s.outline, tint);
  // A thin border is held at one pixel so it does not fade out: 0.004 at 100 pixels a unit is 0.4,
  // raised to 1. Zero stays zero and means no border.
  const float outlinePx = s.outlineWidth > 0 ? std::max(s.outlineWidth * ppu, 1.0f) : 0;
  const float linePx = s.lineWidth * ppu;

  if (context.shadows && castShadows && s.castShadow) {
    // Uses worldPixels, not ppu, so scaling the object does not move its shadow further off or
    // blur it more.
    const Vector2 shift = context.shadow.offset * worldPixels;
    const float soft = context.shadow.softness * worldPixels;
    Color shade = context.shadow.color;
    // The more opaque of fill and border decides, so a clear shape with a solid border still
    // casts. A shadow alpha of 0.4 under a borderless fill of 0.5 becomes 0.2.
    shade.a *= std::max(fill.a, outlinePx > 0 ? line.a : 0.0f);
    for (Vector2& p : screen) p += shift;
    if (s.stroked()) {
      const float w = linePx + 2 * outlinePx;
      drawing.Stroke(screen, {w, w, shade, shade, s.closed, s.roundCaps}, soft);
    } else {
      drawing.FillSoft(screen, shade, soft);
    }
    // The recording copied the shifted points, so the shared buffer can be moved back for the
    // shape itself.
    for (Vector2& p : screen) p -= shift;
  }

  if (s.stroked()) {
    const bool closed = s.type == ShapeType::Polyline && s.closed;
    if (outlinePx > 0) {
      const float w = linePx + 2 * outlinePx;
      // Recorded before the line, which then covers its middle: a line of 4 pixels over a stroke
      // of 6 leaves a border of 1 on each side.
      drawing.Stroke(screen, {w, w, line, line, closed, s.roundCaps});
    }
    drawing.Stroke(screen, {linePx, linePx, fill, fill, closed, s.roundCaps});
  } else {
    drawing.FillContour(screen, {fill, line, outlinePx});
  }
}

}  // namespace ink
