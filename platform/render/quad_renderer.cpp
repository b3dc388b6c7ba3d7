/*
 * Turns the object's rectangle into four world corners, which bounds encloses in a box and Draw
 * projects to the screen and paints with the material's texture. Without an image nothing is
 * drawn, though the bounds stay the same.
 */
#include "platform/render/quad_renderer.h"

#include "platform/core/game_object.h"
#include "platform/data/reflect.h"
#include "platform/render/render_context.h"

namespace ink {

// The order is bottom-left, bottom-right, top-right, top-left, as Painter::DrawQuad expects; Draw
// also relies on corners 0 and 2 being opposite to find the centre.
void QuadRenderer::Corners(std::array<Vector3, 4>& out) const {
  const glm::mat4 m = transform().localToWorldMatrix();
  const Vector2 hi = size * 0.5f, lo = -hi;
  const Vector2 local[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
  for (size_t k = 0; k < 4; ++k) out[k] = Vector3(m * glm::vec4(local[k], 0, 1));
}

Bounds QuadRenderer::bounds() const {
  std::array<Vector3, 4> c;
  Corners(c);
  Vector3 lo = c[0], hi = c[0];
  for (const Vector3& p : c) lo = glm::min(lo, p), hi = glm::max(hi, p);
  return Bounds::FromMinMax(lo, hi);
}

void QuadRenderer::Draw(RenderContext& context) {
  const Texture* image = context.MainTexture(*this);
  if (!image) return;
  std::array<Vector3, 4> world;
  Corners(world);
  std::array<Vector2, 4> screen;
  for (size_t k = 0; k < 4; ++k) screen[k] = context.ToScreen(world[k]);
  const TextureSlot& place = *mainTexture();
  const Vector3 centre = (world[0] + world[2]) * 0.5f;
  const Color tint =
      MultiplyColor(MultiplyColor(color, materialColor()), context.LightTint(centre));
  // An offset of 0 and a scale of 2 give coordinates 0 to 2, which repeats the image twice.
  context.painter.DrawQuad(image->texture, screen, place.offset, place.offset + place.scale, tint,
                           UvRect{});
}

INK_REFLECT(QuadRenderer) {
  type.Field("size", &QuadRenderer::size);
  type.Field("color", &QuadRenderer::color);
}

}  // namespace ink
