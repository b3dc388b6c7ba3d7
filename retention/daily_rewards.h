#pragma once
// Daily rewards: a calendar of login rewards, a week or a month, on the device's local clock.
//
// - One day's reward can be claimed per local calendar day, in order. The claim stores the next
//   local midnight as the next-claim moment ("DailyRewardLastClaimDate", stored date-time form);
//   from that moment the next day is open for `updateDayTime` seconds (86401: a day and a
//   second). A later start finds the streak broken and begins the cycle again at day 1; after the
//   last day the cycle begins again too.
// - "DailyRewardDay" keeps the index (0-based) of the day last claimed, "DailyRewardDay_<i>" is 1
//   for each day of the cycle claimed. A clock turned back before the next-claim moment only
//   keeps the claim button off, so a day is never paid twice.
// - DailyRewardsController (single instance) owns the logic and the window: the calendar from the
//   scene or generated (amounts growing start + step * k(k+1)/2 for the k-th day of a kind, every
//   `generatedRewardBonusStep`-th day a bonus day), the day widgets (DailyRewardItemMono, placed in
//   the scene or made from a template), the claim button (ClaimButton). The window opens by itself
//   on the controller's first frame when a reward is due, except in a run that plays a level at
//   once (the start.level setting).
// - DailyRewardClaimController pays by kind: coins through the game's services (the fly-in, the
//   sound, the broker); the game has no crystals, so a Crystals reward pays nothing and logs
//   "Error Cant ClaimCrystals"; game items and custom rewards only log.
//
// Analytics: "Take_Day<index>" (index from 0) for every claim.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/date_time.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/data/assets.h"
#include "platform/data/codecs.h"
#include "platform/data/resources.h"
#include "platform/ui/widget.h"

namespace ink {
class Button;
class CenterOnChild;
class Label;
class ScrollView;
class Table;
class Template;
class UISprite;
}  // namespace ink

namespace inkpaw {

enum class DailyRewardType { Money = 0, Crystals = 1, GameItem = 2, Custom = 3 };
INK_ENUM(DailyRewardType, Money, Crystals, GameItem, Custom)

// The value is the number of days of a cycle.
enum class DailyRewardsPeriod { Week = 7, Month = 28 };
INK_ENUM(DailyRewardsPeriod, Week, Month)

enum class TableGridType { OneRow = 0, Custom = -1 };
INK_ENUM(TableGridType, OneRow, Custom)

using SpriteList = std::vector<std::shared_ptr<const ink::Sprite>>;

class DailyRewardClaimController {
 public:
  static void ClaimMoney(int value);
  static void ClaimCrystals(int value);
  static void ClaimGameItem(const std::string& rewardValue);
  static void ClaimCustom(const std::string& rewardValue);
};

// One day of the calendar (index 0 = day 1).
struct DailyRewardItem {
  std::string name;
  bool rewardClaimed = false;
  bool rewardActive = false;
  DailyRewardType rewardType = DailyRewardType::Money;
  SpriteList rewardIcon;          // [0] the look while active, [1] the look otherwise
  std::string rewardValue = "0";  // decimal amount; "-1" shows no amount

  // Marks the day claimed and pays it by kind.
  void ClaimReward();
};

// The icons of one kind of reward.
struct DailyRewardSprite {
  DailyRewardType type = DailyRewardType::Money;
  SpriteList activeIcons;
};

// The widget of one day.
class DailyRewardItemMono : public ink::Component {
  INK_COMPONENT(DailyRewardItemMono, ink::Component)

 public:
  ink::Ref<ink::UISprite> rewardIcon;
  ink::Ref<ink::Label> rewardValueLabel;
  ink::Ref<ink::Label> dayLabel;
  ink::Ref<ink::GameObject> claimedBg;
  ink::Ref<ink::GameObject> activeBg;
  int dayIndex = -1;  // the day number shown, from 1

  void InitItem(int dayIndex, const SpriteList& icons, bool isClaimed, bool isActive,
                const std::string& rewardValue);
  void ClaimItem(bool value);
  void ActiveItem(bool value);
};

class DailyRewardsController;

class ClaimButton : public ink::Component, public ink::UIPointerHandler {
  INK_COMPONENT(ClaimButton, ink::Component)

 public:
  bool isEnabled = true;
  ink::Ref<ink::UISprite> buttonSprite;
  ink::Ref<ink::Button> buttonCollider;  // the touch area
  ink::Ref<ink::Label> claimLabel;

  void DisableButton();
  void EnableButton();

  void Start() override;
  void OnUIClick() override;

 private:
  void Tint(const ink::Color& tint);

  ink::Ref<DailyRewardsController> controller_;
  bool tinted_ = false;  // the colours below were taken
  ink::Color spriteColor_{1, 1, 1, 1};
  ink::Color labelColor_{1, 1, 1, 1};
};

class DailyRewardsController : public ink::Component {
  INK_COMPONENT(DailyRewardsController, ink::Component)

 public:
  static constexpr const char* kDayKey = "DailyRewardDay";
  static constexpr const char* kNextClaimKey = "DailyRewardLastClaimDate";
  static constexpr float kCloseAfterClaimSeconds = 2;

  static DailyRewardsController* Instance() { return instance_.get(); }
  static void ResetInstance() { instance_.Reset(); }

