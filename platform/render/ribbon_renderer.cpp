#include "platform/render/ribbon_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/render/render_context.h"

namespace ink {
namespace {

constexpr float kShadowMargin = 0.3f;  // world units the drop shadow may reach past the pieces

}  // namespace

void RibbonRenderer::AddPiece(const Vector2& from, const Vector2& to, const Color& color) {
  const Vector2 half(width * 0.5f);
  const Vector2 lo = glm::min(from, to) - half, hi = glm::max(from, to) + half;
  lo_ = pieces_.empty() ? lo : glm::min(lo_, lo);
  hi_ = pieces_.empty() ? hi : glm::max(hi_, hi);
  pieces_.push_back({from, to, color});
}

void RibbonRenderer::Clear() {
  pieces_.clear();
  lo_ = hi_ = Vector2(0, 0);
}

Bounds RibbonRenderer::bounds() const {
  const glm::mat4 m = transform().localToWorldMatrix();
  if (pieces_.empty()) return {Vector3(m[3]), Vector3(0)};
  const Vector2 corners[4] = {lo_, {hi_.x, lo_.y}, hi_, {lo_.x, hi_.y}};
  Vector3 lo(1e30f), hi(-1e30f);
  for (const Vector2& c : corners) {
    const Vector3 w(m * glm::vec4(c, 0, 1));
    lo = glm::min(lo, w), hi = glm::max(hi, w);
  }
  return Bounds::FromMinMax(lo - Vector3(kShadowMargin), hi + Vector3(kShadowMargin));
}

// Each piece is projected by its two ends; across it the ribbon is laid in screen pixels, as the
// pieces lie in a plane the camera sees face on (a drawing's plane) or nearly so. Pieces that
// follow one another (the end of one within half the width of the other's) share their edge:
// both end on the same two corners, mitred across the bend, so the strip has neither a gap nor a
// pixel blended twice. A sharp bend leaves its pieces apart, each cut square.
void RibbonRenderer::Draw(RenderContext& context) {
  if (!sprite || pieces_.empty()) return;
  const Texture* image = context.textures.GetFile(sprite->imageFile);
  if (!image) return;
  UvRect window;
  const PixelRect& r = sprite->rect;
  if (r.width > 0 && r.height > 0) {
    const float w = float(image->width), h = float(image->height);
    window.min = {float(r.x) / w, 1 - float(r.y + r.height) / h};
    window.max = {float(r.x + r.width) / w, 1 - float(r.y) / h};
  }
  const TextureSlot* place = material() ? material()->mainTexture() : nullptr;
  const Vector2 uvMin = place ? place->offset : Vector2(0, 0);
  const Vector2 uvMax = uvMin + (place ? place->scale : Vector2(1, 1));

  const glm::mat4 m = transform().localToWorldMatrix();
  // The object's scale across the pieces, as a sprite's height would take it.
  const float across = glm::length(Vector3(m[1]));
  const Vector3 centre(m * glm::vec4((lo_ + hi_) * 0.5f, 0, 1));
  const float halfWidth = width * across * 0.5f * context.PixelsPerUnit(centre);
  const Color base = MultiplyColor(materialColor(), context.LightTint(centre));
  const bool shadows = context.shadows && castShadows;
  const Vector2 shift = context.shadow.offset * context.PixelsPerUnit(centre);

  LayStrip(context, m, halfWidth);
  for (size_t i = 0; i < pieces_.size(); ++i) {
    const Corners& c = corners_[i];
    if (!c.drawn) continue;
    const std::array<Vector2, 4> quad = {c.fromRight, c.toRight, c.toLeft, c.fromLeft};
    const Color tint = MultiplyColor(pieces_[i].color, base);
    if (shadows) {
      std::array<Vector2, 4> shadow = quad;
      for (Vector2& p : shadow) p += shift;
      Color shade = context.shadow.color;
      shade.a *= tint.a;
      context.painter.DrawQuad(image->texture, shadow, uvMin, uvMax, shade, window);
    }
    context.painter.DrawQuad(image->texture, quad, uvMin, uvMax, tint, window);
  }
}

// The pieces' corners on the screen: each piece's ends pushed `half` pixels to either side,
// where two pieces join at the point half way between their meeting ends, pushed along the
// mitre of their two sides.
void RibbonRenderer::LayStrip(RenderContext& context, const glm::mat4& m, float half) {
  const size_t n = pieces_.size();
  corners_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    Corners& c = corners_[i];
    c.from = context.ToScreen(Vector3(m * glm::vec4(pieces_[i].from, 0, 1)));
    c.to = context.ToScreen(Vector3(m * glm::vec4(pieces_[i].to, 0, 1)));
    const Vector2 d = c.to - c.from;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    c.drawn = length > 1e-6f;
    c.side = c.drawn ? Vector2(-d.y, d.x) * (half / length) : Vector2(0, 0);  // to the left
    c.fromLeft = c.from + c.side, c.fromRight = c.from - c.side;
    c.toLeft = c.to + c.side, c.toRight = c.to - c.side;
  }
  for (size_t i = 0; i + 1 < n; ++i) {
    Corners &a = corners_[i], &b = corners_[i + 1];
    if (!a.drawn || !b.drawn) continue;
    // Drawn one way or the other: b ends where a starts, or a ends where b starts.
    if (Near(b.to, a.from, half)) {
      Join(b.to, a.from, b.side, a.side, half, b.toLeft, b.toRight, a.fromLeft, a.fromRight);
    } else if (Near(a.to, b.from, half)) {
      Join(a.to, b.from, a.side, b.side, half, a.toLeft, a.toRight, b.fromLeft, b.fromRight);
    }
  }
}

bool RibbonRenderer::Near(const Vector2& a, const Vector2& b, float half) {
  const Vector2 d = a - b;
  return d.x * d.x + d.y * d.y <= half * half;
}

// `end` closes the first piece and `start` opens the next; their sides (left, `half` long)
// `before` and `after`. Bends sharper than kMaxBend keep their square ends.
void RibbonRenderer::Join(const Vector2& end, const Vector2& start, const Vector2& before,
                          const Vector2& after, float half, Vector2& endLeft, Vector2& endRight,
                          Vector2& startLeft, Vector2& startRight) {
  const Vector2 sum = before + after;
  const float cosine = glm::dot(before, after) / (half * half);
  if (!(cosine >= kMaxBendCosine)) return;
  // The mitre: along the two sides' mean, as far as keeps each side `half` from its piece.
  const float reach = glm::dot(sum, before) / half;
  if (!(reach > 1e-6f)) return;
  const Vector2 mitre = sum * (half / reach);
  const Vector2 at = (end + start) * 0.5f;
  endLeft = startLeft = at + mitre;
  endRight = startRight = at - mitre;
}

}  // namespace ink
