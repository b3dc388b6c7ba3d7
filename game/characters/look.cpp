#include "game/characters/look.h"

#include <vector>

#include "game/characters/character.h"
#include "game/level/level_delta_time.h"
#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "platform/data/reflect.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/physics2d.h"

namespace inkpaw {

namespace {

// Whether a hit belongs to the looker itself and is looked through: a collider the ray starts
// in (the character's own body, or the gun's), or any collider of the looker's own character.
bool IsOwn(const ink::RaycastHit2D& hit, const QW_Character* own) {
  if (hit.distance <= 0) return true;
  return own && hit.collider->GetComponentInParent<QW_Character>(true) == own;
}

}  // namespace

void QW_CharacterLook::Update() {
  if (!isLookActive) {
    leftCharacter.Reset();
    rightCharacter.Reset();
    return;
  }
  delayTimer -= QW_LevelDeltaTime::deltaTime_st;
  if (delayTimer > 0) return;
  delayTimer = delayBetweenRaycasts;
  leftCharacter.Reset(LookToward({-1, 0}));
  rightCharacter.Reset(LookToward({1, 0}));
}

QW_Character* QW_CharacterLook::LookToward(ink::Vector2 direction) {
  ink::Physics2D* physics = engine().GetSystem<ink::Physics2D>();
  if (!physics) return nullptr;
  const ink::Vector3 p = transform().position();
  const QW_Character* own = GetComponentInParent<QW_Character>(true);
  // Nearest first; the looker's own colliders are looked through, the first other one decides.
  if (_hits.capacity() < kHitsKept) _hits.reserve(kHitsKept);
  physics->RaycastNonAlloc({p.x, p.y}, direction, _hits);
  for (const ink::RaycastHit2D& hit : _hits) {
    if (!hit.collider || IsOwn(hit, own)) continue;
    return hit.collider->GetComponentInParent<QW_Character>(true);
  }
  return nullptr;
}

INK_REFLECT(QW_CharacterLook) {
  type.Field("isLookActive", &QW_CharacterLook::isLookActive)
      .Field("delayBetweenRaycasts", &QW_CharacterLook::delayBetweenRaycasts)
      .Field("delayTimer", &QW_CharacterLook::delayTimer)
      .Field("leftCharacter", &QW_CharacterLook::leftCharacter)
      .Field("rightCharacter", &QW_CharacterLook::rightCharacter);
}

}  // namespace inkpaw
