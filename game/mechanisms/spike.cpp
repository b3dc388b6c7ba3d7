/*
 * Kills characters on contact, takes spikes out of play and starts the travel of circle spikes.
 * Both contact callbacks lead straight to Death without looking at isDestroy, so a spike waiting
 * to vanish still kills. Explosion runs the delayed removal as a coroutine, while DestroyByBomb
 * deactivates the object directly.
 */
#include "game/mechanisms/spike.h"

#include <sstream>

#include "game/characters/character.h"
#include "platform/anim/tweens.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/physics/shape_colliders2d.h"

namespace inkpaw {

void QW_Spike::OnCharacterTriggerEnter(QW_Character& character) {
  character.Death();
}

void QW_Spike::OnCharacterCollisionEnter(QW_Character& character,
                                         const ink::Collision2D& /*collision*/) {
  character.Death();
}

void QW_Spike::DestroyByBomb() {
  gameObject().SetActive(false);
}

void QW_Spike::Explosion() {
  // The flag keeps a beam that hits again from starting a second wait. As a reflected field it can
  // also be set in data, and Explosion then does nothing.
  if (isDestroy) return;
  StartCoroutine(Explosion_Cor());
}

ink::Routine QW_Spike::Explosion_Cor() {
  isDestroy = true;
  co_await ink::WaitForSeconds(1);
  gameObject().SetActive(false);
}

INK_REFLECT(QW_Spike) {
  type.Field("isDestroy", &QW_Spike::isDestroy);
  type.Method("DestroyByBomb", &QW_Spike::DestroyByBomb);
  type.Method("Explosion", &QW_Spike::Explosion);
}

INK_REFLECT(QW_Spike_Box) {
  type.Field("SIZE_X", &QW_Spike_Box::SIZE_X);
  type.Field("SIZE_Y", &QW_Spike_Box::SIZE_Y);
  type.Field("coll2D", &QW_Spike_Box::coll2D);
  type.Field("spikeModel", &QW_Spike_Box::spikeModel);
}

void QW_Spike_Circle::Start() {
  ink::TweenPosition* tween = tweenPos.get();
  if (!tween) return;
  if (speedMove > 0) {
    // The factor runs from 0 to 1 in one travel, so a speed of 0.25 gives a duration of 4 s. The
    // test above keeps a speed of 0 out of the division.
    tween->duration = 1 / speedMove;
  } else {
    // A spike that is not to travel stays at its start point instead of jumping to the end.
    std::ostringstream text;
    text << "QW_Spike_Circle '" << name() << "': speedMove " << speedMove
         << " is not positive, the spike stays at its start";
    ink::Log::Warning(text.str());
    tween->SetTweenFactor(startTweenFactor);
    // Setting the factor only chooses the point in the travel; sampling puts the object there
    // before the tween is switched off.
    tween->Sample(startTweenFactor, false);
    tween->SetEnabled(false);
    return;
  }
  tween->SetTweenFactor(startTweenFactor);
  tween->PlayForward();
  // Set once more after PlayForward, so the travel begins at startTweenFactor even if starting the
  // tween changes the factor.
  tween->SetTweenFactor(startTweenFactor);
}

INK_REFLECT(QW_Spike_Circle) {
  type.Field("coll2D", &QW_Spike_Circle::coll2D);
  type.Field("spikeModel", &QW_Spike_Circle::spikeModel);
  type.Field("tweenPos", &QW_Spike_Circle::tweenPos);
  type.Field("startTweenFactor", &QW_Spike_Circle::startTweenFactor);
  type.Field("speedMove", &QW_Spike_Circle::speedMove);
}

INK_REFLECT(QW_SpikedDisk) {
  type.Field("SIZE_RAD", &QW_SpikedDisk::SIZE_RAD);
  type.Field("START_FROM", &QW_SpikedDisk::START_FROM);
  type.Field("MOVE_SPEED", &QW_SpikedDisk::MOVE_SPEED);
  type.Field("spikeCircle", &QW_SpikedDisk::spikeCircle);
  type.Field("pos1", &QW_SpikedDisk::pos1);
  type.Field("pos2", &QW_SpikedDisk::pos2);
}

}  // namespace inkpaw
