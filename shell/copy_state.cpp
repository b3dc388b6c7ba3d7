/*
 * Pushes one kind of state from a source to a target in each component, through references that
 * may be empty, so every copy checks what it needs and does nothing when an end is missing.
 * CopyActive acts on lifecycle calls, while the other three poll in Update and so overwrite
 * changes other code makes to the target.
 */
#include "shell/copy_state.h"

#include "platform/core/transform.h"
#include "platform/data/reflect.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_sprite.h"

namespace inkpaw {

INK_REFLECT(CopyActive) {
  type.Field("copyObject", &CopyActive::copyObject);
}

void CopyActive::Copy() {
  // activeSelf is the object's own flag, so disabling just this component on an active object
  // still sets copyObject active.
  if (ink::GameObject* o = copyObject.get()) o->SetActive(gameObject().activeSelf());
}

INK_REFLECT(CopyLabel) {
  type.Field("labelFrom", &CopyLabel::labelFrom);
  type.Field("labelTo", &CopyLabel::labelTo);
}

void CopyLabel::Update() {
  ink::Label* from = labelFrom.get();
  ink::Label* to = labelTo.get();
  // Comparing first means SetText runs only on a real change, not every frame.
  if (from && to && from->text != to->text) to->SetText(from->text);
}

INK_REFLECT(CopyColor) {
  type.Field("spriteRenderer", &CopyColor::spriteRenderer);
  type.Field("uiSprite", &CopyColor::uiSprite);
}

void CopyColor::Update() {
  const ink::SpriteRenderer* from = spriteRenderer.get();
  ink::UISprite* to = uiSprite.get();
  if (!from || !to) return;
  const ink::Color& a = from->color;
  const ink::Color& b = to->color;
  const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  // The squared distance needs no root; the limit equals a distance of 0.00001. One channel off by
  // 0.001 gives 1e-6 and is copied, off by 0.000001 gives 1e-12 and is ignored.
  if (dr * dr + dg * dg + db * db + da * da >= 1e-10f) to->color = a;
}

INK_REFLECT(CopyTransform) {
  type.Field("targetFrom", &CopyTransform::targetFrom);
  type.Field("targetTo", &CopyTransform::targetTo);
  type.Field("isCopy_global_position", &CopyTransform::isCopy_global_position);
  type.Field("isCopy_global_rotation", &CopyTransform::isCopy_global_rotation);
  type.Field("isCopy_local_position", &CopyTransform::isCopy_local_position);
  type.Field("isCopy_local_rotation", &CopyTransform::isCopy_local_rotation);
  type.Field("isCopy_local_scale", &CopyTransform::isCopy_local_scale);
}

void CopyTransform::Start() {
  // The default is filled in only here; a target lost later makes Update return early.
  if (!targetTo) targetTo = &gameObject();
}

void CopyTransform::Update() {
  ink::GameObject* from = targetFrom.get();
  ink::GameObject* to = targetTo.get();
  if (!from || !to) return;
  const ink::Transform& f = from->transform();
  ink::Transform& t = to->transform();
  // Local values are written after world ones, so with both position flags set the local position
  // is the one that stands.
  if (isCopy_global_position) t.SetPosition(f.position());
  if (isCopy_global_rotation) t.SetRotation(f.rotation());
  if (isCopy_local_position) t.SetLocalPosition(f.localPosition());
  if (isCopy_local_rotation) t.SetLocalRotation(f.localRotation());
  if (isCopy_local_scale) t.SetLocalScale(f.localScale());
}

}  // namespace inkpaw
