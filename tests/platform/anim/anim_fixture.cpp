/*
 * Reflects the AnSteps methods so clip events can call them by name.
 */
#include "tests/platform/anim/anim_fixture.h"

#include "platform/data/reflect.h"

namespace ink::test {

INK_REFLECT(AnSteps) {
  type.Method("Footstep", &AnSteps::Footstep);
  type.Method("Land", &AnSteps::Land);
}

}  // namespace ink::test
