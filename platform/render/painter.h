#pragma once
// Painter: batched 2D drawing in screen pixels with the origin at the bottom-left corner and y up
// (the same space as Input and Camera::WorldToScreenPoint), handed to the display's GeometrySink.
//
// Every call appends triangles to one reusable vertex buffer; the buffer goes to the sink when the
// texture or the clip changes, on Clear and on Flush. The triangles are shaped for the sink's
// rasteriser (its Traits). Edges are anti-aliased by a feathered ring of vertices whose alpha
// falls to zero over about one pixel. Nothing is allocated once the buffers have grown to the size
// of a frame.

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/display.h"

namespace ink {

struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;  // bottom-left corner and size, pixels
};

// A part of a texture in texture coordinates (v up, 0 at the image's bottom row).
struct UvRect {
  Vector2 min{0, 0};
  Vector2 max{1, 1};
};

struct FillStyle {
  Color fill{1, 1, 1, 1};
  Color outline{0, 0, 0, 0};
  float outlineWidth = 0;  // pixels, drawn inside the contour; 0: no outline
};

struct StrokeStyle {
  float startWidth = 1, endWidth = 1;  // pixels, interpolated along the length
  Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 1};
  bool closed = false;
  bool roundCaps = false;
};

class Painter {
 public:
  static constexpr float kFeather = 1.0f;   // width of an anti-aliased edge, pixels
  static constexpr float kMaxMiter = 3.0f;  // how far sharp corners may reach, in widths
  static constexpr float kMaxEdge = 12.0f;  // slanted edges are cut to at most this, pixels

  struct Stats {
    int drawCalls = 0;
    int triangles = 0;
  };

  // Starts drawing to `sink`, whose frame is `size` pixels.
  void Begin(GeometrySink& sink, PixelSize size);
  // Sends what is batched to the sink.
  void Flush();
  // Flushes, and lets the sink finish the frame (see GeometrySink::Finish).
  void End();
  void Clear(const Color& color);
  // Clips what follows to `rect`; nothing: no clip.
  void SetClip(const std::optional<ScreenRect>& rect);

  // A closed contour (either winding; concave is fine) filled, with an optional outline inside
  // its edge.
  void FillContour(std::span<const Vector2> contour, const FillStyle& style);
  // The contour's silhouette with an edge fading out over `softness` pixels (drop shadows).
  void FillSoft(std::span<const Vector2> contour, const Color& color, float softness);
  // A polyline whose width and colour change from start to end along its length.
  void Stroke(std::span<const Vector2> points, const StrokeStyle& style, float feather = kFeather);
  // A polyline drawn as a textured band. `u` gives the texture coordinate along the band at
  // each point (whole numbers repeat the image); across it v runs from `vMin` on the right edge
  // to `vMax` on the left. The colours tint.
  void StrokeTextured(NativeTexture* texture, std::span<const Vector2> points,
                      std::span<const float> u, const StrokeStyle& style, float vMin = 0,
                      float vMax = 1);
  // A disc whose colour is `inner` out to `solid` of the radius, then fades to `outer`.
  void FillDisc(const Vector2& center, float radius, const Color& inner, const Color& outer,
                float solid = 0.9f);
  // A textured quad with corners bottom-left, bottom-right, top-right, top-left. `uvMin` is
  // the coordinate at the bottom-left corner and `uvMax` at the top-right one, over the
  // `window` of the texture (v up); a range past [0, 1] repeats the window by splitting the quad.
  void DrawQuad(NativeTexture* texture, const std::array<Vector2, 4>& corners, const Vector2& uvMin,
                const Vector2& uvMax, const Color& tint, const UvRect& window = {});
  // An image drawn pixel for pixel: bottom-left corner at `rect`.
  void DrawImage(NativeTexture* texture, const ScreenRect& rect, const Color& tint);
  // A textured polygon fanned from its first point, with texture coordinates `uv` for each point
  // over the `window` of the texture (v up). It goes to the sink at once, in a call of its own:
  // each triangle starts at its rim corner, so no two read as one quad (a sink may join
  // "a b c, a c d" pairs, which suits convex quads only).
  void DrawTexturedFan(NativeTexture* texture, std::span<const Vector2> points,
                       std::span<const Vector2> uv, const UvRect& window, const Color& tint);

  PixelSize size() const { return size_; }
  // How many frames Begin has started, this one included.
  uint64_t frame() const { return frame_; }
  // What the sink of the frame under way is good at.
  const GeometrySink::Traits& traits() const { return traits_; }
  const Stats& stats() const { return stats_; }
  void ResetStats() { stats_ = {}; }

 private:
  void Use(NativeTexture* texture, bool opaque = false);
  int Vertex(const Vector2& p, Color32 c, const Vector2& uv = {0, 0});
  void Triangle(int a, int b, int c);
  void Quad(int a, int b, int c, int d) { Triangle(a, b, c), Triangle(a, c, d); }
  // `contour` into points_ without repeated points (nor a last one back on the first).
  void CleanContour(std::span<const Vector2> contour);
  // Cleans `contour` into points_ and works out its outward offsets, corners lengthened up to
  // `maxMiter` times, slanted edges cut to `maxEdge` pixels (0: whole); false if degenerate.
  bool PrepareContour(std::span<const Vector2> contour, float maxMiter, float maxEdge);
  // Miter offsets (left-hand, unit width) of the polyline in points_.
  void PolylineOffsets(bool closed);
  // Appends one ring of the prepared contour pushed out by `distance`; returns its first index.
  int Ring(float distance, Color32 color);
  void Band(int inner, int outer);
  // The prepared contour pushed in by `distance` into inset_, without the folds that a push
  // deeper than a corner's roundness makes: where an edge would come out turned back, its two
  // ends meet half way.
  void Inset(float distance);
  // The contour with every other point dropped where it lies within `tolerance` pixels of the
  // chord past it (nearly straight runs, gentle arcs); into simple_.
  void Simplify(std::span<const Vector2> contour, float tolerance);
  void FillInterior(int ring);
  void FillConvex(int ring);
  void Cap(const Vector2& at, const Vector2& back, const Vector2& side, float half, float feather,
           Color32 color);
  void TiledQuad(const std::array<Vector2, 4>& corners, const Vector2& uvMin, const Vector2& uvMax,
                 Color32 tint, const UvRect& window);
  // A texture coordinate of the window (v up) as the sink's (v down, whole texture).
  static Vector2 Texel(const UvRect& window, float u, float v);

  bool drawing() const { return sink_ != nullptr; }

  GeometrySink* sink_ = nullptr;
  GeometrySink::Traits traits_;
  PixelSize size_;
  uint64_t frame_ = 0;
  std::optional<PixelRect> clip_;  // top-left origin, as the sink's
  NativeTexture* texture_ = nullptr;
  bool opaque_ = false;  // the batch is drawn without blending
  std::vector<Vertex2D> vertices_;
  std::vector<int> indices_;
  Stats stats_;
  // Scratch space of the contour and stroke builders.
  std::vector<Vector2> points_;
  std::vector<Vector2> offsets_;
  std::vector<float> lengths_;
  std::vector<float> along_;
  std::vector<Vector2> split_;
  std::vector<Vector2> simple_;
  std::vector<Vector2> inset_;
  std::vector<int> ears_;
  bool convex_ = true;
  float contourSign_ = 1;
};

// Two colours multiplied channel by channel (tints).
inline Color MultiplyColor(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace ink
