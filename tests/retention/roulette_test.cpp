// The prize wheel in its shipped window: the sectors built from the prize definitions, the
// weighted draw, a free spin that turns the wheel and pays its prize once when it stops, the
// video spins that follow until the cooldown gives a new free spin, and a wheel switched off
// mid-turn, which still pays once.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "economy/shop.h"
#include "platform/anim/tweens.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/template.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "retention/reward_manager.h"
#include "retention/roulette.h"
#include "tests/economy/tbi_fixture.h"

namespace inkpaw::test {
namespace {

constexpr const char* kSpinsKey = "timebaseditem_0_video_shown";
constexpr const char* kLastUseKey = "TBI_time_Roulette_0";
// Four hours, in seconds.
constexpr double kCooldown = 14400;  // the shipped window's

// Kept outside the fixture because the engine creates PayingServices as a component;
// ResetRouletteStatics empties the list between tests.
std::vector<int> paidByServices;

// The game's services as far as payments go: they record what they are asked to pay.
class PayingServices : public QW_ShopServices {
 public:
  // The amount is only noted and no balance changes, which lets a test tell this path from coins
  // added straight to the controller.
  void AddMoney(int value) override { paidByServices.push_back(value); }
};

// Runs before the base fixture sets up and after it has torn down, so no test meets an instance, a
// subscription or a payment of the one before.
void ResetRouletteStatics() {
  Roulette::ResetStatics();
  RouletteManager::ResetStatics();
  RewardManager::ResetStatics();
  QW_ShopServices::ResetInstance();
  paidByServices.clear();
}

// The wheel's z angle in [0, 360).
float WheelAngle(const ink::GameObject& wheel) {
  const float z = wheel.transform().localEulerAngles().z;
  // The inner fmod can be negative, so a full turn is added and the outer one folds the result
  // back: -30 gives 330, and 370 gives 10, then 370, then 10 again.
  return std::fmod(std::fmod(z, 360.0f) + 360.0f, 360.0f);
}

class RouletteTest : public TimeBasedItemTestBase {
 protected:
  void SetUp() override {
    ResetRouletteStatics();
    TimeBasedItemTestBase::SetUp();
    Open(AssetsRoot());
    StartClock();
    // The balance starts at zero, so a test can compare the currency directly with the sum of the
    // prizes won.
    rvc = &MakeController(0);
    Make<RewardManager>("Reward Manager");
    StartAds();
  }
  void TearDown() override {
    TimeBasedItemTestBase::TearDown();
    ResetRouletteStatics();
  }

  // The shipped window under the UI root, after its first frame.
  void OpenWindow() {
    ink::DataErrors errors;
    ink::InstantiateOptions options;
    options.errors = &errors;
    window = ink::Instantiate(*engine, "Windows/Roulette", &uiRoot->gameObject(), options);
    ASSERT_TRUE(window);
    // Loading collects its problems in `errors` instead of stopping, so a window that opens with a
    // broken part still fails here, with the texts printed.
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors.Texts());
    Frame();
    wheel = Roulette::Instance();
    ASSERT_TRUE(wheel);
    spin = window->Find("Spin")->GetComponent<CustomTimeBasedItem>();
    ASSERT_TRUE(spin);
    // Counts each stop, which lets the tests tell one payment from two even when the balance alone
    // would not show it. The subscription is held in a member because the callback uses the
    // fixture.
    stops = Roulette::OnRouletteStopped.Subscribe([this] { ++stopped; });
  }

  // The default of -1 tells a count that was never stored from a stored zero.
  int StoredSpins() { return ink::PrefsOf(*engine).GetInt(kSpinsKey, -1); }
  // Valid once a spin has drawn its destination, so tests call it right after the tap. `at` throws
  // if the index is outside the prizes.
  int PrizeOfThisSpin() { return wheel->roulettePrizes.at(wheel->Destination())->num; }
  bool Shown(const std::string& path) { return Active("UI Root/Roulette/" + path); }
  bool ButtonEnabled() { return wheel->theButton->isEnabled; }

  // A video spin: the tap asks for a video, which is then watched to its end or closed early.
  void VideoSpin(bool rewarded) {
    // The video is made ready before the tap, since the press is what asks for it. The spin itself
    // is granted or refused by Finish, as the viewer watched to the end or not.
    videos->ready = true;
    TapWidget("UI Root/Roulette/Spin");
    ASSERT_TRUE(videos->showing) << "the tap asked for a video";
    videos->Finish(rewarded);
  }

