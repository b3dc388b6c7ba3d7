#include "platform/headless/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ink {
namespace {

constexpr int kFixBits = 16;  // shaded quantities step in 16.16 fixed point
constexpr double kFix = 1 << kFixBits;
// Steeper than a byte's whole range per pixel only happens on slivers: colours are capped there.
constexpr double kMaxColorStep = 256 * kFix;
constexpr double kMaxTexelStep = double(1 << 20) * kFix;

uint32_t Argb(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return a << 24 | r << 16 | g << 8 | b;
}

uint32_t Argb(SDL_Color c) {
  return Argb(c.r, c.g, c.b, c.a);
}

// A colour's four bytes in one word, r in the lowest byte and a in the highest.
uint32_t Word(SDL_Color c) {
  return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
}

// ---- writing and blending ------------------------------------------------------------------
// A channel blends as (src * a + dst * (255 - a) + 128) / 255 rounded, two channels at a time
// in the 16-bit halves of a word. Alpha blends the same way with 255 for its source, which
// gives a + dst * (255 - a) / 255. `rb` and `ag` are the source halves already times a, plus
// the rounding. (SpanLoops blend whole runs the same way.)

struct BlendSource {
  uint32_t rb, ag, keep;  // keep = 255 - a

  static BlendSource Of(uint32_t argb, uint32_t a) {
    return {(argb & 0xff00ffu) * a + 0x800080u, (((argb >> 8) & 0xffu) | 0xff0000u) * a + 0x800080u,
            255 - a};
  }
  uint32_t Over(uint32_t d) const {
    uint32_t x = (d & 0xff00ffu) * keep + rb;
    uint32_t y = ((d >> 8) & 0xff00ffu) * keep + ag;
    x = ((x + ((x >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
    y = (y + ((y >> 8) & 0xff00ffu)) & 0xff00ff00u;
    return x | y;
  }
};

// ---- walking a polygon row by row ----------------------------------------------------------
// Triangles are drawn as they come, and a fan of triangles (a, b, c), (a, c, d), ... whose
// colours and texture coordinates lie in one plane is drawn as one convex polygon, which covers
// exactly the pixels of its triangles at a fraction of the work.
//
// A pixel is drawn when its centre lies inside. Positions are first snapped to 1/256 of a pixel;
// each edge then gives its crossing of every row's centre line in 32.32 fixed point, worked out
// from the edge alone (its upper end first), so two polygons sharing an edge see exactly the
// same crossings. Left edges and top edges take the centres right on them, right and bottom
// ones do not: a shared edge's pixels go to one side only, and no pixel is missed.

constexpr int kSubBits = 8;  // positions keep 1/256 of a pixel
constexpr int64_t kSub = int64_t(1) << kSubBits;
constexpr int64_t kHalf = kSub / 2;  // a pixel's centre
constexpr int kXBits = 32;           // fractional bits of a row crossing
constexpr int64_t kXHalf = int64_t(1) << (kXBits - 1);

// Rounds to the sub-pixel grid; the same input always lands on the same point.
int64_t Snap(double v) {
  const double s = v * double(kSub);
  return int64_t(s + std::copysign(0.5, s));  // halves away from zero
}

// The first row whose centre is at or below `y` (sub-pixels).
int64_t RowAtOrBelow(int64_t y) {
  return -((kHalf - y) >> kSubBits);
}

// The first column whose centre is at or right of a crossing.
int64_t ColumnAtOrRight(int64_t x) {
  return (x + kXHalf - 1) >> kXBits;
}

struct Point {
  int64_t x, y;  // sub-pixels
};

int64_t Cross(const Point& o, const Point& a, const Point& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Where an edge crosses the centre line of each row it spans, rows [first, last).
struct Edge {
  int64_t first = 0, last = INT64_MIN;
  int64_t x = 0;     // crossing at row `first`, 32.32 pixels
  int64_t step = 0;  // change per row

  Edge() = default;
  // `top` above `bottom` (not below it); `firstRow` and `lastRow` the first rows at or below
  // each (RowAtOrBelow).
  Edge(const Point& top, const Point& bottom, int64_t firstRow, int64_t lastRow) {
    first = firstRow, last = lastRow;
    if (first >= last) return;  // no row centre between the ends
    const double slope = double(bottom.x - top.x) / double(bottom.y - top.y);
    constexpr double kToX = double(int64_t(1) << (kXBits - kSubBits));  // sub-pixels to 32.32
    const double crossing = double(top.x) + double(first * kSub + kHalf - top.y) * slope;
    x = int64_t(crossing * kToX);
    step = int64_t(slope * double(kSub) * kToX);
  }
  int64_t At(int64_t row) const { return x + (row - first) * step; }
};

// A convex polygon of three or more corners, ready to walk.
struct Polygon {
  static constexpr int kMaxCorners = 64;
  const SDL_Vertex* v[kMaxCorners];  // clockwise on screen (y down)
  Point p[kMaxCorners];
  int64_t rows[kMaxCorners];  // the first row at or below each corner
  int n = 0;
  int top = 0, bottom = 0;  // corners with the least and the most y
  int x0 = 0, y0 = 0;       // first column (of the clip) and first row drawn
  int x1 = 0, y1 = 0;       // past the last column and row
  // Set by Spread: corner positions as rasterised, pixels, and the three corners (the fan's
  // largest triangle) whose values spread colours and texture coordinates, with twice that
  // triangle's area.
  double x[kMaxCorners], y[kMaxCorners];
  int basis[3] = {0, 1, 2};
  double area2 = 0;

  bool InBasis(int k) const { return k == basis[0] || k == basis[1] || k == basis[2]; }

  // Split: corners that cannot make one polygon (not convex, or a corner out of range), to be
  // drawn as their separate triangles.
  enum class Shape { Ready, Empty, Split };
  Shape Setup(std::span<const SDL_Vertex* const> corners, const SDL_Rect& clip);
  // The same, with kN the number of corners when it is known as the code is built (quads,
  // triangles), else 0.
  template <int kN>
  Shape SetupOf(std::span<const SDL_Vertex* const> corners, const SDL_Rect& clip);
  // What spreading values over a Ready polygon takes (flat colours need none of it); kN as for
  // SetupOf.
  template <int kN>
  void Spread();

 private:
  template <int kN>
  Shape Order(bool many);
  bool WindsOnce() const;
};

// Every corner turning the same way, none back on itself; puts the corners clockwise on screen.
template <int kN>
Polygon::Shape Polygon::Order(bool many) {
  const int m = kN ? kN : n;
  const Shape broken = many ? Shape::Split : Shape::Empty;
  int sign = 0;
  // Mostly no corner repeats the one before it: each turn is then the cross product of the edges
  // into and out of its corner.
  int64_t ex[kMaxCorners], ey[kMaxCorners];
  bool repeats = false;
  for (int k = 0; k < m; ++k) {
    const Point &b = p[k], &c = p[k + 1 == m ? 0 : k + 1];
    ex[k] = c.x - b.x, ey[k] = c.y - b.y;
    repeats = repeats || (ex[k] == 0 && ey[k] == 0);
  }
  for (int k = 0; k < m && !repeats; ++k) {
    const int before = k == 0 ? m - 1 : k - 1;
    const int64_t turn = ex[before] * ey[k] - ey[before] * ex[k];
    if (turn == 0) {  // straight on; not back
      if (ex[before] * ex[k] + ey[before] * ey[k] < 0) return broken;
      continue;
    }
    const int s = turn > 0 ? 1 : -1;
    if (sign == 0) sign = s;
    if (s != sign) return broken;
  }
  for (int k = 0; k < m && repeats; ++k) {
    // A corner given more than once turns at its last copy, from the corner before its first.
    const Point &b = p[k], &c = p[k + 1 == m ? 0 : k + 1];
    if (c.x == b.x && c.y == b.y) continue;
    int before = k == 0 ? m - 1 : k - 1;
    for (int left = m; left > 0 && p[before].x == b.x && p[before].y == b.y; --left)
      before = before == 0 ? m - 1 : before - 1;
    const Point& a = p[before];
    const int64_t turn = Cross(a, b, c);
    if (turn == 0) {  // straight on, or onto the same point; not back
      if ((b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y) < 0) return broken;
      continue;
    }
    const int s = turn > 0 ? 1 : -1;
    if (sign == 0) sign = s;
    if (s != sign) return broken;
  }
  if (sign == 0) return Shape::Empty;  // all on one line
  if (m > 4 && !WindsOnce()) return Shape::Split;
  if (sign < 0) {  // one winding from here on
    std::reverse(v + 1, v + m);
    std::reverse(p + 1, p + m);
  }
  return Shape::Ready;
}

// Going round once, edges turn from heading down to heading up twice; a star turns more often.
bool Polygon::WindsOnce() const {
  int changes = 0, first = 0, last = 0;
  for (int k = 0; k < n; ++k) {
    const int64_t dy = p[k + 1 == n ? 0 : k + 1].y - p[k].y;
    const int s = dy > 0 ? 1 : dy < 0 ? -1 : 0;
    if (s == 0) continue;
    if (first == 0) first = s;
    if (last != 0 && s != last) ++changes;
    last = s;
  }
  if (last != first) ++changes;
  return changes <= 2;
}

Polygon::Shape Polygon::Setup(std::span<const SDL_Vertex* const> corners, const SDL_Rect& clip) {
  switch (corners.size()) {
    case 3:
      return SetupOf<3>(corners, clip);
    case 4:
      return SetupOf<4>(corners, clip);
    default:
      return SetupOf<0>(corners, clip);
  }
}

template <int kN>
Polygon::Shape Polygon::SetupOf(std::span<const SDL_Vertex* const> corners, const SDL_Rect& clip) {
  // A count known to the compiler unrolls the loops over the corners.
  const int m = kN ? kN : int(corners.size());
  n = m;
  const bool many = m > 3;
  for (int k = 0; k < m; ++k) {
    v[k] = corners[size_t(k)];
    const SDL_FPoint at = v[k]->position;
    // Also false for NaN.
    if (!(std::abs(at.x) < Rasterizer::kMaxCoordinate &&
          std::abs(at.y) < Rasterizer::kMaxCoordinate))
      return many ? Shape::Split : Shape::Empty;
    p[k] = {Snap(at.x), Snap(at.y)};
  }
  if (const Shape order = Order<kN>(many); order != Shape::Ready) return order;
  top = bottom = 0;
  int64_t minX = p[0].x, maxX = p[0].x;
  rows[0] = RowAtOrBelow(p[0].y);
  for (int k = 1; k < m; ++k) {
    if (p[k].y < p[top].y) top = k;
    if (p[k].y > p[bottom].y) bottom = k;
    minX = std::min(minX, p[k].x), maxX = std::max(maxX, p[k].x);
    rows[k] = RowAtOrBelow(p[k].y);
  }
  y0 = int(std::max<int64_t>(rows[top], clip.y));
  y1 = int(std::min<int64_t>(rows[bottom], int64_t(clip.y) + clip.h));
  x0 = int(std::max<int64_t>(-((kHalf - minX) >> kSubBits), clip.x));
  x1 = int(std::min<int64_t>(((maxX - kHalf) >> kSubBits) + 1, int64_t(clip.x) + clip.w));
  if (y0 >= y1 || x0 >= x1) return Shape::Empty;
  return Shape::Ready;
}

template <int kN>
void Polygon::Spread() {
  const int m = kN ? kN : n;
  int64_t area = 0;
  for (int k = 1; k + 1 < m; ++k)
    if (const int64_t a = Cross(p[0], p[k], p[k + 1]); a > area) area = a, basis[1] = k;
  basis[0] = 0, basis[2] = basis[1] + 1;
  for (int k = 0; k < m; ++k) {
    x[k] = double(p[k].x) / double(kSub);
    y[k] = double(p[k].y) / double(kSub);
  }
  area2 = double(area) / double(kSub * kSub);
}

// One side of a polygon, from its top corner down to its bottom one: clockwise (+1) for the
// right side, the other way (-1) for the left.
class Side {
 public:
  Side(const Polygon& polygon, int turn) : polygon_(polygon), turn_(turn), at_(polygon.top) {}

  // The crossing of the edge under `row`, moving down the side as far as needed.
  int64_t Seek(int64_t row) {
    while (edge_.last <= row && at_ != polygon_.bottom) {
      int next = at_ + turn_;
      next = next < 0 ? polygon_.n - 1 : next == polygon_.n ? 0 : next;
      edge_ = Edge(polygon_.p[at_], polygon_.p[next], polygon_.rows[at_], polygon_.rows[next]);
      at_ = next;
    }
    return edge_.At(row);
  }
  int64_t last() const { return edge_.last; }
  int64_t step() const { return edge_.step; }

 private:
  const Polygon& polygon_;
  int turn_;
  int at_;
  Edge edge_;
};

// Rows ahead of the one drawn whose ends are fetched into the cache: a polygon's pixels have
// often not been touched for a while (the frame is larger than the cache nearest the core).
constexpr int kAhead = 3;

// Hands `span` each row of the polygon that has pixels: Row(pixels of the row, first column,
// count), and NextRow() after every row from y0 on.
template <Cover kCover, class Span>
void Walk(const ArgbImage& target, const Polygon& polygon, [[maybe_unused]] const CoverRows& cover,
          Span span) {
  Side left(polygon, -1), right(polygon, 1);
  uint32_t* row = target.pixels + size_t(polygon.y0) * size_t(target.stride);
  for (int64_t r = polygon.y0; r < polygon.y1;) {
    // Rows down to where either side turns a corner.
    int64_t xl = left.Seek(r), xr = right.Seek(r);
    const int64_t stepLeft = left.step(), stepRight = right.step();
    const int64_t end = std::min({left.last(), right.last(), int64_t(polygon.y1)});
    for (; r < end; ++r, row += target.stride, xl += stepLeft, xr += stepRight) {
      const int lo = int(std::max<int64_t>(ColumnAtOrRight(xl), polygon.x0));
      const int hi = int(std::min<int64_t>(ColumnAtOrRight(xr), polygon.x1));
      if (r + kAhead < polygon.y1) {
        uint32_t* ahead = row + kAhead * target.stride;
        __builtin_prefetch(ahead + lo, 1);
        __builtin_prefetch(ahead + hi - 1, 1);
      }
      if (lo < hi) {
        if constexpr (kCover == Cover::Skip) {
          cover.ForEachGap(int(r), lo, hi,
                           [&](int from, int to) { span.Row(row, from, to - from); });
        } else {
          span.Row(row, lo, hi - lo);
        }
      }
      span.NextRow();
    }
  }
}

// A quantity spread linearly over a polygon, stepped in 16.16 fixed point from its first column
// and row, rounded (+ 1/2) for reading the whole part. `f(k)` is the value at corner k.
struct Plane {
  int64_t row = 0;  // at column x0 of the current row
  int64_t dx = 0, dy = 0;
  int x0 = 0;

  Plane() = default;
  template <class F>
  Plane(const Polygon& t, F f, double maxStep = kMaxColorStep) {
    const int i0 = t.basis[0], i1 = t.basis[1], i2 = t.basis[2];
    const double ax = t.x[i1] - t.x[i0], ay = t.y[i1] - t.y[i0];
    const double bx = t.x[i2] - t.x[i0], by = t.y[i2] - t.y[i0];
    const double f0 = f(i0), d1 = f(i1) - f0, d2 = f(i2) - f0;
    const double gx = std::clamp((d1 * by - d2 * ay) / t.area2 * kFix, -maxStep, maxStep);
    const double gy = std::clamp((d2 * ax - d1 * bx) / t.area2 * kFix, -maxStep, maxStep);
    // The value at the centre of pixel (x0, y0).
    const double start = f0 * kFix + gx * (t.x0 + 0.5 - t.x[i0]) + gy * (t.y0 + 0.5 - t.y[i0]);
    row = int64_t(std::clamp(start, -1e15, 1e15)) + (1 << (kFixBits - 1));
    dx = int64_t(gx), dy = int64_t(gy);
    x0 = t.x0;
  }
  int64_t At(int x) const { return row + dx * (x - x0); }
  void NextRow() { row += dy; }
  // Whether the plane passes within `tolerance` of the value at each corner off the basis
  // (before the first NextRow).
  template <class F>
  bool Fits(const Polygon& t, F f, double tolerance) const {
    for (int k = 0; k < t.n; ++k) {
      if (t.InBasis(k)) continue;
      const double at = double(row - (1 << (kFixBits - 1))) + double(dx) * (t.x[k] - t.x0 - 0.5) +
                        double(dy) * (t.y[k] - t.y0 - 0.5);
      if (!(std::abs(at / kFix - f(k)) <= tolerance)) return false;
    }
    return true;
  }
};

// The four colour channels spread over a polygon, in a pixel's byte order (b, g, r, a), as
// floats in 16.16 fixed point of a byte (rounding included): at column x0 of the current row,
// and their change per column (also as whole 16.16 steps) and per row.
struct ColorPlanes {
  float at[4] = {}, dx[4] = {}, dy[4] = {};
  int32_t step[4] = {};
  int x0 = 0;

  static void Channels(SDL_Color c, double* f) { f[0] = c.b, f[1] = c.g, f[2] = c.r, f[3] = c.a; }

  ColorPlanes() = default;
  explicit ColorPlanes(const Polygon& t) {
    // Each channel's gradient is (f1 - f0) * k1 + (f2 - f0) * k2.
    const int i0 = t.basis[0], i1 = t.basis[1], i2 = t.basis[2];
    const double ax = t.x[i1] - t.x[i0], ay = t.y[i1] - t.y[i0];
    const double bx = t.x[i2] - t.x[i0], by = t.y[i2] - t.y[i0];
    const double inv = kFix / t.area2;
    const double k1x = by * inv, k2x = -ay * inv, k1y = -bx * inv, k2y = ax * inv;
    const double cx = t.x0 + 0.5 - t.x[i0], cy = t.y0 + 0.5 - t.y[i0];
    double f0[4], f1[4], f2[4];
    Channels(t.v[i0]->color, f0), Channels(t.v[i1]->color, f1), Channels(t.v[i2]->color, f2);
    for (int k = 0; k < 4; ++k) {
      const double d1 = f1[k] - f0[k], d2 = f2[k] - f0[k];
      const double gx = std::clamp(d1 * k1x + d2 * k2x, -kMaxColorStep, kMaxColorStep);
      const double gy = std::clamp(d1 * k1y + d2 * k2y, -kMaxColorStep, kMaxColorStep);
      at[k] = float(f0[k] * kFix + gx * cx + gy * cy + kFix / 2);
      dx[k] = float(gx), dy[k] = float(gy), step[k] = int32_t(gx);
    }
    x0 = t.x0;
  }
  void NextRow() {
    for (int k = 0; k < 4; ++k) at[k] += dy[k];
  }
  // Whether the colour of each corner off the basis is within a step of where the planes put it.
  bool Fits(const Polygon& t) const {
    for (int c = 0; c < t.n; ++c) {
      if (t.InBasis(c)) continue;
      double f[4];
      Channels(t.v[c]->color, f);
      for (int k = 0; k < 4; ++k) {
        const double value = double(at[k]) - kFix / 2 + double(dx[k]) * (t.x[c] - x0 - 0.5) +
                             double(dy[k]) * (t.y[c] - t.y0 - 0.5);
        if (!(std::abs(value / kFix - f[k]) <= 1.0)) return false;
      }
    }
    return true;
  }
};

// ---- two pixels at a time ------------------------------------------------------------------
// Shaded and textured spans work on pairs of pixels held as eight 16-bit lanes in a pixel's
// byte order (b, g, r, a, b, g, r, a): SSE2 registers where there are, plain arrays elsewhere.
// Blending and modulating round exactly as BlendSource and MulByte do.

#if defined(__SSE2__)

using Lanes = __m128i;

// Pixels are read and written one by one: the neighbouring spans of thin polygons were often
// written just before, and a wider read over two such writes has to wait for both.
Lanes PairOf(uint32_t first, uint32_t second) {
  return _mm_unpacklo_epi8(
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(first)), _mm_cvtsi32_si128(int(second))),
      _mm_setzero_si128());
}
Lanes Load2(const uint32_t* p) {
  return PairOf(p[0], p[1]);
}
Lanes Load1(const uint32_t* p) {
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(*p)), _mm_setzero_si128());
}
void Store2(uint32_t* p, Lanes c) {
  const Lanes bytes = _mm_packus_epi16(c, c);
  p[0] = uint32_t(_mm_cvtsi128_si32(bytes));
  p[1] = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 4)));
}
void Store1(uint32_t* p, Lanes c) {
  *p = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(c, c)));
}
// (x + 128) / 255 rounded, lane by lane, for x up to 255 * 255.
Lanes Div255(Lanes x) {
  x = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}
