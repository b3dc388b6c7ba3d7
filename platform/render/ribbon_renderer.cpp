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
// pieces lie in a plane the camera sees face on (a drawing's plane) or nearly so.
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

  for (const Piece& piece : pieces_) {
    const Vector2 a = context.ToScreen(Vector3(m * glm::vec4(piece.from, 0, 1)));
    const Vector2 b = context.ToScreen(Vector3(m * glm::vec4(piece.to, 0, 1)));
    const Vector2 d = b - a;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (!(length > 1e-6f)) continue;
    const Vector2 side = Vector2(-d.y, d.x) * (halfWidth / length);  // to the left
    const std::array<Vector2, 4> quad = {a - side, b - side, b + side, a + side};
    const Color tint = MultiplyColor(piece.color, base);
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

}  // namespace ink
