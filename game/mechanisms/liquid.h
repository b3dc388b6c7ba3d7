#pragma once
// QW_Liquid: water or lava on a liquid body (its colliders may sit on child objects). Lava kills
// the characters that enter it and destroys keys. Where lava enters a water trigger both are
// marked and removed on their next frame, and the lava leaves its destroy effect under the level
// root.

#include <cstdint>

#include "game/level/character_contact.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/data/codecs.h"

namespace ink {
class Collider2D;
class Collision2D;
}  // namespace ink

namespace inkpaw {

class QW_Level;

enum class QW_Liquid_Type : int32_t { Water = 0, Lava = 1 };
INK_ENUM(QW_Liquid_Type, Water, Lava)

class QW_Liquid : public ink::Component, public QW_CharacterContact {
  INK_COMPONENT(QW_Liquid, ink::Component)

 public:
  using Type = QW_Liquid_Type;

  Type type = Type::Water;  // "liquidType" in level data
  // Met the other kind of liquid: removed on its next frame.
  bool isNeedDestroy = false;
  // Left behind (moved under the level root and activated) when lava is removed.
  ink::Ref<ink::GameObject> lavaDestroyEffect;

  bool isCanKillCharacter() const { return type == Type::Lava; }
  bool isCanDestroyKey() const { return type == Type::Lava; }

  // Whether an active liquid is in the level's tree.
  static bool IsHaveLiquids(const QW_Level& level);

  // A killing liquid burns the character that enters it.
  void OnCharacterTriggerEnter(QW_Character& character) override;
  bool CoversChildColliders() const override { return true; }

  void Update() final { Update_Func(); }
  void OnTriggerEnter2D(ink::Collider2D& other) final { Func_TriggerEntered(other); }
  void OnCollisionEnter2D(const ink::Collision2D& collision) final {
    Func_CollisionBegan(collision);
  }

 protected:
  // Removes a marked liquid (lava leaves its effect under the level root first).
  virtual void Update_Func();
  // Lava entering an unmarked water marks both.
  virtual void Func_TriggerEntered(ink::Collider2D& other);
  virtual void Func_CollisionBegan(const ink::Collision2D& /*collision*/) {}

 private:
  void ShowLavaDestroyEffect();

  ink::Ref<QW_Liquid> _liquid;  // the other liquid last met
};

}  // namespace inkpaw