Lanes Modulate(Lanes a, Lanes b) {
  return Div255(_mm_mullo_epi16(a, b));
}
// `src` with straight alpha over `dst`.
Lanes Over(Lanes src, Lanes dst) {
  const Lanes alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xff), 0xff);
  const Lanes alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  const Lanes opaque = _mm_or_si128(src, alphaLanes);  // 255 for alpha's own source
  const Lanes s = _mm_and_si128(opaque, _mm_set1_epi16(255));
  const Lanes keep = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
  return Div255(_mm_add_epi16(_mm_mullo_epi16(s, alpha), _mm_mullo_epi16(dst, keep)));
}
Lanes Splat(SDL_Color c) {
  return _mm_set_epi16(c.a, c.r, c.g, c.b, c.a, c.r, c.g, c.b);
}
bool BothClear(Lanes c) {
  return (_mm_extract_epi16(c, 3) | _mm_extract_epi16(c, 7)) == 0;
}
// (a * keep + b * w) >> 8, lane by lane: one step of a bilinear mix with weights out of 256.
Lanes MixBy(Lanes a, Lanes b, Lanes keep, Lanes w) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, keep), _mm_mullo_epi16(b, w)), 8);
}
// Four texels of two pixels (16-bit lanes) mixed across by `wx`, then down by `wy`.
Lanes MixSquare(Lanes topLeft, Lanes topRight, Lanes bottomLeft, Lanes bottomRight, Lanes wx,
                Lanes wy) {
  const Lanes keepX = _mm_sub_epi16(_mm_set1_epi16(256), wx);
  const Lanes keepY = _mm_sub_epi16(_mm_set1_epi16(256), wy);
  return MixBy(MixBy(topLeft, topRight, keepX, wx), MixBy(bottomLeft, bottomRight, keepX, wx),
               keepY, wy);
}
// Two bilinear texels, the first pixel's in the low four lanes, channel by channel as
// LinearSample::Mix does it: (a * (256 - w) + b * w) >> 8 across, then the same down, each pixel
// with its own weights; both pixels' rows are mixed together. No lane overflows: the sums stay at
// or below 255 * 256.
Lanes BilinearTwo(uint32_t topLeft0, uint32_t topRight0, uint32_t bottomLeft0,
                  uint32_t bottomRight0, uint32_t wx0, uint32_t wy0, uint32_t topLeft1,
                  uint32_t topRight1, uint32_t bottomLeft1, uint32_t bottomRight1, uint32_t wx1,
                  uint32_t wy1) {
  auto weights = [](uint32_t first, uint32_t second) {
    return _mm_set_epi16(short(second), short(second), short(second), short(second), short(first),
                         short(first), short(first), short(first));
  };
  return MixSquare(PairOf(topLeft0, topLeft1), PairOf(topRight0, topRight1),
                   PairOf(bottomLeft0, bottomLeft1), PairOf(bottomRight0, bottomRight1),
                   weights(wx0, wx1), weights(wy0, wy1));
}

