#pragma once
// Timer: a countdown of maxTimeValue seconds that runs on the engine's frame step (Scaled) or on
// real time (UnScaled), shows the whole seconds left on an optional display once they are at or
// below valueToShowTimerUI, and invokes onEndTime when the time runs out. Drawing levels use two
// of them: one from the first drawn segment to the physics start, one from the physics start to
// the hero's death.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/data/callback_list.h"
#include "platform/data/codecs.h"

namespace ink {
class Label;
}

namespace inkpaw {

enum class Timer_TimeType : int32_t {
  Scaled = 0,    // the engine's frame step (stands still while the engine's time is paused)
  UnScaled = 1,  // real time
};
INK_ENUM(Timer_TimeType, Scaled, UnScaled)

class Timer : public ink::Component {
  INK_COMPONENT(Timer, ink::Component)

 public:
  ink::CallbackList onEndTime;
  // Invoked each time the display shows another whole second (the first one shown included).
  ink::CallbackList onSecondShown;
  Timer_TimeType timeType = Timer_TimeType::Scaled;
  bool isActivateOnStart = false;
  float maxTimeValue = 0;
  bool isTimerActive = false;
  float curValue = 0;  // seconds left
  float valueToShowTimerUI = 999;
  ink::Ref<ink::GameObject> timerUI;  // may be empty
  ink::Ref<ink::Label> timerLabelUI;  // may be empty

  // Starts or stops counting; `reset` refills to maxTimeValue. Stopping hides the display.
  void TimerSetActive(bool active, bool reset);
  void SetActiveTimerUI(bool active);
  void TimerReset() { curValue = maxTimeValue; }

  void Start() override;
  void Update() override;

 private:
  void EndTime();
  void UpdateDisplay();

  int _shownSecond = -1;  // the whole second on the display; -1 while it is hidden
};

}  // namespace inkpaw
