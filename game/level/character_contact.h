#pragma once
// QW_CharacterContact: the rule a level piece applies to a character that touches it. A
// character hands each trigger it enters and each collision that begins or ends to the rules on
// the other collider's object, and to the rules of its active ancestors that cover child
// colliders; the piece decides what happens (a spike kills, lava burns, a jumper throws). So the
// characters know no piece by name, and a new piece plugs in without touching them.
//
// A piece component implements it beside its component base:
//   class QW_Spike : public ink::Component, public QW_CharacterContact { ... };

#include "platform/core/game_object.h"
#include "platform/physics/collider2d.h"

namespace ink {
class Collision2D;
}  // namespace ink

namespace inkpaw {

class QW_Character;

class QW_CharacterContact {
 public:
  virtual ~QW_CharacterContact() = default;

  // The character entered a trigger of the piece.
  virtual void OnCharacterTriggerEnter(QW_Character& /*character*/) {}
  // A collision of the character with the piece began, or ended.
  virtual void OnCharacterCollisionEnter(QW_Character& /*character*/,
                                         const ink::Collision2D& /*collision*/) {}
  virtual void OnCharacterCollisionExit(QW_Character& /*character*/,
                                        const ink::Collision2D& /*collision*/) {}
  // Whether the rule also holds for colliders on the piece's child objects (a liquid's colliders
  // sit below it); otherwise only colliders on the piece's own object count.
  virtual bool CoversChildColliders() const { return false; }

  // Calls `visit(QW_CharacterContact&)` for each rule that holds for `collider`: those on its
  // object in component order, then those of its active ancestors, nearest first, that cover
  // child colliders.
  template <class Visit>
  static void ForEach(const ink::Collider2D& collider, Visit&& visit) {
    collider.gameObject().ForEachComponent<QW_CharacterContact>(visit);
    for (const ink::GameObject* o = collider.gameObject().parent(); o; o = o->parent()) {
      if (!o->activeInHierarchy()) continue;
      o->ForEachComponent<QW_CharacterContact>([&](QW_CharacterContact& rule) {
        if (rule.CoversChildColliders()) visit(rule);
      });
    }
  }
};

}  // namespace inkpaw
