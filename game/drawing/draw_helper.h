#pragma once
// The two phases of a drawing level. In the drawing phase the level clock stands still, touch
// routing is off and the player draws; the physics phase starts when the ink runs out or when
// timer_Start (started by the first drawn segment) expires. From then on timer_End limits the
// level: when it expires the hero dies.
//
// QW_DrawHelper sequences the phases, QW_LevelWithDraw is the level's side of them, and
// QW_Draw_CheckCollisionForSound makes a falling stroke knock.

#include <vector>

#include "game/level/level.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"

namespace ink {
class AudioSource;
class Collision2D;
class Rigidbody2D;
}  // namespace ink

namespace inkpaw {

class QW_Laser;
class QW_LevelServices;
class QW_LevelWithDraw;
class Timer;

class QW_DrawHelper : public ink::Component {
  INK_COMPONENT(QW_DrawHelper, ink::Component)

 public:
  // Seconds before the loss report when timer_End expires without a hero.
  static constexpr float kNoHeroLossDelay = 2;

  static QW_DrawHelper* Instance() { return instance_.get(); }
  static void ResetInstance() { instance_.Reset(); }

  ink::Ref<QW_LevelServices> mc;
  // The current level when it is a drawing level.
  ink::Ref<QW_LevelWithDraw> curLevel;
  ink::Ref<Timer> timer_Start;  // first drawn segment -> automatic physics start
  ink::Ref<Timer> timer_End;    // physics start -> the hero's death
  ink::Ref<ink::AudioSource> soundCollision;

  // Same as QW_LevelServices::isGame().
  bool isStart() const;
  // Called by level loading for every level; nullptr for levels without drawing.
  void Init(QW_LevelWithDraw* level);
  // The first segment of the level's first stroke: the start countdown runs from full.
  void FirstCurveStartDraw();
  // Drawing off, the level's physics on, timer_Start stopped, timer_End restarted from full.
  void StartPhysic();
  // Bound to timer_Start's and timer_End's end-of-time lists. Once the level has ended the end
  // timer's expiry does nothing.
  void EndTimer_Start();
  void EndTimer_End();
  // Both countdowns stop where they are (the level has ended).
  void StopTimers();
  // The knock, unless it is already sounding.
  void PlaySoundCollision();
  void FirstCurveWasCreated() {}

  void Awake() override;

 private:
  static ink::Ref<QW_DrawHelper> instance_;
};

class QW_LevelWithDraw : public QW_Level {
  INK_COMPONENT(QW_LevelWithDraw, QW_Level)

 public:
  // Lasers that fire once physics start; they show their preview line while drawing.
  std::vector<ink::Ref<QW_Laser>> lasersEnableOnStartPhysic;
  std::vector<ink::Ref<ink::GameObject>> disableOnStartPhysic;  // empty entries skipped
  bool isPhysicEnable = false;                                  // read by the level clock
  // Every laser of the level's tree, inactive ones included; filled on first use.
  std::vector<ink::Ref<QW_Laser>> allLasers;

  // Shows the preview lines of the listed lasers, or hides those of every laser.
  void Lasers_SetActive_DirectionVisualLine(bool active);
  // The physics phase on or off. Off (the drawing phase) switches the listed lasers off; on
  // switches them on. So no listed beam fires before physics start, whatever order the pieces'
  // first frames run in.
  void SetEnablePhysics(bool enable);
  // The level has ended: the draw helper's countdowns stop, so none of them acts on it any more.
  void OnGameOver() override;

 protected:
  // The drawing phase: touch routing off. The base step (touch routing on) is not run.
  void Func_Start() override;
};

// Knocks when the stroke it sits on hits something while falling at least 1 unit per second.
class QW_Draw_CheckCollisionForSound : public ink::Component {
  INK_COMPONENT(QW_Draw_CheckCollisionForSound, ink::Component)

 public:
  ink::Ref<ink::Rigidbody2D> rb;  // found on the first frame
  float minVelocity = -1;         // vertical speed at or below which a collision knocks

  void Start() override;
  void Update() override;
  void OnCollisionEnter2D(const ink::Collision2D& collision) override;

 private:
  float _velocityBeforeStep = 0;  // rb's vertical velocity before this frame's physics
};

}  // namespace inkpaw
