#include "platform/render/line_renderer.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/render_context.h"

namespace ink {

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) {
    Log::Error("LineRenderer.GetPosition on " + gameObject().Path() + ": index " +
               std::to_string(index) + " is out of range (positionCount " +
               std::to_string(positionCount()) + ")");
    return {};
  }
  return positions[size_t(index)];
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
  if (index < 0 || index >= positionCount()) {
    Log::Error("LineRenderer.SetPosition on " + gameObject().Path() + ": index " +
               std::to_string(index) + " is out of range (positionCount " +
               std::to_string(positionCount()) + ")");
    return;
  }
  positions[size_t(index)] = position;
}

Bounds LineRenderer::bounds() const {
  const glm::mat4 m = transform().localToWorldMatrix();
  if (positions.empty()) return {Vector3(m[3]), Vector3(0)};
  Vector3 lo(1e30f), hi(-1e30f);
  for (const Vector3& p : positions) {
    const Vector3 w = World(m, p);
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  const float margin = std::max(startWidth, endWidth) * 0.5f;
  return Bounds::FromMinMax(lo - Vector3(margin), hi + Vector3(margin));
}

void LineRenderer::Draw(RenderContext& context) {
  if (positions.size() < 2) return;
  const glm::mat4 m = transform().localToWorldMatrix();
  const Bounds b = bounds();
  const float ppu = context.PixelsPerUnit(b.center);
  const Color tint = MultiplyColor(materialColor(), context.LightTint(b.center));
  StrokeStyle style{startWidth * ppu,
                    endWidth * ppu,
                    MultiplyColor(startColor, tint),
                    MultiplyColor(endColor, tint),
                    loop,
                    roundCaps};

  std::vector<Vector2>& screen = context.screenPoints;
  screen.clear();
  for (const Vector3& p : positions) screen.push_back(context.ToScreen(World(m, p)));

  const Texture* image = context.MainTexture(*this);
  if (!image) {
    context.painter.Stroke(screen, style);
    return;
  }
  // Textured: a loop closes by repeating the first point; u follows the length in world units.
  if (loop) screen.push_back(screen.front());
  const TextureSlot& place = *mainTexture();
  along_.clear();
  float length = 0;
  Vector3 previous = World(m, positions[0]);
  for (size_t i = 0; i < screen.size(); ++i) {
    const Vector3 w = World(m, positions[i % positions.size()]);
    length += glm::length(w - previous);
    previous = w;
    along_.push_back(length);
  }
  for (float& u : along_) {
    const float t = textureMode == LineTextureMode::Tile ? u : (length > 0 ? u / length : 0);
    u = t * place.scale.x + place.offset.x;
  }
  context.painter.StrokeTextured(image->texture, screen, along_, style, place.offset.y,
                                 place.offset.y + place.scale.y);
}

}  // namespace ink