  RewardedVideoController* rvc = nullptr;
  ink::GameObject* window = nullptr;
  Roulette* wheel = nullptr;
  CustomTimeBasedItem* spin = nullptr;
  int stopped = 0;
  ink::Subscription stops;
};

TEST_F(RouletteTest, TheShippedWheelHasEightCoinSectorsOfEqualChanceAtHalfSectorAngles) {
  OpenWindow();
  ASSERT_EQ(wheel->roulettePrizes.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const RoulettePrize& prize = *wheel->roulettePrizes[static_cast<size_t>(i)];
    EXPECT_EQ(prize.gameObject().name(), "Prize" + std::to_string(i + 1));
    EXPECT_EQ(prize.gameObject().parent(), &wheel->gameObject());
    EXPECT_EQ(prize.type, RewardManager::RewardType::money);
    EXPECT_EQ(prize.chance, 12) << "100 / 8, truncated";
    // Eight sectors take 360 / 8 = 45 degrees each, and the angle is the sector's middle: 22.5 for
    // the first, 337.5 for the last.
    EXPECT_FLOAT_EQ(prize.angle, (i + 0.5f) * 45.0f);
    const float z = prize.gameObject().transform().localEulerAngles().z;
    // A sector at 22.5 is turned to -22.5, or 337.5 as a positive angle. Adding the prize's angle
    // gives 0 or 360, and the 720 keeps the sum positive so that fmod leaves 0 in both cases.
    EXPECT_NEAR(std::fmod(z + prize.angle + 720.0f, 360.0f), 0.0f, 0.01f) << "turned by -angle";
    EXPECT_GE(prize.num, 20);
    EXPECT_LE(prize.num, 200);
    EXPECT_EQ(prize.num % 10, 0) << "ten times a whole random amount";
    EXPECT_EQ(prize.text->text, std::to_string(prize.num));
  }
  Frame();
  // The wheel turns by plus the angle what the sector was turned by minus, which brings that
  // sector back to the pointer at zero.
  EXPECT_NEAR(WheelAngle(wheel->gameObject()), wheel->roulettePrizes[0]->angle, 0.05f)
      << "before the first spin the pointer stands on a sector's middle, not a border";
  // A second Init must not add another set of sectors to the eight already there.
  RouletteManager::Instance()->Init();
  EXPECT_EQ(wheel->roulettePrizes.size(), 8u) << "built once";
}

// Each sector is drawn with the probability of its chance over the sum of the chances.
TEST_F(RouletteTest, TheDrawFollowsTheChancesAsWeights) {
  struct Case {
    std::vector<int> chances;
    std::vector<double> shares;
  };
  const std::vector<Case> cases = {
      {{12, 12, 12, 12, 12, 12, 12, 12}, std::vector<double>(8, 0.125)},  // no 16 % for the first
      {{50, 30, 20}, {0.5, 0.3, 0.2}},
      {{0, 10, 0, 30}, {0, 0.25, 0, 0.75}},
      {{70, 70}, {0.5, 0.5}},  // more than 100 in all
  };
  // A fixed seed makes the draws repeat exactly, so the check cannot fail now and then by chance.
  device->Seed(4242);
  // With 8000 draws the spread of a share of one half is about 0.0056, so the tolerance of 0.02 is
  // wide enough for an even draw and still narrow enough to notice a wrong weight.
  constexpr int kDraws = 8000;
  // The expected share is the chance over the sum: 10 of 40 is 0.25, and 70 of 140 is 0.5. A
  // chance of zero must never win, even in first place.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.chances));
    Roulette& r = Make<Roulette>("Wheel", [](Roulette& w) {
      w.gameObject().AddComponent<ink::TweenRotation>().SetEnabled(false);
    });
    for (int chance : c.chances) {
      auto& prize = engine->CreateObject("Prize", &r.gameObject()).AddComponent<RoulettePrize>();
      prize.chance = chance;
      r.roulettePrizes.emplace_back(&prize);
    }
    std::vector<int> won(c.chances.size(), 0);
    // No frame runs between the calls, so this tests the draw alone and no wheel comes to a stop.
    for (int i = 0; i < kDraws; ++i) {
      r.ApplyRotation();
      ++won[static_cast<size_t>(r.Destination())];
    }
    for (size_t i = 0; i < won.size(); ++i)
      EXPECT_NEAR(won[i] / double(kDraws), c.shares[i], 0.02) << "prize " << i;
    // The last draw still owes its prize, and a wheel that goes away with a prize pending pays it
    // at once. Clearing the flag keeps that payment out of the test.
    r.isToGive = false;
    engine->DestroyImmediate(r.gameObject());
  }
}

