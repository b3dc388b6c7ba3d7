/*
 * Opens channel and plain links, and pays a one-time reward for following the channel link. A
 * click on TelegramButton opens the address and, while the reward is unearned, starts a coroutine
 * that waits, pays through giveRewardEvent and stores the fact in the prefs. Awake reads that
 * stored fact back, so the button's texts and later clicks follow it in the next run.
 */
#include "retention/channel_reward.h"

#include "economy/reward_actions.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/reflect.h"
#include "platform/data/settings.h"
#include "platform/services/device.h"
#include "platform/ui/label.h"
#include "shell/analytics.h"
#include "shell/localization.h"

namespace inkpaw {

namespace {

void SetText(const ink::Ref<ink::Label>& label, const std::string& text) {
  if (ink::Label* l = label.get()) l->SetText(text);
}

void Open(const ink::Engine& engine, const std::string& url) {
  if (url.empty()) {
    ink::Log::Error("OpenUrl: no address to open");
    return;
  }
  if (ink::Device* device = ink::Device::Of(engine)) device->OpenURL(url);
}

}  // namespace

// ---- TelegramButton ------------------------------------------------------------------------

void TelegramButton::Awake() {
  const ink::Settings& settings = ink::SettingsOf(engine());
  ruURL = settings.GetString("links.channelRu");
  otherURL = settings.GetString("links.channelOther");
  // The key's presence counts, not its value. It is read before UpdateButtonView, which picks the
  // texts by it.
  rewardEarned = ink::PrefsOf(engine()).HasKey(tgRewardPrefName);
  UpdateButtonView();
}

bool TelegramButton::IsRussian() const {
  return inkpaw::IsRussian(engine());
}

void TelegramButton::OnClick() {
  // A click during the delay is dropped whole, so a second payout cannot be started while the
  // first is waiting.
  if (routineIsStarted) return;
  const bool russian = IsRussian();
  Open(engine(), russian ? ruURL : otherURL);
  AnalyticsEventer::AddLog(russian ? "TelegramReward_RU" : "TelegramReward_EN");
  if (!rewardEarned) StartCoroutine(Reward_Cor());
}

// Pays after the delay and then records it. `rewardEarned` has to be set before UpdateButtonView
// for the texts to change, and the running flag is cleared last, when later clicks can already see
// the reward as earned.
ink::Routine TelegramButton::Reward_Cor() {
  routineIsStarted = true;
  co_await ink::WaitForSeconds(static_cast<float>(rewardDelay));
  giveRewardEvent.InvokeWith(rewardValue);
  rewardEarned = true;
  ink::PrefsOf(engine()).SetInt(tgRewardPrefName, 1);
  ink::PrefsOf(engine()).Save();
  UpdateButtonView();
  routineIsStarted = false;
}

void TelegramButton::UpdateButtonView() {
  const bool russian = IsRussian();
  const std::string main = rewardEarned ? (russian ? "Перейти на канал" : "Go to channel")
                           : russian ? "Подпишись, чтобы получить награду"
                                     : "Subscribe to receive a reward";
  // Before the reward is earned this shows the amount: 500 gives "+500".
  const std::string reward = rewardEarned ? (russian ? "Награда получена!" : "Reward received!")
                                          : "+" + std::to_string(rewardValue);
  SetText(mainText, main);
  SetText(mainText2, main);
  SetText(rewardText, reward);
  SetText(rewardText2, reward);
}

// ---- CustomReward, OpenUrl -----------------------------------------------------------------

void CustomReward::GiveCustomReward(int value) {
  ink::Log::Info("GiveCustomReward value: " + std::to_string(value));
  // The callable may be empty; then the amount is only logged.
  if (const auto& addMoney = RewardActions::Current().addMoney) addMoney(value);
}

void OpenUrl::Start() {
  if (android) return;
  ink::GameObject* hide = &gameObject();
  // An object at the top of the tree has no parent, so it hides itself even with `disableParent`
  // set.
  if (disableParent && gameObject().transform().parent())
    hide = &gameObject().transform().parent()->gameObject();
  hide->SetActive(false);
}

void OpenUrl::OnClick() {
  Open(engine(), andoidURL);
}

// The two addresses are not registered, as Awake fills them from the settings.
INK_REFLECT(TelegramButton) {
  type.Field("mainText", &TelegramButton::mainText);
  type.Field("mainText2", &TelegramButton::mainText2);
  type.Field("rewardText", &TelegramButton::rewardText);
  type.Field("rewardText2", &TelegramButton::rewardText2);
  type.Field("rewardValue", &TelegramButton::rewardValue);
  type.Field("rewardDelay", &TelegramButton::rewardDelay);
  type.Field("giveRewardEvent", &TelegramButton::giveRewardEvent);
  type.Method("OnClick", &TelegramButton::OnClick);
  type.Method("UpdateButtonView", &TelegramButton::UpdateButtonView);
}

INK_REFLECT(CustomReward) {
  type.Method("GiveCustomReward", &CustomReward::GiveCustomReward);
}

INK_REFLECT(OpenUrl) {
  type.Field("andoidURL", &OpenUrl::andoidURL);
  type.Field("disableParent", &OpenUrl::disableParent);
  type.Field("android", &OpenUrl::android);
  type.Method("OnClick", &OpenUrl::OnClick);
}

}  // namespace inkpaw
