/*
 * Turns a list of positions into painter strokes. Draw moves the positions to screen pixels,
 * scales the widths to match and tints the colours by the lights, then takes one of two paths.
 * Halo, core or pulse select the flat path, which returns before the material's texture is looked
 * up; otherwise the line is textured, or plain without an image. Both paths share scratch buffers:
 * the context's screen points and along_, whose entries must match one for one when DrawPulsing or
 * StrokeTextured reads them.
 */
#include "platform/render/line_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/render_context.h"

namespace ink {

// Returns the position as stored, so in local space when useWorldSpace is false. A bad index logs
// an error and yields the zero vector, which looks the same as a real point at the origin.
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
  // Without points the min/max loop would leave an inside-out box, so the result is an empty box
  // at the object's origin.
  if (positions.empty()) return {Vector3(m[3]), Vector3(0)};
  Vector3 lo(1e30f), hi(-1e30f);
  for (const Vector3& p : positions) {
    const Vector3 w = World(m, p);
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  // Half the widest stroke. Halo and core widths count even when their colours have no alpha, so
  // the box may exceed what is drawn.
  const float margin = std::max({startWidth, endWidth, glowWidth, coreWidth}) * 0.5f;
  return Bounds::FromMinMax(lo - Vector3(margin), hi + Vector3(margin));
}

void LineRenderer::Draw(RenderContext& context) {
  if (positions.size() < 2) return;
  const glm::mat4 m = transform().localToWorldMatrix();
  const Bounds b = bounds();
  // One scale serves the whole line, measured at the centre of its bounds: at 50 pixels per unit a
  // width of 0.1 becomes 5 pixels.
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

  // Drawing order is stacking order: halo, then the line, then the core.
  const bool halo = glowColor.a > 0 && glowWidth > 0, core = coreColor.a > 0 && coreWidth > 0;
  if (halo || core || pulses()) {
    if (halo) {
      const Color c = MultiplyColor(glowColor, tint);
      context.painter.Stroke(screen, {glowWidth * ppu, glowWidth * ppu, c, c, loop, roundCaps});
    }
    if (pulses()) {
      along_.clear();
      float length = 0;
      // A loop needs one more length for its closing segment: four positions give five entries,
      // the last adding the way from positions[3] back to positions[0].
      const size_t count = positions.size() + (loop ? 1 : 0);
      for (size_t i = 0; i < count; ++i) {
        if (i > 0)
          length +=
              glm::length(World(m, positions[i % positions.size()]) - World(m, positions[i - 1]));
        along_.push_back(length);
      }
      // DrawPulsing walks plain point pairs, so the closing point is added just for it; the core's
      // stroke closes itself through its loop flag.
      if (loop) screen.push_back(screen.front());
      DrawPulsing(context, style);
      if (loop) screen.pop_back();
    } else {
      context.painter.Stroke(screen, style);
    }
    if (core) {
      const Color c = MultiplyColor(coreColor, tint);
      context.painter.Stroke(screen, {coreWidth * ppu, coreWidth * ppu, c, c, loop, roundCaps});
    }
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
    // With a length of 4 and scale.x of 2, Tile ends at u = 8 (eight repeats) and Stretch at u = 2
    // (two). A zero length gives 0 instead of a division by zero.
    const float t = textureMode == LineTextureMode::Tile ? u : (length > 0 ? u / length : 0);
    u = t * place.scale.x + place.offset.x;
  }
  // StrokeTextured clamps the range across to 0..1, so the image repeats only along the line.
  context.painter.StrokeTextured(image->texture, screen, along_, style, place.offset.y,
                                 place.offset.y + place.scale.y);
}

// The line in pieces between its peaks and narrows, each piece a stroke whose width goes from
// the one to the other, in the line's colours where the piece lies along it.
void LineRenderer::DrawPulsing(RenderContext& context, const StrokeStyle& style) {
  const std::vector<Vector2>& screen = context.screenPoints;
  const float total = along_.back();
  // Half a pulse, from a peak to the next narrow. It is a divisor below, so callers must check
  // pulses() first.
  const float step = pulseLength * 0.5f;
  // Where the first peak lies this frame, within one pulse of the line's start.
  const float shift = float(std::fmod(double(pulseSpeed) * time().time(), double(pulseLength)));
  auto widthAt = [&](float distance) {
    const float t = total > 0 ? distance / total : 0;
    return (style.startWidth + (style.endWidth - style.startWidth) * t) * PulseAt(distance, shift);
  };
  auto colorAt = [&](float distance) {
    return Lerp(style.startColor, style.endColor, total > 0 ? distance / total : 0);
  };
  for (size_t i = 0; i + 1 < screen.size(); ++i) {
    const float from = along_[i], to = along_[i + 1];
    const Vector2 a = screen[i], b = screen[i + 1];
    // The peaks and narrows between the two points lie at shift + k * step.
    float at = from;
    // The first boundary strictly past `from`, so no piece starts out empty. With step 1, shift
    // 0.5 and a segment from 0 to 2, next starts at 0.5 and the pieces are 0 to 0.5, 0.5 to 1.5
    // and 1.5 to 2.
    float next = shift + step * std::floor((from - shift) / step + 1);
    for (int pieces = 0; pieces < kMaxPulsePieces; ++pieces) {
      const float end = std::min(next, to);
      // Points that coincide in the world would divide by zero here; they give one piece covering
      // the whole segment.
      const float s0 = to > from ? (at - from) / (to - from) : 0;
      const float s1 = to > from ? (end - from) / (to - from) : 1;
      const Vector2 piece[2] = {a + (b - a) * s0, a + (b - a) * s1};
      // Pieces are open and uncapped, so roundCaps does not affect a pulsing line's body.
      context.painter.Stroke(piece,
                             {widthAt(at), widthAt(end), colorAt(at), colorAt(end), false, false});
      if (end >= to) break;
      at = end;
      next += step;
    }
  }
}

// A cosine between 1 on a peak and 1 - pulseDepth half way between. With pulseLength 2, pulseDepth
// 0.5 and shift 0, distances 0, 0.5 and 1 give 1, 0.75 and 0.5.
float LineRenderer::PulseAt(float distance, float shift) const {
  if (!(pulseLength > 0)) return 1;
  const float phase = (distance - shift) / pulseLength;
  const float wave = 0.5f + 0.5f * std::cos(2 * float(M_PI) * phase);  // 1 on a peak
  return 1 - std::clamp(pulseDepth, 0.0f, 1.0f) * (1 - wave);
}

}  // namespace ink
