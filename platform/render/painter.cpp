#include "platform/render/painter.h"

#include <algorithm>
#include <cmath>

namespace ink {
namespace {

constexpr float kSamePoint = 1e-6f;  // squared pixels
constexpr int kMaxTiles = 4096;      // per quad: past this a texture scale is surely a mistake

float Cross(const Vector2& a, const Vector2& b) {
  return a.x * b.y - a.y * b.x;
}

Vector2 LeftNormal(const Vector2& from, const Vector2& to) {
  Vector2 d = to - from;
  float len = glm::length(d);
  if (len < 1e-6f) return {0, 1};
  return {-d.y / len, d.x / len};
}

// The normal of a join between two segment normals, lengthened so the band keeps its width.
Vector2 Miter(const Vector2& n0, const Vector2& n1, float limit = Painter::kMaxMiter) {
  Vector2 n = n0 + n1;
  float len = glm::length(n);
  if (len < 1e-4f) return n1;
  n /= len;
  float d = glm::dot(n, n1);
  return n * (d > 1.0f / limit ? 1.0f / d : limit);
}

Color32 WithAlpha(Color32 c, float scale) {
  c.a = static_cast<uint8_t>(std::lround(std::clamp(float(c.a) * scale, 0.0f, 255.0f)));
  return c;
}

bool InsideTriangle(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c,
                    float sign) {
  return Cross(b - a, p - a) * sign >= 0 && Cross(c - b, p - b) * sign >= 0 &&
         Cross(a - c, p - c) * sign >= 0;
}

}  // namespace

// ---- batching ----------------------------------------------------------------------------

void Painter::Begin(GeometrySink& sink, PixelSize size) {
  sink_ = &sink;
  traits_ = sink.traits();
  size_ = size;
  ++frame_;
  clip_.reset();
  texture_ = nullptr;
  opaque_ = false;
  vertices_.clear();
  indices_.clear();
}

void Painter::Flush() {
  if (drawing() && !indices_.empty()) {
    sink_->DrawGeometry(texture_, vertices_, indices_, clip_ ? &*clip_ : nullptr,
                        opaque_ ? BlendMode::None : BlendMode::Blend);
    ++stats_.drawCalls;
    stats_.triangles += int(indices_.size() / 3);
  }
  vertices_.clear();
  indices_.clear();
}

void Painter::End() {
  Flush();
  if (sink_) sink_->Finish();
}

void Painter::Use(NativeTexture* texture, bool opaque) {
  if (texture == texture_ && opaque == opaque_) return;
  Flush();
  texture_ = texture;
  opaque_ = opaque;
}

void Painter::Clear(const Color& color) {
  Flush();
  if (sink_) sink_->Clear(ToColor32(color));
}

void Painter::SetClip(const std::optional<ScreenRect>& rect) {
  Flush();
  clip_.reset();
  if (rect)
    clip_ = PixelRect{int(std::floor(rect->x)),
                      int(std::floor(float(size_.height) - rect->y - rect->height)),
                      int(std::ceil(rect->width)), int(std::ceil(rect->height))};
}

int Painter::Vertex(const Vector2& p, Color32 c, const Vector2& uv) {
  vertices_.push_back({{p.x, float(size_.height) - p.y}, c, {uv.x, uv.y}});
  return int(vertices_.size()) - 1;
}

void Painter::Triangle(int a, int b, int c) {
  indices_.push_back(a);
  indices_.push_back(b);
  indices_.push_back(c);
}

// ---- filled contours ---------------------------------------------------------------------

void Painter::CleanContour(std::span<const Vector2> contour) {
  points_.clear();
  for (const Vector2& p : contour) {
    const Vector2 d = points_.empty() ? Vector2(1, 1) : p - points_.back();
    if (glm::dot(d, d) > kSamePoint) points_.push_back(p);
  }
  while (points_.size() > 1) {
    const Vector2 d = points_.front() - points_.back();
    if (glm::dot(d, d) > kSamePoint) break;
    points_.pop_back();
  }
}

bool Painter::PrepareContour(std::span<const Vector2> contour, float maxMiter, float maxEdge) {
  CleanContour(contour);
  size_t n = points_.size();
  if (n < 3) return false;
  float area = 0;
  for (size_t i = 0; i < n; ++i) area += Cross(points_[i], points_[(i + 1) % n]);
  if (std::abs(area) < 1e-4f) return false;
  const float sign = area > 0 ? 1.0f : -1.0f;  // counter-clockwise in y-up: positive
  contourSign_ = sign;

  // Long slanted edges are cut into short ones: SDL's software renderer pays for each
  // triangle's bounding box, and a thin band along a long slanted edge has a huge one. Upright
  // edges have slim boxes and stay whole.
  if (maxEdge > 0) {
    split_.clear();
    for (size_t i = 0; i < n; ++i) {
      const Vector2& p = points_[i];
      const Vector2 d = points_[(i + 1) % n] - p;
      const float slant = std::min(std::abs(d.x), std::abs(d.y));
      const int pieces = std::clamp(int(std::ceil(slant / maxEdge)), 1, 64);
      for (int k = 0; k < pieces; ++k) split_.push_back(p + d * (float(k) / float(pieces)));
    }
    points_.swap(split_);
    n = points_.size();
  }

  offsets_.resize(n);
  convex_ = true;
  // Outward is the right-hand side of a counter-clockwise contour; each edge's normal serves
  // the corners at both its ends.
  Vector2 before = -sign * LeftNormal(points_[n - 1], points_[0]);
  for (size_t i = 0; i < n; ++i) {
    const Vector2& prev = points_[(i + n - 1) % n];
    const Vector2& p = points_[i];
    const Vector2& next = points_[(i + 1) % n];
    const Vector2 after = -sign * LeftNormal(p, next);
    offsets_[i] = Miter(before, after, maxMiter);
    if (Cross(p - prev, next - p) * sign < -1e-3f) convex_ = false;
    before = after;
  }
  return true;
}

int Painter::Ring(float distance, Color32 color) {
  const int first = int(vertices_.size());
  for (size_t i = 0; i < points_.size(); ++i) Vertex(points_[i] + offsets_[i] * distance, color);
  return first;
}

void Painter::Band(int inner, int outer) {
  const int n = int(points_.size());
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    Quad(inner + i, inner + j, outer + j, outer + i);
  }
}

