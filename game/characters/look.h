#pragma once
// QW_CharacterLook: sight to the left and to the right. At short intervals of level time it
// casts one ray each way and keeps the first character each ray meets; walls and other objects
// block the view. Characters and fire guns read what it saw.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/physics/physics_types.h"

namespace inkpaw {

class QW_Character;

class QW_CharacterLook : public ink::Component {
  INK_COMPONENT(QW_CharacterLook, ink::Component)

 public:
  bool isLookActive = true;
  float delayBetweenRaycasts = 0.1f;  // seconds of level time between two looks
  float delayTimer = 0;               // level time left until the next look
  ink::Ref<QW_Character> leftCharacter;
  ink::Ref<QW_Character> rightCharacter;

  void Update() override;

 private:
  // The character on the first collider a ray from here toward `direction` hits, if any.
  QW_Character* LookToward(ink::Vector2 direction);

  // The last ray's hits, read only during the look; kept, so looking allocates nothing.
  static constexpr size_t kHitsKept = 16;
  std::vector<ink::RaycastHit2D> _hits;
};

}  // namespace inkpaw