// The same from where the two pixels' four texels lie: `at0` and `at1` their top left ones, the
// top right ones next to them and the bottom ones `stride` further on, all inside the image.
// `across` holds the first pixel's weight across (0 to 256) in its low 16 bits and the second's
// in its high 16, `down` the weights down.
Lanes BilinearTwoAt(const uint32_t* at0, const uint32_t* at1, size_t stride, uint32_t across,
                    uint32_t down) {
  const Lanes zero = _mm_setzero_si128();
  auto rows = [&](const uint32_t* a, const uint32_t* b) {  // (left a, left b, right a, right b)
    const Lanes both = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const Lanes*>(a)),
                                          _mm_loadl_epi64(reinterpret_cast<const Lanes*>(b)));
    return _mm_shuffle_epi32(both, _MM_SHUFFLE(3, 1, 2, 0));
  };
  const Lanes top = rows(at0, at1), bottom = rows(at0 + stride, at1 + stride);
  const Lanes w = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(across)), _mm_cvtsi32_si128(int(down)));
  const Lanes spread = _mm_unpacklo_epi16(w, w);
  const Lanes wx = _mm_unpacklo_epi32(spread, spread), wy = _mm_unpackhi_epi32(spread, spread);
  return MixSquare(_mm_unpacklo_epi8(top, zero), _mm_unpackhi_epi8(top, zero),
                   _mm_unpacklo_epi8(bottom, zero), _mm_unpackhi_epi8(bottom, zero), wx, wy);
}

