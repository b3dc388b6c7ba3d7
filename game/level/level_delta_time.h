#pragma once
// QW_LevelDeltaTime: the level clock. While a drawing level waits for its physics the level
// stands still without touching the engine's time scale: the level time scale is 0, the level
// frame step is 0 and gravity is off. Otherwise the scale is 1 and the step is the engine's
// frame step. Moving parts multiply their motion by the two process-wide copies.

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace inkpaw {

class QW_LevelServices;

class QW_LevelDeltaTime : public ink::Component {
  INK_COMPONENT(QW_LevelDeltaTime, ink::Component)

 public:
  static inline float deltaTime_st = 0;
  static inline float timeScale_st = 0;
  // Raised after the level time scale changed.
  static inline ink::Event<> OnTimeScaleChanged_Static;
  // Back to the values of a fresh start (tests).
  static void ResetStatics();

  ink::Ref<QW_LevelServices> mc;
  float timeScale = 0;
  float deltaTime = 0;
  // There is no 3D physics: this gravity is kept and scaled like the 2D one, but nothing reads
  // it yet.
  ink::Vector3 basicGravity3D{0, -9.81f, 0};
  ink::Vector3 gravity3D{0, -9.81f, 0};
  ink::Vector2 basicGravity2D{0, -9.81f};
  float oldTimeScale = -1;

  // Stops the clock at once, without the event and without touching gravity.
  void SetTimeScale_0();

  void Awake() override;
  void Update() override;

 private:
  bool LevelRuns() const;
  void ApplyGravity(float scale);
};

}  // namespace inkpaw
