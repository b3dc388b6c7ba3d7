#include "platform/render/shape_images.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace ink {
namespace {

// The back ends' renderers and textures are SDL's.
SDL_Renderer* SdlRenderer(NativeRenderer* renderer) {
  return reinterpret_cast<SDL_Renderer*>(renderer);
}
SDL_Texture* SdlTexture(NativeTexture* texture) {
  return reinterpret_cast<SDL_Texture*>(texture);
}

// 64-bit FNV-1a over 32-bit words, finished with a mix so that near keys land far apart.
class Hasher {
 public:
  void Word(uint32_t w) { h_ = (h_ ^ w) * 0x100000001b3ull; }
  void Float(float f) { Word(std::bit_cast<uint32_t>(f)); }
  void Point(const Vector2& p) { Float(p.x), Float(p.y); }
  void Colour(const Color& c) { Float(c.r), Float(c.g), Float(c.b), Float(c.a); }
  uint64_t value() const {
    uint64_t h = h_;
    h ^= h >> 33, h *= 0xff51afd7ed558ccdull, h ^= h >> 33;
    return h;
  }

 private:
  uint64_t h_ = 0xcbf29ce484222325ull;
};

}  // namespace

// ---- drawings ----------------------------------------------------------------------------

void ShapeDrawing::Clear() {
  ops_.clear();
  points_.clear();
  lo_ = {1e30f, 1e30f};
  hi_ = {-1e30f, -1e30f};
}

void ShapeDrawing::Add(Op op, std::span<const Vector2> points, float reach) {
  if (points.empty()) return;
  op.first = uint32_t(points_.size());
  op.count = uint32_t(points.size());
  points_.insert(points_.end(), points.begin(), points.end());
  ops_.push_back(op);
  for (const Vector2& p : points) {
    lo_ = glm::min(lo_, p - Vector2(reach));
    hi_ = glm::max(hi_, p + Vector2(reach));
  }
}

// How far past its points each call may paint: the feathered or faded ring, pushed out along
// corners lengthened up to the painter's miter limit, and a pixel of slack.
void ShapeDrawing::FillContour(std::span<const Vector2> contour, const FillStyle& style) {
  Op op;
  op.kind = Kind::Fill;
  op.fill = style;
  Add(op, contour, Painter::kFeather * 0.5f * Painter::kMaxMiter + 1);
}

void ShapeDrawing::FillSoft(std::span<const Vector2> contour, const Color& color, float softness) {
  Op op;
  op.kind = Kind::Soft;
  op.color = color;
  op.softness = softness;
  Add(op, contour, std::max(softness, Painter::kFeather) * 0.5f * 1.2f + 1);
}

void ShapeDrawing::Stroke(std::span<const Vector2> points, const StrokeStyle& style,
                          float feather) {
  Op op;
  op.kind = Kind::Stroke;
  op.stroke = style;
  op.feather = feather;
  const float half = std::max({style.startWidth, style.endWidth, feather}) * 0.5f;
  Add(op, points, (half + feather * 0.5f) * Painter::kMaxMiter + 1);
}

void ShapeDrawing::Replay(Painter& painter, const Vector2& shift) {
  for (const Op& op : ops_) {
    std::span<const Vector2> points(points_.data() + op.first, op.count);
    if (shift != Vector2(0, 0)) {
      shifted_.clear();
      for (const Vector2& p : points) shifted_.push_back(p + shift);
      points = shifted_;
    }
    switch (op.kind) {
      case Kind::Fill:
        painter.FillContour(points, op.fill);
        break;
      case Kind::Soft:
        painter.FillSoft(points, op.color, op.softness);
        break;
      case Kind::Stroke:
        painter.Stroke(points, op.stroke, op.feather);
        break;
    }
  }
}

uint64_t ShapeDrawing::Hash(const Vector2& shift) const {
  Hasher h;
  for (const Op& op : ops_) {
    h.Word(uint32_t(op.kind));
    h.Word(op.count);
    for (uint32_t i = 0; i < op.count; ++i) h.Point(points_[op.first + i] + shift);
    switch (op.kind) {
      case Kind::Fill:
        h.Colour(op.fill.fill);
        h.Colour(op.fill.outline);
        h.Float(op.fill.outlineWidth);
        break;
      case Kind::Soft:
        h.Colour(op.color);
        h.Float(op.softness);
        break;
      case Kind::Stroke:
        h.Float(op.stroke.startWidth);
        h.Float(op.stroke.endWidth);
        h.Colour(op.stroke.startColor);
        h.Colour(op.stroke.endColor);
        h.Word(uint32_t(op.stroke.closed) | uint32_t(op.stroke.roundCaps) << 1);
        h.Float(op.feather);
        break;
    }
  }
  return h.value();
}

