#pragma once
// LineRenderer: a polyline through world (or local) positions with a width and a colour that
// change from start to end. With a material that has a main texture, the texture runs along the
// line: stretched once over its length, or repeated per world unit (Tile); the material's
// _MainTex scale and offset apply along (x) and across (y) the line.
//
// With a glow (glowColor with some alpha and a glowWidth), the line is drawn untextured: a halo
// glowWidth across in glowColor, fading to nothing at its two edges, under the line itself (its
// core, in its widths and colours). With a pulseLength the halo pulses along the line: its alpha
// dips by pulseDepth every pulseLength world units, the dips running pulseSpeed world units a
// second from the first position towards the last.

#include <vector>

#include "platform/render/renderer.h"

namespace ink {

enum class LineTextureMode { Stretch, Tile };

class LineRenderer : public Renderer {
  INK_COMPONENT(LineRenderer, Renderer)

 public:
  std::vector<Vector3> positions{{0, 0, 0}, {1, 0, 0}};  // two or more to draw
  float startWidth = 0.1f, endWidth = 0.1f;              // world units
  Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 1};
  bool useWorldSpace = true;  // false: positions are in the object's local space
  bool loop = false;          // join the last position back to the first
  bool roundCaps = false;
  LineTextureMode textureMode = LineTextureMode::Stretch;
  Color glowColor{1, 1, 1, 0};  // no alpha: no glow
  float glowWidth = 0;          // world units, the halo's whole width
  float pulseLength = 0;        // world units from one dip to the next; 0: no pulse
  float pulseSpeed = 0;         // world units a second
  float pulseDepth = 0.5f;      // how much of the halo's alpha a dip takes, 0..1

  int positionCount() const { return int(positions.size()); }
  Vector3 GetPosition(int index) const;
  // Out of range: an error line naming the index, nothing changes.
  void SetPosition(int index, const Vector3& position);

  Bounds bounds() const override;
  void Draw(RenderContext& context) override;

 private:
  Vector3 World(const glm::mat4& toWorld, const Vector3& p) const {
    return useWorldSpace ? p : Vector3(toWorld * glm::vec4(p, 1));
  }
  static constexpr int kMaxGlowPieces = 256;  // pieces of the halo per segment, at most
  bool glows() const { return glowColor.a > 0 && glowWidth > 0; }
  // The halo under the screen points, `lengths` the world length up to each.
  void DrawGlow(RenderContext& context, float ppu, const Color& tint);
  // The halo's alpha factor at `distance` world units along the line.
  float PulseAt(float distance, float shift) const;

  std::vector<float> along_;  // reused texture coordinates, or world lengths along the line
};

}  // namespace ink
