// The reward fly-in with the shipped window template: creation on first use, the amount text,
// the end point, icons arriving there, the end of a fly-in, a reward cutting a fly-in short, and
// a destroyed window made again.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <string>

#include "platform/anim/tweens.h"
#include "platform/core/log.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_sprite.h"
#include "shell/reward_animation.h"
#include "tests/economy/economy_fixture.h"

namespace inkpaw::test {
namespace {

// Plays rewards through a SimpleAnimationAdder and watches the window it makes under the UI root.
// A play call fills `window` and `saaUI`, sets the amount, end point and icons, and starts the
// tweens; stepped frames then carry the icons until OnEndAnimation fires. The subscription made in
// SetUp turns that event into the `ends` count, which FramesToEnd waits on. UI() and Amount()
// dereference `saaUI`, so a play call has to come first.
class RewardAnimationTest : public EconomyTest {
 protected:
  void SetUp() override {
    ResetEconomyStatics();
    Open(AssetsRoot());
    adder = &Make<SimpleAnimationAdder>("Animation Adder", [&](SimpleAnimationAdder& a) {
      a.templateParent.Reset(&uiRoot->gameObject());
      a.templatePath = "Windows/RewardFlyIn";
    });
    adder->OnEndAnimation.Subscribe([this] { ++ends; });
  }
  SimpleAnimationAdderUI& UI() { return *adder->saaUI; }
  std::string Amount() { return UI().rewardLabelUI ? UI().rewardLabelUI->text : "(no label)"; }
  // Frames until the running fly-in ends (at most three seconds).
  int FramesToEnd() {
    // Taken first so that an earlier end, such as that of a fly-in cut short, does not stop the
    // loop. If no end comes, the result is 90, which fails an upper bound of 30.
    const int before = ends;
    int frames = 0;
    while (ends == before && frames < 90) {
      Frame();
      ++frames;
    }
    return frames;
  }

