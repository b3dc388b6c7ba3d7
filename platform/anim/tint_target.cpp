/*
 * Looks up the tint or fill interface among an object's components, and defines the two
 * interfaces' virtual destructors.
 */
#include "platform/anim/tint_target.h"

#include "platform/core/game_object.h"

namespace ink {

TintTarget::~TintTarget() = default;
FillTarget::~FillTarget() = default;

TintTarget* FindTintTarget(const GameObject& object) {
  return object.GetComponent<TintTarget>();
}

FillTarget* FindFillTarget(const GameObject& object) {
  return object.GetComponent<FillTarget>();
}

}  // namespace ink
