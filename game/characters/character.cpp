/*
 * Runs the behavior of the character kinds: what they turn toward or away from, and how their
 * contacts end in death, love, home or a lost level. Update_Func calls the kind's UpdateNeeds,
 * where ReactToSight looks up the kind's rule table and passes a turn to the mover. A collision
 * first runs the contact rules found on the other collider, then the kind's own check of whom it
 * met. Death, LovingWith and EnterHome take a character out of play through SetInactive, and
 * outcomes go to QW_LevelServices. The isDeath flag keeps a death from being handled twice.
 */
#include "game/characters/character.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/characters/animator.h"
#include "game/characters/look.h"
#include "game/characters/mover.h"
#include "game/level/character_contact.h"
#include "game/level/level.h"
#include "game/level/level_services.h"
#include "platform/anim/tweens.h"
#include "platform/core/engine.h"
#include "platform/data/reflect.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigidbody2d.h"
#include "shell/settings.h"
#include "shell/sounds.h"

namespace inkpaw {

namespace {

using Kind = QW_Character_Type;
using MoveState = Characker_MoveState;
using GameOverType = QW_GameOver_GameOverType;

// How a kind reacts to each kind it sees, indexed by the seen kind.
enum class Reaction { None, Toward, Away };
using Rules = Reaction[4];
// The position in a table is the numeric value of the seen kind, so these rows depend on the order
// of QW_Character_Type. Here kind 1 is fled, kind 2 is approached, and 0 and 3 are ignored.
constexpr Rules kPlayerRules = {Reaction::None, Reaction::Away, Reaction::Toward, Reaction::None};
constexpr Rules kDogRules = {Reaction::Toward, Reaction::None, Reaction::Toward, Reaction::Toward};
constexpr Rules kGirlCatRules = {Reaction::Toward, Reaction::Away, Reaction::None,
                                 Reaction::Toward};
constexpr Rules kCatRules = {Reaction::None, Reaction::Away, Reaction::Toward, Reaction::None};

const Rules& RulesOf(Kind kind) {
  switch (kind) {
    case Kind::Player:
      return kPlayerRules;
    case Kind::Dog:
      return kDogRules;
    case Kind::GirlCat:
      return kGirlCatRules;
    case Kind::Cat:
      // Leaves the switch for the shared return, so a value outside the enum also gets a valid
      // table.
      break;
  }
  return kCatRules;
}

void PlaySound(ink::Ref<ink::AudioSource> QW_SoundController::*source) {
  if (QW_SoundController* sounds = QW_SoundController::Instance())
    sounds->Play(sounds->*source, false);
}

// Reports the end of the level; without a game over in the scene there is nobody to tell.
void ReportGameOver(bool isWin, GameOverType type, float delay) {
  if (QW_LevelServices* services = QW_LevelServices::Instance())
    services->ReportGameOver(isWin, type, delay);
}

// Toward a character seen on the left is a left turn, away from it a right turn.
bool ReactTo(QW_Mover* mover, const Rules& rules, const QW_Character* seen, bool onLeft) {
  if (!seen) return false;
  int kind = static_cast<int>(seen->type);
  // The type can be set from data, so it is checked before it indexes the four-entry table.
  if (kind < 0 || kind > 3) return false;
  Reaction reaction = rules[kind];
  if (reaction == Reaction::None) return false;
  // Seen on the right, the sides swap: Toward gives true == false, a right turn, and Away gives
  // false == false, a left turn.
  bool turnLeft = (reaction == Reaction::Toward) == onLeft;
  if (mover) mover->SetState(turnLeft ? MoveState::RotateLeft : MoveState::RotateRight);
  // True means that a rule applied, even when there was no mover to turn; the caller then skips
  // the other side.
  return true;
}

void PlayAnimation(const QW_Character& c, QW_Animator_Anim anim, bool isFinal) {
  if (QW_Animator* animator = c.animator.get()) animator->PlayAnimation(anim, isFinal);
}

// Turns the character at once to a facing yaw (the mover's turned object, else the model).
void Face(const QW_Character& c, float yaw) {
  if (QW_Mover* mover = c.mover.get())
    mover->Rotate({0, yaw, 0}, true);
  else if (ink::GameObject* model = c.model.get())
    model->transform().SetLocalEulerAngles({0, yaw, 0});
}

// Runs the character's position tween from where it stands to a world point.
void TweenTo(const QW_Character& c, ink::Vector3 worldTarget) {
  ink::TweenPosition* tween = c.tweenPos.get();
  if (!tween) return;
  ink::Transform& t = c.transform();
  ink::Transform* parent = t.parent();
  tween->from = t.localPosition();
  // The tween moves the local position, so the world point is first converted into the parent's
  // space; a character without a parent uses it unchanged.
  tween->to = parent ? parent->InverseTransformPoint(worldTarget) : worldTarget;
  // Rewinds first, because the same tween may have run before and must start again from the new
  // `from`.
  tween->ResetToBeginning();
  tween->PlayForward();
}

}  // namespace

// ---- QW_Character ---------------------------------------------------------------------------

void QW_Character::Update_Func() {
  UpdateNeeds();
}

void QW_Character::UpdateNeeds() {}

bool QW_Character::ReactToSight(Kind looker) {
  QW_CharacterLook* look = characterLook.get();
  if (!look || !look->isLookActive) return false;
  const Rules& rules = RulesOf(looker);
  QW_Mover* m = mover.get();
  // The left side is tried first. The right side counts only if the left one is empty or its kind
  // calls for no reaction, so there is at most one turn per call.
  return ReactTo(m, rules, look->leftCharacter.get(), true) ||
         ReactTo(m, rules, look->rightCharacter.get(), false);
}

bool QW_Character::IsOutOfField() const {
  ink::Vector3 p = transform().position();
  // Height and width share one limit and depth is ignored; a character exactly on the limit is
  // still inside.
  return std::fabs(p.x) > kFieldLimit || std::fabs(p.y) > kFieldLimit;
}

void QW_Character::Death() {
  if (isDeath) return;
  // Set before the steps below, so a call to Death() made during them returns at once.
  isDeath = true;
  engine().trace().Write(
      "character", {{"event", std::string("death")}, {"type", std::string(ink::EnumName(type))}});
  PlaySound(&QW_SoundController::death);
  Vibration::Vibrate(engine(), 60);
  // The animation step is virtual, which lets a kind choose its own death. Without an animator the
  // object disappears immediately, and SetInactive then starts no delayed switch-off.
  if (animator)
    PlayAnimationDeath();
  else
    gameObject().SetActive(false);
  // Dogs and cats are switched off after a delay, while the other kinds stay in the scene. Passing
  // false for the static body leaves a dying character able to fall.
  SetInactive(false, type == Kind::Dog || type == Kind::Cat);
}

void QW_Character::PlayAnimationDeath() {
  PlayAnimation(*this, QW_Animator_Anim::Death, true);
}

void QW_Character::SetInactive(bool isSetStaticRB, bool isDisableObject) {
  // The first steps take effect at once, also on an object already switched off; only the
  // delayed switch-off needs the routine.
  if (QW_CharacterLook* look = characterLook.get()) look->isLookActive = false;
  QW_Mover* m = mover.get();
  if (m) m->SetState(MoveState::InActive);
  ink::Rigidbody2D* body = m ? m->rb.get() : nullptr;
  // A static body with its collider off no longer collides, so a tween can place the character
  // freely. The other branch stops sideways motion and rotation but leaves Y free and the collider
  // on.
  if (isSetStaticRB) {
    if (body) body->bodyType = ink::RigidbodyType2D::Static;
    if (ink::Collider2D* collider = m ? m->collider.get() : nullptr) collider->SetEnabled(false);
  } else if (body) {
    // Adds to the constraints already set instead of replacing them.
    body->constraints = body->constraints | ink::RigidbodyConstraints2D::FreezePositionX |
                        ink::RigidbodyConstraints2D::FreezeRotation;
    body->SetVelocity({0, 0});
  }
  // A coroutine needs an active object, and one already inactive has nothing left to switch off.
  if (isDisableObject && gameObject().activeInHierarchy())
    StartCoroutine(SetInactive_Cor(isDisableObject));
}

ink::Routine QW_Character::SetInactive_Cor(bool isDisableObject) {
  co_await ink::WaitForSeconds(kInactiveDelay);
  if (isDisableObject) gameObject().SetActive(false);
}

void QW_Character::Func_TriggerEntered(ink::Collider2D& collider) {
  QW_CharacterContact::ForEach(
      collider, [this](QW_CharacterContact& rule) { rule.OnCharacterTriggerEnter(*this); });
}

void QW_Character::Func_CollisionBegan(const ink::Collision2D& collision) {
  if (const ink::Collider2D* other = collision.collider)
    QW_CharacterContact::ForEach(*other, [&](QW_CharacterContact& rule) {
      rule.OnCharacterCollisionEnter(*this, collision);
    });
}

void QW_Character::Func_CollisionEnded(const ink::Collision2D& collision) {
  if (const ink::Collider2D* other = collision.collider)
    QW_CharacterContact::ForEach(*other, [&](QW_CharacterContact& rule) {
      rule.OnCharacterCollisionExit(*this, collision);
    });
}

QW_Character* QW_Character::OtherCharacter(const ink::Collision2D& collision) {
  // Searches upward from the collider, so a collider on a child object still finds its character.
  // The result is null for anything that is not part of one.
  return collision.collider ? collision.collider->GetComponentInParent<QW_Character>() : nullptr;
}

void QW_Character::LovingWith(QW_Character* other) {
  if (!other) return;
  PlayAnimation(*this, QW_Animator_Anim::Loving, true);
  PlayAnimation(*other, QW_Animator_Anim::Loving, true);
  // Both bodies become static with colliders off before the tweens start, so physics does not push
  // the pair apart.
  SetInactive(true, false);
  other->SetInactive(true, false);

  ink::Vector3 p1 = transform().position();
  ink::Vector3 p2 = other->transform().position();
  float midX = (p1.x + p2.x) / 2;
  float midZ = (p1.z + p2.z) / 2;
  float y = std::min(p1.y, p2.y);
  constexpr float kHalfGap = 0.12f;
  constexpr float kDepth = 0.02f;
  // The pair meets around its middle, each 0.12 to its own side: from x = 1 and x = 2 they go to
  // 1.38 and 1.62, at the lower of the two heights. On equal x this character takes the left. If
  // both start at the same depth, this one ends 0.02 higher in z in either branch.
  if (p1.x <= p2.x) {
    Face(*this, QW_Mover::kYawRight);
    Face(*other, QW_Mover::kYawLeft);
    TweenTo(*this, {midX - kHalfGap, y, p1.z});
    TweenTo(*other, {midX + kHalfGap, y, midZ - kDepth});
  } else {
    Face(*this, QW_Mover::kYawLeft);
    Face(*other, QW_Mover::kYawRight);
    TweenTo(*this, {midX + kHalfGap, y, midZ + kDepth});
    TweenTo(*other, {midX - kHalfGap, y, p2.z});
  }
}

INK_REFLECT(QW_Character) {
  type.Field("mover", &QW_Character::mover)
      .Field("characterLook", &QW_Character::characterLook)
      .Field("animator", &QW_Character::animator)
      .Field("model", &QW_Character::model)
      .Field("tweenPos", &QW_Character::tweenPos)
      // A component node's "type" key names the component, so data sets the kind as
      // "characterType" (each kind's class sets its own already).
      .Field("characterType", &QW_Character::type)
      .Field("isDeath", &QW_Character::isDeath);
  type.Method("Death", &QW_Character::Death);
}

// ---- QW_Player ------------------------------------------------------------------------------

void QW_Player::Update_Func() {
  UpdateNeeds();
  if (!isDeath && IsOutOfField()) Death();
}

void QW_Player::UpdateNeeds() {
  ReactToSight(Kind::Player);
}

void QW_Player::Death() {
  // The base also ignores a second death, but without this check the loss would be reported again.
  if (isDeath) return;
  QW_Character::Death();
  ReportGameOver(false, GameOverType::Lose_Death, 2);
}

QW_Player* QW_Player::Of(const QW_Level& level) {
  return level.GetComponentInChildren<QW_Player>();
}

void QW_Player::EnterHome(const ink::GameObject* fromLeft, const ink::GameObject* fromRight) {
  QW_Mover* m = mover.get();
  // Must be read before PlayAnimation, since a final animation sets the mover to InActive. Moving
  // or turning left means arriving from the right; with no mover the character counts as coming
  // from the left.
  bool cameFromRight = m && (m->state == MoveState::MoveLeft || m->state == MoveState::RotateLeft);
  const ink::GameObject* point;
  if (cameFromRight) {
    PlayAnimation(*this, QW_Animator_Anim::MoveHome_FromRight, true);
    point = fromRight;
  } else {
    PlayAnimation(*this, QW_Animator_Anim::MoveHome_FromLeft, true);
    if (ink::GameObject* shown = model.get()) shown->transform().Rotate({0, 180, 0});
    point = fromLeft;
  }
  SetInactive(true, false);
  // Comes before TweenTo, which converts the target with whatever parent the character has at that
  // moment.
  if (ink::GameObject* levelRoot = QW_LevelServices::LevelRoot())
    gameObject().SetParent(levelRoot, true);
  if (point) TweenTo(*this, point->transform().position());
  ReportGameOver(true, GameOverType::Win_Home, 3);
}

void QW_Player::Func_CollisionBegan(const ink::Collision2D& collision) {
  QW_Character::Func_CollisionBegan(collision);
  _girlCat = OtherCharacter(collision);
  // _girlCat holds whichever character was hit until this test, and is cleared again at the end of
  // the call.
  if (_girlCat && _girlCat->type == Kind::GirlCat) {
    ReportGameOver(true, GameOverType::Win_Love, 2);
    LovingWith(_girlCat);
  }
  _girlCat = nullptr;
}

INK_REFLECT(QW_Player) {}

// ---- QW_GirlCat -----------------------------------------------------------------------------

void QW_GirlCat::Update_Func() {
  UpdateNeeds();
  if (!isDeath && IsOutOfField()) Death();
}

void QW_GirlCat::UpdateNeeds() {
  ReactToSight(Kind::GirlCat);
}

void QW_GirlCat::Death() {
  if (isDeath) return;
  // Sets isDeath and does the common steps; only the reported reason differs from the player's
  // death.
  QW_Character::Death();
  ReportGameOver(false, GameOverType::Lose_GirlCatDeath, 2);
}

void QW_GirlCat::Func_CollisionBegan(const ink::Collision2D& collision) {
  QW_Character::Func_CollisionBegan(collision);
  _cat = OtherCharacter(collision);
  // The girl cat reaching a cat plays the same love scene as with the player, but loses the level.
  if (_cat && _cat->type == Kind::Cat) {
    ReportGameOver(false, GameOverType::Lose_Love, 2);
    LovingWith(_cat);
  }
  _cat = nullptr;
}

INK_REFLECT(QW_GirlCat) {}

// ---- QW_Dog ---------------------------------------------------------------------------------

void QW_Dog::UpdateNeeds() {
  ReactToSight(Kind::Dog);
}

void QW_Dog::PlayAnimationDeath() {
  ink::GameObject* shown = model.get();
  float yaw = shown ? shown->transform().localEulerAngles().y : 0;
  // A model yaw of 90 plays Death and 270 plays Death2. Without a model the yaw is 0, which gives
  // Death.
  PlayAnimation(*this, yaw < 180 ? QW_Animator_Anim::Death : QW_Animator_Anim::Death2, true);
}

void QW_Dog::Func_CollisionBegan(const ink::Collision2D& collision) {
  QW_Character::Func_CollisionBegan(collision);
  _char = OtherCharacter(collision);
  // A dead dog does not bite, and dogs leave each other alone.
  if (_char && _char->type != Kind::Dog && !isDeath) {
    PlayAnimation(*this, QW_Animator_Anim::Attack, false);
    // A virtual call, so a bitten player or girl cat also reports the lost level. The attack
    // before it is not final, and the dog stays in play.
    _char->Death();
  }
  _char = nullptr;
}

INK_REFLECT(QW_Dog) {}

// ---- QW_Cat ---------------------------------------------------------------------------------

void QW_Cat::UpdateNeeds() {
  ReactToSight(Kind::Cat);
}

void QW_Cat::Func_CollisionBegan(const ink::Collision2D& collision) {
  QW_Character::Func_CollisionBegan(collision);
  _player = OtherCharacter(collision);
  // Touching the player only reports the loss: neither character dies or changes its animation
  // here.
  if (_player && _player->type == Kind::Player && !isDeath)
    ReportGameOver(false, GameOverType::Lose_CollideWithBadCat, 1);
  _player = nullptr;
}

INK_REFLECT(QW_Cat) {}

}  // namespace inkpaw
