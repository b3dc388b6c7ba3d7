/*
 * Swings a pivot by a phase running back and forth between 0 and 1, and on a touch cuts the chain
 * of links at the one nearest to the touched point. Init subscribes Touch to the touch handler,
 * Func_Update advances the swing on level time, and once isCuted is set it also damps the swing
 * and fades the detached links. The two derived ropes extend the same hooks: they pin their load
 * while it hangs and release it after the base cut has run. Touch, Swing and Fade share isCuted,
 * isMoveLeft and the index of the cut link.
 */
#include "game/mechanisms/rope.h"

#include <algorithm>

#include "game/characters/animator.h"
#include "game/characters/character.h"
#include "game/characters/look.h"
#include "game/level/level_delta_time.h"
#include "game/level/level_services.h"
#include "game/level/touch_input.h"
#include "game/mechanisms/solid_item.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/reflect.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/render/renderer.h"
#include "shell/settings.h"
#include "shell/sounds.h"

namespace inkpaw {

namespace {
constexpr float kFarAway = 999999;  // the best squared distance a link search starts from
const ink::Vector3 kAxisZ{0, 0, 1};

// The first T on `root` or below it.
template <class T>
T* FirstBelow(ink::GameObject& root) {
  if (T* own = root.GetComponent<T>()) return own;
  const std::vector<T*> below = root.GetComponentsInChildren<T>(true);
  return below.empty() ? nullptr : below.front();
}

// Makes a held body fall from rest: zero velocity before and after it turns dynamic.
void Release(ink::Rigidbody2D& body) {
  body.SetVelocity({0, 0});
  body.bodyType = ink::RigidbodyType2D::Dynamic;
  body.SetVelocity({0, 0});
}
}  // namespace

std::string QW_Rope::Where() const {
  return std::string(TypeName()) + " \"" + gameObject().Path() + "\"";
}

// Derived ropes call this first and then prepare their load. A hint already recorded as seen is
// removed here without writing the store again.
void QW_Rope::Init() {
  if (QW_TouchHandler* handler = touchHandler.get())
    handler->OnTouchEv2.Subscribe(*this, [this](ink::Vector3 at) { Touch(at); });
  else
    ink::Log::Error(Where() + ": no touchHandler; the rope cannot be cut");
  if (tutorialObj && !tutorialPrefsKey.empty() &&
      ink::PrefsOf(engine()).GetInt(tutorialPrefsKey, 0) == 1)
    DropTutorial(false);
}

// The swing goes on after the cut while its amplitude shrinks: from 45 degrees at 10 per second it
// dies down in about 4.5 seconds of level time.
void QW_Rope::Func_Update() {
  Swing();
  if (!isCuted) return;
  if (amplitude > 0) amplitude -= QW_LevelDeltaTime::deltaTime_st * amplitudeDownSpeedAfterCut;
  if (_isEnableDownTransperent) Fade();
}

void QW_Rope::Swing() {
  // With moveSpeed 0.5, one sweep from phase 0 to 1 takes two seconds of level time, and a full
  // swing there and back takes four.
  const float step = QW_LevelDeltaTime::deltaTime_st * moveSpeed;
  if (isMoveLeft) {
    // Clamping makes the phase land exactly on the end, so the turning test below it holds even
    // after a long frame.
    curPosition = std::clamp(curPosition - step, 0.0f, 1.0f);
    if (curPosition <= 0) isMoveLeft = false;
  } else {
    curPosition = std::clamp(curPosition + step, 0.0f, 1.0f);
    if (curPosition >= 1) isMoveLeft = true;
  }
  // Maps the curve's 0..1 to -amplitude..+amplitude. With amplitude 45 and the linear curve, phase
  // 0 gives -45 degrees, 0.5 gives 0 and 0.75 gives 22.5.
  const float angle = amplitude * 2 * (curve.Evaluate(curPosition) - 0.5f);
  transform().SetRotation(ink::AngleAxis(angle, kAxisZ));
}

void QW_Rope::Fade() {
  _curTransparent -= QW_LevelDeltaTime::deltaTime_st * transperentSpeed;
  // All cut-off links share this one material, so a single colour change fades them together. The
  // opacity is held at 0 when the last step overshoots.
  _transparentRopeMat->SetColor("_Color", ink::Color(1, 1, 1, std::max(_curTransparent, 0.0f)));
  if (_curTransparent > 0) return;
  _isEnableDownTransperent = false;
  // The faded links are switched off, not destroyed, and clearing the flag above makes this run
  // once per cut.
  for (size_t i = static_cast<size_t>(_nearestCutRope); i < ropes.size(); ++i)
    if (ink::GameObject* link = ropes[i].get()) link->SetActive(false);
}

int QW_Rope::NearestLink(ink::Vector3 globalPos) const {
  int nearest = 0;
  float best = kFarAway;
  for (size_t i = 0; i < ropes.size(); ++i) {
    const ink::GameObject* link = ropes[i].get();
    // Empty entries are skipped but still counted, so the result stays a valid index into ropes.
    // With no link at all the result is 0.
    if (!link) continue;
    const ink::Vector3 d = link->transform().position() - globalPos;
    const float distance = glm::dot(d, d);
    // The strict comparison keeps the earlier link, the one closer to the pivot, when two are
    // equally far.
    if (distance < best) {
      best = distance;
      nearest = static_cast<int>(i);
    }
  }
  return nearest;
}

void QW_Rope::Touch(ink::Vector3 globalPos) {
  if (isCuted) return;
  // Set before anything else happens, so a second touch returns at once. Derived Touch methods
  // must therefore read the flag before calling this one.
  isCuted = true;
  if (QW_TouchHandler* handler = touchHandler.get()) handler->gameObject().SetActive(false);
  PlayCutFeedback();
  DropTutorial(true);

  _renderers.clear();
  // Links without a renderer, and empty links, get a null entry, which keeps _renderers index for
  // index in step with ropes for the loop below.
  for (const ink::Ref<ink::GameObject>& link : ropes)
    _renderers.push_back(link ? link->GetComponent<ink::Renderer>() : nullptr);
  const ink::Renderer* first = _renderers.empty() ? nullptr : _renderers.front();
  const ink::Material* look = first ? first->material() : nullptr;
  // The fade works on a copy, so the links above the cut, which keep their own material, stay
  // opaque. Without a first renderer or material, a default one is used.
  _transparentRopeMat =
      look ? std::make_shared<ink::Material>(*look) : std::make_shared<ink::Material>();
  _transparentRopeMat->name = "Aasdasda";

  _nearestCutRope = NearestLink(globalPos);
  // Cut-off links stay in the level, so they go with it when it is removed.
  ink::GameObject* after = ropesParentAfterCut.get();
  if (!after) after = QW_LevelServices::LevelRoot();
  for (size_t i = static_cast<size_t>(_nearestCutRope); i < ropes.size(); ++i) {
    ink::GameObject* link = ropes[i].get();
    if (!link) continue;
    link->SetParent(after, true);
    if (ink::Renderer* r = _renderers[i]) r->SetSharedMaterial(_transparentRopeMat);
  }
  _curTransparent = 1;
  _isEnableDownTransperent = true;
}

void QW_Rope::PlayCutFeedback() {
  if (QW_SoundController* sounds = QW_SoundController::Instance()) sounds->Play(soundCut, false);
  Vibration::Vibrate(engine(), 30);
}

// Called with true at the cut, which records the hint as seen, and with false when the store
// already says so. Resetting the reference makes later calls do nothing.
void QW_Rope::DropTutorial(bool seen) {
  ink::GameObject* hint = tutorialObj.get();
  if (!hint) return;
  if (seen && !tutorialPrefsKey.empty()) ink::PrefsOf(engine()).SetInt(tutorialPrefsKey, 1);
  engine().Destroy(hint);
  tutorialObj.Reset();
}

// The phase, direction and cut flag are listed too, so data can start a rope in mid-swing; the
// fade's progress is private state and is not.
INK_REFLECT(QW_Rope) {
  type.Field("touchHandler", &QW_Rope::touchHandler)
      .Field("ropes", &QW_Rope::ropes)
      .Field("ropesParentAfterCut", &QW_Rope::ropesParentAfterCut)
      .Field("isActiveRope", &QW_Rope::isActiveRope)
      .Field("moveSpeed", &QW_Rope::moveSpeed)
      .Field("amplitude", &QW_Rope::amplitude)
      .Field("amplitudeDownSpeedAfterCut", &QW_Rope::amplitudeDownSpeedAfterCut)
      .Field("curve", &QW_Rope::curve)
      .Field("transperentSpeed", &QW_Rope::transperentSpeed)
      .Field("isCuted", &QW_Rope::isCuted)
      .Field("curPosition", &QW_Rope::curPosition)
      .Field("isMoveLeft", &QW_Rope::isMoveLeft)
      .Field("soundCut", &QW_Rope::soundCut)
      .Field("tutorialObj", &QW_Rope::tutorialObj)
      .Field("tutorialPrefsKey", &QW_Rope::tutorialPrefsKey);
}

// ---- QW_RopeWithAnvil -----------------------------------------------------------------------

void QW_RopeWithAnvil::Init() {
  QW_Rope::Init();
  if (!item) item.Reset(FirstBelow<QW_SolidItem>(gameObject()));
  QW_SolidItem* anvil = item.get();
  if (!anvil) {
    ink::Log::Error("item == null");
    return;
  }
  // While static, the body is not pulled down by gravity and simply follows the rope as its child.
  if (ink::Rigidbody2D* body = anvil->rb.get()) body->bodyType = ink::RigidbodyType2D::Static;
  ink::Transform& t = anvil->transform();
  // Centres the load sideways under the pivot and keeps its height and depth.
  t.SetLocalPosition({0, t.localPosition().y, t.localPosition().z});
}

void QW_RopeWithAnvil::Touch(ink::Vector3 globalPos) {
  // Read before the base call, which sets isCuted; afterwards a first cut could not be told from a
  // repeated touch, and the load must be released only once.
  const bool wasCut = isCuted;
  QW_Rope::Touch(globalPos);
  QW_SolidItem* anvil = item.get();
  if (wasCut || !anvil) return;
  if (ink::Rigidbody2D* body = anvil->rb.get()) Release(*body);
  // Without a new parent the anvil would stay under the pivot and be carried along by the swing
  // that continues after the cut.
  anvil->gameObject().SetParent(QW_LevelServices::LevelRoot(), true);
}

INK_REFLECT(QW_RopeWithAnvil) {
  type.Field("item", &QW_RopeWithAnvil::item);
}

// ---- QW_RopeWithCharacter -------------------------------------------------------------------

void QW_RopeWithCharacter::Init() {
  QW_Rope::Init();
  if (!character) character.Reset(FirstBelow<QW_Character>(gameObject()));
  QW_Character* held = character.get();
  if (!held) {
    ink::Log::Error("character == null");
    return;
  }
  // The look and the mover are held still while the character hangs; Touch turns both back on.
  if (QW_CharacterLook* look = held->characterLook.get()) look->isLookActive = false;
  if (QW_Mover* mover = held->mover.get()) {
    mover->SetState(Characker_MoveState::Stay);
    if (ink::Rigidbody2D* body = mover->rb.get()) body->bodyType = ink::RigidbodyType2D::Static;
  }
  if (QW_Animator* animator = held->animator.get())
    animator->PlayAnimation(QW_Animator_Anim::OnRope, false);
  ink::Transform& t = held->transform();
  t.SetLocalPosition({0, t.localPosition().y, t.localPosition().z});
}

void QW_RopeWithCharacter::Touch(ink::Vector3 globalPos) {
  const bool wasCut = isCuted;
  QW_Rope::Touch(globalPos);
  QW_Character* held = character.get();
  if (wasCut || !held) return;
  if (QW_CharacterLook* look = held->characterLook.get()) look->isLookActive = true;
  QW_Mover* mover = held->mover.get();
  if (mover)
    if (ink::Rigidbody2D* body = mover->rb.get()) Release(*body);
  held->gameObject().SetParent(QW_LevelServices::LevelRoot(), true);
  // Comes last, once the body is dynamic and off the rope. The base cut leaves isMoveLeft alone,
  // so it still tells which way the rope was swinging when touched.
  if (mover)
    mover->SetState(isMoveLeft ? Characker_MoveState::RotateLeft
                               : Characker_MoveState::RotateRight);
}

void QW_RopeWithCharacter::Func_Update() {
  QW_Rope::Func_Update();
  // Has to follow the base update, which turns the pivot and the character with it; the identity
  // rotation then undoes that tilt. The reference is kept after the cut, so the character is still
  // set upright on each update afterwards.
  if (QW_Character* held = character.get())
    held->transform().SetRotation(ink::Quaternion(1, 0, 0, 0));
}

INK_REFLECT(QW_RopeWithCharacter) {
  type.Field("character", &QW_RopeWithCharacter::character);
}

}  // namespace inkpaw