void Painter::Inset(float distance) {
  const size_t n = points_.size();
  inset_.resize(n);
  for (size_t i = 0; i < n; ++i) inset_[i] = points_[i] - offsets_[i] * distance;
  // Each meeting can turn a neighbouring edge back in its turn: at most one pass per corner.
  for (size_t pass = 0; pass < n; ++pass) {
    bool folded = false;
    for (size_t i = 0; i < n; ++i) {
      const size_t j = (i + 1) % n;
      if (glm::dot(inset_[j] - inset_[i], points_[j] - points_[i]) >= 0) continue;
      inset_[i] = inset_[j] = (inset_[i] + inset_[j]) * 0.5f;
      folded = true;
    }
    if (!folded) break;
  }
}

void Painter::Simplify(std::span<const Vector2> contour, float tolerance) {
  simple_.clear();
  const size_t n = contour.size();
  bool keptLast = true;
  for (size_t i = 0; i < n; ++i) {
    const Vector2& p = contour[i];
    // The first and the last point stay, so every chord spans two of the contour's segments.
    if (keptLast && i > 0 && i + 1 < n) {
      const Vector2 &prev = contour[i - 1], &next = contour[i + 1];
      const Vector2 chord = next - prev;
      const float len = glm::length(chord);
      const float off =
          len > 1e-6f ? std::abs(Cross(chord, p - prev)) / len : glm::length(p - prev);
      if (off <= tolerance) {
        keptLast = false;
        continue;
      }
    }
    simple_.push_back(p);
    keptLast = true;
  }
}