// ---- the canvas --------------------------------------------------------------------------

// A GeometrySink over an image in memory that starts transparent. It keeps colour premultiplied
// by alpha, so that its layers composite as they would over the frame: a pixel the image holds
// as straight colour c and alpha A, blended onto the frame, gives what blending each layer onto
// it in turn gives. A pixel is painted when its centre is inside a triangle; a centre right on
// an edge goes to the triangle on its right (on a flat edge, below), so triangles sharing an
// edge never paint a pixel twice.
class ShapeImages::Canvas final : public GeometrySink {
 public:
  Painter painter;

  void Reset(int width, int height) {
    width_ = width;
    height_ = height;
    pixels_.assign(size_t(width) * size_t(height), Premultiplied{});
  }
  // Straight ARGB8888, rows `width` apart.
  void Read(std::vector<uint32_t>& out) const {
    out.resize(pixels_.size());
    for (size_t i = 0; i < pixels_.size(); ++i) {
      const Premultiplied& p = pixels_[i];
      if (p.a <= 0) {
        out[i] = 0;
        continue;
      }
      auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
      out[i] = byte(p.a) << 24 | byte(p.r / p.a) << 16 | byte(p.g / p.a) << 8 | byte(p.b / p.a);
    }
  }

  Traits traits() const override { return {true, false}; }
  void Clear(Color32 color) override {
    const Premultiplied p = Premultiplied::Of(color, 1);
    std::fill(pixels_.begin(), pixels_.end(), p);
  }
  void DrawGeometry(NativeTexture* /*texture*/, std::span<const Vertex2D> vertices,
                    std::span<const int> indices, const PixelRect* clip, BlendMode blend) override {
    PixelRect area{0, 0, width_, height_};
    if (clip) {
      const int x0 = std::max(0, clip->x), y0 = std::max(0, clip->y);
      const int x1 = std::min(width_, clip->x + clip->width),
                y1 = std::min(height_, clip->y + clip->height);
      area = {x0, y0, x1 - x0, y1 - y0};
    }
    if (area.width <= 0 || area.height <= 0) return;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
      const auto at = [&](size_t k) -> const Vertex2D* {
        const int v = indices[k];
        return v >= 0 && size_t(v) < vertices.size() ? &vertices[size_t(v)] : nullptr;
      };
      const Vertex2D *a = at(i), *b = at(i + 1), *c = at(i + 2);
      if (a && b && c) Triangle(Snapped(*a), Snapped(*b), Snapped(*c), area, blend);
    }
  }

 private:
  // Corners kept to 1/256 of a pixel, as the frame's rasteriser keeps them: corners a hair
  // apart (a stroke's cap and its band) then meet on one edge.
  static Vertex2D Snapped(Vertex2D v) {
    v.position.x = std::round(v.position.x * 256) / 256;
    v.position.y = std::round(v.position.y * 256) / 256;
    return v;
  }
  struct Premultiplied {
    float r = 0, g = 0, b = 0, a = 0;
    static Premultiplied Of(Color32 c, float alpha) {
      const float a = alpha * float(c.a) / 255;
      return {float(c.r) / 255 * a, float(c.g) / 255 * a, float(c.b) / 255 * a, a};
    }
  };
  // A line through two corners: A x + B y + C is zero on it. Built from the two corners in the
  // same way for both triangles that share them, so both see the same values, one the other's
  // negated.
  struct Edge {
    double a, b, c;
    Edge(const Vertex2D::Point& p, const Vertex2D::Point& q)
        : a(double(p.y) - double(q.y)),
          b(double(q.x) - double(p.x)),
          c(double(p.x) * double(q.y) - double(q.x) * double(p.y)) {}
    double At(double x, double y) const { return a * x + b * y + c; }
    void Flip() { a = -a, b = -b, c = -c; }
    bool Takes(double value) const {
      return value > 0 || (value == 0 && (a > 0 || (a == 0 && b > 0)));
    }
  };

  void Triangle(const Vertex2D& va, const Vertex2D& vb, const Vertex2D& vc, const PixelRect& area,
                BlendMode blend) {
    Edge ea(vb.position, vc.position), eb(vc.position, va.position), ec(va.position, vb.position);
    const double whole = ea.At(va.position.x, va.position.y);
    if (whole == 0 || !std::isfinite(whole)) return;
    if (whole < 0) ea.Flip(), eb.Flip(), ec.Flip();
    const double total = std::abs(whole);
    const float lo = std::min({va.position.y, vb.position.y, vc.position.y});
    const float hi = std::max({va.position.y, vb.position.y, vc.position.y});
    const float left = std::min({va.position.x, vb.position.x, vc.position.x});
    const float right = std::max({va.position.x, vb.position.x, vc.position.x});
    const int y0 = std::max(area.y, int(std::floor(lo - 0.5f)));
    const int y1 = std::min(area.y + area.height - 1, int(std::ceil(hi - 0.5f)));
    const int x0 = std::max(area.x, int(std::floor(left - 0.5f)));
    const int x1 = std::min(area.x + area.width - 1, int(std::ceil(right - 0.5f)));
    const Edge* edges[3] = {&ea, &eb, &ec};
    const Color32* colours[3] = {&va.color, &vb.color, &vc.color};
    for (int y = y0; y <= y1; ++y) {
      const double cy = y + 0.5;
      // The row's run from where each edge crosses it, a pixel wider each way; every pixel of
      // it is then tested exactly.
      double from = x0, to = x1;
      bool empty = false;
      for (const Edge* e : edges) {
        const double rest = e->b * cy + e->c;
        if (e->a > 0) {
          from = std::max(from, std::floor(-rest / e->a - 0.5) - 1);
        } else if (e->a < 0) {
          to = std::min(to, std::ceil(-rest / e->a - 0.5) + 1);
        } else if (rest < 0) {
          empty = true;
        }
      }
      if (empty || from > to) continue;
      Premultiplied* row = pixels_.data() + size_t(y) * size_t(width_);
      for (int x = int(from); x <= int(to); ++x) {
        const double cx = x + 0.5;
        const double w[3] = {ea.At(cx, cy), eb.At(cx, cy), ec.At(cx, cy)};
        if (!ea.Takes(w[0]) || !eb.Takes(w[1]) || !ec.Takes(w[2])) continue;
        float c[4] = {0, 0, 0, 0};
        for (int k = 0; k < 3; ++k) {
          const float f = float(w[k] / total);
          c[0] += f * colours[k]->r, c[1] += f * colours[k]->g;
          c[2] += f * colours[k]->b, c[3] += f * colours[k]->a;
        }
        Put(row[x], c, blend);
      }
    }
  }

  // `c`: straight colour, 0..255 a channel.
  static void Put(Premultiplied& p, const float c[4], BlendMode blend) {
    const float a = std::clamp(c[3] / 255, 0.0f, 1.0f);
    const float r = c[0] / 255 * a, g = c[1] / 255 * a, b = c[2] / 255 * a;
    if (blend == BlendMode::None) {
      p = {r, g, b, a};
      return;
    }
    const float keep = 1 - a;
    p = {r + p.r * keep, g + p.g * keep, b + p.b * keep, a + p.a * keep};
  }

  int width_ = 0, height_ = 0;
  std::vector<Premultiplied> pixels_;
};

