/*
 * Counts a value down by the frame step and, once it runs out, stops, hides the display and
 * invokes the end callbacks. Update drives this: it returns at once unless isTimerActive is set,
 * and otherwise finishes in either EndTime or UpdateDisplay, not both. Hiding through
 * SetActiveTimerUI puts _shownSecond back to -1, so the next showing counts as a new second.
 */
#include "game/drawing/timer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/time.h"
#include "platform/data/reflect.h"
#include "platform/ui/label.h"

namespace inkpaw {

void Timer::TimerSetActive(bool active, bool reset) {
  isTimerActive = active;
  if (reset) TimerReset();
  if (!active) SetActiveTimerUI(false);
}

void Timer::SetActiveTimerUI(bool active) {
  if (!active) _shownSecond = -1;
  if (ink::GameObject* ui = timerUI.get()) ui->SetActive(active);
}

void Timer::Start() {
  if (!isActivateOnStart) return;
  isTimerActive = true;
  curValue = maxTimeValue;
}

void Timer::Update() {
  if (!isTimerActive) return;
  const float step =
      timeType == Timer_TimeType::Scaled ? time().deltaTime() : time().unscaledDeltaTime();
  const float v = curValue - step;
  if (v < 0) {
    EndTime();
    return;
  }
  curValue = std::min(v, maxTimeValue);
  // Reached when v is exactly 0, or when a maxTimeValue of 0 or less pulls curValue down to it.
  if (curValue <= 0) {
    EndTime();
    return;
  }
  UpdateDisplay();
}

// A timer that ran out is stopped with its display hidden, and stays so: its display is not
// shown again in the update it ended in (whatever the end callbacks refilled it to).
void Timer::EndTime() {
  // The state is settled before the callbacks run, so one that restarts the timer with
  // TimerSetActive is not overwritten here.
  curValue = 0;
  isTimerActive = false;
  SetActiveTimerUI(false);
  onEndTime.Invoke();
}

void Timer::UpdateDisplay() {
  ink::GameObject* ui = timerUI.get();
  if (!ui) return;
  if (curValue <= valueToShowTimerUI) {
    if (!ui->activeSelf()) ui->SetActive(true);
    // Drops the fraction: 3.9 shows 3, and the last second shows 0. The label is set on each pass,
    // but the callback fires only when this number changes.
    const int second = static_cast<int>(std::trunc(curValue));
    if (ink::Label* label = timerLabelUI.get()) label->SetText(std::to_string(second));
    if (second != _shownSecond) {
      _shownSecond = second;
      onSecondShown.Invoke();
    }
  } else if (ui->activeSelf()) {
    SetActiveTimerUI(false);
  }
}

INK_REFLECT(Timer) {
  type.Field("onEndTime", &Timer::onEndTime)
      .Field("onSecondShown", &Timer::onSecondShown)
      .Field("timeType", &Timer::timeType)
      .Field("isActivateOnStart", &Timer::isActivateOnStart)
      .Field("maxTimeValue", &Timer::maxTimeValue)
      .Field("isTimerActive", &Timer::isTimerActive)
      .Field("curValue", &Timer::curValue)
      .Field("valueToShowTimerUI", &Timer::valueToShowTimerUI)
      .Field("timerUI", &Timer::timerUI)
      .Field("timerLabelUI", &Timer::timerLabelUI);
  type.Method("TimerReset", &Timer::TimerReset);
  type.Method("SetActiveTimerUI", &Timer::SetActiveTimerUI);
}

}  // namespace inkpaw
