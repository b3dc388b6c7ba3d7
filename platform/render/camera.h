#pragma once
// Camera: looks along its object's forward (+z) with x right and y up on screen. Perspective by
// default (vertical field of view in degrees), or orthographic with orthographicSize the half
// height of the view in world units. The aspect follows the display.
//
// Screen points are pixels with the origin at the bottom-left corner; their z is the depth in
// world units in front of the camera (along its forward). Viewport points are the same in
// [0, 1]. Cameras draw in order of depth, the lowest first.

#include <cstdint>
#include <string_view>

#include <glm/mat3x3.hpp>

#include "platform/core/component.h"
#include "platform/render/display.h"
#include "platform/render/geometry.h"

namespace ink {

enum class CameraClearFlags {
  SolidColor,  // fill the screen with the background colour first
  DepthOnly,   // keep what earlier cameras drew (drawing is sorted, there is no depth buffer)
  Nothing,     // keep what earlier cameras drew
};

// One camera's mapping between world and screen for one frame size.
struct Projection {
  Vector3 eye{0, 0, 0};
  glm::mat3 toCamera{1.0f};    // world direction to camera axes
  glm::mat3 fromCamera{1.0f};  // and back
  bool orthographic = false;
  float tanHalfFov = 0.57735f;
  float orthographicSize = 5;
  float nearClip = 0.3f, farClip = 1000;
  PixelSize size{1, 1};

  float aspect() const { return float(size.width) / float(size.height); }
  // Half the height of what is seen at `depth` in front of the camera, in world units.
  float HalfHeightAt(float depth) const;
  float PixelsPerUnit(float depth) const { return float(size.height) / (2 * HalfHeightAt(depth)); }
  Vector3 WorldToCamera(const Vector3& world) const { return toCamera * (world - eye); }
  Vector3 CameraToScreen(const Vector3& local) const;
  Vector3 WorldToScreen(const Vector3& world) const { return CameraToScreen(WorldToCamera(world)); }
  Vector3 ScreenToWorld(const Vector3& screen) const;
};

class Camera : public Component {
  INK_COMPONENT(Camera, Component)

 public:
  static constexpr std::string_view kMainCameraTag = "MainCamera";
  // The size cameras assume when no display draws them (phone portrait).
  static constexpr PixelSize kDefaultScreen{540, 960};

  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0;
  Color backgroundColor = Color::FromHex(0xF3EEE6FF);  // soft warm paper
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  uint32_t cullingMask = 0xFFFFFFFFu;  // layers drawn: bit n for layer n
  bool orthographic = false;
  float orthographicSize = 5;

  // The enabled camera tagged "MainCamera" of an active object (the lowest depth if several).
  static Camera* Main(const Engine& engine);

  PixelSize pixelSize() const;
  float aspect() const;
  Projection projection() const;

  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  // The ray from the near plane through a screen point (pixels, origin bottom-left).
  Ray ScreenPointToRay(const Vector2& screen) const;
  Ray ViewportPointToRay(const Vector2& viewport) const;
  // Whether `layer` is drawn by this camera.
  bool Sees(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u; }

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace ink
