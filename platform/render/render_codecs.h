#pragma once
// How the render types read from and write to data: the enums by name, a random range as a
// number or [min, max], a particle burst and a vector shape.
//
// A burst is {"time": 0, "count": 10, "cycles": 1, "interval": 0.1}; a key left out keeps its
// value. A shape names its kind and the keys of that kind:
//   {"kind": "box", "size": [1, 0.5], "radius": 0.1, "fill": "#F4A261", "outline": "#2B2D42",
//    "outlineWidth": 0.04, "offset": [0, 0], "rotation": 0, "castShadow": true}
//   box      size, radius (of the corners)
//   circle   radius
//   ellipse  size (the diameters)
//   capsule  size
//   polygon  points [[x, y], ...], at least 3
//   line     points (at least 2), width, closed, roundCaps
//   arc      radius, startAngle, endAngle (degrees counter-clockwise from +x), width, roundCaps
// Every kind takes fill (the colour of a line or an arc too), paint (the name of a material
// colour that replaces fill), outline, outlineWidth, offset, rotation (degrees) and castShadow.
// A key left out has the value of a new shape; a key the kind does not take is an error. Sizes,
// radii and widths are 0 or more.

#include "platform/data/codecs.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/shape_renderer.h"

namespace ink {

INK_ENUM(CameraClearFlags, SolidColor, DepthOnly, Nothing)
INK_ENUM(LightType, Directional, Point)
INK_ENUM(LineTextureMode, Stretch, Tile)
INK_ENUM(ParticleShape, Cone, Circle)
INK_ENUM(ShapeType, RoundedRect, Ellipse, Polygon, Capsule, Polyline, Arc)

// One value as a number, a random range as [min, max] with min <= max.
template <>
struct FieldCodec<MinMax> {
  static bool Read(const Json& j, MinMax& out, ReadContext& ctx);
  static Json Write(const MinMax& range, WriteContext& ctx);
};

template <>
struct FieldCodec<ParticleBurst> {
  // A burst repeats at most this many times a cycle: each repeat is looked at every frame.
  static constexpr int kMaxCycles = 1000;
  static bool Read(const Json& j, ParticleBurst& out, ReadContext& ctx);
  static Json Write(const ParticleBurst& burst, WriteContext& ctx);
};

template <>
struct FieldCodec<Shape> {
  static bool Read(const Json& j, Shape& out, ReadContext& ctx);
  static Json Write(const Shape& shape, WriteContext& ctx);
};

}  // namespace ink
