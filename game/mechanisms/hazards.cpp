#include "game/mechanisms/hazards.h"

#include <sstream>

#include "game/flow/levels.h"
#include "game/flow/main_controller.h"
#include "platform/anim/tweens.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/physics/shape_colliders2d.h"

namespace inkpaw {

// ---- QW_Liquid ----------------------------------------------------------------------------

void QW_Liquid::Func_TriggerEntered(ink::Collider2D& other) {
  if (isNeedDestroy) return;
  _liquid.Reset(other.GetComponentInParent<QW_Liquid>());
  QW_Liquid* liquid = _liquid.get();
  // Only the lava side acts, so each lava-water pair is marked once.
  if (!liquid || type != Type::Lava || liquid->type != Type::Water || liquid->isNeedDestroy) return;
  isNeedDestroy = true;
  liquid->isNeedDestroy = true;
}

void QW_Liquid::Update_Func() {
  if (!isNeedDestroy) return;
  if (type == Type::Lava) ShowLavaDestroyEffect();
  engine().Destroy(&gameObject());
}

void QW_Liquid::ShowLavaDestroyEffect() {
  ink::GameObject* effect = lavaDestroyEffect.get();
  if (!effect) return;
  // The effect must outlive the lava: it goes under the level root, which removes it with the
  // level. Without a level it goes to the top of the lava's own tree (or the scene root when the
  // lava is that top), never under the lava itself.
  ink::GameObject* keeper = nullptr;
  QW_MainController* mc = QW_MainController::Instance();
  if (QW_Level* level = mc ? mc->level() : nullptr) {
    keeper = &level->gameObject();
  } else {
    ink::GameObject& top = gameObject().root();
    if (&top != &gameObject()) keeper = &top;
  }
  if (keeper == &gameObject() || effect == &gameObject()) {
    ink::Log::Error("QW_Liquid '" + name() + "': lavaDestroyEffect cannot be the lava itself");
    return;
  }
  effect->SetParent(keeper, true);
  effect->SetActive(true);
}

INK_REFLECT(QW_Liquid) {
  // A component node's "type" key names the component, so data sets the kind of liquid as
  // "liquidType".
  type.Field("liquidType", &QW_Liquid::type);
  type.Field("isNeedDestroy", &QW_Liquid::isNeedDestroy);
  type.Field("lavaDestroyEffect", &QW_Liquid::lavaDestroyEffect);
}

// ---- QW_Spike -----------------------------------------------------------------------------

void QW_Spike::DestroyByBomb() {
  gameObject().SetActive(false);
}

void QW_Spike::Explosion() {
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
    tween->duration = 1 / speedMove;
  } else {
    // A spike that is not to travel stays at its start point instead of jumping to the end.
    std::ostringstream text;
    text << "QW_Spike_Circle '" << name() << "': speedMove " << speedMove
         << " is not positive, the spike stays at its start";
    ink::Log::Warning(text.str());
    tween->SetTweenFactor(startTweenFactor);
    tween->Sample(startTweenFactor, false);
    tween->SetEnabled(false);
    return;
  }
  tween->SetTweenFactor(startTweenFactor);
  tween->PlayForward();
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

// ---- QW_SolidItem -------------------------------------------------------------------------

void QW_SolidItem::Update() {
  if (ink::Rigidbody2D* body = rb.get()) currentSpeed = glm::length(body->velocity());
}

INK_REFLECT(QW_SolidItem) {
  type.Field("coll2D", &QW_SolidItem::coll2D);
  type.Field("rb", &QW_SolidItem::rb);
  type.Field("speedToKill", &QW_SolidItem::speedToKill);
  type.Field("currentSpeed", &QW_SolidItem::currentSpeed);
}

// ---- QW_Wall and QW_Jumper ----------------------------------------------------------------

INK_REFLECT(QW_Wall) {
  type.Field("SIZE_X", &QW_Wall::SIZE_X);
  type.Field("SIZE_Y", &QW_Wall::SIZE_Y);
  type.Field("coll2D", &QW_Wall::coll2D);
  type.Field("wallModel", &QW_Wall::wallModel);
}

QW_Jumper::QW_Jumper() {
  SIZE_X = 0.5f;
  SIZE_Y = 0.5f;
}

void QW_Jumper::OnJump() {
  ink::TweenPosition* tween = tweenJump.get();
  if (!tween) return;
  tween->ResetToBeginning();
  tween->PlayForward();
}

INK_REFLECT(QW_Jumper) {
  type.Field("force", &QW_Jumper::force);
  type.Field("tweenJump", &QW_Jumper::tweenJump);
  type.Method("OnJump", &QW_Jumper::OnJump);
}

}  // namespace inkpaw