void Painter::FillInterior(int ring) {
  if (convex_) {
    FillConvex(ring);
    return;
  }
  // Ear clipping on the contour's corners (the points cut into long edges lie on the lines
  // between them); the ring follows the contour index for index.
  const int n = int(points_.size());
  const float sign = contourSign_;
  ears_.clear();
  for (int i = 0; i < n; ++i) {
    const Vector2& prev = points_[size_t((i + n - 1) % n)];
    const Vector2& p = points_[size_t(i)];
    const Vector2& next = points_[size_t((i + 1) % n)];
    if (std::abs(Cross(glm::normalize(p - prev), glm::normalize(next - p))) > 1e-4f)
      ears_.push_back(i);
  }
  while (ears_.size() > 3) {
    const size_t m = ears_.size();
    bool clipped = false;
    for (size_t k = 0; k < m && !clipped; ++k) {
      const int ia = ears_[(k + m - 1) % m], ib = ears_[k], ic = ears_[(k + 1) % m];
      const Vector2 &a = points_[size_t(ia)], &b = points_[size_t(ib)], &c = points_[size_t(ic)];
      if (Cross(b - a, c - b) * sign <= 0) continue;  // a reflex corner is no ear
      bool empty = true;
      for (int other : ears_) {
        if (other == ia || other == ib || other == ic) continue;
        if (InsideTriangle(points_[size_t(other)], a, b, c, sign)) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      Triangle(ring + ia, ring + ib, ring + ic);
      ears_.erase(ears_.begin() + long(k));
      clipped = true;
    }
    if (!clipped) break;  // self-intersecting: fan what is left
  }
  for (size_t k = 1; k + 1 < ears_.size(); ++k)
    Triangle(ring + ears_[0], ring + ears_[k], ring + ears_[k + 1]);
}

// A convex ring as a strip between its left and right sides, top to bottom: every triangle spans
// only the height between two neighbouring points, so their bounding boxes stay small (a sink that
// does not walk polygons pays for them). A sink that does gets a fan instead.
void Painter::FillConvex(int ring) {
  const int n = int(points_.size());
  if (traits_.walksPolygons) {
    // A fan, which the sink's rasteriser walks as one polygon.
    for (int i = 1; i + 1 < n; ++i) Triangle(ring, ring + i, ring + i + 1);
    return;
  }
  int top = 0, bottom = 0;
  for (int i = 1; i < n; ++i) {
    if (points_[size_t(i)].y > points_[size_t(top)].y) top = i;
    if (points_[size_t(i)].y < points_[size_t(bottom)].y) bottom = i;
  }
  int a = top, b = top;  // a walks forwards, b backwards
  while (a != bottom || b != bottom) {
    const int an = (a + 1) % n, bn = (b + n - 1) % n;
    const bool takeA =
        b == bottom || (a != bottom && points_[size_t(an)].y >= points_[size_t(bn)].y);
    const int next = takeA ? an : bn;
    // Three points along one straight edge make no triangle; skipping them matters, as SDL's
    // software rasteriser can turn such a sliver into a hole next to it.
    const Vector2 &pa = points_[size_t(a)], &pb = points_[size_t(b)], &pn = points_[size_t(next)];
    if (a != b && std::abs(Cross(pb - pa, pn - pa)) > 0.5f)
      Triangle(ring + a, ring + b, ring + next);
    (takeA ? a : b) = next;
    if (a == b) break;  // met before the bottom: the ring is not really convex
  }
}

void Painter::FillContour(std::span<const Vector2> contour, const FillStyle& style) {
  Use(nullptr);
  // A sink that walks each polygon's rows whatever its bounding box keeps edges whole.
  if (!PrepareContour(contour, kMaxMiter, traits_.walksPolygons ? 0 : kMaxEdge)) return;
  const float half = kFeather * 0.5f;
  const Color32 fill = ToColor32(style.fill);
  const bool outlined = style.outlineWidth > 0 && style.outline.a > 0;
  const Color32 line = outlined ? ToColor32(style.outline) : fill;
  // Where blending is costly, what is opaque inside the feathered edge is drawn without
  // blending, in a batch of its own.
  const bool split = traits_.costlyBlend && fill.a == 255 && line.a == 255;
  if (split) Use(nullptr, true);
  if (outlined) {
    const float width = std::max(style.outlineWidth, kFeather);
    const int outer = Ring(-half, line);
    const int inner = Ring(-(width - half), line);
    const int body = Ring(-(width + half), fill);
    if (traits_.walksPolygons && convex_ && fill.a == 255 && line.a == 255) {
      // Opaque and convex: the outline's colour all over, then the rest on top. The sink's
      // rasteriser walks one polygon where the outline's band had one per edge, and knows
      // everything inside the edge will be covered.
      FillConvex(outer);
    } else {
      Band(inner, outer);
    }
    Band(body, inner);
    FillInterior(body);
  } else {
    FillInterior(Ring(-half, fill));
  }
  if (split) Use(nullptr, false);
  Band(Ring(-half, line), Ring(half, WithAlpha(line, 0)));
}

void Painter::FillSoft(std::span<const Vector2> contour, const Color& color, float softness) {
  Use(nullptr);
  // The fade may not reach past the middle of the shape.
  CleanContour(contour);
  if (points_.size() < 3) return;
  Vector2 centre(0, 0);
  for (const Vector2& p : points_) centre += p;
  centre /= float(points_.size());
  float inner = 1e9f;
  for (const Vector2& p : points_) inner = std::min(inner, glm::length(p - centre));
  const float soft = std::clamp(softness, kFeather, std::max(kFeather, inner));
  const Color32 c = ToColor32(color);
  // A wide fade hides the corners of a coarser outline: points that stay within a few levels of
  // alpha of the chord past them are dropped, which saves a quad of the fade each. The corners
  // left turn further, and are lengthened a little so that the fade keeps its width there: each
  // quad of the fade then stays one even slope, drawn as one polygon.
  constexpr float kAlphaSlack = 4;      // levels of 255
  constexpr size_t kFewPoints = 8;      // fewer: sharp shapes, kept as they are
  constexpr float kCoarseMiter = 1.1f;  // up to corners turning some 50 degrees
  bool ready = false;
  if (contour.size() >= kFewPoints && c.a > 0) {
    Simplify(contour, kAlphaSlack * soft / float(c.a));
    ready = simple_.size() < contour.size() && PrepareContour(simple_, kCoarseMiter, 0);
  }
  // Unlengthened corners: a wide fade round a sharp point would throw a spike.
  // Whole edges: the wide fade keeps boxes slim enough, and cut edges leave pinholes between
  // the fade and the middle in SDL's software rasteriser.
  if (!ready && !PrepareContour(contour, 1.0f, 0)) return;
  const int edge = Ring(soft * 0.5f, WithAlpha(c, 0));
  // Pushed in as far as the fade reaches out, a shape's corners would fold over themselves and
  // blend their pixels twice.
  Inset(soft * 0.5f);
  const int body = int(vertices_.size());
  for (const Vector2& p : inset_) Vertex(p, c);
  Band(body, edge);
  FillInterior(body);
}

// ---- strokes -----------------------------------------------------------------------------

void Painter::Stroke(std::span<const Vector2> points, const StrokeStyle& style, float feather) {
  Use(nullptr);
  points_.clear();
  for (const Vector2& p : points) {
    const Vector2 d = points_.empty() ? Vector2(1, 1) : p - points_.back();
    if (glm::dot(d, d) > kSamePoint) points_.push_back(p);
  }
  bool closed = style.closed;
  if (closed && points_.size() > 2 &&
      glm::dot(points_.front() - points_.back(), points_.front() - points_.back()) <= kSamePoint)
    points_.pop_back();
  const int n = int(points_.size());
  if (n < 2) return;
  if (n < 3) closed = false;

  lengths_.resize(size_t(n));
  lengths_[0] = 0;
  for (int i = 1; i < n; ++i)
    lengths_[size_t(i)] =
        lengths_[size_t(i - 1)] + glm::length(points_[size_t(i)] - points_[size_t(i - 1)]);
  const float total = lengths_.back();

  PolylineOffsets(closed);

  const float half = feather * 0.5f;
  const int first = int(vertices_.size());
  float capHalf[2] = {0, 0};
  Color32 capColor[2] = {};
  for (int i = 0; i < n; ++i) {
    const float t = total > 0 ? lengths_[size_t(i)] / total : 0;
    const float width = style.startWidth + (style.endWidth - style.startWidth) * t;
    Color32 c = ToColor32(Lerp(style.startColor, style.endColor, t));
    if (width < feather) c = WithAlpha(c, std::max(width, 0.0f) / feather);  // hairline: fainter
    const float h = std::max(width * 0.5f, half);
    const Vector2& p = points_[size_t(i)];
    const Vector2& o = offsets_[size_t(i)];
    Vertex(p + o * (h + half), WithAlpha(c, 0));
    Vertex(p + o * (h - half), c);
    Vertex(p - o * (h - half), c);
    Vertex(p - o * (h + half), WithAlpha(c, 0));
    if (i == 0 || i == n - 1) {
      capHalf[i == 0 ? 0 : 1] = h;
      capColor[i == 0 ? 0 : 1] = c;
    }
  }
  const int segments = closed ? n : n - 1;
  for (int s = 0; s < segments; ++s) {
    const int a = first + 4 * s, b = first + 4 * ((s + 1) % n);
    Quad(a, b, b + 1, a + 1);
    Quad(a + 1, b + 1, b + 2, a + 2);
    Quad(a + 2, b + 2, b + 3, a + 3);
  }
  if (closed || !style.roundCaps) return;
  const Vector2 startBack = glm::normalize(points_[0] - points_[1]);
  const Vector2 endBack = glm::normalize(points_[size_t(n - 1)] - points_[size_t(n - 2)]);
  Cap(points_[0], startBack, offsets_[0], capHalf[0], feather, capColor[0]);
  Cap(points_[size_t(n - 1)], endBack, -offsets_[size_t(n - 1)], capHalf[1], feather, capColor[1]);
}

void Painter::PolylineOffsets(bool closed) {
  const int n = int(points_.size());
  offsets_.resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    const Vector2& p = points_[size_t(i)];
    if (!closed && i == 0) {
      offsets_[0] = LeftNormal(p, points_[1]);
    } else if (!closed && i == n - 1) {
      offsets_[size_t(i)] = LeftNormal(points_[size_t(i - 1)], p);
    } else {
      const Vector2& prev = points_[size_t((i + n - 1) % n)];
      const Vector2& next = points_[size_t((i + 1) % n)];
      offsets_[size_t(i)] = Miter(LeftNormal(prev, p), LeftNormal(p, next));
    }
  }
}

