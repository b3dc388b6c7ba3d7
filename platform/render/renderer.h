#pragma once
// Renderer: the base of every component that draws in the world. It carries the draw order
// within equal depth (sortingOrder), the material, the world bounds used for culling, and
// whether some camera drew it in the last frame.
//
// Materials (platform/data/assets.h) are shared: renderers holding the same one draw alike.
// materialInstance() gives this renderer a copy of its own, so its colour or its _MainTex scale
// and offset can change without touching the shared material or the other renderers.

#include <memory>

#include "platform/core/component.h"
#include "platform/data/assets.h"
#include "platform/render/geometry.h"

namespace ink {

class RenderContext;

class Renderer : public Component {
  INK_COMPONENT(Renderer, Component)

 public:
  int sortingOrder = 0;     // higher draws later (on top) among renderers at the same depth
  bool castShadows = true;  // the soft drop shadow, while shadows are on

  const std::shared_ptr<const Material>& sharedMaterial() const { return shared_; }
  // Uses `material` as it is, shared; a copy made by materialInstance() is let go.
  void SetSharedMaterial(std::shared_ptr<const Material> material);
  // This renderer's own copy, made from the shared material on the first call.
  Material& materialInstance();
  bool hasMaterialInstance() const { return instance_ != nullptr; }
  // What is drawn with: the own copy, else the shared one; null when there is none.
  const Material* material() const { return instance_ ? instance_.get() : shared_.get(); }
  // The material's "_Color"; white without a material.
  Color materialColor() const;
  // The material's "_MainTex" (image and placement); null when it has none.
  const TextureSlot* mainTexture() const;

  // Where it draws, in world space.
  virtual Bounds bounds() const = 0;
  // Drawn by at least one camera in the last frame.
  bool isVisible() const { return visible_; }

  // Draws for the camera of `context`; called by the render system in sorted order.
  virtual void Draw(RenderContext& context) = 0;

  // Subclasses that override these call them too: they enter and leave the render system.
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  std::shared_ptr<const Material> shared_;
  std::shared_ptr<Material> instance_;
  bool visible_ = false;
};

}  // namespace ink