TEST_F(RouletteTest, ChancesAddingUpToNothingGiveTheFirstPrizeWithAnError) {
  Roulette& r = Make<Roulette>("Wheel");
  for (int i = 0; i < 2; ++i) {
    auto& prize = engine->CreateObject("Prize", &r.gameObject()).AddComponent<RoulettePrize>();
    prize.chance = 0;
    prize.num = 10 + i;
    r.roulettePrizes.emplace_back(&prize);
  }
  ink::LogCapture log;
  r.ApplyRotation();
  // Even with nothing to draw from, the destination must be a valid index, because the prize and
  // the angle are looked up by it.
  EXPECT_EQ(r.Destination(), 0);
  EXPECT_TRUE(log.ContainsPart("the prizes' chances add up to 0"));
}

TEST_F(RouletteTest, AFreeSpinTurnsTheWheelOntoItsPrizeAndPaysItOnceWhenItStops) {
  OpenWindow();
  EXPECT_EQ(spin->state, RouletteState::Free);
  EXPECT_TRUE(Shown("Spin/Free"));
  EXPECT_FALSE(Shown("Spin/Video"));
  EXPECT_FALSE(Shown("Spin/Timer"));
  // Four spins per cooldown: the free one and three for videos.
  EXPECT_EQ(StoredSpins(), 4);

  TapWidget("UI Root/Roulette/Spin");
  ASSERT_TRUE(wheel->isToGive);
  // Read while the wheel still turns: the prize is settled at the tap, and the turn only leads to
  // it.
  const int prize = PrizeOfThisSpin();
  EXPECT_EQ(wheel->coins, 3);
  EXPECT_EQ(StoredSpins(), 3);
  EXPECT_TRUE(ink::PrefsOf(*engine).HasKey(kLastUseKey)) << "the cooldown starts";
  EXPECT_FALSE(ButtonEnabled());

  Seconds(2);
  EXPECT_TRUE(wheel->isToGive) << "still turning";
  EXPECT_EQ(rvc->currency, 0);
  // Calls the reward of a video directly, since the button is disabled now. The wheel keeps its
  // count of 3, so no spin is lost to a request it ignores.
  spin->OnVideoShown();  // a spin asked for while the wheel turns is ignored
  EXPECT_EQ(wheel->coins, 3);

  // Five seconds after the tap in all, enough for the turn to end; at two it was still going.
  Seconds(3);
  EXPECT_FALSE(wheel->isToGive);
  EXPECT_EQ(rvc->currency, prize);
  EXPECT_EQ(stopped, 1);
  const float target = wheel->roulettePrizes.at(wheel->Destination())->angle;
  EXPECT_NEAR(WheelAngle(wheel->gameObject()), target, 0.05f) << "the prize under the pointer";
  EXPECT_EQ(spin->state, RouletteState::Video);
  EXPECT_FALSE(Shown("Spin/Free"));
  EXPECT_TRUE(Shown("Spin/Video"));
  EXPECT_TRUE(Shown("Spin/Timer"));
  EXPECT_TRUE(ButtonEnabled());

  // Another five seconds would bring out a payment repeated by a later frame.
  Seconds(5);
  EXPECT_EQ(rvc->currency, prize) << "paid once";
  EXPECT_EQ(stopped, 1);
}

TEST_F(RouletteTest, VideoSpinsFollowUntilNoneIsLeftAndTheCooldownBringsANewFreeSpin) {
  OpenWindow();
  TapWidget("UI Root/Roulette/Spin");
  // The running total of all prizes, compared with the balance after each stop.
  int paid = PrizeOfThisSpin();
  Seconds(5);

  VideoSpin(false);  // closed early: no spin
  Frame();
  EXPECT_FALSE(wheel->isToGive);
  // A video closed early costs nothing: the count stays at 3 and the player may try again.
  EXPECT_EQ(StoredSpins(), 3);

  // The three video spins, which leave 2, 1 and 0.
  for (int left = 2; left >= 0; --left) {
    SCOPED_TRACE(left);
    // Taken before the spin so that the angle one second later can be compared with it.
    const float before = WheelAngle(wheel->gameObject());
    VideoSpin(true);
    ASSERT_TRUE(wheel->isToGive);
    paid += PrizeOfThisSpin();
    EXPECT_EQ(StoredSpins(), left);
    Seconds(1);
    EXPECT_NE(WheelAngle(wheel->gameObject()), before) << "turning from where it stopped";
    Seconds(4);
    EXPECT_EQ(rvc->currency, paid);
  }
  EXPECT_EQ(spin->state, RouletteState::Crystals);
  EXPECT_FALSE(Shown("Spin/Free"));
  EXPECT_FALSE(Shown("Spin/Video"));
  EXPECT_TRUE(Shown("Spin/Timer")) << "the time until the next free spin";

  const int shows = videos->shows;
  // A video is on offer, so the unchanged count of shows below proves that the press was refused
  // for want of a spin, not for want of a video.
  videos->ready = true;
  TapWidget("UI Root/Roulette/Spin");
  Seconds(5);
  EXPECT_EQ(videos->shows, shows) << "no spin left: a press does nothing";
  EXPECT_EQ(rvc->currency, paid);

  // The cooldown began with the free spin and time has passed since, so a full 14400 seconds more
  // surely ends it. The stored count and the wheel's own both return to 4.
  Advance(kCooldown);
  Frame();
  EXPECT_EQ(spin->state, RouletteState::Free);
  EXPECT_TRUE(Shown("Spin/Free"));
  EXPECT_EQ(StoredSpins(), 4);
  EXPECT_EQ(wheel->coins, 4);
}

