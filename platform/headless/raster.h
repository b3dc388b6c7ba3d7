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
// triangles of a shared edge see the same crossings. Two triangles (a, b, c), (a, c, d) forming
// a convex quad whose colours lie in one plane (the painter's bands are such quads) are walked
// as one polygon; flat-coloured rows are filled or blended as a whole, shaded ones two pixels at
// a time (SSE2 where there is).

#include <SDL.h>

#include <cstdint>
#include <span>

namespace ink {

// Pixels in SDL_PIXELFORMAT_ARGB8888, rows `stride` pixels apart.
struct ArgbImage {
  uint32_t* pixels = nullptr;
  int width = 0, height = 0, stride = 0;
};

struct ArgbView {
  const uint32_t* pixels = nullptr;
  int width = 0, height = 0, stride = 0;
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
  // Triangles `indices` (three per triangle; a triangle with an index out of range is left out)
  // over `vertices`, sampling `texture` when it is given (uv 0..1 across it).
  void DrawTriangles(std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                     const ArgbView* texture, Mode mode, Filter filter = Filter::Nearest);

 private:
  // False (drawing nothing) for four corners that make no convex polygon, or whose colours or
  // texture coordinates do not lie in one plane: those are drawn as two triangles.
  bool Draw(std::span<const SDL_Vertex* const> corners, const ArgbView* texture, Mode mode,
            Filter filter);

  ArgbImage target_;
  SDL_Rect bounds_{0, 0, 0, 0};  // the clip within the target
};

}  // namespace ink
