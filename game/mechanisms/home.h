#pragma once
// QW_Home: the hero's goal, a trigger with the two places the hero ends up in. The hero entering
// it plays the home scene and wins the level.

#include "game/level/character_contact.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"

namespace inkpaw {

class QW_Home : public ink::Component, public QW_CharacterContact {
  INK_COMPONENT(QW_Home, ink::Component)

 public:
  ink::Ref<ink::GameObject> player_FromLeft;
  ink::Ref<ink::GameObject> player_FromRight;

  void OnCharacterTriggerEnter(QW_Character& character) override;
};

}  // namespace inkpaw
