/*
 * Gives each kind of tween its value: where it is read, how the ends are mixed and where the
 * result is written. Tweener eases the factor and calls OnUpdate, which mixes from and to and
 * hands the result to SetValue. Each Begin goes through Tweener::Begin, which restarts the
 * object's tween of that type and then runs the lambda to set the ends, taking the current value
 * as the start. The tint and fill tweens look their target up anew at each read and write instead
 * of keeping a pointer.
 */
#include "platform/anim/tweens.h"

#include <algorithm>

#include "platform/anim/tint_target.h"
#include "platform/data/reflect.h"

namespace ink {
namespace {

// Ends the sentence that WarnNoTarget logs, after "has nothing to drive:".
constexpr std::string_view kNoTint = "no component with a tint (a renderer or a widget)";
constexpr std::string_view kNoFill = "no component with a fill amount (a filled image or bar)";

}  // namespace

// ---- TweenPosition ------------------------------------------------------------------------

Vector3 TweenPosition::value() const {
  return worldSpace ? transform().position() : transform().localPosition();
}

void TweenPosition::SetValue(const Vector3& position) {
  if (worldSpace) {
    transform().SetPosition(position);
  } else {
    transform().SetLocalPosition(position);
  }
}

void TweenPosition::OnUpdate(float t, bool) {
  // A curve may push t past 1, and mix then extrapolates: from 0 to 10 at t = 1.1 gives 11.
  SetValue(glm::mix(from, to, t));
}

TweenPosition& TweenPosition::Begin(GameObject& object, float duration, const Vector3& position,
                                    bool worldSpace) {
  return Tweener::Begin<TweenPosition>(object, duration, [&](TweenPosition& tween) {
    // Must come before value(), which reads it. A reused tween could otherwise take its start in
    // the space of its previous run.
    tween.worldSpace = worldSpace;
    tween.from = tween.value();
    tween.to = position;
  });
}

// ---- TweenRotation ------------------------------------------------------------------------

Vector3 TweenRotation::value() const {
  return transform().localEulerAngles();
}

void TweenRotation::SetValue(const Vector3& eulerDegrees) {
  transform().SetLocalEulerAngles(eulerDegrees);
}

void TweenRotation::OnUpdate(float t, bool) {
  // Mixes each angle as a plain number, not along the shortest turn: 350 to 10 passes through 180
  // at t = 0.5.
  SetValue(glm::mix(from, to, t));
}

TweenRotation& TweenRotation::Begin(GameObject& object, float duration,
                                    const Vector3& eulerDegrees) {
  return Tweener::Begin<TweenRotation>(object, duration, [&](TweenRotation& tween) {
    // The start is whatever angles the transform reports, so they decide which way round the
    // object turns.
    tween.from = tween.value();
    tween.to = eulerDegrees;
  });
}

// ---- TweenScale ---------------------------------------------------------------------------

Vector3 TweenScale::value() const {
  return transform().localScale();
}

void TweenScale::SetValue(const Vector3& scale) {
  transform().SetLocalScale(scale);
}

void TweenScale::OnUpdate(float t, bool) {
  SetValue(glm::mix(from, to, t));
}

TweenScale& TweenScale::Begin(GameObject& object, float duration, const Vector3& scale) {
  return Tweener::Begin<TweenScale>(object, duration, [&](TweenScale& tween) {
    tween.from = tween.value();
    tween.to = scale;
  });
}

// ---- TweenAlpha ---------------------------------------------------------------------------

TintTarget* TweenAlpha::Target() {
  // Used for writing only, so a missing target is logged when the tween tries to drive it, while
  // value() stays silent.
  TintTarget* target = FindTintTarget(gameObject());
  if (!target) WarnNoTarget(kNoTint);
  return target;
}

float TweenAlpha::value() const {
  const TintTarget* target = FindTintTarget(gameObject());
  // Without a target the alpha reads as 1, fully opaque.
  return target ? target->tint().a : 1;
}

void TweenAlpha::SetValue(float alpha) {
  if (TintTarget* target = Target()) {
    // Reads the whole colour back first so that red, green and blue keep what others have set.
    Color c = target->tint();
    c.a = alpha;
    target->SetTint(c);
  }
}

void TweenAlpha::OnUpdate(float t, bool) {
  SetValue(from + (to - from) * t);
}

TweenAlpha& TweenAlpha::Begin(GameObject& object, float duration, float alpha) {
  return Tweener::Begin<TweenAlpha>(object, duration, [&](TweenAlpha& tween) {
    tween.from = tween.value();
    tween.to = alpha;
  });
}

// ---- TweenColor ---------------------------------------------------------------------------

TintTarget* TweenColor::Target() {
  TintTarget* target = FindTintTarget(gameObject());
  if (!target) WarnNoTarget(kNoTint);
  return target;
}

Color TweenColor::value() const {
  const TintTarget* target = FindTintTarget(gameObject());
  return target ? target->tint() : Color();
}

void TweenColor::SetValue(const Color& color) {
  // Writes alpha along with the colour, so if a TweenAlpha runs on the same target, whichever
  // updates last sets the alpha.
  if (TintTarget* target = Target()) target->SetTint(color);
}

void TweenColor::OnUpdate(float t, bool) {
  SetValue(Lerp(from, to, t));
}

TweenColor& TweenColor::Begin(GameObject& object, float duration, const Color& color) {
  return Tweener::Begin<TweenColor>(object, duration, [&](TweenColor& tween) {
    tween.from = tween.value();
    tween.to = color;
  });
}

// ---- TweenFill ----------------------------------------------------------------------------

FillTarget* TweenFill::Target() {
  FillTarget* target = FindFillTarget(gameObject());
  if (!target) WarnNoTarget(kNoFill);
  return target;
}

float TweenFill::value() const {
  const FillTarget* target = FindFillTarget(gameObject());
  return target ? target->fillAmount() : 1;
}

void TweenFill::SetValue(float amount) {
  // Clamped because a fill amount is 0..1 while the curve may overshoot: 1.1 is written as 1.
  if (FillTarget* target = Target()) target->SetFillAmount(std::clamp(amount, 0.0f, 1.0f));
}

void TweenFill::OnUpdate(float t, bool) {
  SetValue(from + (to - from) * t);
}

TweenFill& TweenFill::Begin(GameObject& object, float duration, float amount) {
  return Tweener::Begin<TweenFill>(object, duration, [&](TweenFill& tween) {
    tween.from = tween.value();
    tween.to = amount;
  });
}

// ---- data ---------------------------------------------------------------------------------

INK_REFLECT(TweenPosition) {
  // Only what this kind adds; timing, easing and onFinished are reflected by Tweener. Data refers
  // to fields by these strings, so changing one breaks existing data.
  type.Field("from", &TweenPosition::from);
  type.Field("to", &TweenPosition::to);
  type.Field("worldSpace", &TweenPosition::worldSpace);
}

INK_REFLECT(TweenRotation) {
  type.Field("from", &TweenRotation::from);
  type.Field("to", &TweenRotation::to);
}

INK_REFLECT(TweenScale) {
  type.Field("from", &TweenScale::from);
  type.Field("to", &TweenScale::to);
}

INK_REFLECT(TweenAlpha) {
  type.Field("from", &TweenAlpha::from);
  type.Field("to", &TweenAlpha::to);
}

INK_REFLECT(TweenColor) {
  type.Field("from", &TweenColor::from);
  type.Field("to", &TweenColor::to);
}

INK_REFLECT(TweenFill) {
  type.Field("from", &TweenFill::from);
  type.Field("to", &TweenFill::to);
}

}  // namespace ink
