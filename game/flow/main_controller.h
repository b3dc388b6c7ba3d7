#pragma once
// QW_MainController: the hub of the game scene. It holds the scene's controllers, switches the
// game state and shows exactly the windows of that state, applies the start-up settings, and
// keeps the flag touch routing reads: a finger went down on the play field and is still down.
// It is the scene's QW_LevelServices (the face the pieces of a level see), and fills the table
// of reward actions the economy's bonuses run.
// QW_Camera fits the perspective cameras' field of view to the screen's aspect ratio.

#include <functional>
#include <vector>

#include "game/level/level_services.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace ink {
class Camera;
}

namespace inkpaw {

class QW_Camera;
class QW_DrawHelper;
class QW_GameOver;
class QW_HeartsController;
class QW_HintHand;
class QW_LevelsController;
class QW_ListOfLevels;
class QW_Modes;
class QW_SoundController;
class SimpleAnimationAdder;

class QW_MainController : public QW_LevelServices {
  INK_COMPONENT(QW_MainController, QW_LevelServices)

 public:
  // The controller of the running scene: set when one is created, empty once it is destroyed.
  static QW_MainController* Instance() {
    return dynamic_cast<QW_MainController*>(QW_LevelServices::Instance());
  }
  // The controller named in a component's data (its `mc`), else the running one.
  static QW_MainController* Of(const ink::Ref<QW_MainController>& mc) {
    return mc ? mc.get() : Instance();
  }

  ink::Ref<QW_LevelsController> levelsController;
  ink::Ref<QW_GameOver> gameOver;
  ink::Ref<QW_Camera> camera;
  ink::Ref<QW_SoundController> soundsController;
  ink::Ref<QW_HeartsController> heartsController;
  ink::Ref<QW_ListOfLevels> listOfLevels;  // its listWindow is a state window
  ink::Ref<SimpleAnimationAdder> simpleAnimationAdder;
  ink::Ref<QW_DrawHelper> drawHelper;
  ink::Ref<QW_HintHand> hintHand;  // the onboarding hand and the hint bonus's ghost
  ink::Ref<QW_Modes> modes;
  int targetFPS = 30;
  ink::Ref<ink::GameObject> startWindow;
  ink::Ref<ink::GameObject> startMenu_Cat;
  ink::Ref<ink::GameObject> gameWindow;
  ink::Ref<ink::GameObject> startAndGameWindow;
  std::vector<ink::Ref<ink::GameObject>> enableObjectsAfterPlay;
  std::vector<ink::Ref<ink::GameObject>> disableObjectsAfterPlay;

  // The level built now (the levels controller's), or nullptr.
  QW_Level* level() const override;
  // A drawing level registered with the draw helper whose physics have not started.
  bool isLevelWaiting() const override;
  // Hands the report to the scene's game over.
  bool ReportGameOver(bool isWin, QW_GameOver_GameOverType type, float delay) override;

  void SetState(State newState);
  // SetState for buttons bound in data: the state's number, 0..6.
  void SetStateByNumber(int number);
  // Rebuilds the current level from scratch.
  void ResetLevel();
  // Pays `value` coins: the fly-in, the coins 0.9 s later, a coin sound and a short vibration;
  // while a full-screen ad covers the game, all of it once the ad has closed.
  void AddMoney(int value) override;
  // A full-screen ad (an interstitial or a video) covers the game now.
  bool isAdCovering() const;
  // Runs `then` now, or once the full-screen ad covering the game has closed, so the player sees
  // what it does (a fly-in, the next level).
  void AfterAdCloses(std::function<void()> then);
  // The shop's switch: the Shop state, or back to the start menu.
  void SetShopState(bool open) override;
  bool isShopState() const override { return state == State::Shop; }

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  void ShowStateWindows();
  void ApplyStartObjects();
  void FillRewardActions();
  void DevelopmentKeys();
  void UpdateTouch();
  void StopLevelClock();
  ink::Routine AfterAdCloses_Cor(std::function<void()> then);
};

// Fits the field of view of the main camera, and of the cameras that share it, to the screen.
class QW_Camera : public ink::Component {
  INK_COMPONENT(QW_Camera, ink::Component)

 public:
  ink::Ref<QW_MainController> mc;
  ink::Ref<ink::Camera> mainCam;
  std::vector<ink::Ref<ink::Camera>> otherCams;
  float minRatio = 0.4618f;  // width/height at or below which maxFov is used
  float maxRatio = 0.5625f;  // width/height at or above which minFov is used (9:16)
  float maxFov = 15;
  float minFov = 12.5f;

  // The vertical field of view, in degrees, for a width/height ratio.
  float FovForRatio(float ratio) const;
  // Sets the field of view of mainCam and every non-empty entry of otherCams.
  void Init();
};

}  // namespace inkpaw
