/*
 * Computes how much light reaches a point and keeps the light registered with the RenderSystem, if
 * there is one, while it is enabled.
 */
#include "platform/render/light.h"

#include "platform/core/engine.h"
#include "platform/render/render_system.h"

namespace ink {

Vector3 Light::Contribution(const Vector3& at) const {
  const Vector3 c = Vector3(color.r, color.g, color.b) * intensity;
  if (type == LightType::Directional) return c;
  // Also keeps the distance below from being divided by 0.
  if (range <= 0) return Vector3(0);
  const float d = glm::length(at - transform().position()) / range;
  if (d >= 1) return Vector3(0);
  // Squared fade towards the range: at distance 5 of range 10, a quarter of the colour is left.
  return c * (1 - d) * (1 - d);
}

void Light::OnEnable() {
  if (RenderSystem* rs = engine().GetSystem<RenderSystem>()) rs->Add(*this);
}

void Light::OnDisable() {
  if (RenderSystem* rs = engine().GetSystem<RenderSystem>()) rs->Remove(*this);
}

}  // namespace ink
