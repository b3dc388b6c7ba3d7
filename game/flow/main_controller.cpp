/*
 * Turns state changes into visible windows and level loads, pays coins, runs the economy's bonuses
 * and reads the pointer in LateUpdate. Buttons, resets and the shop switch all end in SetState,
 * which stores the state, refreshes the windows and only then starts a load. Awake fills the bonus
 * table; Start applies the scene settings and fits the cameras. Work the player should see passes
 * through AfterAdCloses, which holds it back while a full-screen ad is up. Scene references may be
 * empty, so they are tested before use.
 */
#include "game/flow/main_controller.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "economy/reward_actions.h"
#include "economy/rewarded_video_controller.h"
#include "economy/shop.h"
#include "game/drawing/draw_helper.h"
#include "game/flow/game_over.h"
#include "game/flow/hearts.h"
#include "game/flow/hint_hand.h"
#include "game/flow/levels_controller.h"
#include "game/flow/levels_list.h"
#include "game/flow/modes.h"
#include "game/level/level_delta_time.h"
#include "game/level/touch_input.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/services/ad_service.h"
#include "platform/services/device.h"
#include "platform/ui/ui_system.h"
#include "shell/reward_animation.h"
#include "shell/settings.h"
#include "shell/sounds.h"

namespace inkpaw {
namespace {

using State = QW_MainController_State;

// An empty reference is skipped, so a scene may leave a window unset.
void SetActiveIf(const ink::Ref<ink::GameObject>& object, bool active) {
  if (ink::GameObject* o = object.get()) o->SetActive(active);
}

// A float as its shortest decimal text that reads back the same: 12.5, 0.1, 3.0333333.
std::string FloatText(float value) {
  // 32 characters are enough for the shortest form of any float, so the result's error code needs
  // no check. to_chars writes no terminator, hence the string built from the end pointer.
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

QW_Level* QW_MainController::level() const {
  QW_LevelsController* lc = levelsController.get();
  return lc ? lc->level.get() : nullptr;
}

// False also when no draw helper or no registered level exists, so false does not prove that
// physics are running.
bool QW_MainController::isLevelWaiting() const {
  const QW_DrawHelper* draw = drawHelper.get();
  const QW_LevelWithDraw* level = draw ? draw->curLevel.get() : nullptr;
  return level && !level->isPhysicEnable;
}

// True means the report was handed over; false means there was no game over to take it.
bool QW_MainController::ReportGameOver(bool isWin, QW_GameOver_GameOverType type, float delay) {
  QW_GameOver* over = gameOver.get();
  if (!over) return false;
  over->GameOver(isWin, type, delay);
  return true;
}

// Setting the state it already has is not filtered out: LoadLevel set during LoadLevel loads
// again.
void QW_MainController::SetState(State newState) {
  engine().trace().Write("state", {{"from", std::string(ink::EnumName(state))},
                                   {"to", std::string(ink::EnumName(newState))}});
  state = newState;
  ShowStateWindows();
  // State and windows are settled before the load starts, so a state set from inside LoadLevel()
  // is not overwritten on return.
  if (newState != State::LoadLevel) return;
  if (modes && modes->curModeIndex == 1) StopLevelClock();
  if (QW_LevelsController* lc = levelsController.get()) {
    lc->LoadLevel();
  } else {
    ink::Log::Error("levelsController == null");
  }
}

void QW_MainController::SetStateByNumber(int number) {
  // Keeps the cast inside the enum: 6 is still GameOver, while -1 and 7 are logged and leave the
  // state unchanged.
  if (number < 0 || number > static_cast<int>(State::GameOver)) {
    ink::Log::Error("Wrong state " + std::to_string(number) + " (expected 0..6)");
    return;
  }
  SetState(static_cast<State>(number));
}

// Derives each window's visibility from `state` alone, so repeating the call is harmless.
// LoadLevel and GameOver match none of the conditions, so all these windows hide;
// startAndGameWindow is the one shared by two states.
void QW_MainController::ShowStateWindows() {
  SetActiveIf(startWindow, state == State::StartMenu);
  SetActiveIf(startMenu_Cat, state == State::StartMenu);
  SetActiveIf(gameWindow, state == State::Game);
  SetActiveIf(startAndGameWindow, state == State::StartMenu || state == State::Game);
  if (QW_Shop* skinShop = shop.get()) SetActiveIf(skinShop->shopWindow, state == State::Shop);
  if (QW_ListOfLevels* list = listOfLevels.get())
    SetActiveIf(list->listWindow, state == State::LevelsList);
}

void QW_MainController::SetShopState(bool open) {
  SetState(open ? State::Shop : State::StartMenu);
}

// Objects built while a drawing level loads must see a frozen clock.
void QW_MainController::StopLevelClock() {
  // With no clock component in the scene the static values are zeroed directly, so code that reads
  // them still sees no time passing.
  if (QW_LevelDeltaTime* clock = ldt.get()) {
    clock->SetTimeScale_0();
  } else {
    QW_LevelDeltaTime::deltaTime_st = 0;
    QW_LevelDeltaTime::timeScale_st = 0;
  }
}

// Goes through the state switch instead of calling the levels controller, so a reset also hides
// the windows and, in mode 1, stops the clock first.
void QW_MainController::ResetLevel() {
  SetState(State::LoadLevel);
}

bool QW_MainController::isAdCovering() const {
  const ink::AdMediationService* ads = engine().GetSystem<ink::AdMediationService>();
  return ads && ads->isShowingFullScreen();
}

// With no ad up, `then` has finished before this returns; otherwise it runs in a later frame.
// Callers must not count on either order, and whatever `then` captures must outlive the wait.
void QW_MainController::AfterAdCloses(std::function<void()> then) {
  if (!isAdCovering()) {
    then();
    return;
  }
  engine().trace().Write("waits_for_ad", {});
  StartCoroutine(AfterAdCloses_Cor(std::move(then)));
}

// The callback is taken by value so that it lives in the coroutine's frame; a reference would
// dangle once AfterAdCloses returned.
ink::Routine QW_MainController::AfterAdCloses_Cor(std::function<void()> then) {
  co_await ink::WaitUntil([this] { return !isAdCovering(); });
  then();
}

void QW_MainController::AddMoney(int value) {
  if (isAdCovering()) {
    // The retry calls the whole method again, so the ad check is repeated and nothing is paid or
    // played before it passes.
    AfterAdCloses([this, value] { AddMoney(value); });
    return;
  }
  if (SimpleAnimationAdder* flyIn = simpleAnimationAdder.get())
    flyIn->PlayAnimation_RewardMoney(value);
  if (RewardedVideoController* coins = RewardedVideoController::Instance()) {
    coins->AddCurrency_WithDelay(0.9f, value, true);
  } else {
    ink::Log::Error("RewardedVideoController.Instance == null");
  }
  if (QW_SoundController* sounds = soundsController.get()) sounds->Play_plusMoney();
  Vibration::Vibrate(engine(), 30);
}

void QW_MainController::Awake() {
  QW_LevelServices::Awake();
  FillRewardActions();
}

// The bonuses of the economy reach the levels, the hearts and the level-end screen through the
// scene's controllers (a controller that is gone leaves entries that only say so).
void QW_MainController::FillRewardActions() {
  RewardActions& actions = RewardActions::Current();
  // Each action copies this ref instead of a raw `this`, because the table can outlive the
  // controller. The ref is tested when the action runs, not when it is stored.
  ink::Ref<QW_MainController> self(this);
  // Returns the level number read after the skip, or 0 when there was no levels controller to do
  // it.
  actions.skipLevel = [self] {
    QW_LevelsController* levels = self ? self->levelsController.get() : nullptr;
    if (!levels) {
      ink::Log::Error("levelsController == null");
      return 0;
    }
    levels->SkipLevel();
    return levels->currentLevel();
  };
  actions.addHeart = [self] {
    if (QW_HeartsController* hearts = self ? self->heartsController.get() : nullptr)
      hearts->AddHearts(1);
    else
      ink::Log::Error("heartsController == null");
  };
  actions.addMoney = [self](int value) {
    if (QW_MainController* main = self.get()) main->AddMoney(value);
  };
  // The ghost comes once the video that earned it has closed, so the player sees it drawn.
  actions.showHint = [self] {
    QW_MainController* main = self.get();
    if (!main || !main->hintHand) {
      ink::Log::Error("hintHand == null");
      return;
    }
    // The controller and the hand are looked up again inside the callback, since either may be
    // gone by the time the ad closes.
    main->AfterAdCloses([self] {
      QW_MainController* c = self.get();
      if (QW_HintHand* hand = c ? c->hintHand.get() : nullptr) hand->ShowGhost();
    });
  };
  actions.multiplyMoney = [self] {
    if (QW_GameOver* over = self ? self->gameOver.get() : nullptr)
      over->RewardAfterAds();
    else
      ink::Log::Error("gameOver == null");
  };
}

void QW_MainController::Start() {
  // A targetFPS of 0 or less leaves the engine's frame rate as it is.
  if (targetFPS > 0) engine().time().SetTargetFrameRate(targetFPS);
  ApplyStartObjects();
  if (QW_Camera* cam = camera.get()) {
    if (ink::Camera* main = cam->mainCam.get()) main->depth = -1;
    cam->Init();
  }
  if (QW_SoundController* sounds = soundsController.get()) sounds->Init();
}

// The disable list runs second, so an object named in both lists ends up inactive.
void QW_MainController::ApplyStartObjects() {
  for (const auto& o : enableObjectsAfterPlay) SetActiveIf(o, true);
  for (const auto& o : disableObjectsAfterPlay) SetActiveIf(o, false);
}

void QW_MainController::LateUpdate() {
  DevelopmentKeys();
  UpdateTouch();
}

// Development aids: 0 saves a screenshot, 9 toggles the debug pause.
void QW_MainController::DevelopmentKeys() {
  ink::Input* input = engine().GetSystem<ink::Input>();
  ink::Device* device = ink::Device::Of(engine());
  if (!input || !device) return;
  if (input->GetKeyDown("0")) {
    // The time in seconds names the file: at 12.5 s it is "Screeen_12.5.png".
    const float seconds = static_cast<float>(time().time());
    device->CaptureScreenshot("Screeen_" + FloatText(seconds) + ".png");
  }
  if (input->GetKeyDown("9")) device->RequestDebugPause();
}

// A fresh press on the play field sets the flag; a release, no press or a second finger clears
// it. A press that lands on a widget never sets it.
void QW_MainController::UpdateTouch() {
  ink::Input* input = engine().GetSystem<ink::Input>();
  if (!input) {
    isTouch = false;
    return;
  }
  // The flag is set first and cleared by the checks after it, so a press and release within one
  // frame leaves it false.
  if (input->GetMouseButtonDown(0)) {
    ink::UISystem* ui = engine().GetSystem<ink::UISystem>();
    const bool overUI = ui && (ui->PressConsumed() || ui->IsPointerOverUI());
    if (!overUI) isTouch = true;
  }
  if (input->GetMouseButtonUp(0)) isTouch = false;
  // Catches a hold that ended without a release being reported, so the flag cannot outlast the
  // press.
  if (!input->GetMouseButton(0)) isTouch = false;
  // Lifting the second finger does not restore the flag; it takes a new press, since only a
  // button-down sets it here.
  if (input->touchCount() > 1) isTouch = false;
}

INK_REFLECT(QW_MainController) {
  type.Field("levelsController", &QW_MainController::levelsController)
      .Field("gameOver", &QW_MainController::gameOver)
      .Field("camera", &QW_MainController::camera)
      .Field("soundsController", &QW_MainController::soundsController)
      .Field("heartsController", &QW_MainController::heartsController)
      .Field("listOfLevels", &QW_MainController::listOfLevels)
      .Field("simpleAnimationAdder", &QW_MainController::simpleAnimationAdder)
      .Field("drawHelper", &QW_MainController::drawHelper)
      .Field("hintHand", &QW_MainController::hintHand)
      .Field("modes", &QW_MainController::modes)
      .Field("targetFPS", &QW_MainController::targetFPS)
      .Field("startWindow", &QW_MainController::startWindow)
      .Field("startMenu_Cat", &QW_MainController::startMenu_Cat)
      .Field("gameWindow", &QW_MainController::gameWindow)
      .Field("startAndGameWindow", &QW_MainController::startAndGameWindow)
      .Field("enableObjectsAfterPlay", &QW_MainController::enableObjectsAfterPlay)
      .Field("disableObjectsAfterPlay", &QW_MainController::disableObjectsAfterPlay);
  type.Method("ResetLevel", &QW_MainController::ResetLevel);
  type.Method("AddMoney", &QW_MainController::AddMoney);
  // Data sees the numbered variant under the name "SetState", so a bound button passes an int and
  // gets the range check.
  type.Method("SetState", &QW_MainController::SetStateByNumber);
}

// ---- QW_Camera ------------------------------------------------------------------------------

float QW_Camera::FovForRatio(float ratio) const {
  // Interpolates linearly from maxFov at minRatio to minFov at maxRatio. With the defaults, ratio
  // 0.5 gives t = 0.0382 / 0.1007 = 0.379 and a view of 15 - 2.5 * 0.379 = 14.05 degrees.
  const float span = maxRatio - minRatio;
  // Equal ratios would divide by zero, so they act as a step: below gives maxFov, at or above
  // gives minFov.
  float t = span != 0 ? (ratio - minRatio) / span : (ratio < minRatio ? 0.0f : 1.0f);
  t = std::clamp(t, 0.0f, 1.0f);
  return maxFov + (minFov - maxFov) * t;
}

// Measures the screen once per call; after a change of size it has to be called again.
void QW_Camera::Init() {
  ink::Camera* main = mainCam.get();
  if (!main) {
    ink::Log::Error("mainCam == null");
    return;
  }
  const ink::PixelSize screen = main->pixelSize();
  if (screen.height <= 0) return;
  // Both sides become float before the division, as integers would give 0 for portrait screens.
  // 1080 x 1920 gives 0.5625 and so, by default, 12.5 degrees.
  const float fov =
      FovForRatio(static_cast<float>(screen.width) / static_cast<float>(screen.height));
  main->fieldOfView = fov;
  for (const auto& other : otherCams)
    if (ink::Camera* c = other.get()) c->fieldOfView = fov;
}

INK_REFLECT(QW_Camera) {
  type.Field("mc", &QW_Camera::mc)
      .Field("mainCam", &QW_Camera::mainCam)
      .Field("otherCams", &QW_Camera::otherCams)
      .Field("minRatio", &QW_Camera::minRatio)
      .Field("maxRatio", &QW_Camera::maxRatio)
      .Field("maxFov", &QW_Camera::maxFov)
      .Field("minFov", &QW_Camera::minFov);
  type.Method("Init", &QW_Camera::Init);
}

}  // namespace inkpaw