// ---- the cache ---------------------------------------------------------------------------

ShapeImages::ShapeImages(NativeRenderer* renderer, int64_t budget)
    : renderer_(renderer), budget_(budget), canvas_(std::make_unique<Canvas>()) {}

ShapeImages::~ShapeImages() {
  Clear();
}

void ShapeImages::Clear() {
  for (auto& [key, image] : images_)
    if (image.texture) SDL_DestroyTexture(SdlTexture(image.texture));
  images_.clear();
  seen_.clear();
  lastSeen_.clear();
  bytes_ = 0;
}

ShapeDrawing& ShapeImages::Start() {
  scratch_.Clear();
  return scratch_;
}

void ShapeImages::Draw(Painter& painter, ShapeDrawing& drawing) {
  if (drawing.empty()) return;
  const Vector2 lo = drawing.boundsMin(), hi = drawing.boundsMax();
  auto paint = [&] {
    ++stats_.direct;
    drawing.Replay(painter);
  };
  constexpr float kFar = 1 << 20;  // pixels: past this a drawing is never kept
  if (!renderer_ || !painter.traits().trianglesOnProcessor ||
      !(lo.x > -kFar && lo.y > -kFar && hi.x < kFar && hi.y < kFar))
    return paint();
  const Vector2 origin(std::floor(lo.x), std::floor(lo.y));
  const int width = int(std::ceil(hi.x) - origin.x), height = int(std::ceil(hi.y) - origin.y);
  const PixelSize frame = painter.size();
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      int64_t(width) * height > kMaxArea || origin.x >= float(frame.width) ||
      origin.y >= float(frame.height) || origin.x + float(width) <= 0 ||
      origin.y + float(height) <= 0)
    return paint();
  if (painter.frame() != frame_) NewFrame(painter.frame());

  const uint64_t key = drawing.Hash(-origin) ^ (uint64_t(width) << 32 | uint64_t(height));
  auto it = images_.find(key);
  if (it == images_.end()) {
    // Made only for a drawing the frame before had too: what moves is painted as it is.
    if (!std::binary_search(lastSeen_.begin(), lastSeen_.end(), key)) {
      seen_.push_back(key);
      return paint();
    }
    Image image;
    if (!Make(drawing, origin, width, height, image)) return paint();
    it = images_.emplace(key, image).first;
  }
  it->second.lastDrawn = frame_;
  ++stats_.drawn;
  const Image& image = it->second;
  if (image.texture)
    painter.DrawImage(image.texture,
                      {origin.x + float(image.x), origin.y + float(image.y), float(image.width),
                       float(image.height)},
                      {1, 1, 1, 1});
}

