#pragma once
// The channel reward: TelegramButton opens the game's channel (the address for the player's
// language, the settings "links.channelRu" and "links.channelOther") and, the first time, pays
// `rewardValue` coins `rewardDelay` seconds later through `giveRewardEvent` (bound to
// CustomReward.GiveCustomReward with "arg": 0, the amount being filled in), stored for good under
// "Reward_Tg_url". OpenUrl is a plain link button; CustomReward turns a reward into coins.
// Addresses are opened through the device service.

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/data/callback_list.h"

namespace ink {
class Label;
}

namespace inkpaw {

class TelegramButton : public ink::Component {
  INK_COMPONENT(TelegramButton, ink::Component)

 public:
  static constexpr const char* kRewardKey = "Reward_Tg_url";

  std::string ruURL;     // from the setting "links.channelRu"
  std::string otherURL;  // from the setting "links.channelOther"
  ink::Ref<ink::Label> mainText;
  ink::Ref<ink::Label> mainText2;
  ink::Ref<ink::Label> rewardText;
  ink::Ref<ink::Label> rewardText2;
  int rewardValue = 500;
  int rewardDelay = 1;  // seconds, scaled time
  ink::CallbackList giveRewardEvent;

  void Awake() override;

  void OnClick();
  void UpdateButtonView();

  bool earned() const { return rewardEarned; }

 private:
  ink::Routine Reward_Cor();
  bool IsRussian() const;

  bool rewardEarned = false;
  bool routineIsStarted = false;
  std::string tgRewardPrefName = kRewardKey;
};

class CustomReward : public ink::Component {
  INK_COMPONENT(CustomReward, ink::Component)

 public:
  void GiveCustomReward(int value);
};

class OpenUrl : public ink::Component {
  INK_COMPONENT(OpenUrl, ink::Component)

 public:
  std::string andoidURL;
  bool disableParent = false;
  bool android = true;

  void Start() override;
  void OnClick();
};

}  // namespace inkpaw