  SimpleAnimationAdder* adder = nullptr;
  int ends = 0;
};

TEST_F(RewardAnimationTest, CoinsFlyFromTheCentreToTheCoinCounterUnderTheAmount) {
  ink::LogCapture log;
  adder->PlayAnimation_RewardMoney(50);

  ASSERT_TRUE(adder->window);
  ASSERT_TRUE(adder->saaUI);
  // Without the first letter the search matches both "Error" and "error".
  EXPECT_FALSE(log.ContainsPart("rror")) << ::testing::PrintToString(log.Texts());
  EXPECT_EQ(adder->window->parent(), &uiRoot->gameObject());
  EXPECT_EQ(UI().saaController.get(), adder);
  EXPECT_TRUE(UI().isAnimationPlaying);
  EXPECT_EQ(Amount(), "+50");
  const ink::Vector3 counter = UI().rewardIcons_MoveTargets.at(0)->transform().position();
  EXPECT_EQ(UI().rewardIcons_moveTarget->transform().position(), counter);
  ASSERT_EQ(UI().rewardIconsUI.size(), 5u);

  Frame();
  for (const auto& icon : UI().rewardIconsUI)
    EXPECT_GT(glm::distance(icon->transform().position(), counter), 300.0f) << "near the centre";
  // The frame above is not in this count. At 30 frames a second, 24 to 30 frames are 0.8 to 1.0 s.
  const int frames = FramesToEnd();
  EXPECT_EQ(ends, 1);
  EXPECT_GE(frames, 24) << "about 0.9 s, with the coins that arrive 0.9 s later";
  EXPECT_LE(frames, 30);
  EXPECT_FALSE(UI().isAnimationPlaying);
  EXPECT_FALSE(adder->window->activeSelf()) << "hidden when it ends";
  for (const auto& icon : UI().rewardIconsUI)
    EXPECT_LT(glm::distance(icon->transform().position(), counter), 1.0f) << "arrived";
}

TEST_F(RewardAnimationTest, ASecondRewardCutsTheFirstShortAndPlaysFromTheStart) {
  adder->PlayAnimation_RewardMoney(50);
  // A third of a second, well short of the 24 frames a whole fly-in needs, so the first one is
  // still running at the next call.
  Frame(10);
  ink::GameObject* window = adder->window.get();

  adder->PlayAnimation_RewardMoney(200);
  EXPECT_EQ(ends, 1) << "the first fly-in ended at once";
  EXPECT_EQ(adder->window.get(), window) << "the same window";
  EXPECT_TRUE(window->activeSelf());
  EXPECT_TRUE(UI().isAnimationPlaying);
  EXPECT_EQ(Amount(), "+200");
  // Checked before a frame is stepped: a tween that went on from the first fly-in would already
  // have a factor above zero.
  for (const auto& tween : UI().giveRewardTweens) {
    ASSERT_TRUE(tween);
    EXPECT_EQ(tween->tweenFactor(), 0.0f) << tween->gameObject().Path();
  }
  const int frames = FramesToEnd();
  EXPECT_EQ(ends, 2);
  EXPECT_GE(frames, 24) << "the whole second fly-in";
}

TEST_F(RewardAnimationTest, TheOtherRewardKindsUseTheirEndPointAndIcon) {
  auto star = std::make_shared<ink::Sprite>();
  star->name = "crystal";
  adder->rewardIconCrystals = star;
  // Crystals use entry 1 of the end points, hints entry 2 and coins entry 0.
  adder->PlayAnimation_RewardCrystals(3);
  EXPECT_EQ(Amount(), "+3");
  EXPECT_EQ(UI().rewardIcons_moveTarget->transform().position(),
            UI().rewardIcons_MoveTargets.at(1)->transform().position());
  for (const auto& icon : UI().rewardIconsUI) EXPECT_EQ(icon->sprite, star);

  adder->PlayAnimation_RewardHints(2);  // no hint icon: the icons keep theirs
  EXPECT_EQ(UI().rewardIcons_moveTarget->transform().position(),
            UI().rewardIcons_MoveTargets.at(2)->transform().position());
  for (const auto& icon : UI().rewardIconsUI) EXPECT_EQ(icon->sprite, star);
}

TEST_F(RewardAnimationTest, ADestroyedWindowIsMadeAfreshFromTheTemplate) {
  adder->PlayAnimation_RewardMoney(50);
  // A second reference to the object, since DestroyWindow clears the adder's own at once while the
  // object lives on, inactive, until the frame ends.
  ink::Ref<ink::GameObject> old = adder->window;
  adder->DestroyWindow();
  EXPECT_FALSE(adder->window);
  EXPECT_FALSE(old->activeSelf());
  Frame();
  EXPECT_FALSE(old) << "destroyed at the end of the frame";

  adder->PlayAnimation_RewardMoney(75);
  ASSERT_TRUE(adder->window);
  EXPECT_EQ(Amount(), "+75");
  // The argument includes inactive objects, so an old window that was only hidden would make this
  // 2.
  EXPECT_EQ(uiRoot->gameObject().GetComponentsInChildren<SimpleAnimationAdderUI>(true).size(), 1u);
  FramesToEnd();
  EXPECT_EQ(ends, 1) << "only the fresh window's fly-in ended";
}

TEST_F(RewardAnimationTest, AMissingTemplateIsReportedAndTheGameGoesOn) {
  adder->templatePath = "Windows/NoSuchFlyIn";
  ink::LogCapture log;
  adder->PlayAnimation_RewardMoney(50);
  EXPECT_TRUE(log.Contains(ink::LogLevel::Error,
                           "SimpleAnimationAdder on Animation Adder: no window template at "
                           "\"Windows/NoSuchFlyIn\""));
  EXPECT_FALSE(adder->window);
  // With no window both calls must change nothing; the test passes by getting through them and the
  // frame.
  adder->CloseWindow();
  adder->DestroyWindow();
  Frame();
}

}  // namespace
}  // namespace inkpaw::test
