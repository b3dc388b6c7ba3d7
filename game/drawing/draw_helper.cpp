/*
 * Carries a drawing level from drawing to physics and on to its end. Init sets the draw controller
 * and both countdowns to their starting state; the first segment starts timer_Start, and its
 * expiry or a direct StartPhysic call hands over to the level and starts timer_End. The level then
 * switches the raycaster, its lasers and the objects meant only for drawing, and stops the
 * countdowns when it ends. Falling strokes reach the shared knock sound through the same helper
 * instance.
 */
#include "game/drawing/draw_helper.h"

#include <algorithm>

#include "game/characters/character.h"
#include "game/drawing/draw_controller.h"
#include "game/drawing/timer.h"
#include "game/level/level_services.h"
#include "game/level/touch_input.h"
#include "game/mechanisms/laser.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigidbody2d.h"
#include "shell/settings.h"

namespace inkpaw {

ink::Ref<QW_DrawHelper> QW_DrawHelper::instance_;

// The helper that woke last is the one Instance() returns.
void QW_DrawHelper::Awake() {
  instance_.Reset(this);
}

bool QW_DrawHelper::isStart() const {
  return QW_LevelServices::isGame();
}

// A null level still clears the old strokes and both countdowns, then turns drawing and its UI
// off. The countdowns are reset before the check for a draw controller, so they stop even when
// there is none. The second argument of TimerSetActive rewinds the countdown to full; StopTimers
// passes false to keep the time left.
void QW_DrawHelper::Init(QW_LevelWithDraw* level) {
  curLevel = level;
  QW_DrawController* draw = QW_DrawController::Instance();
  if (draw) draw->ResetDraw();
  if (Timer* t = timer_Start.get()) t->TimerSetActive(false, true);
  if (Timer* t = timer_End.get()) t->TimerSetActive(false, true);
  if (!draw) return;
  draw->DrawSetEnable(level != nullptr);
  if (ink::GameObject* ui = draw->allDrawUI.get()) ui->SetActive(level != nullptr);
}

void QW_DrawHelper::FirstCurveStartDraw() {
  if (Timer* t = timer_Start.get()) t->TimerSetActive(true, true);
}

// Drawing goes off first because that finishes the stroke in progress, so it has ended by the time
// the level turns physics on. Every call rewinds timer_End to full.
void QW_DrawHelper::StartPhysic() {
  if (QW_DrawController* draw = QW_DrawController::Instance()) draw->DrawSetEnable(false);
  if (QW_LevelWithDraw* level = curLevel.get()) level->SetEnablePhysics(true);
  if (Timer* t = timer_Start.get()) t->TimerSetActive(false, true);
  if (Timer* t = timer_End.get()) t->TimerSetActive(true, true);
}

void QW_DrawHelper::EndTimer_Start() {
  StartPhysic();
}

// The hero dies (and its death reports the loss); a level without a hero, or one already
// removed, is reported lost directly. A level that has ended is left alone: its winner does not
// die afterwards.
void QW_DrawHelper::EndTimer_End() {
  if (!QW_LevelServices::isGame()) return;
  QW_LevelWithDraw* level = curLevel.get();
  if (QW_Player* hero = level ? QW_Player::Of(*level) : nullptr) {
    hero->Death();
    return;
  }
  QW_LevelServices* services = QW_LevelServices::Of(mc);
  // Absent services and a report that returns false end in the same error line.
  if (!services ||
      !services->ReportGameOver(false, QW_GameOver_GameOverType::Lose_Death, kNoHeroLossDelay))
    ink::Log::Error("QW_DrawHelper: no game over to report the level lost");
}

void QW_DrawHelper::StopTimers() {
  if (Timer* t = timer_Start.get()) t->TimerSetActive(false, false);
  if (Timer* t = timer_End.get()) t->TimerSetActive(false, false);
}

// One source serves all strokes, so knocks that arrive while it plays are dropped, not queued:
// several strokes landing together sound once.
void QW_DrawHelper::PlaySoundCollision() {
  ink::AudioSource* source = soundCollision.get();
  if (!source || source->isPlaying() || !GameSettings::isSoundOn) return;
  source->Play();
}

INK_REFLECT(QW_DrawHelper) {
  type.Field("mc", &QW_DrawHelper::mc)
      .Field("curLevel", &QW_DrawHelper::curLevel)
      .Field("timer_Start", &QW_DrawHelper::timer_Start)
      .Field("timer_End", &QW_DrawHelper::timer_End)
      .Field("soundCollision", &QW_DrawHelper::soundCollision);
  type.Method("FirstCurveStartDraw", &QW_DrawHelper::FirstCurveStartDraw)
      .Method("StartPhysic", &QW_DrawHelper::StartPhysic)
      .Method("EndTimer_Start", &QW_DrawHelper::EndTimer_Start)
      .Method("EndTimer_End", &QW_DrawHelper::EndTimer_End)
      .Method("StopTimers", &QW_DrawHelper::StopTimers)
      .Method("PlaySoundCollision", &QW_DrawHelper::PlaySoundCollision)
      .Method("FirstCurveWasCreated", &QW_DrawHelper::FirstCurveWasCreated);
}

// ---- QW_LevelWithDraw -----------------------------------------------------------------------

void QW_LevelWithDraw::Func_Start() {
  // The preview lines survive the next call because SetEnablePhysics(false) returns before the
  // step that hides them.
  Lasers_SetActive_DirectionVisualLine(true);
  SetEnablePhysics(false);
}

// The laser list is collected once and kept; only an empty list is searched for again on the next
// call. Showing and hiding are not mirror images: with three lasers of which one is listed, true
// shows that one and leaves the other two as they are, while false hides all three.
void QW_LevelWithDraw::Lasers_SetActive_DirectionVisualLine(bool active) {
  if (allLasers.empty())
    for (QW_Laser* laser : GetComponentsInChildren<QW_Laser>(true)) allLasers.emplace_back(laser);
  for (const auto& l : allLasers) {
    QW_Laser* laser = l.get();
    if (!laser) continue;
    if (!active) {
      laser->SetActiveDirectionVisualLine(false);
      continue;
    }
    const bool listed =
        std::any_of(lasersEnableOnStartPhysic.begin(), lasersEnableOnStartPhysic.end(),
                    [laser](const ink::Ref<QW_Laser>& r) { return r.get() == laser; });
    if (listed) laser->SetActiveDirectionVisualLine(true);
  }
}

void QW_LevelWithDraw::SetEnablePhysics(bool enable) {
  isPhysicEnable = enable;
  QW_LevelServices* services = QW_LevelServices::Instance();
  if (QW_Raycaster* raycaster = services ? services->raycaster.get() : nullptr)
    raycaster->SetEnabled(enable);
  for (const auto& l : lasersEnableOnStartPhysic)
    if (QW_Laser* laser = l.get()) laser->SetActiveLaser(enable);
  // The steps below run one way: turning physics off later does not reactivate the objects in
  // disableOnStartPhysic.
  if (!enable) return;
  Lasers_SetActive_DirectionVisualLine(false);
  for (const auto& o : disableOnStartPhysic)
    if (ink::GameObject* object = o.get()) object->SetActive(false);
}

void QW_LevelWithDraw::OnGameOver() {
  QW_DrawHelper* helper = QW_DrawHelper::Instance();
  // The helper may already have moved on to another level, whose countdowns must keep running when
  // this one ends.
  if (helper && helper->curLevel.get() == this) helper->StopTimers();
}

// allLasers is not registered, as it is gathered from the level's tree at run time.
INK_REFLECT(QW_LevelWithDraw) {
  type.Field("lasersEnableOnStartPhysic", &QW_LevelWithDraw::lasersEnableOnStartPhysic)
      .Field("disableOnStartPhysic", &QW_LevelWithDraw::disableOnStartPhysic)
      .Field("isPhysicEnable", &QW_LevelWithDraw::isPhysicEnable);
  type.Method("SetEnablePhysics", &QW_LevelWithDraw::SetEnablePhysics)
      .Method("Lasers_SetActive_DirectionVisualLine",
              &QW_LevelWithDraw::Lasers_SetActive_DirectionVisualLine);
}

// ---- QW_Draw_CheckCollisionForSound ---------------------------------------------------------

void QW_Draw_CheckCollisionForSound::Start() {
  // Replaces whatever rb held before. Without a body there is no speed to test, so the component
  // removes itself.
  rb = GetComponentInParent<ink::Rigidbody2D>(true);
  if (rb) return;
  ink::Log::Error("rb == null");
  engine().Destroy(*this);
}

void QW_Draw_CheckCollisionForSound::Update() {
  const ink::Rigidbody2D* body = rb.get();
  _velocityBeforeStep = body ? body->velocity().y : 0;
}

// Contacts arrive after the frame's physics, when the impact has already stopped the body: the
// speed it fell at is the one it had before the frame's steps.
void QW_Draw_CheckCollisionForSound::OnCollisionEnter2D(const ink::Collision2D& /*collision*/) {
  ink::Rigidbody2D* body = rb.get();
  // Falling is negative, so min picks the faster fall of the two readings. With minVelocity -1, a
  // body at -3 before the steps and 0 after gives -3 and knocks; -0.5 and 0 give -0.5 and stay
  // silent. The later reading counts when the body gained speed during the frame's steps.
  if (!body || std::min(_velocityBeforeStep, body->velocity().y) > minVelocity) return;
  if (QW_DrawHelper* helper = QW_DrawHelper::Instance()) helper->PlaySoundCollision();
}

INK_REFLECT(QW_Draw_CheckCollisionForSound) {
  type.Field("rb", &QW_Draw_CheckCollisionForSound::rb)
      .Field("minVelocity", &QW_Draw_CheckCollisionForSound::minVelocity);
}

}  // namespace inkpaw
