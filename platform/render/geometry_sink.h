#pragma once
// What the painter hands to the back end: triangles of coloured, textured vertices in frame
// pixels, batched by texture, clip and blend, through the display's GeometrySink. The window
// back end draws them with its renderer; the headless one rasterises them itself.
//
// Textures and the renderer that makes them are the back end's own objects; the engine holds
// them as opaque handles (NativeTexture, NativeRenderer) and only the .cpp files that talk to the
// back end's libraries look behind them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "platform/core/math.h"

namespace ink {

struct NativeRenderer;
struct NativeTexture;

// A colour as four bytes, straight (not premultiplied) alpha.
struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Color32&) const = default;
};

// The nearest bytes of a colour, each channel clamped to [0, 1].
inline Color32 ToColor32(const Color& c) {
  auto byte = [](float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// A corner of a triangle: frame pixels from the top-left corner (y down), its colour, and its
// texture coordinates over the whole texture (v down, 0 at the top row). Plain floats rather than
// Vector2, so the painter writes each vertex straight into its buffer.
struct Vertex2D {
  struct Point {
    float x = 0, y = 0;
  };
  Point position;
  Color32 color;
  Point uv;
};

enum class BlendMode {
  None,   // colours are written as they are, alpha too
  Blend,  // dst = src * a + dst * (1 - a); dst alpha = a + dst alpha * (1 - a)
};

class GeometrySink {
 public:
  // How the sink's rasteriser works, which the painter shapes its triangles for.
  struct Traits {
    // Fans that make convex polygons are walked as one polygon, row by row, whatever their
    // bounding box. Without it each triangle costs its bounding box, so long slanted edges are
    // better cut short and convex fills better drawn as strips.
    bool walksPolygons = false;
    // Blending costs far more than writing (a software renderer blending each triangle through
    // a scratch surface): opaque parts are better drawn unblended, in batches of their own.
    bool costlyBlend = false;
    // Every triangle is set up and filled on the processor: a still drawing of many small pieces
    // is cheaper kept as an image (ShapeImages) than painted again each frame. A graphics card's
    // renderer paints them as they come.
    bool trianglesOnProcessor = false;
  };

  virtual ~GeometrySink() = default;
  virtual Traits traits() const = 0;
  // Fills the whole frame with `color`, ignoring the clip.
  virtual void Clear(Color32 color) = 0;
  // The triangles `indices` (three per triangle) over `vertices`, textured when `texture` is
  // set, within `clip` (null: the whole frame). `blend` is how untextured triangles are put on
  // the frame; textured ones use their texture's own blend mode.
  virtual void DrawGeometry(NativeTexture* texture, std::span<const Vertex2D> vertices,
                            std::span<const int> indices, const PixelRect* clip,
                            BlendMode blend) = 0;
  // The frame's drawing is done: whatever the sink put off is on the frame after this.
  virtual void Finish() {}
};

}  // namespace ink
