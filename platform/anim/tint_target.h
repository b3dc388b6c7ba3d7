#pragma once
// What tweens and animation clips colour or fill. Renderers and widgets implement these next to
// being components; the animation code finds them among the components of an object with
// dynamic_cast, so nothing here depends on render or UI code.

#include "platform/core/math.h"

namespace ink {

class GameObject;

// Something drawn with a colour that can change at run time (a sprite, a label, a panel).
class TintTarget {
 public:
  virtual ~TintTarget();
  virtual Color tint() const = 0;
  virtual void SetTint(const Color& color) = 0;
};

// Something drawn partly, by an amount in 0..1 (a progress bar, a radial timer).
class FillTarget {
 public:
  virtual ~FillTarget();
  virtual float fillAmount() const = 0;
  virtual void SetFillAmount(float amount) = 0;
};

// The object's first live component that is a TintTarget / FillTarget, or nullptr.
TintTarget* FindTintTarget(const GameObject& object);
FillTarget* FindFillTarget(const GameObject& object);

}  // namespace ink
