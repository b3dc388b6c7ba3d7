// The daily rewards' calendar and store in one engine: the generated amounts, a damaged store,
// kinds that pay nothing; and the swipe windows' tab bookkeeping.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/data/prefs_store.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_sprite.h"
#include "retention/daily_rewards.h"
#include "shell/simple_debuger.h"
#include "shell/ui_center_on_click.h"
#include "shell/windows_swipe.h"
#include "tests/shell/shell_fixture.h"

namespace inkpaw {
namespace {

// Checks the daily rewards calendar and the tab bookkeeping of the swipe windows, each inside a
// live engine. A rewards test writes the preferences it needs, builds a controller with Make and
// steps one frame; in that frame the controller reads the store and fills its list of days. The
// test then compares the list, the stored keys and the captured error lines. So the store and the
// controller's fields have to be set before the first Frame(). The swipe tests work likewise,
// except that activating the controller's object is what starts it.
class DailyRewardsTest : public test::ShellTest {
 protected:
  // The clock is set after the base SetUp because it belongs to the engine. At 15:00 on 23
  // December a next-claim moment stored as that day's midnight has already passed, so a reward is
  // waiting.
  void SetUp() override {
    ShellTest::SetUp();
    engine->clock().StartAt(ink::DateTime(2026, 12, 23, 15, 0, 0));
  }
  void TearDown() override {
    DailyRewardsController::ResetInstance();
    ShellTest::TearDown();
  }
  // Fills the controller after AddComponent, which works because the calendar is generated in the
  // next frame. The period is set before the loop that reads period(), and each day gets one
  // widget, since a differing count is logged as an error and would upset the exact error lists.
  DailyRewardsController& Make(DailyRewardsPeriod period, DailyRewardType bonus) {
    auto& c = engine->CreateObject("Daily").AddComponent<DailyRewardsController>();
    c.rewardsPeriod = period;
    c.generateDailyRewards = true;
    c.bonusGeneratedRewardType = bonus;
    for (int i = 0; i < c.period(); ++i)
      c.rewardItemsMono.emplace_back(
          &engine->CreateObject("Day" + std::to_string(i + 1), &c.gameObject())
               .AddComponent<DailyRewardItemMono>());
    return c;
  }
  // An item's name joins kind and amount, as in "Money_100", so one string comparison covers both.
  static std::vector<std::string> Amounts(const DailyRewardsController& c) {
    std::vector<std::string> out;
    for (const DailyRewardItem& item : c.dailyRewards) out.push_back(item.name);
    return out;
  }
  // Keeps error lines only, so messages of other levels don't disturb the exact comparisons.
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const ink::LogLine& line : log.lines())
      if (line.level == ink::LogLevel::Error) out.push_back(line.text);
    return out;
  }
  ink::PrefsStore& prefs() { return ink::PrefsOf(*engine); }

  // Lines pile up for the whole test; a test that counts errors per step has to call Clear()
  // between steps.
  ink::LogCapture log;
};

// Each kind starts at 100 and its steps grow by 50: +50, +100, +150 and so on. Money days and
// bonus days count separately, so the first crystals day is 100 although six money days precede
// it.
TEST_F(DailyRewardsTest, TheGeneratorGrowsEachKindByItsOwnCountOfDays) {
  DailyRewardsController& week = Make(DailyRewardsPeriod::Week, DailyRewardType::Crystals);
  Frame();
  EXPECT_EQ(Amounts(week),
            (std::vector<std::string>{"Money_100", "Money_150", "Money_250", "Money_400",
                                      "Money_600", "Money_850", "Crystals_100"}));
  // Removes the week's controller first, so that only one calendar is alive when the month is
  // generated.
  engine->DestroyImmediate(week.gameObject());

  DailyRewardsController& month = Make(DailyRewardsPeriod::Month, DailyRewardType::Crystals);
  Frame();
  const std::vector<std::string> names = Amounts(month);
  ASSERT_EQ(names.size(), 28u);
  // Index 6 was a crystals day, so index 7 is the seventh money day: 850 + 300 = 1150.
  EXPECT_EQ(names[7], "Money_1150");
  // The twelfth money day, as one bonus day lies before it: 100 + 50 * (1 + 2 + ... + 11) = 3400.
  EXPECT_EQ(names[12], "Money_3400");
  // Indices 13, 20 and 27 are the second, third and fourth bonus days: 100 + 50, then + 100, then
  // + 150.
  EXPECT_EQ(names[13], "Crystals_150");
  EXPECT_EQ(names[20], "Crystals_250");
  EXPECT_EQ(names[27], "Crystals_400");

  // A bonus step of 0 has no bonus days.
  engine->DestroyImmediate(month.gameObject());
  DailyRewardsController& flat = Make(DailyRewardsPeriod::Week, DailyRewardType::Crystals);
  flat.generatedRewardBonusStep = 0;
  Frame();
  // The seventh day is now the seventh money day, with the amount that index 7 had in the month.
  EXPECT_EQ(Amounts(flat).back(), "Money_1150");
}

