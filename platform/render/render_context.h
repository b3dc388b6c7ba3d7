#pragma once
// RenderContext: what a renderer gets to draw with for one camera: the camera's projection, the
// painter, the texture and text caches, the drop-shadow settings of this frame, the lights and
// scratch lists that are reused from renderer to renderer.

#include <vector>

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/painter.h"
#include "platform/render/renderer.h"
#include "platform/render/text.h"
#include "platform/render/texture_cache.h"

namespace ink {

struct ShadowStyle {
  Vector2 offset{0.05f, -0.08f};  // world units, down and to the right unless a light turns it
  float softness = 0.14f;         // world units over which the shadow's edge fades
  Color color = Color::FromHex(0x2E224A3A);  // a translucent violet grey
};

struct RenderContext {
  const Camera& camera;
  const Projection& projection;
  Painter& painter;
  TextureCache& textures;
  TextDrawer& text;
  const std::vector<Light*>& lights;
  bool shadows;        // drop shadows are drawn this frame
  ShadowStyle shadow;  // offset already turned along the shadow-casting light
  std::vector<Vector2>& localPoints;
  std::vector<Vector2>& screenPoints;

  Vector2 ToScreen(const Vector3& world) const {
    const Vector3 s = projection.WorldToScreen(world);
    return {s.x, s.y};
  }
  float PixelsPerUnit(const Vector3& world) const {
    return projection.PixelsPerUnit(projection.WorldToCamera(world).z);
  }
  // The light tint at a world point (white without lights); see light.h.
  Color LightTint(const Vector3& at) const;
  // The image of a renderer's material's _MainTex; null when it has none or it cannot load.
  const Texture* MainTexture(const Renderer& renderer) const;
};

}  // namespace ink
