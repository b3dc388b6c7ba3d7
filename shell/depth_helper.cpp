/*
 * Treats widget depths and sprite sorting orders as one shared scale of integers, over a set
 * gathered once by Collect. Both shifting methods end in CalculateMinMax, so curMin and curMax
 * describe the range after the shift.
 */
#include "shell/depth_helper.h"

#include <algorithm>

#include "platform/data/reflect.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/widget.h"

namespace inkpaw {

INK_REFLECT(DepthHelper) {
  type.Method("CalculateMinMax", &DepthHelper::CalculateMinMax);
  type.Method("AddDepth", &DepthHelper::AddDepth);
  type.Method("SetMinDepth", &DepthHelper::SetMinDepth);
}

void DepthHelper::Collect() {
  // A flag rather than empty lists marks the search as done, so an empty result is not searched
  // again. Children added later are not picked up.
  if (collected_) return;
  collected_ = true;
  for (ink::Widget* w : GetComponentsInChildren<ink::Widget>(true)) widgets_.emplace_back(w);
  for (ink::SpriteRenderer* r : GetComponentsInChildren<ink::SpriteRenderer>(true))
    renderers_.emplace_back(r);
}

void DepthHelper::CalculateMinMax() {
  Collect();
  curMin = 9999;
  curMax = -1;
  auto take = [&](int value) {
    curMin = std::min(curMin, value);
    curMax = std::max(curMax, value);
  };
  for (const ink::Ref<ink::Widget>& w : widgets_)
    if (w) take(w->depth);
  for (const ink::Ref<ink::SpriteRenderer>& r : renderers_)
    if (r) take(r->sortingOrder);
}

void DepthHelper::AddDepth(int depth) {
  Collect();
  for (const ink::Ref<ink::Widget>& w : widgets_)
    if (w) w->depth += depth;
  for (const ink::Ref<ink::SpriteRenderer>& r : renderers_)
    if (r) r->sortingOrder += depth;
  CalculateMinMax();
}

void DepthHelper::SetMinDepth(int depth) {
  CalculateMinMax();
  // The minimum was refreshed just above, so outside changes count. Depths 3, 5 and 9 with `depth`
  // 10 each gain 7 and become 10, 12 and 16.
  AddDepth(depth - curMin);
}

}  // namespace inkpaw