void Painter::StrokeTextured(NativeTexture* texture, std::span<const Vector2> points,
                             std::span<const float> u, const StrokeStyle& style, float vMin,
                             float vMax) {
  if (!texture || points.size() != u.size()) return;
  Use(texture);
  points_.clear();
  along_.clear();
  for (size_t i = 0; i < points.size(); ++i) {
    const Vector2 d = points_.empty() ? Vector2(1, 1) : points[i] - points_.back();
    if (glm::dot(d, d) <= kSamePoint) continue;
    points_.push_back(points[i]);
    along_.push_back(u[i]);
  }
  const int n = int(points_.size());
  if (n < 2) return;
  PolylineOffsets(false);
  const float first = along_.front(), range = along_.back() - first;
  const float tv0 = 1 - std::clamp(vMin, 0.0f, 1.0f), tv1 = 1 - std::clamp(vMax, 0.0f, 1.0f);
  int pieces = 0;
  for (int i = 0; i + 1 < n; ++i) {
    const size_t a = size_t(i), b = size_t(i + 1);
    auto t = [&](size_t k) { return std::abs(range) > 1e-9f ? (along_[k] - first) / range : 0.0f; };
    const float wa = style.startWidth + (style.endWidth - style.startWidth) * t(a);
    const float wb = style.startWidth + (style.endWidth - style.startWidth) * t(b);
    const Vector2 la = points_[a] + offsets_[a] * (wa * 0.5f),
                  ra = points_[a] - offsets_[a] * (wa * 0.5f);
    const Vector2 lb = points_[b] + offsets_[b] * (wb * 0.5f),
                  rb = points_[b] - offsets_[b] * (wb * 0.5f);
    const Color ca = Lerp(style.startColor, style.endColor, t(a));
    const Color cb = Lerp(style.startColor, style.endColor, t(b));
    const float ua = along_[a], ub = along_[b];
    const float lo = std::min(ua, ub), hi = std::max(ua, ub);
    // One piece per repeat of the image between the two points.
    for (float x0 = lo; pieces < kMaxTiles; ++pieces) {
      const float cell = std::floor(x0 + 1e-5f);
      const float x1 = std::min(hi, cell + 1);
      const float s0 = hi > lo ? (x0 - ua) / (ub - ua) : 0,
                  s1 = hi > lo ? (x1 - ua) / (ub - ua) : 1;
      const Color32 c0 = ToColor32(Lerp(ca, cb, s0)), c1 = ToColor32(Lerp(ca, cb, s1));
      const float u0 = x0 - cell, u1 = x1 - cell;
      const int v0 = Vertex(la + (lb - la) * s0, c0, {u0, tv1});
      const int v1 = Vertex(la + (lb - la) * s1, c1, {u1, tv1});
      const int v2 = Vertex(ra + (rb - ra) * s1, c1, {u1, tv0});
      const int v3 = Vertex(ra + (rb - ra) * s0, c0, {u0, tv0});
      Quad(v0, v1, v2, v3);
      if (x1 >= hi) break;
      x0 = x1;
    }
  }
}