void ShapeImages::NewFrame(uint64_t frame) {
  frame_ = frame;
  lastSeen_.swap(seen_);
  seen_.clear();
  std::sort(lastSeen_.begin(), lastSeen_.end());
  for (auto it = images_.begin(); it != images_.end();) {
    auto next = std::next(it);
    if (it->second.lastDrawn + kKeepFrames < frame) Drop(it);
    it = next;
  }
}

bool ShapeImages::Make(ShapeDrawing& drawing, const Vector2& origin, int width, int height,
                       Image& out) {
  const int64_t bytes = int64_t(width) * height * 4;
  if (!MakeRoom(bytes)) return false;
  canvas_->Reset(width, height);
  Painter& painter = canvas_->painter;
  painter.Begin(*canvas_, {width, height});
  drawing.Replay(painter, -origin);
  painter.End();
  canvas_->Read(pixels_);
  // Only the pixels painted are kept: the box allows for the widest reach a call may have.
  int left = width, right = -1, top = height, bottom = -1;
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column)
      if (pixels_[size_t(row) * size_t(width) + size_t(column)] >> 24) {
        left = std::min(left, column), right = std::max(right, column);
        top = std::min(top, row), bottom = std::max(bottom, row);
      }
  out = {nullptr, 0, 0, 0, 0, frame_};
  if (right >= left) {
    const int w = right - left + 1, h = bottom - top + 1;
    SDL_Texture* texture = SDL_CreateTexture(SdlRenderer(renderer_), SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, w, h);
    if (!texture) return false;
    const uint32_t* first = pixels_.data() + size_t(top) * size_t(width) + size_t(left);
    if (SDL_UpdateTexture(texture, nullptr, first, width * 4) != 0) {
      SDL_DestroyTexture(texture);
      return false;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // Drawn texel for pixel: the nearest texel is the one under each pixel.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    out = {reinterpret_cast<NativeTexture*>(texture), left, height - 1 - bottom, w, h, frame_};
    bytes_ += int64_t(w) * h * 4;
  }
  ++stats_.made;
  return true;
}

void ShapeImages::Drop(std::unordered_map<uint64_t, Image>::iterator it) {
  if (it->second.texture) SDL_DestroyTexture(SdlTexture(it->second.texture));
  bytes_ -= int64_t(it->second.width) * it->second.height * 4;
  images_.erase(it);
}

bool ShapeImages::MakeRoom(int64_t bytes) {
  while (bytes_ + bytes > budget_) {
    auto oldest = images_.end();
    for (auto it = images_.begin(); it != images_.end(); ++it)
      if (it->second.lastDrawn + 1 < frame_ &&
          (oldest == images_.end() || it->second.lastDrawn < oldest->second.lastDrawn))
        oldest = it;
    if (oldest == images_.end()) return false;  // all still in use
    Drop(oldest);
  }
  return true;
}

}  // namespace ink
