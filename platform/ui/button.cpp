/*
 * Turns pointer events into a button's look, scale and callbacks. The handlers set the down,
 * dragged and over flags, and ApplyState derives tint, pressed look and sprite from them. Update
 * reapplies that each frame and eases the scale, so direct changes to the public fields show up
 * too.
 */
#include "platform/ui/button.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/data/reflect.h"
#include "platform/ui/ui_sprite.h"

namespace ink {
namespace {

constexpr float kDisabledGrey = 0.85f;
constexpr float kScaleRate = 30;  // how fast the press scale follows, per second

}  // namespace

// The press scale multiplies this value, so an object authored at scale 2 shrinks to 1.86 at the
// default 0.93.
void Button::Awake() {
  baseScale_ = transform().localScale();
}

// The widget set in data, or the object's own (looked up late: code may add it after the button).
Widget* Button::Target() {
  if (!target.assigned()) target = GetComponent<Widget>();
  return target.get();
}

void Button::OnEnable() {
  ApplyState();
}

// Clears the pointer flags so the button does not come back looking held, and snaps the scale,
// since easing depends on Update.
void Button::OnDisable() {
  down_ = dragged_ = over_ = false;
  if (Widget* w = Target()) {
    w->SetStateTint({1, 1, 1, 1});
    w->SetPressedLook(false);
  }
  transform().SetLocalScale(baseScale_);
}

void Button::SetIsEnabled(bool on) {
  isEnabled = on;
  ApplyState();
}

void Button::ApplyState() {
  Widget* w = Target();
  if (!w) return;
  const bool held = isEnabled && isPressed();
  if (!isEnabled) {
    w->SetStateTint(disabledColor, kDisabledGrey);
  } else if (held) {
    w->SetStateTint(pressed);
  } else if (over_) {
    w->SetStateTint(hover);
  } else {
    w->SetStateTint({1, 1, 1, 1});
  }
  w->SetPressedLook(held);

  auto* sprite = dynamic_cast<UISprite*>(w);
  if (!sprite || (!hoverSprite && !pressedSprite && !disabledSprite)) return;
  // The normal sprite is captured once, before the first swap; a sprite set on the widget later is
  // overwritten by the next ApplyState.
  if (!spriteKnown_) {
    normalSprite_ = sprite->sprite;
    spriteKnown_ = true;
  }
  const std::shared_ptr<const Sprite>& state = !isEnabled ? disabledSprite
                                               : held     ? pressedSprite
                                               : over_    ? hoverSprite
                                                          : normalSprite_;
  // A state without its own sprite shows the normal one.
  sprite->sprite = state ? state : normalSprite_;
}

void Button::Update() {
  if (!Target()) {
    if (!reportedNoTarget_)
      Log::Error("Button on \"" + gameObject().Path() + "\" has no widget to press");
    reportedNoTarget_ = true;
    return;
  }
  ApplyState();
  const float goal = isEnabled && isPressed() ? pressScale : 1;
  const Vector3 want = baseScale_ * goal;
  const Vector3 now = transform().localScale();
  // Exponential easing keeps the speed independent of frame rate: at 1/60 s, k is about 0.39.
  // Unscaled time is unaffected by time scaling.
  const float k = 1 - std::exp(-kScaleRate * time().unscaledDeltaTime());
  const Vector3 next = glm::distance(now, want) < 1e-3f ? want : now + (want - now) * k;
  transform().SetLocalScale(next);
}

void Button::OnUIHover(bool over) {
  over_ = over;
  ApplyState();
}

void Button::OnUIPress(bool down) {
  down_ = down;
  // The release ends the drag, so the next press starts fresh.
  if (!down) dragged_ = false;
  ApplyState();
  if (isEnabled) OnPress.Invoke(down);
}

// From here until release isPressed is false, so the button looks released while the pointer is
// still down.
void Button::OnUIDragStart() {
  dragged_ = true;
  ApplyState();
}

void Button::OnUIClick() {
  if (!isEnabled) return;
  onClick.Invoke();
  OnClick.Invoke();
}

// These strings are the names the fields and the method are registered under, separate from the
// C++ identifiers.
INK_REFLECT(Button) {
  type.Field("isEnabled", &Button::isEnabled);
  type.Field("target", &Button::target);
  type.Field("hover", &Button::hover);
  type.Field("pressed", &Button::pressed);
  type.Field("disabledColor", &Button::disabledColor);
  type.Field("hoverSprite", &Button::hoverSprite);
  type.Field("pressedSprite", &Button::pressedSprite);
  type.Field("disabledSprite", &Button::disabledSprite);
  type.Field("pressScale", &Button::pressScale);
  type.Field("onClick", &Button::onClick);
  type.Method("SetIsEnabled", &Button::SetIsEnabled);
}

}  // namespace ink