  ink::Ref<ink::GameObject> dailyRewardsWindow;
  DailyRewardsPeriod rewardsPeriod = DailyRewardsPeriod::Week;
  int updateDayTime = 86401;
  std::vector<DailyRewardSprite> rewardItemSprites;

  bool generateDailyRewards = false;
  int generatedRewardStartValue = 100;
  int generatedRewardStepValue = 50;
  int generatedRewardBonusStep = 7;
  DailyRewardType mainGeneratedRewardType = DailyRewardType::Money;
  DailyRewardType bonusGeneratedRewardType = DailyRewardType::Crystals;
  std::vector<DailyRewardItem> dailyRewards;

  ink::Ref<ink::GameObject> dailyRewardContainer;
  ink::Ref<ink::GameObject> offlineDialog;
  ink::Ref<ClaimButton> claimButton;
  bool useOpenButton = false;
  bool hideOpenButtonIfRewardClaimed = true;
  ink::Ref<ink::GameObject> openButton;

  bool useUIGenerator = false;
  std::string rewardItemTemplate;  // resource path of a day widget's template
  ink::Ref<ink::GameObject> rewardItemsContainer;
  std::vector<ink::Ref<DailyRewardItemMono>> rewardItemsMono;

  bool useTable = false;
  ink::Ref<ink::Table> uiTableScript;
  TableGridType tableGridType = TableGridType::OneRow;
  int customTableGridCols = 4;
  ink::Ref<ink::ScrollView> itemsScrollView;
  bool needDragScrollView = true;
  ink::Ref<ink::GameObject> dragScrollView;
  ink::Ref<ink::CenterOnChild> cocScript;

  int currentRewardDay = 0;
  bool debug = false;
  ink::Ref<ink::Label> debugCoundownLabel;

  void BtnOpenWindow();
  void OpenRewardsWindow();
  void BtnCloseWindow();
  void CloseRewardsWindow();
  void ClaimReward();
  bool ClaimToday() const;
  void UpdateLastTime();
  void ResetDailyRewards();
  void InitRewards();

  int period() const { return static_cast<int>(rewardsPeriod); }
  bool isUpdated() const { return isUpdated_; }
  bool needCountDown() const { return needCountDown_; }
  const ink::DateTime& currentDate() const { return currentDate_; }
  const ink::DateTime& nextClaimDate() const { return nextClaimDate_; }

  void Awake() override;
  void OnDestroy() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnApplicationPause(bool paused) override;

 private:
  void Init();
  void CheckLastTime();
  void GenerateRewards();
  void UpdateDailyRewards();
  void FillItems();
  void GenerateItems(int days);
  void InitItemAt(int index);
  void UpdateDailyRewardItemsUI();
  void CenterItems();
  void ApplyOpenButtonRule();
  // In a window of swiped pages, turns to the page holding the calendar.
  void ShowCalendarPage();
  void SetClaimButton(bool enabled);
  void ReadClock();
  ink::Routine CloseWindow_Cor();
  SpriteList IconsOf(DailyRewardType type) const;
  std::string DayClaimedKey(int index) const;
  // Whether this run plays a level at once (no start menu to open the window over).
  bool PlaysLevelAtOnce() const;

  bool isUpdated_ = false;
  bool needCountDown_ = false;
  bool needToBeCentered_ = false;
  bool updateOnce_ = true;
  ink::DateTime currentDate_;
  ink::DateTime nextClaimDate_;
  ink::TimeSpan difference_;
  std::shared_ptr<const ink::Template> template_;

  static ink::Ref<DailyRewardsController> instance_;
};

}  // namespace inkpaw

template <>
struct ink::FieldCodec<inkpaw::DailyRewardItem> {
  static constexpr auto kMembers =
      std::tuple{RecordMember("name", &inkpaw::DailyRewardItem::name),
                 RecordMember("rewardClaimed", &inkpaw::DailyRewardItem::rewardClaimed),
                 RecordMember("rewardActive", &inkpaw::DailyRewardItem::rewardActive),
                 RecordMember("rewardType", &inkpaw::DailyRewardItem::rewardType),
                 RecordMember("rewardIcon", &inkpaw::DailyRewardItem::rewardIcon),
                 RecordMember("rewardValue", &inkpaw::DailyRewardItem::rewardValue)};
  static bool Read(const Json& j, inkpaw::DailyRewardItem& out, ReadContext& ctx) {
    return ReadRecord(j, out, ctx, kMembers);
  }
  static Json Write(const inkpaw::DailyRewardItem& v, WriteContext& ctx) {
    return WriteRecord(v, ctx, kMembers);
  }
};

template <>
struct ink::FieldCodec<inkpaw::DailyRewardSprite> {
  static constexpr auto kMembers =
      std::tuple{RecordMember("type", &inkpaw::DailyRewardSprite::type),
                 RecordMember("activeIcons", &inkpaw::DailyRewardSprite::activeIcons)};
  static bool Read(const Json& j, inkpaw::DailyRewardSprite& out, ReadContext& ctx) {
    return ReadRecord(j, out, ctx, kMembers);
  }
  static Json Write(const inkpaw::DailyRewardSprite& v, WriteContext& ctx) {
    return WriteRecord(v, ctx, kMembers);
  }
};
