#pragma once
// Characters: the hero (QW_Player), the loved one (QW_GirlCat), dogs (QW_Dog) and the bad cat
// (QW_Cat). QW_Character is their common base: it dies once, hands what it touches to the
// pieces' contact rules (QW_CharacterContact), turns toward or away from what it sees, and plays
// the love scene. The kinds add their contacts with each other, and those decide how the level
// ends.

#include <cstdint>

#include "game/level/beam_target.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/data/codecs.h"

namespace ink {
class Collider2D;
class Collision2D;
class TweenPosition;
}  // namespace ink

namespace inkpaw {

class QW_Animator;
class QW_CharacterLook;
class QW_Level;
class QW_Mover;

enum class QW_Character_Type : int32_t {
  Player = 0,
  Dog = 1,
  GirlCat = 2,
  Cat = 3,
};
INK_ENUM(QW_Character_Type, Player, Dog, GirlCat, Cat)

class QW_Character : public ink::Component, public QW_BeamTarget {
  INK_COMPONENT(QW_Character, ink::Component)

 public:
  // Seconds of engine time between a deactivation and switching the object off.
  static constexpr float kInactiveDelay = 1.2f;
  // A hero or loved one beyond this |x| or |y| has left the play field.
  static constexpr float kFieldLimit = 4;

  ink::Ref<QW_Mover> mover;
  ink::Ref<QW_CharacterLook> characterLook;
  ink::Ref<QW_Animator> animator;  // may be empty
  ink::Ref<ink::GameObject> model;
  // Moves the character in its parent's space for the love and home scenes.
  ink::Ref<ink::TweenPosition> tweenPos;
  QW_Character_Type type = QW_Character_Type::Player;
  bool isDeath = false;

  // Dies once: sound, vibration, death pose, out of play.
  virtual void Death();
  virtual void PlayAnimationDeath();
  // A beam ending on the character kills it.
  void OnBeamHit() override { Death(); }
  // Out of play: sight off, mover InActive, the body static (collider off) or held in x; after
  // kInactiveDelay the object is switched off when asked.
  virtual void SetInactive(bool isSetStaticRB, bool isDisableObject);
  // The love scene of this character and `other`: both end facing each other 0.24 apart.
  virtual void LovingWith(QW_Character* other);

 protected:
  virtual void Update_Func();
  // Turns toward or away from the characters seen (see the table in character.cpp).
  virtual void UpdateNeeds();
  virtual void Func_TriggerEntered(ink::Collider2D& collider);
  virtual void Func_CollisionBegan(const ink::Collision2D& collision);
  virtual void Func_CollisionEnded(const ink::Collision2D& collision);

  // The character on the other side of a collision, if any.
  static QW_Character* OtherCharacter(const ink::Collision2D& collision);
  // Whether the hero or loved one has left the play field.
  bool IsOutOfField() const;
  // Applies the sight rule of kind `looker` to the character seen on the left, else to the one
  // seen on the right; true when a rule applied. Only while sight is on.
  bool ReactToSight(QW_Character_Type looker);

 private:
  void Update() final { Update_Func(); }
  void OnTriggerEnter2D(ink::Collider2D& other) final { Func_TriggerEntered(other); }
  void OnCollisionEnter2D(const ink::Collision2D& collision) final {
    Func_CollisionBegan(collision);
  }
  void OnCollisionExit2D(const ink::Collision2D& collision) final {
    Func_CollisionEnded(collision);
  }
  ink::Routine SetInactive_Cor(bool isDisableObject);
};

class QW_Player : public QW_Character {
  INK_COMPONENT(QW_Player, QW_Character)

 public:
  QW_Player() { type = QW_Character_Type::Player; }
  // The hero of a level: the first QW_Player among the active objects of its tree, or nullptr.
  static QW_Player* Of(const QW_Level& level);

  void Death() override;
  // The home scene: the hero walks to the place it reaches the home from (`fromLeft` when it
  // came from the left, else `fromRight`; either may be empty), out of play, and the level is
  // won.
  void EnterHome(const ink::GameObject* fromLeft, const ink::GameObject* fromRight);

 protected:
  void Update_Func() override;
  void UpdateNeeds() override;
  void Func_CollisionBegan(const ink::Collision2D& collision) override;

 private:
  QW_Character* _girlCat = nullptr;  // scratch, only within one contact
};

class QW_GirlCat : public QW_Character {
  INK_COMPONENT(QW_GirlCat, QW_Character)

 public:
  QW_GirlCat() { type = QW_Character_Type::GirlCat; }
  void Death() override;

 protected:
  void Update_Func() override;
  void UpdateNeeds() override;
  void Func_CollisionBegan(const ink::Collision2D& collision) override;

 private:
  QW_Character* _cat = nullptr;  // scratch, only within one contact
};

class QW_Dog : public QW_Character {
  INK_COMPONENT(QW_Dog, QW_Character)

 public:
  QW_Dog() { type = QW_Character_Type::Dog; }
  void PlayAnimationDeath() override;

 protected:
  void UpdateNeeds() override;
  void Func_CollisionBegan(const ink::Collision2D& collision) override;

 private:
  QW_Character* _char = nullptr;  // scratch, only within one contact
};

class QW_Cat : public QW_Character {
  INK_COMPONENT(QW_Cat, QW_Character)

 public:
  QW_Cat() { type = QW_Character_Type::Cat; }

 protected:
  void UpdateNeeds() override;
  void Func_CollisionBegan(const ink::Collision2D& collision) override;

 private:
  QW_Character* _player = nullptr;  // scratch, only within one contact
};

}  // namespace inkpaw
