#include "game/mechanisms/liquid.h"

#include "game/characters/character.h"
#include "game/level/level.h"
#include "game/level/level_services.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/physics/collider2d.h"
#include "shell/sounds.h"

namespace inkpaw {

bool QW_Liquid::IsHaveLiquids(const QW_Level& level) {
  return level.GetComponentInChildren<QW_Liquid>() != nullptr;  // active ones only
}

void QW_Liquid::OnCharacterTriggerEnter(QW_Character& character) {
  if (!isCanKillCharacter() || character.isDeath) return;
  if (QW_SoundController* sounds = QW_SoundController::Instance())
    sounds->Play(sounds->lavaDeath, false);
  character.Death();
}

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
  ink::GameObject* keeper = QW_LevelServices::LevelRoot();
  if (!keeper) {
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

}  // namespace inkpaw