// Colour channels stepped in 16.16 along a span, as 32-bit lanes.
class ColorStep {
 public:
  ColorStep(const ColorPlanes& p, int x) {
    const __m128 from = _mm_add_ps(_mm_loadu_ps(p.at),
                                   _mm_mul_ps(_mm_loadu_ps(p.dx), _mm_set1_ps(float(x - p.x0))));
    const __m128 limit = _mm_set1_ps(float(1 << 30));
    value_ =
        _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(from, _mm_sub_ps(_mm_setzero_ps(), limit)), limit));
    step_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.step));
  }
  Lanes NextTwo() {
    const Lanes first = value_, second = _mm_add_epi32(value_, step_);
    value_ = _mm_add_epi32(second, step_);
    return Bytes(first, second);
  }
  Lanes NextOne() { return Bytes(value_, value_); }

 private:
  static Lanes Bytes(Lanes a, Lanes b) {
    const Lanes c = _mm_packs_epi32(_mm_srai_epi32(a, kFixBits), _mm_srai_epi32(b, kFixBits));
    return _mm_min_epi16(_mm_max_epi16(c, _mm_setzero_si128()), _mm_set1_epi16(255));
  }
  Lanes value_, step_;
};

#else

// a * b / 255, rounded, for bytes.
uint32_t MulByte(uint32_t a, uint32_t b) {
  const uint32_t x = a * b + 128;
  return (x + (x >> 8)) >> 8;
}

// A 16.16 value's whole part, clamped to a byte.
uint32_t ByteOf(int64_t fixed) {
  return uint32_t(std::clamp<int64_t>(fixed >> kFixBits, 0, 255));
}

// `rgb` (its alpha byte ignored) with alpha `a` over `dst`.
uint32_t BlendPixel(uint32_t dst, uint32_t rgb, uint32_t a) {
  if (a == 0) return dst;
  if (a == 255) return (rgb & 0xffffffu) | 0xff000000u;
  return BlendSource::Of(rgb, a).Over(dst);
}

struct Lanes {
  uint32_t v[8];
};

