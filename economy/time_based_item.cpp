/*
 * Keeps an item's cooldown of timeBetweenOperations seconds, carried across runs by a stored
 * moment of last use. CheckLastTimeOnStart reads that moment into oldDate; while the item is not
 * available, UpdateIndicator compares it with the clock each frame, fills the indicator, refreshes
 * the countdown and makes the item available at full. UpdateLastTime stores the moment of a new
 * use. The methods share currentDate and difference, so the clock must be read before either is
 * used.
 */
#include "economy/time_based_item.h"

#include <algorithm>
#include <optional>

#include "economy/rewarded_video_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/reflect.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_sprite.h"
#include "shell/localization.h"

namespace inkpaw {

// Items with the same prefix and index share one stored moment. Prefix "coins" with index 2 gives
// "TBI_time_coins_2".
std::string TimeBasedItem::Key() const {
  return "TBI_time_" + ppPrefix + "_" + std::to_string(itemIndex);
}

// ---- life ----------------------------------------------------------------------------------

void TimeBasedItem::Awake() {
  UpdateEffect();
}

void TimeBasedItem::Start() {
  CheckLastTimeOnStart();
}

void TimeBasedItem::Update() {
  UpdateIndicator();
}

// ---- cooldown ------------------------------------------------------------------------------

void TimeBasedItem::ReadClock() {
  currentDate = engine().clock().Now();
}

float TimeBasedItem::Progress() const {
  // A cooldown of zero or less (or not a number) is over at once.
  if (!(timeBetweenOperations > 0)) return 1;
  // 900 seconds passed of 3600 give 0.25. The clamp holds the fill at 0 when the stored moment
  // lies after the present one.
  const double fill = difference.TotalSeconds() / timeBetweenOperations;
  return static_cast<float>(std::clamp(fill, 0.0, 1.0));
}

void TimeBasedItem::SetFill(float fill) {
  if (ink::UISprite* indicator = timeIndicator.get()) {
    indicator->SetFillAmount(fill);
    return;
  }
  // SetFill runs every frame during a cooldown, so the error is logged once per item.
  if (reportedNoIndicator_) return;
  reportedNoIndicator_ = true;
  ink::Log::Error("TimeBasedItem '" + name() + "' (" + Key() + "): timeIndicator is not set");
}

void TimeBasedItem::CheckLastTimeOnStart() {
  ReadClock();
  oldDate = currentDate;
  const std::string key = Key();
  ink::PrefsStore& prefs = ink::PrefsOf(engine());
  if (prefs.HasKey(key)) {
    const std::string text = prefs.GetString(key);
    if (std::optional<ink::DateTime> stored = ink::DateTime::FromStoredString(text)) {
      oldDate = stored->ToKind(ink::DateTimeKind::Local);
    } else {
      ink::Log::Error("TimeBasedItem '" + name() + "': the last use stored under " + key +
                      " is not a valid date-time (\"" + text + "\"); taken as never used");
    }
  }
  // Equal dates mean that no earlier use was read, so available keeps the value it came with. A
  // fill of 0 set here lasts until UpdateIndicator puts in the real fraction.
  if (oldDate != currentDate) {
    difference = currentDate - oldDate;
    available = difference.TotalSeconds() >= timeBetweenOperations;
    SetFill(available ? 1.0f : 0.0f);
  }
  UpdateEffect();
}

void TimeBasedItem::UpdateIndicator() {
  ReadClock();
  if (!available) {
    difference = currentDate - oldDate;
    const float fill = Progress();
    SetFill(fill);
    if (fill >= 1) {
      available = true;
      UpdateEffect();
    }
  }
  UpdateTimer();
}

void TimeBasedItem::UpdateTimer() {
  ink::Label* label = timerLabel.get();
  if (!label || available) return;
  // UpdateIndicator has just computed difference. With a cooldown of 7200 seconds and 3300 passed,
  // 3900 are left and the English text is "1h:05m".
  const double left = timeBetweenOperations - difference.TotalSeconds();
  label->SetText(
      RewardedVideoController::SecondsToTime(static_cast<float>(left), IsRussian(engine())));
}

void TimeBasedItem::UpdateLastTime() {
  // The clock is read again: the item may not have updated since it woke (an inactive button),
  // and the stored moment must be the moment of the use.
  ReadClock();
  ink::PrefsOf(engine()).SetString(Key(), currentDate.ToStoredString());
  // The available flag is not changed here, and UpdateIndicator measures the new cooldown only
  // while it is false.
  oldDate = currentDate;
}

// ---- reflection ----------------------------------------------------------------------------

INK_REFLECT(TimeBasedItem) {
  type.Field("ppPrefix", &TimeBasedItem::ppPrefix);
  type.Field("itemIndex", &TimeBasedItem::itemIndex);
  type.Field("timeBetweenOperations", &TimeBasedItem::timeBetweenOperations);
  type.Field("available", &TimeBasedItem::available);
  type.Field("timeIndicator", &TimeBasedItem::timeIndicator);
  type.Field("timerLabel", &TimeBasedItem::timerLabel);
  type.Field("onVideoShown", &TimeBasedItem::onVideoShown);
  type.Method("ShowUserDialog", &TimeBasedItem::ShowUserDialog);
  type.Method("OnVideoShown", &TimeBasedItem::OnVideoShown);
  type.Method("CheckLastTimeOnStart", &TimeBasedItem::CheckLastTimeOnStart);
  type.Method("UpdateIndicator", &TimeBasedItem::UpdateIndicator);
  type.Method("UpdateLastTime", &TimeBasedItem::UpdateLastTime);
}

}  // namespace inkpaw
