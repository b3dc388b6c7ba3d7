#pragma once
// Tweener: a component that moves one value from `from` to `to` over `duration` seconds, for
// windows popping in, coins flying, buttons pulsing. The kinds (position, rotation, scale,
// alpha, colour, fill) are in tweens.h.
//
// A tween runs while its component is enabled: enabling it plays it, disabling it pauses it where
// it is, and a Once tween disables itself when it reaches its end. The tween factor goes 0..1
// (forward) or 1..0 (reverse) on the real frame time (ignoreTimeScale, the default, so windows
// still animate while the game is paused) or on the scaled frame time. `delay` holds the start
// after each ResetToBeginning or Begin, on the same clock.
//
// The value sampled at factor f is ease(method, f), then put through `animationCurve` (linear
// 0 -> 1 by default; a curve may overshoot for a bounce), then mixed between from and to.
//
// When a Once tween ends: the end value is sampled, the component disables itself, then
// `onFinished` (calls bound in data, then its listeners) and `finished` (handlers added in code)
// run, once. A handler may play the tween again.

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/data/callback_list.h"
#include "platform/data/codecs.h"
#include "platform/data/curve.h"

namespace ink {

// How the factor is eased before the curve: slow start, slow end, or both.
enum class TweenMethod { Linear, EaseIn, EaseOut, EaseInOut };
INK_ENUM(TweenMethod, Linear, EaseIn, EaseOut, EaseInOut)

// Once: stop at the end. Loop: start over. PingPong: turn round at each end.
enum class TweenStyle { Once, Loop, PingPong };
INK_ENUM(TweenStyle, Once, Loop, PingPong)

// ease(method, t) for t in 0..1.
float EaseFactor(TweenMethod method, float t);

class Tweener : public Component {
  INK_COMPONENT(Tweener, Component)

 public:
  TweenMethod method = TweenMethod::Linear;
  TweenStyle style = TweenStyle::Once;
  Curve animationCurve = Curve::Linear(0, 0, 1, 1);
  bool ignoreTimeScale = true;
  float delay = 0;     // seconds before the tween moves, after each start
  float duration = 1;  // seconds from one end to the other; 0 jumps to the end
  CallbackList onFinished;
  Event<> finished;

  // Where the tween is, 0 (from) .. 1 (to). Setting it takes effect at the next sample.
  float tweenFactor() const { return static_cast<float>(factor_); }
  void SetTweenFactor(float factor);
  bool playingForward() const { return forward_; }

  // Plays towards `to` / `from` from where the tween is (enables the component).
  void PlayForward() { Play(true); }
  void PlayReverse() { Play(false); }
  void Play(bool forward);
  // Back to the start of the current direction (0 forward, 1 reverse), sampled at once; the
  // delay applies again.
  void ResetToBeginning();
  // Turns round (or starts forward from 0) and plays.
  void Toggle();
  // Applies the value at `factor` (0..1) to the target.
  void Sample(float factor, bool isFinished);

  // Takes the target's current value as the start or end.
  virtual void SetStartToCurrentValue() = 0;
  virtual void SetEndToCurrentValue() = 0;

  void Update() override;

 protected:
  // Applies the value at `t`, already eased and curved (0 at from, 1 at to; may overshoot).
  virtual void OnUpdate(float t, bool isFinished) = 0;

  // The object's tween of type T, added when it has none, made a plain linear Once tween from
  // the start without delay, given its ends by `setup` and enabled. A duration of 0 shows the end
  // at once and finishes in the next update. Handlers added in code to an earlier run are dropped;
  // calls bound in data stay.
  template <class T, class Setup>
  static T& Begin(GameObject& object, float duration, Setup&& setup) {
    T* tween = object.GetComponent<T>();
    if (!tween) tween = &object.template AddComponent<T>();
    static_cast<Tweener&>(*tween).Restart(duration);
    setup(*tween);
    if (duration <= 0) tween->Sample(1, true);
    return *tween;
  }

  // Logs once per component that the object has nothing for this tween to drive.
  void WarnNoTarget(std::string_view what);

 private:
  void Restart(float duration);
  void Advance(double delta);
  void Wrap();
  void Finish();

  double factor_ = 0;
  bool forward_ = true;
  bool begun_ = false;  // the delay has been taken for this run
  double delayLeft_ = 0;
  bool warned_ = false;
};

}  // namespace ink
