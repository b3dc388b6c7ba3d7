/*
 * Draws one sprite as a textured quad. Corners places the quad in the world for both bounds and
 * Draw, so the box and the picture agree. Draw then projects the corners, works out which part of
 * the image to show and how it is tinted, and paints the shadow before the sprite so that the
 * sprite covers it.
 */
#include "platform/render/sprite_renderer.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/render/render_context.h"

namespace ink {
namespace {

constexpr float kShadowMargin = 0.3f;  // world units the drop shadow may reach past the quad

}  // namespace

void SpriteRenderer::Corners(std::array<Vector3, 4>& out) const {
  const glm::mat4 m = transform().localToWorldMatrix();
  const Vector2 worldSize = size();
  const Vector2 pivot = sprite ? sprite->pivot : Vector2(0.5f, 0.5f);
  // With pivot {0.5, 0} and size {2, 4} the quad runs from (-1, 0) to (1, 4), leaving the object's
  // origin at the middle of its bottom edge.
  const Vector2 lo = -pivot * worldSize, hi = lo + worldSize;
  const Vector2 local[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
  for (size_t k = 0; k < 4; ++k) out[k] = Vector3(m * glm::vec4(local[k], 0, 1));
}

Bounds SpriteRenderer::bounds() const {
  std::array<Vector3, 4> c;
  Corners(c);
  Vector3 lo = c[0], hi = c[0];
  for (const Vector3& p : c) lo = glm::min(lo, p), hi = glm::max(hi, p);
  // The margin widens z as well, so even a flat quad, or a missing sprite with zero size, gets a
  // box with volume.
  return Bounds::FromMinMax(lo - Vector3(kShadowMargin), hi + Vector3(kShadowMargin));
}

void SpriteRenderer::Draw(RenderContext& context) {
  if (!sprite) return;
  const Texture* image = context.textures.GetFile(sprite->imageFile);
  if (!image) return;
  std::array<Vector3, 4> world;
  Corners(world);
  std::array<Vector2, 4> screen;
  for (size_t k = 0; k < 4; ++k) screen[k] = context.ToScreen(world[k]);

  // The sprite's rect within its image (rect rows count from the top).
  UvRect window;
  const PixelRect& r = sprite->rect;
  if (r.width > 0 && r.height > 0) {
    const float w = float(image->width), h = float(image->height);
    // Rows count down but v counts up, hence the 1 - v. In a 100 by 200 image, the rect at (10,
    // 20) sized 30 by 40 gives (0.1, 0.7) to (0.4, 0.9).
    window.min = {float(r.x) / w, 1 - float(r.y + r.height) / h};
    window.max = {float(r.x + r.width) / w, 1 - float(r.y) / h};
  }
  // The sprite is the image; the material's _MainTex only places it.
  const TextureSlot* place = material() ? material()->mainTexture() : nullptr;
  Vector2 uvMin = place ? place->offset : Vector2(0, 0);
  Vector2 uvMax = uvMin + (place ? place->scale : Vector2(1, 1));
  if (flipX) std::swap(uvMin.x, uvMax.x);
  if (flipY) std::swap(uvMin.y, uvMax.y);
  // Corners 0 and 2 are opposite each other, so their midpoint is the quad's centre even when
  // rotated.
  const Vector3 centre = (world[0] + world[2]) * 0.5f;
  const Color tint =
      MultiplyColor(MultiplyColor(color, materialColor()), context.LightTint(centre));

  if (context.shadows && castShadows) {
    const Vector2 shift = context.shadow.offset * context.PixelsPerUnit(centre);
    std::array<Vector2, 4> shadow = screen;
    // The shift is applied after projection, so the shadow falls the same way on screen however
    // the object is turned.
    for (Vector2& p : shadow) p += shift;
    Color shade = context.shadow.color;
    // A fading sprite fades its shadow too: shadow alpha 0.3 under tint alpha 0.5 becomes 0.15.
    shade.a *= tint.a;
    context.painter.DrawQuad(image->texture, shadow, uvMin, uvMax, shade, window);
  }
  context.painter.DrawQuad(image->texture, screen, uvMin, uvMax, tint, window);
}

}  // namespace ink