// A half disc past the end of a stroke, from `side` round through `back` to -`side`.
void Painter::Cap(const Vector2& at, const Vector2& back, const Vector2& side, float h,
                  float feather, Color32 color) {
  const float half = feather * 0.5f;
  const int steps = std::clamp(int(h * 0.8f), 4, 24);
  const int centre = Vertex(at, color);
  const int first = int(vertices_.size());
  for (int k = 0; k <= steps; ++k) {
    const float a = float(M_PI) * float(k) / float(steps);
    const Vector2 dir = side * std::cos(a) + back * std::sin(a);
    Vertex(at + dir * (h - half), color);
    Vertex(at + dir * (h + half), WithAlpha(color, 0));
  }
  for (int k = 0; k < steps; ++k) {
    const int i = first + 2 * k, j = i + 2;
    Triangle(centre, i, j);
    Quad(i, j, j + 1, i + 1);
  }
}

// ---- discs and images --------------------------------------------------------------------

void Painter::FillDisc(const Vector2& center, float radius, const Color& inner, const Color& outer,
                       float solid) {
  Use(nullptr);
  if (radius <= 0) return;
  Color32 in = ToColor32(inner), out = ToColor32(outer);
  if (radius < 1.0f) {  // smaller than a pixel: a faint pixel-sized disc
    in = WithAlpha(in, radius);
    out = WithAlpha(out, radius);
    radius = 1.0f;
  }
  const int steps = std::clamp(int(radius * 0.7f), 8, 40);
  const float core = std::clamp(solid, 0.0f, 1.0f) * radius;
  const int centre = Vertex(center, in);
  const int first = int(vertices_.size());
  for (int k = 0; k < steps; ++k) {
    const float a = 2.0f * float(M_PI) * float(k) / float(steps);
    const Vector2 dir(std::cos(a), std::sin(a));
    Vertex(center + dir * std::min(core, radius - kFeather * 0.5f), in);
    Vertex(center + dir * (radius + kFeather * 0.5f), out);
  }
  for (int k = 0; k < steps; ++k) {
    const int i = first + 2 * k, j = first + 2 * ((k + 1) % steps);
    Triangle(centre, i, j);
    Quad(i, j, j + 1, i + 1);
  }
}

