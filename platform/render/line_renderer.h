#pragma once
// LineRenderer: a polyline through world (or local) positions with a width and a colour that
// change from start to end. With a material that has a main texture, the texture runs along the
// line: stretched once over its length, or repeated per world unit (Tile); the material's
// _MainTex scale and offset apply along (x) and across (y) the line.
//
// Untextured, a line may have a halo under it (glowColor, glowWidth across, flat and
// translucent) and a core over its middle (coreColor, coreWidth across), and it may pulse: with
// a pulseLength its width swells to full at peaks pulseLength world units apart and narrows by
// pulseDepth half way between, the peaks running pulseSpeed world units a second from the first
// position towards the last. All three are flat colours, the cheapest pixels to draw.

#include <vector>

#include "platform/render/renderer.h"

namespace ink {

struct StrokeStyle;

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
  Color glowColor{1, 1, 1, 0};  // no alpha: no halo
  float glowWidth = 0;          // world units, the halo's whole width
  Color coreColor{1, 1, 1, 0};  // no alpha: no core
  float coreWidth = 0;          // world units
  float pulseLength = 0;        // world units from one peak to the next; 0: no pulse
  float pulseSpeed = 0;         // world units a second
  float pulseDepth = 0.5f;      // how much of the width a line loses half way between peaks, 0..1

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
  static constexpr int kMaxPulsePieces = 256;  // pieces of a pulsing line per segment, at most
  bool pulses() const { return pulseLength > 0 && pulseDepth > 0; }
  // The line between peaks and narrows, from the screen points and the world length up to each
  // (along_).
  void DrawPulsing(RenderContext& context, const StrokeStyle& style);
  // The width factor at `distance` world units along the line, the first peak at `shift`.
  float PulseAt(float distance, float shift) const;

  std::vector<float> along_;  // reused texture coordinates, or world lengths along the line
};

}  // namespace ink
