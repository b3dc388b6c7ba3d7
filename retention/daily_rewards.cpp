/*
 * Runs the calendar of daily rewards: finds the open day, shows a widget per day, pays a claim and
 * counts down to the next one. Each opening goes through InitRewards, which reads the clock and
 * the stored day, lets CheckLastTime advance or restart the cycle, derives each day's flags and
 * fills the widgets. ClaimReward pays, stores the day and the next-claim moment, and refreshes the
 * same widgets. Between openings Update moves the time on and opens the next day or restarts the
 * cycle. The prefs hold the lasting state, and `currentRewardDay` is a zero-based index into
 * `dailyRewards`.
 */
#include "retention/daily_rewards.h"

#include <charconv>
#include <optional>

#include "economy/shop.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/reflect.h"
#include "platform/data/settings.h"
#include "platform/data/template.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/layout.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_sprite.h"
#include "shell/analytics.h"
#include "shell/localization.h"
#include "shell/resources_loader.h"
#include "shell/ui_center_on_click.h"
#include "shell/windows_swipe.h"

namespace inkpaw {

namespace {

// Set by a run that plays a level at once (--level).
constexpr const char* kStartLevelSetting = "start.level";

// The whole text as a decimal int; nullopt for anything else.
std::optional<int> ParseAmount(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so comparing `ptr` with `end` rejects
  // "50x", while "50" gives 50. A leading space or plus sign fails, as does a number too large for
  // int; a minus sign is accepted.
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

ink::Color Scaled(const ink::Color& base, const ink::Color& tint) {
  return {base.r * tint.r, base.g * tint.g, base.b * tint.b, base.a * tint.a};
}

}  // namespace

// ---- paying --------------------------------------------------------------------------------

void DailyRewardClaimController::ClaimMoney(int value) {
  ink::Log::Info("Money Added +" + std::to_string(value));
  if (QW_ShopServices* services = QW_ShopServices::Instance()) services->AddMoney(value);
}

void DailyRewardClaimController::ClaimCrystals(int value) {
  ink::Log::Info("Crystals Added +" + std::to_string(value));
  ink::Log::Error("Error Cant ClaimCrystals");
}

void DailyRewardClaimController::ClaimGameItem(const std::string& rewardValue) {
  ink::Log::Info("ClaimGameItem +" + rewardValue);
}

void DailyRewardClaimController::ClaimCustom(const std::string& rewardValue) {
  ink::Log::Info("ClaimCustom +" + rewardValue);
}

// The flags change before the payment, so the day counts as claimed even when its amount cannot be
// read. Money and Crystals need a whole number; the other types pass the text on as it is.
void DailyRewardItem::ClaimReward() {
  rewardClaimed = true;
  rewardActive = false;
  switch (rewardType) {
    case DailyRewardType::Money:
    case DailyRewardType::Crystals: {
      std::optional<int> amount = ParseAmount(rewardValue);
      if (!amount) {
        ink::Log::Error("Daily reward \"" + name + "\": the amount \"" + rewardValue +
                        "\" is not a whole number; nothing is paid");
        return;
      }
      if (rewardType == DailyRewardType::Money) {
        DailyRewardClaimController::ClaimMoney(*amount);
      } else {
        DailyRewardClaimController::ClaimCrystals(*amount);
      }
      return;
    }
    case DailyRewardType::GameItem:
      DailyRewardClaimController::ClaimGameItem(rewardValue);
      return;
    case DailyRewardType::Custom:
      DailyRewardClaimController::ClaimCustom(rewardValue);
      return;
  }
}

// ---- a day's widget ------------------------------------------------------------------------

void DailyRewardItemMono::InitItem(int day, const SpriteList& icons, bool isClaimed, bool isActive,
                                   const std::string& rewardValue) {
  if (ink::Label* value = rewardValueLabel.get()) {
    // The value "-1" means a day without a caption. The other branch turns the label back on,
    // because the same widget is filled again on each refresh.
    if (rewardValue == "-1") {
      value->gameObject().SetActive(false);
    } else {
      value->gameObject().SetActive(true);
      value->SetText(rewardValue);
    }
  }
  if (ink::UISprite* icon = rewardIcon.get()) {
    // The first icon is for the open day and the second for the others. A list too short for the
    // case, or an unset icon, leaves the sprite the widget already has.
    if (!icons.empty() && isActive) {
      if (icons[0]) icon->sprite = icons[0];
    } else if (icons.size() >= 2) {
      if (icons[1]) icon->sprite = icons[1];
    }
  }
  dayIndex = day;
  if (ink::Label* label = dayLabel.get()) {
    const std::string word = IsRussian(engine()) ? "День" : "Day";
    label->SetText(word + " " + std::to_string(day));
  }
  ClaimItem(isClaimed);
  ActiveItem(isActive);
}

void DailyRewardItemMono::ClaimItem(bool value) {
  if (ink::GameObject* bg = claimedBg.get()) bg->SetActive(value);
}

void DailyRewardItemMono::ActiveItem(bool value) {
  if (ink::GameObject* bg = activeBg.get()) bg->SetActive(value);
}

// ---- the claim button ----------------------------------------------------------------------

void ClaimButton::Start() {
  // Looked up in Start because the controller publishes itself in Awake.
  controller_ = DailyRewardsController::Instance();
  if (!controller_) ink::Log::Error("DailyRewardsController.Instance not found!");
}

void ClaimButton::OnUIClick() {
  if (!isEnabled) return;
  if (DailyRewardsController* controller = controller_.get()) controller->ClaimReward();
}

void ClaimButton::Tint(const ink::Color& tint) {
  // The tint multiplies the colours the widgets were made with, so a coloured button greys out
  // and comes back to its own colour.
  if (!tinted_) {
    // Taken once, before the first tint. With a red of 0.8, disabling gives 0.4 and enabling 0.8
    // again; reading the colour afresh each time would take 0.4 as the base and the button would
    // stay grey.
    if (ink::UISprite* sprite = buttonSprite.get()) spriteColor_ = sprite->color;
    if (ink::Label* label = claimLabel.get()) labelColor_ = label->color;
    tinted_ = true;
  }
  if (ink::UISprite* sprite = buttonSprite.get()) sprite->color = Scaled(spriteColor_, tint);
  if (ink::Label* label = claimLabel.get()) label->color = Scaled(labelColor_, tint);
}

void ClaimButton::DisableButton() {
  isEnabled = false;
  Tint({0.5f, 0.5f, 0.5f, 1});
  if (ink::Button* area = buttonCollider.get()) area->SetEnabled(false);
}

void ClaimButton::EnableButton() {
  isEnabled = true;
  Tint({1, 1, 1, 1});
  if (ink::Button* area = buttonCollider.get()) area->SetEnabled(true);
}

// ---- the controller: life ------------------------------------------------------------------

ink::Ref<DailyRewardsController> DailyRewardsController::instance_;

void DailyRewardsController::Awake() {
  instance_.Reset(this);
}

void DailyRewardsController::OnDestroy() {
  // Clears the slot only if it is still this object's, so destroying an older controller does not
  // drop a newer one that has taken it over.
  if (instance_.get() == this) instance_.Reset();
}

// InitRewards has to come first: it leaves the claim button enabled only if a day is open, and
// that state decides whether the window opens by itself. BtnOpenWindow then fills the calendar
// again with the window active.
void DailyRewardsController::Start() {
  if (ink::Label* label = debugCoundownLabel.get()) label->gameObject().SetActive(debug);
  InitRewards();
  ClaimButton* button = claimButton.get();
  if (button && button->isEnabled && !PlaysLevelAtOnce()) {
    BtnOpenWindow();
    ShowCalendarPage();  // the window opened for today's reward, whatever page was last seen
  }
}

void DailyRewardsController::ShowCalendarPage() {
  const ink::GameObject* window = dailyRewardsWindow.get();
  const ink::GameObject* days = dailyRewardContainer.get();
  if (!window || !days) return;
  for (WindowsSwipe_Controller* swipe :
       window->GetComponentsInChildren<WindowsSwipe_Controller>()) {
    for (size_t i = 0; i < swipe->windows.size(); ++i) {
      const UICenterOnClick* page = swipe->windows[i].get();
      // The calendar's page is the one whose object has the day container below it, so the pages
      // may be reordered without a change here.
      if (page && days->IsChildOf(page->gameObject())) swipe->OpenWindow(static_cast<int>(i), true);
    }
  }
}

void DailyRewardsController::OnApplicationPause(bool paused) {
  // Update only adds up frame times, which need not cover the time spent paused, so the clock is
  // read again on return.
  if (!paused) ReadClock();
}

bool DailyRewardsController::PlaysLevelAtOnce() const {
  return !ink::SettingsOf(engine()).GetString(kStartLevelSetting).empty();
}

void DailyRewardsController::ReadClock() {
  currentDate_ = engine().clock().Now();
}

// ---- the window ----------------------------------------------------------------------------

void DailyRewardsController::BtnOpenWindow() {
  if (ink::GameObject* window = dailyRewardsWindow.get()) window->SetActive(true);
  InitRewards();
}

// Refreshes the calendar but leaves the window's visibility to the caller; BtnOpenWindow is the
// variant that also shows it.
void DailyRewardsController::OpenRewardsWindow() {
  InitRewards();
}

void DailyRewardsController::BtnCloseWindow() {
  if (ink::GameObject* window = dailyRewardsWindow.get()) window->SetActive(false);
}

void DailyRewardsController::CloseRewardsWindow() {
  if (ink::GameObject* container = dailyRewardContainer.get()) container->SetActive(false);
  if (ink::GameObject* dialog = offlineDialog.get()) dialog->SetActive(false);
}

ink::Routine DailyRewardsController::CloseWindow_Cor() {
  // Real time, so the window closes even while game time is stopped or slowed.
  co_await ink::WaitForSecondsRealtime(kCloseAfterClaimSeconds);
  BtnCloseWindow();
}

// ---- the calendar --------------------------------------------------------------------------

std::string DailyRewardsController::DayClaimedKey(int index) const {
  // The index is zero-based: the day shown as 4 is stored with the suffix "_3".
  return std::string(kDayKey) + "_" + std::to_string(index);
}

void DailyRewardsController::InitRewards() {
  if (ink::GameObject* container = dailyRewardContainer.get()) container->SetActive(false);
  if (ink::GameObject* dialog = offlineDialog.get()) dialog->SetActive(true);
  // Turned off first, since the steps in Init turn it on when they find an open day. The clock
  // must be read before Init too, because CheckLastTime compares `currentDate_` with the stored
  // moment.
  SetClaimButton(false);
  ReadClock();
  Init();
  if (ink::GameObject* container = dailyRewardContainer.get()) container->SetActive(true);
  if (ink::GameObject* dialog = offlineDialog.get()) dialog->SetActive(false);
}

void DailyRewardsController::Init() {
  ink::PrefsStore& prefs = ink::PrefsOf(engine());
  // The stored day is the last one claimed. CheckLastTime moves on from it in memory only, so
  // opening the window several times before a claim starts from the same stored day and does not
  // skip ahead.
  currentRewardDay = prefs.GetInt(kDayKey, 0);
  // A stored day can fall outside when the period gets shorter: day index 12 does not fit a cycle
  // of 7.
  if (currentRewardDay < 0 || currentRewardDay >= period()) {
    ink::Log::Error("DailyRewardsController: the stored day " + std::to_string(currentRewardDay) +
                    " under " + kDayKey + " is outside the cycle of " + std::to_string(period()) +
                    " days; the cycle begins again");
    ResetDailyRewards();
  }
  // The order matters: the day has to be settled and the rewards generated before the flags are
  // derived, and the flags must be set before the widgets copy them and the open button's rule
  // reads them.
  CheckLastTime();
  if (generateDailyRewards) GenerateRewards();
  UpdateDailyRewards();
  FillItems();
  if (!needDragScrollView)
    if (ink::GameObject* drag = dragScrollView.get()) drag->SetActive(false);
  ApplyOpenButtonRule();
}

// Compares now with the stored next-claim moment and moves the cycle accordingly. Without a stored
// moment nothing is being waited for, and the current day stays as it is.
void DailyRewardsController::CheckLastTime() {
  ink::PrefsStore& prefs = ink::PrefsOf(engine());
  needCountDown_ = prefs.HasKey(kNextClaimKey);
  if (!needCountDown_) return;
  const std::string text = prefs.GetString(kNextClaimKey);
  std::optional<ink::DateTime> stored = ink::DateTime::FromStoredString(text);
  if (!stored) {
    ink::Log::Error(std::string("DailyRewardsController: the next-claim moment stored under ") +
                    kNextClaimKey + " is not a valid date-time (\"" + text +
                    "\"); the cycle begins again");
    ResetDailyRewards();
    return;
  }
  nextClaimDate_ = stored->ToKind(ink::DateTimeKind::Local);
  difference_ = currentDate_ - nextClaimDate_;
  const double seconds = difference_.TotalSeconds();
  // Zero or more means the moment has passed. With updateDayTime at 86400 and a moment at
  // midnight, 08:00 that morning gives 28800 and opens the next day; 08:00 a day later gives
  // 115200, so a day was missed and the cycle restarts.
  if (seconds >= 0 && seconds < updateDayTime) {
    // In a cycle of 7 the last index is 6; after it the calendar starts over at 0 instead of
    // moving on.
    if (currentRewardDay < period() - 1) {
      ++currentRewardDay;
      SetClaimButton(true);
    } else {
      ResetDailyRewards();
    }
    // Tells Update that this moment has been dealt with, so the day is not advanced again on the
    // next frame.
    isUpdated_ = true;
  } else if (seconds < 0) {
    isUpdated_ = false;
    SetClaimButton(false);
  } else if (seconds > updateDayTime) {
    ResetDailyRewards();
    isUpdated_ = true;
  }
}

// Builds the list from the settings, replacing the earlier one. Main and bonus rewards each keep
// their own running amount and count, both beginning at the start value.
void DailyRewardsController::GenerateRewards() {
  dailyRewards.clear();
  int amount[2] = {generatedRewardStartValue, generatedRewardStartValue};
  int generated[2] = {0, 0};
  for (int day = 1; day <= period(); ++day) {
    // A step of 0 means no bonus days and also keeps the remainder from dividing by zero. A step
    // of 7 makes days 7, 14 and so on bonus days.
    const bool bonus = generatedRewardBonusStep != 0 && day % generatedRewardBonusStep == 0;
    const int kind = bonus ? 1 : 0;
    // The raise itself grows by one step each time. From a start of 100 and a step of 10, the
    // rewards of one kind are 100, 110, 130 and 160.
    amount[kind] += generated[kind] * generatedRewardStepValue;
    ++generated[kind];
    DailyRewardItem item;
    item.rewardType = bonus ? bonusGeneratedRewardType : mainGeneratedRewardType;
    item.rewardValue = std::to_string(amount[kind]);
    item.name = std::string(ink::EnumName(item.rewardType)) + "_" + item.rewardValue;
    item.rewardIcon = IconsOf(item.rewardType);
    dailyRewards.push_back(std::move(item));
  }
}

// The first entry of the type wins; a type with no entry gives an empty list, and the widget then
// keeps its own sprite.
SpriteList DailyRewardsController::IconsOf(DailyRewardType type) const {
  for (const DailyRewardSprite& sprites : rewardItemSprites)
    if (sprites.type == type) return sprites.activeIcons;
  return {};
}

void DailyRewardsController::UpdateDailyRewards() {
  if (dailyRewards.empty()) {
    ink::Log::Error("Daily Rewards List is Empty!!!");
    return;
  }
  ink::PrefsStore& prefs = ink::PrefsOf(engine());
  for (int p = 0; p < static_cast<int>(dailyRewards.size()); ++p) {
    DailyRewardItem& item = dailyRewards[p];
    if (item.rewardIcon.empty()) item.rewardIcon = IconsOf(item.rewardType);
    // Read from the prefs and not kept from memory, so a claim has to be written there before this
    // runs or the day would show as unclaimed again.
    item.rewardClaimed = prefs.GetInt(DayClaimedKey(p), 0) == 1;
    // Only the current day can be active, and only until it is claimed. The loop turns the button
    // on but never off; callers do that beforehand.
    item.rewardActive = p == currentRewardDay && !item.rewardClaimed;
    if (item.rewardActive) SetClaimButton(true);
  }
}

void DailyRewardsController::FillItems() {
  if (ink::ScrollView* view = itemsScrollView.get()) {
    if (ink::GameObject* content = view->contentObject())
      if (auto* widget = content->GetComponent<ink::Widget>())
        widget->pivot = tableGridType == TableGridType::Custom ? ink::Vector2{0.5f, 0.5f}
                                                               : ink::Vector2{0, 0.5f};
  }
  if (useTable)
    if (ink::Table* table = uiTableScript.get())
      table->columns = tableGridType == TableGridType::Custom ? customTableGridCols : 0;

  // The shorter of the two lengths, so a list that does not match the period is not overrun.
  const int days = std::min<int>(period(), static_cast<int>(dailyRewards.size()));
  if (useUIGenerator) {
    GenerateItems(days);
    return;
  }
  // Widgets placed by hand are matched to the days by index, so the counts have to agree;
  // otherwise none is filled.
  if (rewardItemsMono.size() != dailyRewards.size()) {
    ink::Log::Error("rewardItemsMono items count != dailyRewards items count!!");
    return;
  }
  for (int i = 0; i < days; ++i) InitItemAt(i);
}

void DailyRewardsController::GenerateItems(int days) {
  // The widgets of an earlier opening go: each opening lays out one fresh set.
  for (const ink::Ref<DailyRewardItemMono>& old : rewardItemsMono)
    if (DailyRewardItemMono* mono = old.get()) engine().Destroy(mono->gameObject());
  rewardItemsMono.clear();
  ink::GameObject* parent = rewardItemsContainer.get();
  // Loaded on first use and kept for later openings.
  if (!template_) template_ = ResourcesLoader::LoadTemplate(engine(), rewardItemTemplate);
  if (!template_) return;
  for (int i = 0; i < days; ++i) {
    ink::GameObject* item = ink::Instantiate(engine(), *template_, parent);
    DailyRewardItemMono* mono = item ? item->GetComponent<DailyRewardItemMono>() : nullptr;
    if (!mono) {
      ink::Log::Error("DailyRewardsController: the day widget template \"" + rewardItemTemplate +
                      "\" has no DailyRewardItemMono");
      return;
    }
    rewardItemsMono.emplace_back(mono);
    InitItemAt(i);
  }
  // Centring is left to LateUpdate; the flag merges several requests in a frame into one.
  needToBeCentered_ = true;
}

void DailyRewardsController::InitItemAt(int i) {
  DailyRewardItemMono* mono =
      i < static_cast<int>(rewardItemsMono.size()) ? rewardItemsMono[i].get() : nullptr;
  // The lists can differ in length, for instance when a reset refreshes the widgets before any
  // rewards have been generated; such an index is passed over.
  if (!mono || i >= static_cast<int>(dailyRewards.size())) return;
  const DailyRewardItem& item = dailyRewards[i];
  mono->InitItem(i + 1, item.rewardIcon, item.rewardClaimed, item.rewardActive, item.rewardValue);
}

// Refills the existing widgets without building new ones, so it suits a change of flags or day but
// not of the number of days.
void DailyRewardsController::UpdateDailyRewardItemsUI() {
  for (int i = 0; i < static_cast<int>(rewardItemsMono.size()); ++i) InitItemAt(i);
  needToBeCentered_ = true;
}

void DailyRewardsController::LateUpdate() {
  if (needToBeCentered_) CenterItems();
}

void DailyRewardsController::CenterItems() {
  needToBeCentered_ = false;
  // The table and the scroll position are reset the first time only; later refreshes leave the
  // position where it is, apart from the centring below.
  if (updateOnce_) {
    updateOnce_ = false;
    if (useTable)
      if (ink::Table* table = uiTableScript.get()) table->Reposition();
    if (ink::ScrollView* view = itemsScrollView.get()) view->ResetPosition();
  }
  if (tableGridType != TableGridType::OneRow) return;
  ink::CenterOnChild* centering = cocScript.get();
  // The index is checked against the widgets, not the rewards, since fewer widgets may exist.
  if (!centering || currentRewardDay < 0 ||
      currentRewardDay >= static_cast<int>(rewardItemsMono.size()))
    return;
  if (DailyRewardItemMono* mono = rewardItemsMono[currentRewardDay].get())
    centering->CenterOn(mono->gameObject());
}

void DailyRewardsController::ApplyOpenButtonRule() {
  ink::GameObject* button = openButton.get();
  if (!button) return;
  // Without `useOpenButton` the button is hidden in every case. Otherwise it goes once the current
  // day is claimed, if so configured, and debug keeps it.
  if (!useOpenButton || (hideOpenButtonIfRewardClaimed && ClaimToday() && !debug))
    button->SetActive(false);
}

void DailyRewardsController::SetClaimButton(bool enabled) {
  ClaimButton* button = claimButton.get();
  if (!button) return;
  if (enabled) {
    button->EnableButton();
  } else {
    button->DisableButton();
  }
}

bool DailyRewardsController::ClaimToday() const {
  // With no rewards, or a day outside the list, the answer is false.
  if (currentRewardDay < 0 || currentRewardDay >= static_cast<int>(dailyRewards.size()))
    return false;
  return dailyRewards[currentRewardDay].rewardClaimed;
}

// ---- claiming ------------------------------------------------------------------------------

void DailyRewardsController::ClaimReward() {
  if (currentRewardDay < 0 || currentRewardDay >= static_cast<int>(dailyRewards.size())) {
    ink::Log::Error("DailyRewardsController: day " + std::to_string(currentRewardDay + 1) +
                    " has no reward in the calendar of " + std::to_string(dailyRewards.size()) +
                    " days; nothing is claimed");
    return;
  }
  // Only the open day pays: a second claim of the same day (a bound call, a click queued
  // behind the first) finds it claimed.
  if (!dailyRewards[currentRewardDay].rewardActive) {
    ink::Log::Warning("DailyRewardsController: day " + std::to_string(currentRewardDay + 1) +
                      " is not open for a claim");
    return;
  }
  SetClaimButton(false);
  // UpdateLastTime works out the next moment from `currentDate_`, so it is brought up to date
  // here. Clearing `isUpdated_` lets Update react when that new moment passes.
  ReadClock();
  isUpdated_ = false;
  dailyRewards[currentRewardDay].ClaimReward();
  // The logged number is zero-based: the first day is "Take_Day0".
  AnalyticsEventer::AddLog("Take_Day" + std::to_string(currentRewardDay));
  // The item has just marked itself claimed, so the rule can already hide the button.
  ApplyOpenButtonRule();

  UpdateLastTime();
  ink::PrefsStore& prefs = ink::PrefsOf(engine());
  // This is where a day that CheckLastTime advanced in memory becomes the stored one.
  prefs.SetInt(kDayKey, currentRewardDay);
  prefs.SetInt(DayClaimedKey(currentRewardDay), 1);
  const std::string dayClaimed = DayClaimedKey(currentRewardDay);
  ink::SavePoint(engine(), "daily reward", {kDayKey, dayClaimed});

  // Reads the claimed flag back from the prefs, so it has to follow the writes above.
  UpdateDailyRewards();
  UpdateDailyRewardItemsUI();
  StartCoroutine(CloseWindow_Cor());
}

void DailyRewardsController::UpdateLastTime() {
  ink::DateTime next;
  if (debug) {
    next = currentDate_.AddSeconds(updateDayTime);
  } else {
    const int h = currentDate_.Hour(), m = currentDate_.Minute(), s = currentDate_.Second();
    // Fills the time up to the coming midnight. From 14:25:10, 9 hours give 23:25:10, 34 minutes
    // give 23:59:10 and 50 seconds give 00:00:00 of the next day. In debug the wait is
    // updateDayTime seconds instead.
    next = currentDate_.AddHours(23 - h).AddMinutes(59 - m).AddSeconds(60 - s);
  }
  nextClaimDate_ = next;
  ink::PrefsOf(engine()).SetString(kNextClaimKey, next.ToStoredString());
  needCountDown_ = true;
}

// Forgets the stored day, the next-claim moment and the claims of the cycle, then opens the first
// day. The countdown stays off until the next claim stores a new moment.
void DailyRewardsController::ResetDailyRewards() {
  needCountDown_ = false;
  ink::PrefsStore& prefs = ink::PrefsOf(engine());
  prefs.DeleteKey(kDayKey);
  prefs.DeleteKey(kNextClaimKey);
  for (int i = 0; i < period(); ++i) prefs.DeleteKey(DayClaimedKey(i));
  currentRewardDay = 0;
  // CheckLastTime and this method call each other. It ends here because the moment's key has just
  // been deleted, so CheckLastTime returns at its first test.
  CheckLastTime();
  // A reset while the calendar is first read has no days to refresh yet.
  if (!dailyRewards.empty()) UpdateDailyRewards();
  UpdateDailyRewardItemsUI();
  SetClaimButton(true);
}

// ---- the running clock ---------------------------------------------------------------------

void DailyRewardsController::Update() {
  if (!needCountDown_) return;
  // The time is carried forward by frame lengths and corrected by ReadClock at openings, claims,
  // the return from a pause and the moment the countdown ends.
  currentDate_ = currentDate_.AddSeconds(time().deltaTime());
  difference_ = currentDate_ - nextClaimDate_;
  const double seconds = difference_.TotalSeconds();
  if (ink::Label* label = debugCoundownLabel.get())
    label->SetText(std::to_string(static_cast<long long>(seconds)));
  if (ClaimToday()) {
    // Runs once as the countdown crosses zero. The real clock is read before acting; if it still
    // lies before the moment, CheckLastTime clears `isUpdated_` and the check is repeated on a
    // later frame.
    if (seconds >= 0 && !isUpdated_) {
      isUpdated_ = true;
      ReadClock();
      CheckLastTime();
      UpdateDailyRewards();
      UpdateDailyRewardItemsUI();
    }
  } else if (seconds >= updateDayTime) {
    // The open day was left unclaimed for updateDayTime seconds, so the streak is lost and the
    // cycle restarts.
    ResetDailyRewards();
  }
}

// ---- reflection ----------------------------------------------------------------------------

INK_REFLECT(DailyRewardItemMono) {
  type.Field("rewardIcon", &DailyRewardItemMono::rewardIcon)
      .Field("rewardValueLabel", &DailyRewardItemMono::rewardValueLabel)
      .Field("dayLabel", &DailyRewardItemMono::dayLabel)
      .Field("claimedBg", &DailyRewardItemMono::claimedBg)
      .Field("activeBg", &DailyRewardItemMono::activeBg)
      .Field("dayIndex", &DailyRewardItemMono::dayIndex);
  type.Method("ClaimItem", &DailyRewardItemMono::ClaimItem);
  type.Method("ActiveItem", &DailyRewardItemMono::ActiveItem);
}

INK_REFLECT(ClaimButton) {
  type.Field("isEnabled", &ClaimButton::isEnabled)
      .Field("buttonSprite", &ClaimButton::buttonSprite)
      .Field("buttonCollider", &ClaimButton::buttonCollider)
      .Field("claimLabel", &ClaimButton::claimLabel);
  type.Method("DisableButton", &ClaimButton::DisableButton);
  type.Method("EnableButton", &ClaimButton::EnableButton);
}

// `currentRewardDay` can be given in data, but Init replaces it with the stored day or 0. The
// methods below are registered by name, so renaming one breaks the calls bound to it.
INK_REFLECT(DailyRewardsController) {
  type.Field("dailyRewardsWindow", &DailyRewardsController::dailyRewardsWindow)
      .Field("rewardsPeriod", &DailyRewardsController::rewardsPeriod)
      .Field("updateDayTime", &DailyRewardsController::updateDayTime)
      .Field("rewardItemSprites", &DailyRewardsController::rewardItemSprites)
      .Field("generateDailyRewards", &DailyRewardsController::generateDailyRewards)
      .Field("generatedRewardStartValue", &DailyRewardsController::generatedRewardStartValue)
      .Field("generatedRewardStepValue", &DailyRewardsController::generatedRewardStepValue)
      .Field("generatedRewardBonusStep", &DailyRewardsController::generatedRewardBonusStep)
      .Field("mainGeneratedRewardType", &DailyRewardsController::mainGeneratedRewardType)
      .Field("bonusGeneratedRewardType", &DailyRewardsController::bonusGeneratedRewardType)
      .Field("dailyRewards", &DailyRewardsController::dailyRewards)
      .Field("dailyRewardContainer", &DailyRewardsController::dailyRewardContainer)
      .Field("offlineDialog", &DailyRewardsController::offlineDialog)
      .Field("claimButton", &DailyRewardsController::claimButton)
      .Field("useOpenButton", &DailyRewardsController::useOpenButton)
      .Field("hideOpenButtonIfRewardClaimed",
             &DailyRewardsController::hideOpenButtonIfRewardClaimed)
      .Field("openButton", &DailyRewardsController::openButton)
      .Field("useUIGenerator", &DailyRewardsController::useUIGenerator)
      .Field("rewardItemTemplate", &DailyRewardsController::rewardItemTemplate)
      .Field("rewardItemsContainer", &DailyRewardsController::rewardItemsContainer)
      .Field("rewardItemsMono", &DailyRewardsController::rewardItemsMono)
      .Field("useTable", &DailyRewardsController::useTable)
      .Field("uiTableScript", &DailyRewardsController::uiTableScript)
      .Field("tableGridType", &DailyRewardsController::tableGridType)
      .Field("customTableGridCols", &DailyRewardsController::customTableGridCols)
      .Field("itemsScrollView", &DailyRewardsController::itemsScrollView)
      .Field("needDragScrollView", &DailyRewardsController::needDragScrollView)
      .Field("dragScrollView", &DailyRewardsController::dragScrollView)
      .Field("cocScript", &DailyRewardsController::cocScript)
      .Field("currentRewardDay", &DailyRewardsController::currentRewardDay)
      .Field("debug", &DailyRewardsController::debug)
      .Field("debugCoundownLabel", &DailyRewardsController::debugCoundownLabel);
  type.Method("BtnOpenWindow", &DailyRewardsController::BtnOpenWindow);
  type.Method("OpenRewardsWindow", &DailyRewardsController::OpenRewardsWindow);
  type.Method("BtnCloseWindow", &DailyRewardsController::BtnCloseWindow);
  type.Method("CloseRewardsWindow", &DailyRewardsController::CloseRewardsWindow);
  type.Method("ClaimReward", &DailyRewardsController::ClaimReward);
  type.Method("ResetDailyRewards", &DailyRewardsController::ResetDailyRewards);
}

}  // namespace inkpaw
