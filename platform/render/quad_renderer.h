#pragma once
// QuadRenderer: a flat quad of `size` world units around the object's origin, in its local
// plane, painted with its material's _MainTex (scale and offset included) and tinted by `color`
// and the material's _Color. The picture belongs to the material, so changing the material's
// texture changes what every quad drawing with it shows (backgrounds, boards, posters).

#include <array>

#include "platform/render/renderer.h"

namespace ink {

class QuadRenderer : public Renderer {
  INK_COMPONENT(QuadRenderer, Renderer)

 public:
  Vector2 size{1, 1};
  Color color{1, 1, 1, 1};

  Bounds bounds() const override;
  void Draw(RenderContext& context) override;

 private:
  void Corners(std::array<Vector3, 4>& out) const;
};

}  // namespace ink