Lanes PairOf(uint32_t first, uint32_t second) {
  Lanes c;
  for (int k = 0; k < 4; ++k)
    c.v[k] = (first >> (8 * k)) & 0xff, c.v[k + 4] = (second >> (8 * k)) & 0xff;
  return c;
}
Lanes Load2(const uint32_t* p) {
  return PairOf(p[0], p[1]);
}
Lanes Load1(const uint32_t* p) {
  return PairOf(p[0], p[0]);
}
uint32_t PixelOf(const Lanes& c, int first) {
  return Argb(c.v[first + 2], c.v[first + 1], c.v[first], c.v[first + 3]);
}
void Store2(uint32_t* p, const Lanes& c) {
  p[0] = PixelOf(c, 0), p[1] = PixelOf(c, 4);
}
void Store1(uint32_t* p, const Lanes& c) {
  p[0] = PixelOf(c, 0);
}
Lanes Modulate(const Lanes& a, const Lanes& b) {
  Lanes c;
  for (int k = 0; k < 8; ++k) c.v[k] = MulByte(a.v[k], b.v[k]);
  return c;
}
Lanes Over(const Lanes& src, const Lanes& dst) {
  Lanes c;
  for (int first = 0; first < 8; first += 4) {
    const uint32_t out = BlendPixel(PixelOf(dst, first), PixelOf(src, first), src.v[first + 3]);
    for (int k = 0; k < 4; ++k) c.v[first + k] = (out >> (8 * k)) & 0xff;
  }
  return c;
}
Lanes Splat(SDL_Color c) {
  return PairOf(Argb(c), Argb(c));
}
bool BothClear(const Lanes& c) {
  return (c.v[3] | c.v[7]) == 0;
}

class ColorStep {
 public:
  ColorStep(const ColorPlanes& p, int x) {
    for (int k = 0; k < 4; ++k) {
      const float from = p.at[k] + p.dx[k] * float(x - p.x0);
      value_[k] = int64_t(std::clamp(from, -1e9f, 1e9f)), step_[k] = p.step[k];
    }
  }
  Lanes NextTwo() {
    Lanes c;
    for (int k = 0; k < 4; ++k) {
      c.v[k] = ByteOf(value_[k]), c.v[k + 4] = ByteOf(value_[k] + step_[k]);
      value_[k] += 2 * step_[k];
    }
    return c;
  }
  Lanes NextOne() const {
    Lanes c;
    for (int k = 0; k < 4; ++k) c.v[k] = c.v[k + 4] = ByteOf(value_[k]);
    return c;
  }

 private:
  int64_t value_[4], step_[4];
};

#endif

template <Rasterizer::Mode kMode>
Lanes Out(const Lanes& src, const uint32_t* dst, bool two) {
  if constexpr (kMode == Rasterizer::Mode::Copy) return src;
  return Over(src, two ? Load2(dst) : Load1(dst));
}

// ---- spans: what a polygon puts on each of its rows -----------------------------------------

struct SolidCopy {
  uint32_t argb;
  const SpanLoops* loops;
  // The thinnest runs (the edges of thin polygons) are written here.
  void Row(uint32_t* row, int x, int n) const {
    if (n <= 2) {
      row[x] = argb;
      if (n == 2) row[x + 1] = argb;
      return;
    }
    loops->fill(row + x, n, argb);
  }
  void NextRow() {}
};

// `width` is the target's, for the room left in a row. The thinnest runs (the edges of thin
// polygons) are blended here, as every SpanLoops blends them.
struct SolidBlend {
  uint32_t argb;
  const SpanLoops* loops;
  int width;
  void Row(uint32_t* row, int x, int n) const {
    if (n <= 2) {
      for (int i = 0; i < n; ++i) row[x + i] = BlendPixel(row[x + i], argb, argb >> 24);
      return;
    }
    loops->blend(row + x, n, width - x, argb);
  }
  void NextRow() {}
};

// Draws nothing: notes the columns of each row in a cover.
struct CoverSpan {
  CoverRows* cover;
  int y;
  void Row(uint32_t*, int x, int n) const { cover->Set(y, x, x + n); }
  void NextRow() { ++y; }
};

// One colour whose alpha alone is shaded: fading edges and soft shadows.
struct FadeBlend {
  uint32_t rgb;
  Plane alpha;
  const SpanLoops* loops;
  int width;
  void Row(uint32_t* row, int x, int n) const {
    constexpr int64_t kLimit = int64_t(1) << 30;
    const int32_t from = int32_t(std::clamp(alpha.At(x), -kLimit, kLimit));
    const int32_t step = int32_t(alpha.dx);
    if (n <= 2) {
      for (int i = 0; i < n; ++i)
        row[x + i] = BlendPixel(row[x + i], rgb, FadeAlpha(from, step, i));
      return;
    }
    loops->fade(row + x, n, width - x, rgb, from, step);
  }
  void NextRow() { alpha.NextRow(); }
};

// Colours shaded over the polygon.
template <Rasterizer::Mode kMode>
struct ShadedSpan {
  ColorPlanes planes;

  void Row(uint32_t* row, int x, int n) const {
    ColorStep color(planes, x);
    uint32_t* p = row + x;
    for (; n >= 2; n -= 2, p += 2) Store2(p, Out<kMode>(color.NextTwo(), p, true));
    if (n) Store1(p, Out<kMode>(color.NextOne(), p, false));
  }
  void NextRow() { planes.NextRow(); }
};

// Sampling at (u, v) in 16.16 texels.
struct NearestSample {
  const ArgbView* image;
  int64_t maxU, maxV;

  explicit NearestSample(const ArgbView* i)
      : image(i),
        maxU(int64_t(i->width - 1) << kFixBits),
        maxV(int64_t(i->height - 1) << kFixBits) {}
  uint32_t operator()(int64_t u, int64_t v) const {
    const int64_t x = std::clamp<int64_t>(u, 0, maxU) >> kFixBits;
    const int64_t y = std::clamp<int64_t>(v, 0, maxV) >> kFixBits;
    return image->pixels[size_t(y) * size_t(image->stride) + size_t(x)];
  }
  template <bool kInside = false>
  Lanes Two(int64_t u0, int64_t v0, int64_t u1, int64_t v1) const {
    return PairOf((*this)(u0, v0), (*this)(u1, v1));
  }
  // The texels of `n` pixels from (u, v) stepping (du, dv), when they are n neighbours of one
  // texel row read left to right, none moved by the clamp (a coordinate inside the last texel
  // reads that texel either way); else null. With du within a hair of one texel, the first and
  // the last are enough to tell.
  const uint32_t* Run(int64_t u, int64_t du, int64_t v, int64_t dv, int n) const {
    constexpr int64_t kOne = int64_t(1) << kFixBits, kHair = 256;
    const int64_t last = u + du * (n - 1);
    if (dv != 0 || std::abs(du - kOne) > kHair || u < 0 || last >= maxU + kOne || v < 0 ||
        v >= maxV + kOne || (last >> kFixBits) - (u >> kFixBits) != n - 1)
      return nullptr;
    return image->pixels + size_t(v >> kFixBits) * size_t(image->stride) + size_t(u >> kFixBits);
  }
};