// A crystals day is claimed (marked, the event sent, the next day waits for midnight) but pays
// nothing in this game; the first claim of a cycle is Take_Day0.
TEST_F(DailyRewardsTest, ACrystalsDayIsMarkedClaimedAndPaysNothing) {
  DailyRewardsController& c = Make(DailyRewardsPeriod::Week, DailyRewardType::Crystals);
  // The key holds the zero-based index of the last claimed day, so 5 with days 0 to 5 marked makes
  // day 6, the bonus day, the current one.
  prefs().SetInt("DailyRewardDay", 5);
  for (int i = 0; i <= 5; ++i) prefs().SetInt("DailyRewardDay_" + std::to_string(i), 1);
  // Despite its name the key holds the moment from which the next claim is open, here 15 hours
  // before the clock's time.
  prefs().SetString("DailyRewardLastClaimDate", ink::DateTime(2026, 12, 23).ToStoredString());
  Frame();
  ASSERT_EQ(c.currentRewardDay, 6);
  c.ClaimReward();
  EXPECT_EQ(Errors(), std::vector<std::string>{"Error Cant ClaimCrystals"});
  EXPECT_EQ(prefs().GetInt("DailyRewardDay_6", 0), 1);
  // ClaimToday() is true once today's reward has been taken.
  EXPECT_TRUE(c.ClaimToday());
  // A second claim the same day does nothing.
  c.ClaimReward();
  // A second claim that got through would have logged the crystals error again.
  EXPECT_EQ(Errors().size(), 1u);
}

// A store that does not hold what the calendar wrote costs the streak, never the game: the error
// names the key and the cycle starts again at day 1.
TEST_F(DailyRewardsTest, ADamagedStoreStartsTheCycleAgainWithAnError) {
  struct Case {
    const char* what;
    int day;
    std::string next;
    const char* key;
  };
  // Each row damages one key and keeps the other readable: 12 lies outside the week's 0 to 6,
  // while day 2 is fine but "yesterday" can't be parsed.
  const Case cases[] = {
      {"a day beyond the week", 12, ink::DateTime(2026, 12, 23).ToStoredString(), "DailyRewardDay"},
      {"a next-claim moment that is no date", 2, "yesterday", "DailyRewardLastClaimDate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    prefs().SetInt("DailyRewardDay", c.day);
    // A claimed mark from the old cycle, there to show that the restart erases it.
    prefs().SetInt("DailyRewardDay_0", 1);
    prefs().SetString("DailyRewardLastClaimDate", c.next);
    DailyRewardsController& controller = Make(DailyRewardsPeriod::Week, DailyRewardType::Money);
    Frame();
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.key), std::string::npos) << errors[0];
    EXPECT_EQ(controller.currentRewardDay, 0);
    EXPECT_TRUE(controller.dailyRewards[0].rewardActive);
    EXPECT_FALSE(prefs().HasKey("DailyRewardDay_0"));
    // The next case needs a new controller that reads the store afresh in its own first frame.
    engine->DestroyImmediate(controller.gameObject());
  }
}

TEST_F(DailyRewardsTest, AnEmptyCalendarAndAMissingWidgetAreNamed) {
  auto& empty = engine->CreateObject("Empty").AddComponent<DailyRewardsController>();
  Frame();
  EXPECT_EQ(Errors(), std::vector<std::string>{"Daily Rewards List is Empty!!!"});
  empty.ClaimReward();  // no day to claim: an error, no crash
  EXPECT_EQ(Errors().size(), 2u);

  // Scene widgets that do not match the calendar are not filled.
  log.Clear();
  engine->DestroyImmediate(empty.gameObject());
  DailyRewardsController& week = Make(DailyRewardsPeriod::Week, DailyRewardType::Money);
  // Leaves one widget against the seven days that are still generated.
  week.rewardItemsMono.resize(1);
  Frame();
  EXPECT_EQ(Errors(),
            std::vector<std::string>{"rewardItemsMono items count != dailyRewards items count!!"});
}

TEST_F(DailyRewardsTest, AnAmountOfMinusOneHidesTheAmountLabel) {
  ink::GameObject& cell = engine->CreateObject("Cell");
  auto& mono = cell.AddComponent<DailyRewardItemMono>();
  ink::GameObject& amount = engine->CreateObject("Amount", &cell);
  mono.rewardValueLabel = &amount.AddComponent<ink::Label>();
  ink::GameObject& day = engine->CreateObject("Day", &cell);
  mono.dayLabel = &day.AddComponent<ink::Label>();
  // "-1" switches the label's whole object off instead of changing its text. The later call with
  // "250" reuses the same cell, to show that the hidden state is undone.
  mono.InitItem(3, {}, false, true, "-1");
  EXPECT_FALSE(amount.activeSelf());
  EXPECT_EQ(mono.dayLabel->text, "Day 3");
  mono.InitItem(3, {}, false, true, "250");
  EXPECT_TRUE(amount.activeSelf());
  EXPECT_EQ(mono.rewardValueLabel->text, "250");
}

// ---- swipe windows -------------------------------------------------------------------------

