#include "platform/render/line_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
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

  if (glows()) {
    along_.clear();
    float length = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
      if (i > 0) length += glm::length(World(m, positions[i]) - World(m, positions[i - 1]));
      along_.push_back(length);
    }
    DrawGlow(context, ppu, tint);
    context.painter.Stroke(screen, style);
    return;
  }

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

// The halo in pieces between the pulse's peaks and dips, each piece a stroke as wide as the halo
// whose alpha falls from the middle to nothing at the edges (its feather is half its width): the
// halo is drawn untextured, fading, and its alpha only changes along it where the pulse does.
void LineRenderer::DrawGlow(RenderContext& context, float ppu, const Color& tint) {
  const std::vector<Vector2>& screen = context.screenPoints;
  const float half = glowWidth * ppu * 0.5f;
  const Color color = MultiplyColor(glowColor, tint);
  const bool pulses = pulseLength > 0 && pulseDepth > 0;
  const float step = pulses ? pulseLength * 0.5f : 0;
  // Where the first peak lies this frame, within one step of the line's start.
  const float shift =
      pulses ? float(std::fmod(double(pulseSpeed) * time().time(), double(pulseLength))) : 0;
  auto colorAt = [&](float distance) {
    Color c = color;
    c.a *= PulseAt(distance, shift);
    return c;
  };
  for (size_t i = 0; i + 1 < screen.size(); ++i) {
    const float from = along_[i], to = along_[i + 1];
    const Vector2 a = screen[i], b = screen[i + 1];
    // The peaks and dips between the two points, at shift + k * step.
    float at = from;
    float next = pulses ? shift + step * std::floor((from - shift) / step + 1) : to;
    for (int pieces = 0; pieces < kMaxGlowPieces; ++pieces) {
      const float end = std::min(next, to);
      const float s0 = to > from ? (at - from) / (to - from) : 0;
      const float s1 = to > from ? (end - from) / (to - from) : 1;
      const Vector2 piece[2] = {a + (b - a) * s0, a + (b - a) * s1};
      context.painter.Stroke(piece, {half, half, colorAt(at), colorAt(end), false, false}, half);
      if (end >= to) break;
      at = end;
      next += step;
    }
  }
}

float LineRenderer::PulseAt(float distance, float shift) const {
  if (!(pulseLength > 0)) return 1;
  const float phase = (distance - shift) / pulseLength;
  const float wave = 0.5f + 0.5f * std::cos(2 * float(M_PI) * phase);  // 1 on a peak
  return 1 - std::clamp(pulseDepth, 0.0f, 1.0f) * (1 - wave);
}

}  // namespace ink