// The four texels round (u, v) weighed by nearness (texel centres at +0.5), edges clamped.
struct LinearSample {
  const ArgbView* image;
  int64_t maxU, maxV;

  explicit LinearSample(const ArgbView* i)
      : image(i),
        maxU(int64_t(i->width - 1) << kFixBits),
        maxV(int64_t(i->height - 1) << kFixBits) {}
  // Two texels weighed 256 - w and w, channel pairs at a time.
  static uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t rb = (((a & 0xff00ffu) * (256 - w) + (b & 0xff00ffu) * w) >> 8) & 0xff00ffu;
    const uint32_t ag =
        ((((a >> 8) & 0xff00ffu) * (256 - w) + ((b >> 8) & 0xff00ffu) * w)) & 0xff00ff00u;
    return rb | ag;
  }
  // The four texels round (u, v) and the weights across and down.
  struct Four {
    uint32_t topLeft, topRight, bottomLeft, bottomRight, wx, wy;
  };
  static constexpr int64_t kHalfTexel = 1 << (kFixBits - 1);
  // kInside: (u, v) is known to be inside (see Inside), where the clamps change nothing.
  template <bool kInside = false>
  Four Around(int64_t u, int64_t v) const {
    const int64_t su = kInside ? u - kHalfTexel : std::clamp<int64_t>(u - kHalfTexel, 0, maxU);
    const int64_t sv = kInside ? v - kHalfTexel : std::clamp<int64_t>(v - kHalfTexel, 0, maxV);
    const int64_t x = su >> kFixBits, y = sv >> kFixBits;
    const uint32_t wx = uint32_t(su >> (kFixBits - 8)) & 0xff;
    const uint32_t wy = uint32_t(sv >> (kFixBits - 8)) & 0xff;
    const size_t stride = size_t(image->stride);
    const uint32_t* top = image->pixels + size_t(y) * stride + size_t(x);
    const uint32_t* bottom = kInside || y < image->height - 1 ? top + stride : top;
    const size_t right = kInside || x < image->width - 1 ? 1 : 0;
    return {top[0], top[right], bottom[0], bottom[right], wx, wy};
  }
  // Whether each of `n` samples from (u, v) stepping (du, dv) has its four texels inside the
  // image, none moved by a clamp: true for both ends of the run, so for every sample between.
  bool Inside(int64_t u, int64_t du, int64_t v, int64_t dv, int n) const {
    auto within = [](int64_t a, int64_t b, int64_t max) {
      return std::min(a, b) - kHalfTexel >= 0 && std::max(a, b) - kHalfTexel < max;
    };
    return within(u, u + du * (n - 1), maxU) && within(v, v + dv * (n - 1), maxV);
  }
  uint32_t operator()(int64_t u, int64_t v) const {
    const Four f = Around(u, v);
    return Mix(Mix(f.topLeft, f.topRight, f.wx), Mix(f.bottomLeft, f.bottomRight, f.wx), f.wy);
  }
  // The top left of the four texels round (u, v), with the weights across and down put into the
  // high 16 bits of `across` and `down` (what was there moving to the low 16): as Around, but with
  // the top left texel kept one short of the last column and row, where a weight of 256 takes the
  // next one whole. The image is two texels wide and high at least.
  template <bool kInside>
  const uint32_t* TopLeft(int64_t u, int64_t v, uint32_t& across, uint32_t& down) const {
    const int64_t su = kInside ? u - kHalfTexel : std::clamp<int64_t>(u - kHalfTexel, 0, maxU);
    const int64_t sv = kInside ? v - kHalfTexel : std::clamp<int64_t>(v - kHalfTexel, 0, maxV);
    const int64_t x =
        kInside ? su >> kFixBits : std::min<int64_t>(su >> kFixBits, image->width - 2);
    const int64_t y =
        kInside ? sv >> kFixBits : std::min<int64_t>(sv >> kFixBits, image->height - 2);
    across = across >> 16 | uint32_t((su - (x << kFixBits)) >> (kFixBits - 8)) << 16;
    down = down >> 16 | uint32_t((sv - (y << kFixBits)) >> (kFixBits - 8)) << 16;
    return image->pixels + size_t(y) * size_t(image->stride) + size_t(x);
  }
  // Two pixels' texels, in a pair.
  template <bool kInside = false>
  Lanes Two(int64_t u0, int64_t v0, int64_t u1, int64_t v1) const {
#if defined(__SSE2__)
    if (kInside || (image->width > 1 && image->height > 1)) {
      uint32_t across = 0, down = 0;
      const uint32_t* at0 = TopLeft<kInside>(u0, v0, across, down);
      const uint32_t* at1 = TopLeft<kInside>(u1, v1, across, down);
      return BilinearTwoAt(at0, at1, size_t(image->stride), across, down);
    }
    const Four a = Around<kInside>(u0, v0), b = Around<kInside>(u1, v1);
    return BilinearTwo(a.topLeft, a.topRight, a.bottomLeft, a.bottomRight, a.wx, a.wy, b.topLeft,
                       b.topRight, b.bottomLeft, b.bottomRight, b.wx, b.wy);
#else
    return PairOf((*this)(u0, v0), (*this)(u1, v1));
#endif
  }
};

// Texels as `Sample` picks them, times a colour that is the same all over (`kShaded` false) or
// shaded.
template <Rasterizer::Mode kMode, bool kShaded, class Sample>
struct TexturedSpan {
  Sample sample;
  Plane u, v;  // texels
  ColorPlanes planes;
  SDL_Color tint;
  const SpanLoops* loops;

  void Row(uint32_t* row, int x, int n) const {
    constexpr int64_t kHalfTexel = 1 << (kFixBits - 1);
    int64_t tu = u.At(x) - kHalfTexel, tv = v.At(x) - kHalfTexel;
    if constexpr (!kShaded && std::is_same_v<Sample, NearestSample>) {
      if (const uint32_t* texels = sample.Run(tu, u.dx, tv, v.dx, n)) {
        Copy(row + x, n, texels);
        return;
      }
    }
    if constexpr (std::is_same_v<Sample, LinearSample>) {
      if (sample.Inside(tu, u.dx, tv, v.dx, n)) return Pixels<true>(row + x, n, tu, tv, x);
    }
    Pixels<false>(row + x, n, tu, tv, x);
  }
  // The run's pixels from texel (tu, tv) on; kInside as LinearSample::Around takes it.
  template <bool kInside>
  void Pixels(uint32_t* p, int n, int64_t tu, int64_t tv, int x) const {
    ColorStep color(planes, x);
    const Lanes flat = Splat(tint);
    for (; n >= 2; n -= 2, p += 2) {
      const Lanes texels = sample.template Two<kInside>(tu, tv, tu + u.dx, tv + v.dx);
      tu += 2 * u.dx, tv += 2 * v.dx;
      const Lanes c = kShaded ? color.NextTwo() : flat;
      // Clear texels leave a blend's pixels as they are (most of a text's are clear).
      if (kMode == Rasterizer::Mode::Blend && BothClear(texels)) continue;
      Store2(p, Out<kMode>(Modulate(texels, c), p, true));
    }
    if (n) {
      const Lanes c = kShaded ? color.NextOne() : flat;
      const uint32_t t = sample(tu, tv);
      Store1(p, Out<kMode>(Modulate(PairOf(t, t), c), p, false));
    }
  }
  void NextRow() {
    u.NextRow(), v.NextRow();
    if constexpr (kShaded) planes.NextRow();
  }

