#pragma once
// Rasterizer: draws SDL_Vertex triangles into a 32-bit ARGB image in memory, for the headless
// display, where SDL's software renderer would be far slower.
//
// What it draws matches SDL_RenderGeometry on SDL's software renderer:
//   - colours are Gouraud-shaded per vertex and, with SDL_BLENDMODE_BLEND, blended with straight
//     alpha: dst = src * a + dst * (1 - a), dst alpha = a + dst alpha * (1 - a); with
//     SDL_BLENDMODE_NONE they are written as they are, alpha too;
//   - textures are sampled at the nearest texel, or between the four nearest ones (bilinear,
//     for textures whose scale mode is linear, as SDL does when it stretches a rectangle), with
//     coordinates clamped to the edge, and multiplied by the vertex colour;
//   - a pixel is drawn when its centre is inside the triangle; a centre right on an edge goes to
//     the triangle on its right (or, on a flat edge, below), so triangles sharing an edge
//     neither blend a pixel twice nor leave a crack. Positions keep 1/256 of a pixel (SDL
//     rounds them to whole pixels).
// Each edge's crossing of every row is stepped in fixed point from the edge's ends alone, so both
// triangles of a shared edge see the same crossings. A fan of triangles (a, b, c), (a, c, d),
// (a, d, e)... forming a convex polygon whose colours lie in one plane (the painter's bands are
// two-triangle fans, its convex fills longer ones) is walked as one polygon; flat-coloured rows
// are filled or blended as a whole, rows whose only alpha changes (fading edges, soft shadows)
// too, others two pixels at a time (SSE2 where there is). The row loops are SpanLoops, the
// widest the processor has.
//
// Opaque images under an opaque tint are copied, never blended. A large one drawn onto an
// upright rectangle (a background) is kept as it came out (ScaledImages), and the next draw of it
// just so is a copy of that.
//
// Within a batch, translucent polygons followed by an opaque convex fill (a fan of three triangles
// or more) leave out the pixels it will overwrite, when a translucent fill is among them: a shape
// hides most of its own soft shadow.

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/headless/cover_rows.h"
#include "platform/headless/scaled_images.h"
#include "platform/headless/span_loops.h"

namespace ink {

// Pixels in SDL_PIXELFORMAT_ARGB8888, rows `stride` pixels apart.
struct ArgbImage {
  uint32_t* pixels = nullptr;
  int width = 0, height = 0, stride = 0;
};

// An image to sample. `opaque`: every pixel has alpha 255, so drawing it with an opaque tint
// overwrites what is under it. `id` tells one image's pixels from another's (0: unknown); an
// image whose pixels change gets a new one.
struct ArgbView {
  const uint32_t* pixels = nullptr;
  int width = 0, height = 0, stride = 0;
  bool opaque = false;
  uint64_t id = 0;
};

class Rasterizer {
 public:
  // How a batch puts its colours on the target.
  enum class Mode { Copy, Blend };
  // How a texture is sampled.
  enum class Filter { Nearest, Linear };

  // Vertices this far from the origin (pixels) or farther drop their triangle.
  static constexpr float kMaxCoordinate = 1 << 21;

  Rasterizer() = default;
  explicit Rasterizer(const ArgbImage& target) { SetTarget(target); }

  void SetTarget(const ArgbImage& target);
  // Limits drawing to `clip` (null: the whole target); Clear ignores it.
  void SetClip(const SDL_Rect* clip);
  void Clear(SDL_Color color);
  // Clear, put off until something is drawn: left out when that is a kept image covering the
  // whole target (a full-screen background), else done first. Finish does it if nothing came.
  void ClearLater(SDL_Color color);
  void Finish();
  // Triangles `indices` (three per triangle; a triangle with an index out of range is left out)
  // over `vertices`, sampling `texture` when it is given (uv 0..1 across it).
  void DrawTriangles(std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                     const ArgbView* texture, Mode mode, Filter filter = Filter::Nearest);
  // The row loops to blend with (SpanLoops::Best() unless set); they outlive the rasterizer.
  void SetSpanLoops(const SpanLoops& loops) { loops_ = &loops; }

 private:
  struct Batch {
    std::span<const SDL_Vertex> vertices;
    std::span<const int> indices;
    const ArgbView* texture;
    Mode mode;
    Filter filter;
    const SDL_Vertex* Corner(size_t i) const;
  };
  // A fan of `triangles` triangles (one or more) of the indices: its corners in corners_ from
  // `corner` on, the first triangle's and then each next one's third; none when one of the first
  // three is missing.
  struct Piece {
    size_t corner = 0;
    int corners = 0;
    int triangles = 1;
    bool opaque = false;  // overwrites every pixel it covers
  };

  void FindPieces(const Batch& batch);
  // The first piece from `from` on that is an opaque convex fill (a fan of kCoverTriangles or
  // more), or the number of pieces. When a translucent fill comes before it, its pixels go into
  // covered_ and `covering` is set.
  static constexpr int kCoverTriangles = 3;
  size_t PlanCover(size_t from, bool& covering);
  template <Cover kCover>
  void DrawPiece(const Batch& batch, const Piece& piece);
  // False (drawing nothing) for corners that make no convex polygon, or whose colours or
  // texture coordinates do not lie in one plane: those are drawn as separate triangles. kN is
  // the number of corners when the caller knows it, else 0.
  template <Cover kCover, int kN>
  bool Draw(std::span<const SDL_Vertex* const> corners, const ArgbView* texture, Mode mode,
            Filter filter);

  void ClearNow();

  ArgbImage target_;
  SDL_Rect bounds_{0, 0, 0, 0};  // the clip within the target
  bool clearPending_ = false;
  uint32_t clearArgb_ = 0;
  const SpanLoops* loops_ = &SpanLoops::Best();
  std::vector<Piece> pieces_;  // of the batch being drawn: the first pieceCount_
  size_t pieceCount_ = 0;
  std::vector<const SDL_Vertex*> corners_;
  CoverRows covered_;  // by the next opaque fill
  ScaledImages scaled_;
};

}  // namespace ink