void Painter::DrawImage(NativeTexture* texture, const ScreenRect& r, const Color& tint) {
  DrawQuad(texture,
           {Vector2(r.x, r.y), Vector2(r.x + r.width, r.y), Vector2(r.x + r.width, r.y + r.height),
            Vector2(r.x, r.y + r.height)},
           {0, 0}, {1, 1}, tint);
}

Vector2 Painter::Texel(const UvRect& w, float u, float v) {
  return {w.min.x + (w.max.x - w.min.x) * u, 1 - (w.min.y + (w.max.y - w.min.y) * v)};
}

void Painter::DrawQuad(NativeTexture* texture, const std::array<Vector2, 4>& c,
                       const Vector2& uvMin, const Vector2& uvMax, const Color& tint,
                       const UvRect& window) {
  if (!texture) return;
  Use(texture);
  const Color32 t = ToColor32(tint);
  constexpr float kSlack = 1e-4f;
  const Vector2 lo = glm::min(uvMin, uvMax), hi = glm::max(uvMin, uvMax);
  if (lo.x >= -kSlack && lo.y >= -kSlack && hi.x <= 1 + kSlack && hi.y <= 1 + kSlack) {
    const int a = Vertex(c[0], t, Texel(window, uvMin.x, uvMin.y));
    const int b = Vertex(c[1], t, Texel(window, uvMax.x, uvMin.y));
    const int d = Vertex(c[2], t, Texel(window, uvMax.x, uvMax.y));
    const int e = Vertex(c[3], t, Texel(window, uvMin.x, uvMax.y));
    Quad(a, b, d, e);
    return;
  }
  TiledQuad(c, uvMin, uvMax, t, window);
}

