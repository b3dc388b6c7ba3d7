#pragma once
// QW_TBI: the game's quick bonus buttons — skip the current level, add a heart, or multiply the
// coins of the level just won — each for a rewarded video, then a cooldown (TimeBasedItem).
//
// - When enabled it hides its own object if rewarded videos are off (DisableAds_Main::isVideo).
// - OnClick(), bound to the button's onClick in data, asks the broker for a video for this item;
//   the press does not look at `available` (the cooldown drives only the indicator and timer).
// - OnVideoShown() runs onVideoShown, grants the reward of `type`, and starts the cooldown.

#include <cstdint>
#include <string>

#include "economy/time_based_item.h"
#include "platform/data/codecs.h"

namespace inkpaw {

enum class QW_TBI_Type : int32_t {
  SkipLevel = 0,      // the current level is skipped
  AddHeart = 1,       // one heart is added
  MultiplyMoney = 2,  // the level-end screen grants its multiplied reward
  ShowHint = 3,       // the current level shows the ghost of its solution's first move
};
INK_ENUM(QW_TBI_Type, SkipLevel, AddHeart, MultiplyMoney, ShowHint)

class QW_TBI : public TimeBasedItem {
  INK_COMPONENT(QW_TBI, TimeBasedItem)

 public:
  QW_TBI_Type type = QW_TBI_Type::SkipLevel;  // "tbiType" in data

  // The button's click: a rewarded video for this item through the broker.
  void OnClick();
  void OnVideoShown() override;
  void UpdateEffect() override {}

  void OnEnable() override;

 private:
  // Runs this item's reward from the game's table of reward actions.
  void GrantReward();
  // An analytics event (AnalyticsEventer::AddLog), which the trace records too.
  void LogEvent(const std::string& eventName);
};

}  // namespace inkpaw
