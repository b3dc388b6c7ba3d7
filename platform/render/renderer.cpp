/*
 * Handles a renderer's choice between shared and own material, and its entry into and exit from
 * the render system.
 */
#include "platform/render/renderer.h"

#include "platform/core/engine.h"
#include "platform/render/render_system.h"

namespace ink {

void Renderer::SetSharedMaterial(std::shared_ptr<const Material> material) {
  shared_ = std::move(material);
  instance_.reset();
}

Material& Renderer::materialInstance() {
  // Without a shared material the copy starts from a default one, so the reference is always
  // valid.
  if (!instance_) instance_ = std::make_shared<Material>(shared_ ? *shared_ : Material{});
  return *instance_;
}

Color Renderer::materialColor() const {
  const Material* m = material();
  return m ? m->color() : Color(1, 1, 1, 1);
}

const TextureSlot* Renderer::mainTexture() const {
  const Material* m = material();
  const TextureSlot* slot = m ? m->mainTexture() : nullptr;
  return slot && !slot->texture.empty() ? slot : nullptr;
}

void Renderer::OnEnable() {
  if (RenderSystem* rs = engine().GetSystem<RenderSystem>()) rs->Add(*this);
}

void Renderer::OnDisable() {
  // Once removed from the list, the per-frame reset no longer reaches this renderer.
  visible_ = false;
  if (RenderSystem* rs = engine().GetSystem<RenderSystem>()) rs->Remove(*this);
}

}  // namespace ink
