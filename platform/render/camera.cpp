/*
 * Converts points between world, screen and viewport, and finds the main camera.
 * Camera::projection() takes a snapshot of the transform, lens fields and frame size, and the
 * point and ray methods work through it. World points are turned into camera axes, then scaled by
 * the visible extent at their depth; ScreenToWorld runs the same steps backwards. A camera is
 * registered with the RenderSystem, if there is one, while it is enabled.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/engine.h"
#include "platform/render/render_system.h"

namespace ink {

// ---- projection --------------------------------------------------------------------------

float Projection::HalfHeightAt(float depth) const {
  if (orthographic) return orthographicSize;
  // Depths next to 0 are replaced to keep CameraToScreen from dividing by 0. Negative depths stay
  // negative, so a point behind the camera comes out mirrored, with its z telling it apart.
  const float d = std::abs(depth) < 1e-6f ? 1e-6f : depth;
  return d * tanHalfFov;
}

Vector3 Projection::CameraToScreen(const Vector3& c) const {
  // With a 540 by 960 frame and orthographicSize 5, hh is 5 and hw 2.8125, so camera point (0, 5)
  // lands on pixel (270, 960).
  const float hh = HalfHeightAt(c.z);
  const float hw = hh * aspect();
  return {(0.5f + c.x / (2 * hw)) * float(size.width), (0.5f + c.y / (2 * hh)) * float(size.height),
          c.z};
}

Vector3 Projection::ScreenToWorld(const Vector3& s) const {
  const float hh = HalfHeightAt(s.z);
  const float hw = hh * aspect();
  const Vector3 c((s.x / float(size.width) - 0.5f) * 2 * hw,
                  (s.y / float(size.height) - 0.5f) * 2 * hh, s.z);
  return eye + fromCamera * c;
}

// ---- camera ------------------------------------------------------------------------------

Camera* Camera::Main(const Engine& engine) {
  // An existing RenderSystem has the last word, even when it returns null; the search below is for
  // engines without one.
  if (const RenderSystem* rs = engine.GetSystem<RenderSystem>()) return rs->mainCamera();
  Camera* best = nullptr;
  for (Camera* c : engine.FindObjectsOfType<Camera>())
    if (c->isActiveAndEnabled() && c->gameObject().CompareTag(kMainCameraTag) &&
        (!best || c->depth < best->depth))
      best = c;
  return best;
}

PixelSize Camera::pixelSize() const {
  if (const RenderSystem* rs = engine().GetSystem<RenderSystem>()) {
    const PixelSize px = rs->screenSize();
    if (px.width > 0 && px.height > 0) return px;
  }
  return kDefaultScreen;
}

float Camera::aspect() const {
  const PixelSize px = pixelSize();
  return float(px.width) / float(px.height);
}

Projection Camera::projection() const {
  Projection p;
  const Transform& t = transform();
  p.eye = t.position();
  p.fromCamera = glm::mat3_cast(t.rotation());
  // A rotation's inverse is its transpose.
  p.toCamera = glm::transpose(p.fromCamera);
  p.orthographic = orthographic;
  // The clamp keeps the half angle above 0 and below 90 degrees, where the tangent is finite and
  // positive; 60 gives about 0.577.
  p.tanHalfFov = std::tan(std::clamp(fieldOfView, 0.01f, 179.0f) * 0.5f * kDeg2Rad);
  p.orthographicSize = std::max(orthographicSize, 1e-4f);
  p.nearClip = nearClipPlane;
  p.farClip = farClipPlane;
  p.size = pixelSize();
  return p;
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  return projection().WorldToScreen(world);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  return projection().ScreenToWorld(screen);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const Projection p = projection();
  const Vector3 s = p.WorldToScreen(world);
  return {s.x / float(p.size.width), s.y / float(p.size.height), s.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
  const Projection p = projection();
  return p.ScreenToWorld({v.x * float(p.size.width), v.y * float(p.size.height), v.z});
}

Ray Camera::ScreenPointToRay(const Vector2& screen) const {
  const Projection p = projection();
  const Vector3 onNear = p.ScreenToWorld({screen.x, screen.y, nearClipPlane});
  // Orthographic rays run parallel along forward; perspective rays fan out from the eye, which
  // needs nearClipPlane above 0 for onNear to lie ahead of it.
  if (orthographic) return {onNear, glm::normalize(p.fromCamera * Vector3(0, 0, 1))};
  return {onNear, glm::normalize(onNear - p.eye)};
}

Ray Camera::ViewportPointToRay(const Vector2& v) const {
  const PixelSize px = pixelSize();
  return ScreenPointToRay({v.x * float(px.width), v.y * float(px.height)});
}

void Camera::OnEnable() {
  if (RenderSystem* rs = engine().GetSystem<RenderSystem>()) rs->Add(*this);
}

void Camera::OnDisable() {
  if (RenderSystem* rs = engine().GetSystem<RenderSystem>()) rs->Remove(*this);
}

}  // namespace ink