// Sinks clamp texture coordinates, so a repeating range is drawn as one quad per repeat.
void Painter::TiledQuad(const std::array<Vector2, 4>& c, const Vector2& uvMin, const Vector2& uvMax,
                        Color32 tint, const UvRect& window) {
  auto at = [&](float s, float t) {  // bilinear over the corners
    const Vector2 bottom = c[0] + (c[1] - c[0]) * s;
    const Vector2 top = c[3] + (c[2] - c[3]) * s;
    return bottom + (top - bottom) * t;
  };
  const Vector2 span = uvMax - uvMin;
  const float u0 = std::min(uvMin.x, uvMax.x), u1 = std::max(uvMin.x, uvMax.x);
  const float v0 = std::min(uvMin.y, uvMax.y), v1 = std::max(uvMin.y, uvMax.y);
  const int cu0 = int(std::floor(u0)), cu1 = std::max(cu0 + 1, int(std::ceil(u1)));
  const int cv0 = int(std::floor(v0)), cv1 = std::max(cv0 + 1, int(std::ceil(v1)));
  if (int64_t(cu1 - cu0) * int64_t(cv1 - cv0) > kMaxTiles) return;
  // Quad parameter (0..1) where the texture coordinate along one axis is `value`.
  auto param = [](float value, float from, float range) {
    return std::abs(range) < 1e-9f ? 0.0f : (value - from) / range;
  };
  for (int cu = cu0; cu < cu1; ++cu) {
    const float ua = std::max(u0, float(cu)), ub = std::min(u1, float(cu + 1));
    if (ub - ua <= 1e-6f) continue;
    for (int cv = cv0; cv < cv1; ++cv) {
      const float va = std::max(v0, float(cv)), vb = std::min(v1, float(cv + 1));
      if (vb - va <= 1e-6f) continue;
      const float sa = param(ua, uvMin.x, span.x), sb = param(ub, uvMin.x, span.x);
      const float ta = param(va, uvMin.y, span.y), tb = param(vb, uvMin.y, span.y);
      const float lu = ua - float(cu), hu = ub - float(cu);
      const float lv = va - float(cv), hv = vb - float(cv);
      const int a = Vertex(at(sa, ta), tint, Texel(window, lu, lv));
      const int b = Vertex(at(sb, ta), tint, Texel(window, hu, lv));
      const int d = Vertex(at(sb, tb), tint, Texel(window, hu, hv));
      const int e = Vertex(at(sa, tb), tint, Texel(window, lu, hv));
      Quad(a, b, d, e);
    }
  }
}

void Painter::DrawTexturedFan(NativeTexture* texture, std::span<const Vector2> points,
                              std::span<const Vector2> uv, const UvRect& window,
                              const Color& tint) {
  if (!texture || !drawing() || points.size() < 3 || uv.size() != points.size()) return;
  Flush();
  const Color32 c = ToColor32(tint);
  for (size_t i = 0; i < points.size(); ++i) Vertex(points[i], c, Texel(window, uv[i].x, uv[i].y));
  for (int i = 1; i + 1 < int(points.size()); ++i) Triangle(i, i + 1, 0);
  sink_->DrawGeometry(texture, vertices_, indices_, clip_ ? &*clip_ : nullptr, BlendMode::Blend);
  ++stats_.drawCalls;
  stats_.triangles += int(indices_.size() / 3);
  vertices_.clear();
  indices_.clear();
}

}  // namespace ink