  // Texels one for one (text, images drawn as they are), the tint the same all over.
  void Copy(uint32_t* p, int n, const uint32_t* t) const {
    if constexpr (kMode == Rasterizer::Mode::Blend) {
      loops->texels(p, n, t, Argb(tint));
    } else {
      const Lanes flat = Splat(tint);
      for (; n >= 2; n -= 2, p += 2, t += 2) Store2(p, Modulate(Load2(t), flat));
      if (n) Store1(p, Modulate(Load1(t), flat));
    }
  }
};

// Draws as `Span` does, noting the columns of each row.
template <class Span>
struct RecordedSpan {
  Span span;
  ScaledImages::Recording* recording;
  void Row(uint32_t* row, int x, int n) {
    span.Row(row, x, n);
    recording->Note(x, n);
  }
  void NextRow() {
    span.NextRow();
    recording->NextRow();
  }
};

ScaledImages::Key KeyOf(std::span<const SDL_Vertex* const> corners, const ArgbView& image,
                        uint32_t tint, Rasterizer::Filter filter, const SDL_Rect& clip) {
  ScaledImages::Key key;
  key.image = image.id;
  key.tint = tint;
  key.filter = int(filter);
  key.clip = clip;
  for (size_t k = 0; k < 4; ++k) {
    const SDL_Vertex& c = *corners[k];
    key.corners[k][0] = c.position.x, key.corners[k][1] = c.position.y;
    key.corners[k][2] = c.tex_coord.x, key.corners[k][3] = c.tex_coord.y;
  }
  return key;
}

}  // namespace

// ---- the rasteriser ------------------------------------------------------------------------

void Rasterizer::SetTarget(const ArgbImage& target) {
  target_ = target;
  clearPending_ = false;
  scaled_.Clear();
  covered_.Resize(target.height);
  SetClip(nullptr);
}

void Rasterizer::SetClip(const SDL_Rect* clip) {
  const SDL_Rect whole{0, 0, target_.width, target_.height};
  if (!clip || !SDL_IntersectRect(clip, &whole, &bounds_)) bounds_ = clip ? SDL_Rect{} : whole;
}

void Rasterizer::Clear(SDL_Color color) {
  ClearLater(color);
  ClearNow();
}

void Rasterizer::ClearLater(SDL_Color color) {
  clearPending_ = true;
  clearArgb_ = Argb(color);
}

void Rasterizer::Finish() {
  ClearNow();
}

void Rasterizer::ClearNow() {
  if (!clearPending_) return;
  clearPending_ = false;
  for (int y = 0; y < target_.height; ++y)
    loops_->fill(target_.pixels + size_t(y) * size_t(target_.stride), target_.width, clearArgb_);
}

const SDL_Vertex* Rasterizer::Batch::Corner(size_t i) const {
  const int k = indices[i];
  return k >= 0 && size_t(k) < vertices.size() ? &vertices[size_t(k)] : nullptr;
}

void Rasterizer::DrawTriangles(std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                               const ArgbView* texture, Mode mode, Filter filter) {
  if (!target_.pixels || bounds_.w <= 0 || bounds_.h <= 0) return;
  if (texture && (!texture->pixels || texture->width <= 0 || texture->height <= 0)) return;
  const Batch batch{vertices, indices, texture, mode, filter};
  FindPieces(batch);
  // Translucent pieces leave out what the next opaque convex fill will overwrite, when among
  // them is a translucent fill too (a shadow under its shape): worth working out the cover for.
  const size_t count = pieceCount_;
  bool covering = false;
  size_t next = PlanCover(0, covering);
  for (size_t i = 0; i < count; ++i) {
    if (i == next) next = PlanCover(i + 1, covering);
    if (covering && !pieces_[i].opaque) {
      DrawPiece<Cover::Skip>(batch, pieces_[i]);
    } else {
      DrawPiece<Cover::None>(batch, pieces_[i]);
    }
  }
}

size_t Rasterizer::PlanCover(size_t from, bool& covering) {
  covering = false;
  bool worth = false;
  size_t k = from;
  for (; k < pieceCount_; ++k) {
    const Piece& piece = pieces_[k];
    if (piece.triangles < kCoverTriangles) continue;
    if (piece.opaque) break;
    worth = true;
  }
  if (!worth || k == pieceCount_) return k;
  const Piece& fill = pieces_[k];
  Polygon t;
  if (fill.corners == 0 || t.Setup(std::span(corners_.data() + fill.corner, size_t(fill.corners)),
                                   bounds_) != Polygon::Shape::Ready)
    return k;
  covered_.Start(t.y0, t.y1);
  Walk<Cover::None>(target_, t, covered_, CoverSpan{&covered_, t.y0});
  covering = true;
  return k;
}

// Cuts the batch into fans: triangles (a, b, c), (a, c, d), (a, d, e)... as the painter makes
// its quads and convex fills.
void Rasterizer::FindPieces(const Batch& batch) {
  const std::span<const int> idx = batch.indices;
  // Room for the most there can be (one piece per triangle, three corners each), grown only: a
  // steady frame writes into it without allocating or filling it first.
  if (pieces_.size() < idx.size() / 3) pieces_.resize(idx.size() / 3);
  if (corners_.size() < idx.size()) corners_.resize(idx.size());
  Piece* piece = pieces_.data();
  const SDL_Vertex** corner = corners_.data();
  const bool copy = batch.mode == Mode::Copy;
  for (size_t i = 0; i + 2 < idx.size(); ++piece) {
    const SDL_Vertex* a = batch.Corner(i);
    const SDL_Vertex* b = batch.Corner(i + 1);
    const SDL_Vertex* c = batch.Corner(i + 2);
    const bool good = a && b && c;
    const size_t start = size_t(corner - corners_.data());
    int triangles = 1;
    uint8_t alphas = 0;  // and-ed together: 255 when every corner is opaque
    if (good) {
      *corner++ = a, *corner++ = b, *corner++ = c;
      alphas = a->color.a & b->color.a & c->color.a;
    }
    size_t next = i + 3;
    while (triangles + 2 < Polygon::kMaxCorners && next + 2 < idx.size() && idx[next] == idx[i] &&
           idx[next + 1] == idx[next - 1]) {
      const SDL_Vertex* d = batch.Corner(next + 2);
      if (!d) break;
      if (good) *corner++ = d, alphas &= d->color.a;
      ++triangles;
      next += 3;
    }
    *piece = {start, good ? triangles + 2 : 0, triangles,
              copy || (good && !batch.texture && alphas == 255)};
    i = next;
  }
  pieceCount_ = size_t(piece - pieces_.data());
}