TEST_F(RouletteTest, AWheelSwitchedOffMidTurnPaysAtOnceAndOnlyOnce) {
  OpenWindow();
  TapWidget("UI Root/Roulette/Spin");
  const int prize = PrizeOfThisSpin();
  Seconds(1);

  // The manager refuses to close during a turn; the test therefore switches the window off itself
  // to reach the case.
  RouletteManager::Instance()->BtnCloseWindow();
  EXPECT_TRUE(window->activeSelf()) << "the window stays open while the wheel turns";

  window->SetActive(false);  // closed all the same (its panel, the scene)
  // No frame has run since the switch, so the payment happens inside SetActive and does not wait
  // for an update that a hidden wheel would not get.
  EXPECT_FALSE(wheel->isToGive);
  EXPECT_EQ(rvc->currency, prize);
  EXPECT_EQ(stopped, 1);

  // One frame after it is shown again, the wheel must already rest on the prize it paid and accept
  // the next spin, not finish the old turn.
  window->SetActive(true);
  Frame();
  EXPECT_EQ(spin->state, RouletteState::Video);
  EXPECT_TRUE(ButtonEnabled());
  EXPECT_NEAR(WheelAngle(wheel->gameObject()),
              wheel->roulettePrizes.at(wheel->Destination())->angle, 0.05f);
  Seconds(5);
  EXPECT_EQ(rvc->currency, prize);
  EXPECT_EQ(stopped, 1);

  // With no turn under way the same call now closes the window.
  RouletteManager::Instance()->BtnCloseWindow();
  EXPECT_FALSE(window->activeSelf());
}

TEST_F(RouletteTest, PausingMidTurnPaysAtOnceSoAKilledGameKeepsThePrize) {
  OpenWindow();
  TapWidget("UI Root/Roulette/Spin");
  const int prize = PrizeOfThisSpin();
  Seconds(1);
  // The payment has to come with the pause itself, because a game killed in the background never
  // gets a resume.
  engine->Pause(true);
  EXPECT_FALSE(wheel->isToGive);
  EXPECT_EQ(rvc->currency, prize);
  EXPECT_EQ(stopped, 1);
  engine->Pause(false);
  // Long enough for the interrupted turn to have ended, so a second payment or a second stop would
  // be seen.
  Seconds(5);
  EXPECT_EQ(rvc->currency, prize);
  EXPECT_EQ(stopped, 1);
  EXPECT_NEAR(WheelAngle(wheel->gameObject()),
              wheel->roulettePrizes.at(wheel->Destination())->angle, 0.05f);
}

TEST_F(RouletteTest, EachKindOfPrizePaysWhatTheGameHas) {
  struct Case {
    RewardManager::RewardType type;
    int coins;
    std::string line;
  };
  // Only money changes the balance here. Crystals and milk leave just a log line, and customs has
  // no line to look for, so that case checks the balance alone.
  const std::vector<Case> cases = {
      {RewardManager::RewardType::money, 30, "AddMoney+30"},
      {RewardManager::RewardType::crystals, 0, "There is no CustomCurrencyData.Instance in scene!"},
      {RewardManager::RewardType::milk, 0, "AddMilk+30"},
      {RewardManager::RewardType::customs, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The controller keeps the 30 coins of the first case, so each case compares the change and
    // not the total.
    const int before = rvc->currency;
    ink::LogCapture log;
    RewardManager::Instance()->AddCurrency(c.type, 30);
    EXPECT_EQ(rvc->currency - before, c.coins);
    if (!c.line.empty()) {
      EXPECT_TRUE(log.Contains(c.line));
    }
  }

  // With the game's services the coins go through their payment (the fly-in), not straight in.
  Make<PayingServices>("Main Controller");
  // Now that services exist, the amount is handed to them alone: 70 appears in their list once,
  // while the balance stays as it was. Adding it in both places would pay the player twice.
  const int before = rvc->currency;
  RewardManager::Instance()->AddCurrency(RewardManager::RewardType::money, 70);
  EXPECT_EQ(paidByServices, std::vector<int>{70});
  EXPECT_EQ(rvc->currency, before);
}

}  // namespace
}  // namespace inkpaw::test
