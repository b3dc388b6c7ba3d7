#pragma once
// The end of a level: the flow tests' scene (tests/game/flow/flow_fixture.h) with game over, the
// hearts, the coin broker and the scripted rewarded-video adapter added as a game scene holds
// them. The win window carries the two reward labels and a pop-in tween; the device clock is
// pinned to the frame steps from 2026-12-23 10:00.

#include <filesystem>
#include <string>
#include <vector>

#include "economy/qw_tbi.h"
#include "game/flow/game_over.h"
#include "game/flow/hearts.h"
#include "platform/anim/tweens.h"
#include "platform/core/clock.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_sprite.h"
#include "tests/economy/economy_fixture.h"
#include "tests/game/flow/flow_fixture.h"
#include "tests/src/run_program.h"

namespace inkpaw::test {

using GameOverType = QW_GameOver_GameOverType;

inline const ink::DateTime kStartMoment{2026, 12, 23, 10, 0, 0};

class EndOfLevelTest : public FlowTest {
 protected:
  void SetUp() override {
    QW_HeartsController::ResetStatics();
    FlowTest::SetUp();
    ink::Engine* e = engine.get();
    engine->clock().SetElapsedSource([e] { return e->time().unscaledTime(); });
    engine->clock().StartAt(kStartMoment);
    BuildWindows();
    coins = &MakeStaged<RewardedVideoController>("Coins", [](RewardedVideoController&) {});
    MakeStaged<AdsManager>("Ads", [](AdsManager& a) { a.useRewardBasedVideo = true; });
    videos = &engine->CreateObject("Video Adapter").AddComponent<ScriptedRewardedAds>();
    videos->InitAds();
  }
  void TearDown() override {
    engine->trace().Close();
    FlowTest::TearDown();
    QW_HeartsController::ResetStatics();
  }

  // A component whose fields `setup` sets before it wakes, as scene data would.
  template <class T, class Setup>
  T& MakeStaged(const std::string& name, Setup&& setup, ink::GameObject* parent = nullptr) {
    ink::GameObject& o = engine->CreateStaged(name);
    T& c = o.AddComponent<T>();
    setup(c);
    o.SetParent(parent, false);
    return c;
  }

  void BuildWindows() {
    ink::GameObject& ui = *Object("UI");
    winWindow = &engine->CreateObject("Win", &ui);
    reward = &engine->CreateObject("Reward", winWindow).AddComponent<ink::Label>();
    rewardX4 = &engine->CreateObject("Reward x4", winWindow).AddComponent<ink::Label>();
    popIn = &winWindow->AddComponent<ink::TweenScale>();
    popIn->SetEnabled(false);
    loseWindow = &engine->CreateObject("Lose", &ui);
    addHeartWindow = &engine->CreateObject("Add Heart", &ui);

    gameOver = &MakeStaged<QW_GameOver>("Game Over", [&](QW_GameOver& g) {
      g.mc = mc;
      g.gameOverWindow_Win = winWindow;
      g.gameOverWindow_Lose = loseWindow;
      g.gameOverTweens = {ink::Ref<ink::Tweener>(), ink::Ref<ink::Tweener>(popIn)};
      g.rewardLabel = reward;
      g.rewardLabel_2 = rewardX4;
    });
    hearts = &MakeStaged<QW_HeartsController>("Hearts", [&](QW_HeartsController& h) {
      h.mc = mc;
      h.addHeartWindow = addHeartWindow;
    });
    mc->gameOver = gameOver;
    mc->heartsController = hearts;
  }

  // A video bonus button of the game scene's windows (QW_TBI) of `kind`, with its indicator and
  // timer label; its cooldown is kept under "TBI_time_windows_<index>".
  QW_TBI& MakeBonus(QW_TBI_Type kind, int index) {
    ink::GameObject* ui = Object("UI");
    const std::string name = "Bonus " + std::to_string(index);
    auto* fill = &engine->CreateObject(name + " Fill", ui).AddComponent<ink::UISprite>();
    fill->spriteType = ink::UISpriteType::Filled;
    auto* timer = &engine->CreateObject(name + " Timer", ui).AddComponent<ink::Label>();
    return MakeStaged<QW_TBI>(
        name,
        [&](QW_TBI& bonus) {
          bonus.type = kind;
          bonus.ppPrefix = "windows";
          bonus.itemIndex = index;
          bonus.timeBetweenOperations = 3600;
          bonus.available = true;
          bonus.timeIndicator.Reset(fill);
          bonus.timerLabel.Reset(timer);
        },
        ui);
  }

  // Starts writing the trace; read it back with Records(kind).
  void OpenTrace() {
    tracePath =
        std::filesystem::path(::testing::TempDir()) /
        ("end_of_level_" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".jsonl");
    ASSERT_TRUE(engine->trace().Open(tracePath, [] { return 0; }));
  }
  std::vector<nlohmann::json> Records(const std::string& kind) {
    engine->trace().Close();
    std::vector<nlohmann::json> out;
    for (nlohmann::json& r : ReadTrace(tracePath))
      if (r.value("kind", "") == kind) out.push_back(std::move(r));
    return out;
  }

  // Puzzle level 1 built and played (the first frame has run).
  void PlayFirstLevel() {
    Frame();
    StartMode(0);
    ASSERT_EQ(mc->state, State::Game);
    Frame();
  }

  bool Shown(ink::GameObject* o) const { return o->activeSelf(); }

  RewardedVideoController* coins = nullptr;
  ScriptedRewardedAds* videos = nullptr;
  QW_GameOver* gameOver = nullptr;
  QW_HeartsController* hearts = nullptr;
  ink::GameObject* winWindow = nullptr;
  ink::GameObject* loseWindow = nullptr;
  ink::GameObject* addHeartWindow = nullptr;
  ink::Label* reward = nullptr;
  ink::Label* rewardX4 = nullptr;
  ink::TweenScale* popIn = nullptr;
  std::filesystem::path tracePath;
};

}  // namespace inkpaw::test