template <Cover kCover>
void Rasterizer::DrawPiece(const Batch& batch, const Piece& piece) {
  const SDL_Vertex* const* corners = corners_.data() + piece.corner;
  const int n = piece.corners;
  if (n == 0) return;
  // Most pieces are the quads of bands: their own code, with the corners counted in advance.
  const std::span all(corners, size_t(n));
  if (n == 4 && Draw<kCover, 4>(all, batch.texture, batch.mode, batch.filter)) return;
  if (n > 4 && Draw<kCover, 0>(all, batch.texture, batch.mode, batch.filter)) return;
  for (int t = 0; t < piece.triangles; ++t) {
    const SDL_Vertex* triangle[3] = {corners[0], corners[t + 1], corners[t + 2]};
    Draw<kCover, 3>(triangle, batch.texture, batch.mode, batch.filter);
  }
}

template <Cover kCover, int kN>
bool Rasterizer::Draw(std::span<const SDL_Vertex* const> corners, const ArgbView* texture,
                      Mode mode, Filter filter) {
  const SDL_Color first = corners[0]->color;
  const size_t count = kN ? size_t(kN) : corners.size();
  // Over the corners' colour words: the bits that differ from the first's, and every alpha
  // or-ed and and-ed together.
  const uint32_t firstWord = Word(first);
  uint32_t differ = 0, any = 0, all = 0xffffffffu;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t w = Word(corners[i]->color);
    differ |= w ^ firstWord, any |= w, all &= w;
  }
  const bool clear = (any >> 24) == 0, opaque = (all >> 24) == 255;
  const bool flat = differ == 0, rgbFlat = (differ & 0xffffffu) == 0;
  const bool blend = mode == Mode::Blend;
  if (blend && clear) return true;  // invisible
  // An image over four corners may be a kept one that covers the whole target (see below).
  if (!(texture && count == 4)) ClearNow();
  Polygon t;
  const bool many = count > 3;
  switch (t.SetupOf<kN>(corners, bounds_)) {
    case Polygon::Shape::Split:
      return false;
    case Polygon::Shape::Empty:
      return true;
    case Polygon::Shape::Ready:
      break;
  }
  if (texture || !flat) t.Spread<kN>();
  auto walk = [&](auto span) { Walk<kCover>(target_, t, covered_, span); };
  // Opaque colours blend as a copy, and so do opaque images under an opaque tint.
  const bool copy = !blend || (opaque && (!texture || texture->opaque));
  if (!texture && !flat && !copy && rgbFlat) {
    auto alphas = [&](int k) { return double(t.v[k]->color.a); };
    const Plane alpha(t, alphas);
    // A fan's triangles would each have had a plane of their own.
    if (many && !alpha.Fits(t, alphas, 1.0)) return false;
    walk(FadeBlend{Argb(first) & 0xffffffu, alpha, loops_, target_.width});
    return true;
  }
  const ColorPlanes planes = flat ? ColorPlanes{} : ColorPlanes(t);
  if (many && !flat && !planes.Fits(t)) return false;
  if (!texture) {
    if (flat && copy) {
      walk(SolidCopy{Argb(first), loops_});
    } else if (flat) {
      walk(SolidBlend{Argb(first), loops_, target_.width});
    } else if (copy) {
      walk(ShadedSpan<Mode::Copy>{planes});
    } else {
      walk(ShadedSpan<Mode::Blend>{planes});
    }
    return true;
  }

  for (const SDL_Vertex* p : corners)
    if (!std::isfinite(p->tex_coord.x) || !std::isfinite(p->tex_coord.y)) return true;
  auto us = [&](int k) { return double(t.v[k]->tex_coord.x) * texture->width; };
  auto vs = [&](int k) { return double(t.v[k]->tex_coord.y) * texture->height; };
  const Plane u(t, us, kMaxTexelStep), v(t, vs, kMaxTexelStep);
  constexpr double kTexels = 1.0 / 64;
  if (many && (!u.Fits(t, us, kTexels) || !v.Fits(t, vs, kTexels))) return false;
  // An image drawn texel for pixel would only be blurred by a smooth filter: SDL too copies
  // such images as they are.
  constexpr int64_t kOne = int64_t(1) << kFixBits;
  // A large image that overwrites a rectangle, drawn just as before (a background): a copy of
  // what that draw wrote.
  const bool keep = kCover == Cover::None && copy && flat && count == 4 && texture->id != 0 &&
                    t.x1 - t.x0 >= ScaledImages::kMinSide && t.y1 - t.y0 >= ScaledImages::kMinSide;
  ScaledImages::Key key;
  if (keep) {
    key = KeyOf(corners, *texture, Argb(first), filter, bounds_);
    if (const SDL_Rect* kept = scaled_.Find(key)) {
      if (kept->x == 0 && kept->y == 0 && kept->w == target_.width && kept->h == target_.height)
        clearPending_ = false;  // every pixel is written over
      ClearNow();
      scaled_.Paste(key, target_.pixels, target_.stride);
      return true;
    }
  }
  ClearNow();
  if (std::abs(u.dx - kOne) <= 1 && std::abs(u.dy) <= 1 && std::abs(v.dx) <= 1 &&
      std::abs(v.dy - kOne) <= 1)
    filter = Filter::Nearest;
  ScaledImages::Recording recording(t.y0);
  auto walkTextured = [&](auto span) {
    if (keep) {
      walk(RecordedSpan<decltype(span)>{span, &recording});
    } else {
      walk(span);
    }
  };
  auto draw = [&](auto sample) {
    using Sample = decltype(sample);
    if (flat && copy) {
      walkTextured(TexturedSpan<Mode::Copy, false, Sample>{sample, u, v, planes, first, loops_});
    } else if (flat) {
      walkTextured(TexturedSpan<Mode::Blend, false, Sample>{sample, u, v, planes, first, loops_});
    } else if (copy) {
      walkTextured(TexturedSpan<Mode::Copy, true, Sample>{sample, u, v, planes, first, loops_});
    } else {
      walkTextured(TexturedSpan<Mode::Blend, true, Sample>{sample, u, v, planes, first, loops_});
    }
  };
  if (filter == Filter::Linear) {
    draw(LinearSample(texture));
  } else {
    draw(NearestSample(texture));
  }
  if (keep && recording.whole())
    scaled_.Keep(key, recording.rect(), target_.pixels, target_.stride);
  return true;
}

}  // namespace ink
