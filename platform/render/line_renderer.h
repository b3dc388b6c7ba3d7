#pragma once
// LineRenderer: a polyline through world (or local) positions with a width and a colour that
// change from start to end. With a material that has a main texture, the texture runs along the
// line: stretched once over its length, or repeated per world unit (Tile); the material's
// _MainTex scale and offset apply along (x) and across (y) the line.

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
  std::vector<float> along_;  // reused texture coordinates
};

}  // namespace ink
