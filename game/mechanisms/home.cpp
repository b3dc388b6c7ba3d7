/*
 * Hands the two end places to a QW_Player that enters the trigger; the cast lets other characters
 * pass through without effect.
 */
#include "game/mechanisms/home.h"

#include "game/characters/character.h"
#include "platform/data/reflect.h"

namespace inkpaw {

void QW_Home::OnCharacterTriggerEnter(QW_Character& character) {
  if (auto* hero = dynamic_cast<QW_Player*>(&character))
    hero->EnterHome(player_FromLeft.get(), player_FromRight.get());
}

INK_REFLECT(QW_Home) {
  type.Field("player_FromLeft", &QW_Home::player_FromLeft)
      .Field("player_FromRight", &QW_Home::player_FromRight);
}

}  // namespace inkpaw
