/*
 * Fires a gun once at the first character its look component reports on the chosen side. Update
 * polls that side each frame, and on a sighting sets isAlreadyShoot, starts the shot effect and
 * kills the target in the same frame. Shoot_Cor then runs the effect over time and ends by
 * switching the gun object off.
 */
#include "game/characters/fire_gun.h"

#include "game/characters/character.h"
#include "game/characters/look.h"
#include "game/level/level_services.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/reflect.h"
#include "platform/render/particle_system.h"
#include "shell/sounds.h"

namespace inkpaw {

void QW_FireGun::Update() {
  if (isAlreadyShoot) return;
  QW_CharacterLook* look = characterLook.get();
  if (!look) return;
  QW_Character* target = direction == QW_FireGun_Direction::Left ? look->leftCharacter.get()
                                                                 : look->rightCharacter.get();
  if (!target) return;
  // Set before anything else, so later frames return at the top while the shot routine is still
  // running.
  isAlreadyShoot = true;
  Shoot();
  target->Death();
}

void QW_FireGun::Shoot() {
  StartCoroutine(Shoot_Cor());
}

ink::Routine QW_FireGun::Shoot_Cor() {
  if (QW_SoundController* sounds = QW_SoundController::Instance())
    sounds->Play(sounds->fireGun, false);
  if (ink::ParticleSystem* p = particle.get()) p->Play(true);
  co_await ink::WaitForSeconds(kEmitTime);
  // The reference is read again after each wait, because the particle system may be gone by then.
  if (ink::ParticleSystem* p = particle.get()) p->Stop(true);
  co_await ink::WaitForSeconds(kFadeTime);
  if (ink::ParticleSystem* p = particle.get()) {
    // The smoke fades out after the gun is gone; it goes with the level if that ends first.
    p->gameObject().SetParent(QW_LevelServices::LevelRoot());
    engine().Destroy(p->gameObject(), kParticleLife);
  }
  gameObject().SetActive(false);
}

INK_REFLECT(QW_FireGun) {
  type.Field("characterLook", &QW_FireGun::characterLook)
      .Field("particle", &QW_FireGun::particle)
      .Field("direction", &QW_FireGun::direction)
      .Field("isAlreadyShoot", &QW_FireGun::isAlreadyShoot)
      .Method("Shoot", &QW_FireGun::Shoot);
}

}  // namespace inkpaw
