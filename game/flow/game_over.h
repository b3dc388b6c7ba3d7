#pragma once
// QW_GameOver: the one way a level ends. Characters, keys and timers report an outcome with a win
// flag, a type and a delay; the first report of a level switches the game to its GameOver state,
// lets the level react, costs a heart on a loss and, after the delay, shows the win or the lose
// window and removes the level. A win pays 50 coins, or four times as much after a rewarded video;
// a skipped level counts as completed and the next one loads at once, without window or reward.
//
// Every report is written to the trace: {"kind":"game_over","isWin":..,"type":"Win_Home",
// "delay":3,"accepted":true}.

#include <string>
#include <vector>

#include "game/level/game_over_type.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace ink {
class Label;
class Tweener;
}  // namespace ink

namespace inkpaw {

class QW_GameOverMoment;
class QW_MainController;

class QW_GameOver : public ink::Component {
  INK_COMPONENT(QW_GameOver, ink::Component)

 public:
  using GameOverType = QW_GameOver_GameOverType;

  // Continuing to a level above this one asks for the star rating.
  static constexpr int kRateAfterLevel = 100;
  // The reward of every real win.
  static constexpr int kLevelReward = 50;

  ink::Ref<QW_MainController> mc;
  ink::Ref<ink::GameObject> gameOverWindow_Win;   // hidden on the first frame
  ink::Ref<ink::GameObject> gameOverWindow_Lose;  // hidden on the first frame
  // Played from the start at every real win; empty entries are skipped.
  std::vector<ink::Ref<ink::Tweener>> gameOverTweens;
  ink::Ref<ink::Label> rewardLabel;    // the plain reward
  ink::Ref<ink::Label> rewardLabel_2;  // the multiplied reward
  // Parts of the lose window that tell of a heart taken (the "-1"); shown only when the loss took
  // one, so a loss at no hearts left shows none.
  std::vector<ink::Ref<ink::GameObject>> heartLostUI;
  // Fills the delay before the window: the win's confetti and punch, the loss's puff and shake.
  ink::Ref<QW_GameOverMoment> moment;
  int rewardAdsMultiplier = 4;
  int curReward = 0;  // the reward of the last win
  bool isWin = false;
  GameOverType type = GameOverType::None;
  // Set by level completion on the mode's last level: continuing opens the levels list.
  bool isNeedOpenWindowWithLevels = false;

  // The single entry for ending a level. Ignored unless a level is being played.
  void GameOver(bool isWin, GameOverType type, float delay);
  // Leaves the win window for the next level (or the levels list).
  void NextLevel();
  // The win window's plain continue: an interstitial, the plain reward, the next level.
  void BtnResume();
  // The multiplied reward and the next level, after the multiply-coins video (QW_TBI).
  void RewardAfterAds();
  // The retry button: an interstitial, then the current level is built again.
  void BtnReset();
  // Pays multiplier x curReward coins through the main controller.
  void GiveReward(int multiplier);
  // Every non-empty tween back to its start and played forward.
  static void PlayTweens(const std::vector<ink::Ref<ink::Tweener>>& tweens);

  void Start() override;

 private:
  QW_MainController* Controller() const;
  void HideWindows();
  void MarkCompletedWithoutSkip();
  std::string CompletedKey(int number) const;
  void SaveWonLevel(int number);
  // GiveReward(multiplier) and NextLevel, once no full-screen ad covers the game.
  void ContinueAfterAd(int multiplier);
  ink::Routine Win_Cor(float delay);
  ink::Routine Lose_Cor(float delay);

  ink::RoutineHandle _endRoutine;
};

}  // namespace inkpaw
