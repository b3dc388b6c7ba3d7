#pragma once
// TimeBasedItem: a bonus button that grants something for a rewarded video, then cools down.
//
// - The moment of the last use is stored under "TBI_time_{ppPrefix}_{itemIndex}" in the stored
//   date-time form (DateTime::ToStoredString), so the cooldown goes on while the game is closed.
// - On its first frame the item compares that moment with the device clock; while cooling down
//   it fills `timeIndicator` (0..1) every frame and writes the time left to `timerLabel`, and it
//   becomes available once `timeBetweenOperations` seconds have passed.
// - With nothing stored, `available` keeps its scene value and the cooldown of an item that
//   starts unavailable counts from this start of the game.
// - Three overridable operations: ShowUserDialog (unused by the game), OnVideoShown (the reward)
//   and UpdateEffect (availability may have changed; a subclass updates its look).
//
// The broker (RewardedVideoController) registers OnVideoShown() as a pending reward handler of
// the ad facade under this item and the name kVideoShownHandler.

#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/date_time.h"
#include "platform/core/ref.h"
#include "platform/data/callback_list.h"

namespace ink {
class Label;
class UISprite;
}  // namespace ink

namespace inkpaw {

class TimeBasedItem : public ink::Component {
  INK_COMPONENT(TimeBasedItem, ink::Component)

 public:
  // The name under which OnVideoShown() waits in the ad facade's pending reward list.
  static constexpr std::string_view kVideoShownHandler = "OnVideoShown";

  // First and second part of the stored key.
  std::string ppPrefix;
  int itemIndex = 0;
  // The cooldown after each use, in seconds.
  float timeBetweenOperations = 3600;
  // The cooldown is over. The scene value is the state of an item that was never used.
  bool available = false;
  // Filled sprite widget (required): the cooldown's progress, 0..1.
  ink::Ref<ink::UISprite> timeIndicator;
  // Optional: the time left while the item is not available.
  ink::Ref<ink::Label> timerLabel;
  // Scene-bound calls, run by a subclass when its reward is granted.
  ink::CallbackList onVideoShown;

  // "TBI_time_{ppPrefix}_{itemIndex}".
  std::string Key() const;

  // Overridable hooks; all do nothing here.
  virtual void ShowUserDialog() {}
  // The reward handler: runs when the rewarded video asked for this item grants its reward.
  virtual void OnVideoShown() {}
  // Availability may have changed.
  virtual void UpdateEffect() {}

  // Reads the stored last use and sets `available` and the indicator from it.
  void CheckLastTimeOnStart();
  // The per-frame step: the fill while cooling down, availability, the timer text.
  void UpdateIndicator();
  // Stores the present moment as the last use; the cooldown counts from it.
  void UpdateLastTime();

  const ink::DateTime& CurrentDate() const { return currentDate; }
  const ink::DateTime& OldDate() const { return oldDate; }
  ink::TimeSpan Difference() const { return difference; }

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void UpdateTimer();
  // Reads the device clock into currentDate.
  void ReadClock();
  // The cooldown's progress, 0..1, for the current difference.
  float Progress() const;
  void SetFill(float fill);

  ink::DateTime currentDate;  // local time of the latest update
  ink::DateTime oldDate;      // local time of the last use
  ink::TimeSpan difference;   // currentDate - oldDate, as last computed
  bool reportedNoIndicator_ = false;
};

}  // namespace inkpaw
