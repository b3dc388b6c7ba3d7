#pragma once
// QW_FireGun: a cannon in a level with its own sight. The first character that stands in its
// line of fire is shot and killed; the gun fires once and then disappears.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/data/codecs.h"

namespace ink {
class ParticleSystem;
}  // namespace ink

namespace inkpaw {

class QW_CharacterLook;

enum class QW_FireGun_Direction : int32_t {
  Left = 0,
  Right = 1,
};
INK_ENUM(QW_FireGun_Direction, Left, Right)

class QW_FireGun : public ink::Component {
  INK_COMPONENT(QW_FireGun, ink::Component)

 public:
  // Shot routine timings, seconds of engine time.
  static constexpr float kEmitTime = 0.5f;
  static constexpr float kFadeTime = 0.2f;
  static constexpr float kParticleLife = 5;

  ink::Ref<QW_CharacterLook> characterLook;
  ink::Ref<ink::ParticleSystem> particle;
  QW_FireGun_Direction direction = QW_FireGun_Direction::Left;
  bool isAlreadyShoot = false;

  // Fires without killing anyone (bound to a control or an animation in the level).
  void Shoot();

  void Update() override;

 private:
  ink::Routine Shoot_Cor();
};

}  // namespace inkpaw
