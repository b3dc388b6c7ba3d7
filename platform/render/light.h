#pragma once
// Light: a gentle tint and the direction of the drop shadows. The look is flat, so lights do not
// shade; they only colour:
//   - a renderer's colour is multiplied by mix(white, L, 0.3), where L sums the directional
//     lights (colour x intensity) and the point lights within range (colour x intensity x
//     (1 - distance / range)^2). With no light at all nothing is tinted.
//   - drop shadows fall along the first enabled directional light that has shadows on (its
//     forward, seen on screen); when there are lights but none has shadows on, no drop shadows.

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace ink {

enum class LightType { Directional, Point };

class Light : public Component {
  INK_COMPONENT(Light, Component)

 public:
  static constexpr float kInfluence = 0.3f;

  LightType type = LightType::Directional;
  Color color{1, 1, 1, 1};
  float intensity = 1;
  float range = 10;     // point lights, world units
  bool shadows = true;  // drop shadows follow this light

  // What this light adds at a world point (before the mix with white).
  Vector3 Contribution(const Vector3& at) const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace ink
