/*
 * Turns an accepted report of a level's end into its aftermath. GameOver records the outcome, then
 * takes one of three paths: a loss costs a heart and starts Lose_Cor, a skip completes the level
 * and waits for its video, and a win stores a completion mark and starts Win_Cor. Both coroutines
 * wait out the delay, show their window and unload the level. The buttons take over from there:
 * BtnResume and RewardAfterAds pay the curReward set by Win_Cor and go on through NextLevel, while
 * BtnReset builds the level again.
 */
#include "game/flow/game_over.h"

#include <string>

#include "ads/ads_manager.h"
#include "game/flow/game_over_moment.h"
#include "game/flow/hearts.h"
#include "game/flow/levels_controller.h"
#include "game/flow/levels_list.h"
#include "game/flow/main_controller.h"
#include "game/flow/modes.h"
#include "game/level/level.h"
#include "platform/anim/tweener.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/reflect.h"
#include "platform/ui/label.h"
#include "retention/star_rating.h"
#include "shell/sounds.h"

namespace inkpaw {
namespace {

using State = QW_MainController_State;
using GameOverType = QW_GameOver_GameOverType;

void SetActiveIf(const ink::Ref<ink::GameObject>& object, bool active) {
  if (ink::GameObject* o = object.get()) o->SetActive(active);
}

void SetLabel(const ink::Ref<ink::Label>& label, int value) {
  if (ink::Label* l = label.get()) l->SetText(std::to_string(value));
}

}  // namespace

QW_MainController* QW_GameOver::Controller() const {
  return QW_MainController::Of(mc);
}

void QW_GameOver::Start() {
  HideWindows();
}

void QW_GameOver::HideWindows() {
  SetActiveIf(gameOverWindow_Win, false);
  SetActiveIf(gameOverWindow_Lose, false);
}

// ---- the report -------------------------------------------------------------------------------

void QW_GameOver::GameOver(bool win, GameOverType reported, float delay) {
  const bool accepted = QW_MainController::isGame();
  engine().trace().Write("game_over", {{"isWin", win},
                                       {"type", std::string(ink::EnumName(reported))},
                                       {"delay", static_cast<double>(delay)},
                                       {"accepted", accepted}});
  // Only the first report of a level counts: it leaves the Game state.
  if (!accepted) return;
  QW_MainController* main = Controller();

  isWin = win;
  type = reported;
  // The state changes before the level reacts, so a second report made from OnGameOver is already
  // refused.
  main->SetState(State::GameOver);
  if (QW_Level* level = main->level()) level->OnGameOver();

  if (!win) {
    bool heartTaken = false;
    if (QW_HeartsController* hearts = main->heartsController.get()) {
      const int before = hearts->countHearts();
      hearts->SetCountHearts(before - 1);
      // Compared after the setter has clamped the count: going from 3 hearts to 2 gives true,
      // while from 0 the -1 is stored as 0 and 0 < 0 is false.
      heartTaken = hearts->countHearts() < before;
    }
    // Also switches the parts off, so those shown by an earlier loss do not stay up when no heart
    // was taken.
    for (const auto& part : heartLostUI) SetActiveIf(part, heartTaken);
    if (QW_GameOverMoment* m = moment.get()) m->Play(false, reported);
    _endRoutine = StartCoroutine(Lose_Cor(delay));
    return;
  }
  if (reported == GameOverType::Win_Skip) {
    // A skipped level counts as passed, but earns no window, no reward and no completion mark.
    if (QW_LevelsController* lc = main->levelsController.get()) lc->LevelCompleted();
    // The skip comes after its video: the next level is built once the video has closed.
    ink::Ref<QW_MainController> controller(main);
    // Holds a Ref, not a raw pointer: the callback can run much later, and does nothing if the
    // controller is gone by then.
    main->AfterAdCloses([controller] {
      if (QW_MainController* c = controller.get()) c->SetState(State::LoadLevel);
    });
    return;
  }
  // Only a real win gets here. The current level is still the one just won, because LevelCompleted
  // is not called until Win_Cor has waited.
  MarkCompletedWithoutSkip();
  if (QW_GameOverMoment* m = moment.get()) m->Play(true, reported);
  _endRoutine = StartCoroutine(Win_Cor(delay));
}

void QW_GameOver::MarkCompletedWithoutSkip() {
  QW_MainController* main = Controller();
  QW_LevelsController* lc = main ? main->levelsController.get() : nullptr;
  if (!lc) return;
  ink::PrefsOf(engine()).SetInt(CompletedKey(lc->currentLevel()), 1);
}

// The write in MarkCompletedWithoutSkip and the save in SaveWonLevel both build the key here, so
// they name the same entry. Level 12 gives QW_LevelCompletedWithoutSkip_12 followed by the current
// mode's postfix, or by nothing when there is no modes object.
std::string QW_GameOver::CompletedKey(int number) const {
  QW_MainController* main = Controller();
  const std::string postfix = main && main->modes ? main->modes->curModePostfix() : std::string();
  return "QW_LevelCompletedWithoutSkip_" + std::to_string(number) + postfix;
}

ink::Routine QW_GameOver::Win_Cor(float delay) {
  QW_MainController* main = Controller();
  if (QW_SoundController* sounds = QW_SoundController::Instance())
    sounds->Play(sounds->gameover_win, false);
  // Set before the wait, so the labels are filled by the time the window opens: 50, and with the
  // default multiplier 4 * 50 = 200. GiveReward later pays from this same curReward.
  curReward = kLevelReward;
  SetLabel(rewardLabel, curReward);
  SetLabel(rewardLabel_2, rewardAdsMultiplier * curReward);
  PlayTweens(gameOverTweens);
  SetActiveIf(main->gameWindow, false);

  co_await ink::WaitForSeconds(delay);

  // Looked up again, since the controller may have gone during the wait.
  main = Controller();
  if (!main) co_return;
  SetActiveIf(gameOverWindow_Win, true);
  if (QW_LevelsController* lc = main->levelsController.get()) {
    // Kept from before LevelCompleted, which may move the current level on; SaveWonLevel needs the
    // number that was marked.
    const int won = lc->currentLevel();
    lc->LevelCompleted();
    SaveWonLevel(won);
    lc->UnLoadCurrentLevel();
  }
}

// A save point: the level won and the level to play next are on the disk.
void QW_GameOver::SaveWonLevel(int number) {
  QW_MainController* main = Controller();
  QW_Mode* mode = main && main->modes ? main->modes->curMode.get() : nullptr;
  const std::string completed = CompletedKey(number);
  // Without a mode there is no current-level key to name, so the save point lists the completion
  // mark alone.
  if (!mode) {
    ink::SavePoint(engine(), "level won", {completed});
    return;
  }
  ink::SavePoint(engine(), "level won", {completed, mode->currentLevelKey()});
}

// Unlike Win_Cor it leaves progress alone: LevelCompleted is not called, so BtnReset can build the
// same level again.
ink::Routine QW_GameOver::Lose_Cor(float delay) {
  QW_MainController* main = Controller();
  if (QW_SoundController* sounds = QW_SoundController::Instance())
    sounds->Play(sounds->gameover_lose, false);

  co_await ink::WaitForSeconds(delay);

  main = Controller();
  if (!main) co_return;
  SetActiveIf(gameOverWindow_Lose, true);
  if (QW_LevelsController* lc = main->levelsController.get()) lc->UnLoadCurrentLevel();
}

// ---- leaving the windows ----------------------------------------------------------------------

void QW_GameOver::NextLevel() {
  QW_MainController* main = Controller();
  if (!main) {
    ink::Log::Error("mc == null");
    return;
  }
  SetActiveIf(main->gameWindow, true);
  HideWindows();
  if (isNeedOpenWindowWithLevels) {
    // Cleared at once, so the list opens for this continue only and later ones load a level unless
    // the flag is set again.
    isNeedOpenWindowWithLevels = false;
    // After a mode's last level: the list of its levels, any of which can be played again.
    if (QW_ListOfLevels* list = main->listOfLevels.get()) {
      list->BtnOpenWindow();
    } else {
      ink::Log::Error("listOfLevels == null");
      main->SetState(State::StartMenu);
    }
  } else {
    main->SetState(State::LoadLevel);
  }
  // Far into a mode the player is asked, once, to rate the game.
  QW_LevelsController* levels = main->levelsController.get();
  StarsRateController* rating = StarsRateController::Instance();
  // Strictly above the limit of 100: level 100 does not ask, level 101 does.
  if (levels && rating && levels->currentLevel() > kRateAfterLevel) rating->OpenRateWindow();
}

// The reward and the next level come once an ad covering the game (the interstitial asked for
// here, or the video of the multiplied reward) has closed, so the player sees them.
void QW_GameOver::BtnResume() {
  // Asked for before ContinueAfterAd registers its callback, so that the wait covers this ad.
  AdsManager::ShowInterstitial(false);
  ContinueAfterAd(1);
}

void QW_GameOver::RewardAfterAds() {
  ContinueAfterAd(rewardAdsMultiplier);
}

void QW_GameOver::ContinueAfterAd(int multiplier) {
  QW_MainController* main = Controller();
  if (!main) {
    ink::Log::Error("mc == null");
    return;
  }
  // A Ref, because this component may be destroyed before the ad closes; then neither the reward
  // nor the next level follows.
  ink::Ref<QW_GameOver> self(this);
  main->AfterAdCloses([self, multiplier] {
    if (QW_GameOver* over = self.get()) {
      over->GiveReward(multiplier);
      over->NextLevel();
    }
  });
}

// Unlike BtnResume, this does not wait for the ad to close: the level is reset right after the
// request.
void QW_GameOver::BtnReset() {
  AdsManager::ShowInterstitial(false);
  HideWindows();
  QW_MainController* main = Controller();
  QW_LevelsController* lc = main ? main->levelsController.get() : nullptr;
  if (!lc) {
    ink::Log::Error("levelsController == null");
    return;
  }
  lc->ResetLevel();
}

void QW_GameOver::GiveReward(int multiplier) {
  QW_MainController* main = Controller();
  if (!main) {
    ink::Log::Error("mc == null");
    return;
  }
  main->AddMoney(multiplier * curReward);
}

void QW_GameOver::PlayTweens(const std::vector<ink::Ref<ink::Tweener>>& tweens) {
  for (const auto& ref : tweens) {
    if (ink::Tweener* tween = ref.get()) {
      // A tween that played at an earlier win may stand at its end, so it is rewound before it is
      // started.
      tween->ResetToBeginning();
      tween->PlayForward();
    }
  }
}

INK_REFLECT(QW_GameOver) {
  type.Field("mc", &QW_GameOver::mc)
      .Field("gameOverWindow_Win", &QW_GameOver::gameOverWindow_Win)
      .Field("gameOverWindow_Lose", &QW_GameOver::gameOverWindow_Lose)
      .Field("gameOverTweens", &QW_GameOver::gameOverTweens)
      .Field("rewardLabel", &QW_GameOver::rewardLabel)
      .Field("rewardLabel_2", &QW_GameOver::rewardLabel_2)
      .Field("heartLostUI", &QW_GameOver::heartLostUI)
      .Field("moment", &QW_GameOver::moment)
      .Field("rewardAdsMultiplier", &QW_GameOver::rewardAdsMultiplier)
      .Field("curReward", &QW_GameOver::curReward)
      .Field("isWin", &QW_GameOver::isWin)
      .Field("gameOverType", &QW_GameOver::type)  // "type" is the component node's own key
      .Field("isNeedOpenWindowWithLevels", &QW_GameOver::isNeedOpenWindowWithLevels);
  type.Method("NextLevel", &QW_GameOver::NextLevel)
      .Method("BtnResume", &QW_GameOver::BtnResume)
      .Method("RewardAfterAds", &QW_GameOver::RewardAfterAds)
      .Method("BtnReset", &QW_GameOver::BtnReset)
      .Method("GiveReward", &QW_GameOver::GiveReward);
}

}  // namespace inkpaw