class WindowsSwipeTest : public test::ShellTest {
 protected:
  // A view with `windows` pages and `tabCount` tabs; the controller starts disabled.
  WindowsSwipe_Controller& Build(int windowCount, int tabCount) {
    ink::GameObject& root = engine->CreateObject("UI Root");
    root.AddComponent<ink::UIRoot>();
    ink::GameObject& view = engine->CreateObject("View", &root);
    auto& scroll = view.AddComponent<ink::ScrollView>();
    scroll.width = 600;
    scroll.height = 400;
    scroll.movement = ink::UIMovement::Horizontal;
    ink::GameObject& content = engine->CreateObject("Content", &view);
    auto& centering = content.AddComponent<ink::CenterOnChild>();
    for (int i = 0; i < windowCount; ++i) {
      ink::GameObject& w = engine->CreateObject("Window" + std::to_string(i), &content);
      // Pages are 600 wide and 620 apart, leaving a gap of 20. Page i is centred when the content
      // stands at x = -620 * i.
      w.transform().SetLocalPosition({620.0f * i, 0, 0});
      auto& widget = w.AddComponent<ink::Widget>();
      widget.width = 600;
      widget.height = 400;
      w.AddComponent<UICenterOnClick>();
      w.AddComponent<WindowsSwipe_Window>();
    }
    ink::GameObject& holder = engine->CreateObject("Swipe", &root);
    // Deactivated before the controller is added, so that it doesn't start until its fields and
    // tabs are filled and the test has written the stored window.
    holder.SetActive(false);
    auto& controller = holder.AddComponent<WindowsSwipe_Controller>();
    auto& debuger = holder.AddComponent<SimpleDebuger>();
    debuger.isDebugLog = true;
    controller.simpleDebuger = &debuger;
    controller.uiCenterOnChild = &centering;
    on = std::make_shared<ink::Sprite>();
    off = std::make_shared<ink::Sprite>();
    for (int i = 0; i < tabCount; ++i) {
      ink::GameObject& t = engine->CreateObject("Tab" + std::to_string(i), &root);
      auto& sprite = t.AddComponent<ink::UISprite>();
      sprite.width = sprite.height = 50;
      auto& tab = t.AddComponent<WindowsSwipe_Tab>();
      tab.spriteOn = on;
      tab.spriteOff = off;
      controller.tabs.emplace_back(&tab);
    }
    return controller;
  }
  // A tab counts as on when its sprite is the very object `on`; the two sprites are told apart by
  // pointer, not by content.
  std::vector<bool> TabsOn(const WindowsSwipe_Controller& c) const {
    std::vector<bool> out;
    for (const auto& tab : c.tabs) out.push_back(tab->GetComponent<ink::UISprite>()->sprite == on);
    return out;
  }
  std::shared_ptr<ink::Sprite> on, off;
};

TEST_F(WindowsSwipeTest, MoreWindowsThanTabsIsLoggedAndTheThirdWindowHasNoTab) {
  WindowsSwipe_Controller& c = Build(3, 2);
  // Created before the activation, because the mismatch is logged during it.
  ink::LogCapture log;
  c.gameObject().SetActive(true);
  EXPECT_TRUE(log.ContainsPart("tabs.Length != windows.Length"));
  EXPECT_EQ(TabsOn(c), (std::vector<bool>{true, false}));
  // Window 2 is valid but has no tab at that index, so both tabs go off and the window is stored
  // all the same.
  c.OpenWindow(2, false);
  EXPECT_EQ(TabsOn(c), (std::vector<bool>{false, false}));
  EXPECT_EQ(ink::PrefsOf(*engine).GetInt(WindowsSwipe_Controller::kLastWindowKey, -1), 2);
}

// The stored window opens at start, and the view scrolls to it once the first frame is over.
TEST_F(WindowsSwipeTest, TheStoredWindowOpensAndTheViewScrollsToIt) {
  ink::PrefsOf(*engine).SetInt(WindowsSwipe_Controller::kLastWindowKey, 2);
  WindowsSwipe_Controller& c = Build(3, 3);
  c.gameObject().SetActive(true);
  // The tabs are right at once, before a frame has run; only the scrolling needs the frames that
  // follow.
  EXPECT_EQ(TabsOn(c), (std::vector<bool>{false, false, true}));
  Frame(60);
  ink::GameObject* content = engine->Find("UI Root/View/Content");
  ASSERT_NE(content, nullptr);
  // Window 2 is centred at -620 * 2 = -1240, with 2 units allowed for where the scroll comes to
  // rest.
  EXPECT_NEAR(content->transform().localPosition().x, -1240.0f, 2.0f);

  // A tab's click opens its window and stores it.
  c.tabs[0]->OnUIClick();
  Frame(60);
  EXPECT_EQ(TabsOn(c), (std::vector<bool>{true, false, false}));
  EXPECT_NEAR(content->transform().localPosition().x, 0.0f, 2.0f);
  EXPECT_EQ(ink::PrefsOf(*engine).GetInt(WindowsSwipe_Controller::kLastWindowKey, -1), 0);
}

}  // namespace
}  // namespace inkpaw
