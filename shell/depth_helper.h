#pragma once
// DepthHelper: shifts the drawing order of everything under its object: the depth of every UI
// widget and the sorting order of every 2D sprite renderer, inactive ones included, collected
// the first time it is used.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ink {
class SpriteRenderer;
class Widget;
}  // namespace ink

namespace inkpaw {

class DepthHelper : public ink::Component {
  INK_COMPONENT(DepthHelper, ink::Component)

 public:
  // The lowest and highest depth or sorting order, from the last CalculateMinMax (9999 and -1
  // with nothing under the object).
  int curMin = 9999;
  int curMax = -1;

  void CalculateMinMax();
  // Adds `depth` to every depth and sorting order, then recomputes.
  void AddDepth(int depth);
  // Shifts them all so the lowest becomes `depth`.
  void SetMinDepth(int depth);

 private:
  void Collect();

  bool collected_ = false;
  std::vector<ink::Ref<ink::Widget>> widgets_;
  std::vector<ink::Ref<ink::SpriteRenderer>> renderers_;
};

}  // namespace inkpaw
