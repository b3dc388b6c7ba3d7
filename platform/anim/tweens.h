#pragma once
// The kinds of tween (see tweener.h). Position, rotation and scale move the object's Transform;
// alpha and colour drive the object's first TintTarget component, fill its first FillTarget
// (tint_target.h). A tween with nothing to drive logs one warning and does nothing.
//
// Each kind has Begin(object, duration, end): it adds the tween or reuses the object's one, starts
// it from the current value and plays it, for code such as
//   TweenScale::Begin(window, 0.25f, Vector3(1)).method = TweenMethod::EaseOut;

#include "platform/anim/tweener.h"
#include "platform/core/math.h"

namespace ink {

class TintTarget;
class FillTarget;

class TweenPosition : public Tweener {
  INK_COMPONENT(TweenPosition, Tweener)

 public:
  Vector3 from{0, 0, 0};
  Vector3 to{0, 0, 0};
  bool worldSpace = false;  // world position instead of the local one

  Vector3 value() const;
  void SetValue(const Vector3& position);
  void SetStartToCurrentValue() override { from = value(); }
  void SetEndToCurrentValue() override { to = value(); }

  static TweenPosition& Begin(GameObject& object, float duration, const Vector3& position,
                              bool worldSpace = false);

 protected:
  void OnUpdate(float t, bool isFinished) override;
};

// Local Euler angles in degrees, mixed as given: 0 -> 360 about z spins one full turn.
class TweenRotation : public Tweener {
  INK_COMPONENT(TweenRotation, Tweener)

 public:
  Vector3 from{0, 0, 0};
  Vector3 to{0, 0, 0};

  Vector3 value() const;  // each angle in [0, 360)
  void SetValue(const Vector3& eulerDegrees);
  void SetStartToCurrentValue() override { from = value(); }
  void SetEndToCurrentValue() override { to = value(); }

  static TweenRotation& Begin(GameObject& object, float duration, const Vector3& eulerDegrees);

 protected:
  void OnUpdate(float t, bool isFinished) override;
};

class TweenScale : public Tweener {
  INK_COMPONENT(TweenScale, Tweener)

 public:
  Vector3 from{1, 1, 1};
  Vector3 to{1, 1, 1};

  Vector3 value() const;
  void SetValue(const Vector3& scale);
  void SetStartToCurrentValue() override { from = value(); }
  void SetEndToCurrentValue() override { to = value(); }

  static TweenScale& Begin(GameObject& object, float duration, const Vector3& scale);

 protected:
  void OnUpdate(float t, bool isFinished) override;
};

// The alpha of the tint; red, green and blue stay as they are.
class TweenAlpha : public Tweener {
  INK_COMPONENT(TweenAlpha, Tweener)

 public:
  float from = 1;
  float to = 1;

  float value() const;  // 1 without a tint target
  void SetValue(float alpha);
  void SetStartToCurrentValue() override { from = value(); }
  void SetEndToCurrentValue() override { to = value(); }

  static TweenAlpha& Begin(GameObject& object, float duration, float alpha);

 protected:
  void OnUpdate(float t, bool isFinished) override;

 private:
  TintTarget* Target();
};

class TweenColor : public Tweener {
  INK_COMPONENT(TweenColor, Tweener)

 public:
  Color from;
  Color to;

  Color value() const;  // white without a tint target
  void SetValue(const Color& color);
  void SetStartToCurrentValue() override { from = value(); }
  void SetEndToCurrentValue() override { to = value(); }

  static TweenColor& Begin(GameObject& object, float duration, const Color& color);

 protected:
  void OnUpdate(float t, bool isFinished) override;

 private:
  TintTarget* Target();
};

// A fill amount in 0..1 (the mixed value is clamped, so an overshooting curve stops at the ends).
class TweenFill : public Tweener {
  INK_COMPONENT(TweenFill, Tweener)

 public:
  float from = 1;
  float to = 1;

  float value() const;  // 1 without a fill target
  void SetValue(float amount);
  void SetStartToCurrentValue() override { from = value(); }
  void SetEndToCurrentValue() override { to = value(); }

  static TweenFill& Begin(GameObject& object, float duration, float amount);

 protected:
  void OnUpdate(float t, bool isFinished) override;

 private:
  FillTarget* Target();
};

}  // namespace ink
