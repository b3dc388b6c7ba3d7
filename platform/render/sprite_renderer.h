#pragma once
// SpriteRenderer: a sprite (platform/data/assets.h) on a quad in the object's local plane, its
// world size the sprite's pixel size over its pixelsPerUnit, placed around its pivot. The
// colour tints, and so does the material's; the material's _MainTex scale and offset move the
// image on the quad (a scale above 1 repeats it). While shadows are on it casts a silhouette of
// itself as its drop shadow.

#include <array>
#include <memory>

#include "platform/render/renderer.h"

namespace ink {

struct Texture;

class SpriteRenderer : public Renderer {
  INK_COMPONENT(SpriteRenderer, Renderer)

 public:
  std::shared_ptr<const Sprite> sprite;
  Color color{1, 1, 1, 1};
  bool flipX = false;
  bool flipY = false;

  // The sprite's size in world units before the object's scale; zero without a sprite.
  Vector2 size() const { return sprite ? sprite->worldSize() : Vector2(0, 0); }

  Bounds bounds() const override;
  void Draw(RenderContext& context) override;

 private:
  void Corners(std::array<Vector3, 4>& out) const;
};

}  // namespace ink
