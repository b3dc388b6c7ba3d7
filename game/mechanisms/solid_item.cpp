/*
 * Records the body's speed on each Update and kills a character on contact when the recorded speed
 * has reached the limit.
 */
#include "game/mechanisms/solid_item.h"

#include "game/characters/character.h"
#include "platform/data/reflect.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/rigidbody2d.h"

namespace inkpaw {

void QW_SolidItem::OnCharacterCollisionEnter(QW_Character& character,
                                             const ink::Collision2D& /*collision*/) {
  // Compares the speed recorded before the contact, since the impact itself can change the
  // velocity. At the default limit of 0 every contact kills.
  if (currentSpeed >= speedToKill) character.Death();
}

void QW_SolidItem::Update() {
  if (ink::Rigidbody2D* body = rb.get()) currentSpeed = glm::length(body->velocity());
}

INK_REFLECT(QW_SolidItem) {
  type.Field("coll2D", &QW_SolidItem::coll2D);
  type.Field("rb", &QW_SolidItem::rb);
  type.Field("speedToKill", &QW_SolidItem::speedToKill);
  type.Field("currentSpeed", &QW_SolidItem::currentSpeed);
}

}  // namespace inkpaw
