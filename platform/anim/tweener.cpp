#include "platform/anim/tweener.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"

namespace ink {
namespace {

// Absorbs the rounding of summed frame steps, so 30 steps of 1/30 s end a 1 s tween on the 30th.
constexpr double kEndSlack = 1e-6;

}  // namespace

float EaseFactor(TweenMethod method, float t) {
  constexpr float kPi = std::numbers::pi_v<float>;
  switch (method) {
    case TweenMethod::EaseIn:
      return 1 - std::sin(0.5f * kPi * (1 - t));
    case TweenMethod::EaseOut:
      return std::sin(0.5f * kPi * t);
    case TweenMethod::EaseInOut:
      return t - std::sin(2 * kPi * t) / (2 * kPi);
    case TweenMethod::Linear:
      break;
  }
  return t;
}

void Tweener::SetTweenFactor(float factor) {
  factor_ = std::clamp(factor, 0.0f, 1.0f);
}

void Tweener::Play(bool forward) {
  forward_ = forward;
  SetEnabled(true);
}

void Tweener::ResetToBeginning() {
  begun_ = false;
  delayLeft_ = 0;
  factor_ = forward_ ? 0 : 1;
  Sample(static_cast<float>(factor_), false);
}

void Tweener::Toggle() {
  forward_ = factor_ > 0 ? !forward_ : true;
  SetEnabled(true);
}

void Tweener::Sample(float factor, bool isFinished) {
  float t = EaseFactor(method, std::clamp(factor, 0.0f, 1.0f));
  if (!animationCurve.empty()) t = animationCurve.Evaluate(t);
  OnUpdate(t, isFinished);
}

void Tweener::Update() {
  Advance(ignoreTimeScale ? time().unscaledDeltaTime() : time().deltaTime());
}

void Tweener::Advance(double delta) {
  if (!begun_) {
    begun_ = true;
    delayLeft_ = delay;
  }
  if (delayLeft_ > 0) {
    if (delta < delayLeft_) {
      delayLeft_ -= delta;
      Sample(static_cast<float>(factor_), false);
      return;
    }
    delta -= delayLeft_;  // the rest of this frame already counts
    delayLeft_ = 0;
  }
  if (duration <= 0) {  // no time to move in: the end at once
    factor_ = forward_ ? 1 : 0;
    if (style == TweenStyle::Once) {
      Finish();
    } else {
      Sample(static_cast<float>(factor_), false);
    }
    return;
  }
  factor_ += (forward_ ? delta : -delta) / duration;
  if (style == TweenStyle::Once) {
    if (forward_ ? factor_ >= 1 - kEndSlack : factor_ <= kEndSlack) {
      factor_ = forward_ ? 1 : 0;
      Finish();
      return;
    }
  } else {
    Wrap();
  }
  Sample(static_cast<float>(factor_), false);
}

// Brings a Loop or PingPong factor that ran past an end back into 0..1, however many times it
// went round.
void Tweener::Wrap() {
  if (style == TweenStyle::Loop) {
    if (factor_ < 0 || factor_ >= 1) factor_ -= std::floor(factor_);
    return;
  }
  if (factor_ >= 0 && factor_ <= 1) return;
  // Measured from the end it set off from, the factor runs a cycle 2 long: out, then back.
  bool pastTo = factor_ > 1;
  double p = std::fmod(pastTo ? factor_ : 1 - factor_, 2.0);
  bool turned = p > 1;
  double away = turned ? 2 - p : p;
  factor_ = pastTo ? away : 1 - away;
  forward_ = pastTo != turned;
}

void Tweener::Finish() {
  Sample(static_cast<float>(factor_), true);
  SetEnabled(false);
  // The handlers run as they were when the tween ended, even if one of them changes the lists.
  auto handlers = finished.Snapshot();
  onFinished.Invoke();
  Event<>::InvokeList(handlers);
}

void Tweener::Restart(float newDuration) {
  duration = newDuration;
  delay = 0;
  style = TweenStyle::Once;
  method = TweenMethod::Linear;
  animationCurve = Curve::Linear(0, 0, 1, 1);
  factor_ = 0;
  forward_ = true;
  begun_ = false;
  delayLeft_ = 0;
  onFinished.RemoveAllListeners();
  finished.Clear();
  SetEnabled(true);
}

void Tweener::WarnNoTarget(std::string_view what) {
  if (warned_) return;
  warned_ = true;
  Log::Warning(std::string(TypeName()) + " on '" + gameObject().Path() +
               "' has nothing to drive: " + std::string(what));
}

INK_REFLECT(Tweener) {
  type.Field("method", &Tweener::method);
  type.Field("style", &Tweener::style);
  type.Field("animationCurve", &Tweener::animationCurve);
  type.Field("ignoreTimeScale", &Tweener::ignoreTimeScale);
  type.Field("delay", &Tweener::delay);
  type.Field("duration", &Tweener::duration);
  type.Field("onFinished", &Tweener::onFinished);
  type.Method("PlayForward", &Tweener::PlayForward);
  type.Method("PlayReverse", &Tweener::PlayReverse);
  type.Method("Play", &Tweener::Play);
  type.Method("ResetToBeginning", &Tweener::ResetToBeginning);
  type.Method("Toggle", &Tweener::Toggle);
}

}  // namespace ink
