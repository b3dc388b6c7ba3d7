#pragma once
// TimeBasedItem: a bonus button that grants something for a rewarded video, then cools down.
//
// This is the start of the component: only what the coin and reward broker
// (RewardedVideoController) needs of it so far — the overridable reward handler OnVideoShown().
// The cooldown, its stored moment, the indicator and the timer text arrive with the time-based
// items themselves.
//
// The broker registers OnVideoShown() as a pending reward handler of the ad facade under this
// item and the name kVideoShownHandler.

#include <string_view>

#include "platform/core/component.h"

namespace inkpaw {

class TimeBasedItem : public ink::Component {
  INK_COMPONENT(TimeBasedItem, ink::Component)

 public:
  // The name under which OnVideoShown() waits in the ad facade's pending reward list.
  static constexpr std::string_view kVideoShownHandler = "OnVideoShown";

  // The reward handler: runs when the rewarded video asked for this item grants its reward.
  virtual void OnVideoShown() {}
};

}  // namespace inkpaw
