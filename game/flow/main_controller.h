#pragma once
// QW_MainController: the hub of the game scene. It holds the scene's controllers, switches the
// game state and shows exactly the windows of that state, applies the start-up settings, and
// keeps the flag touch routing reads: a finger went down on the play field and is still down.
// QW_Camera fits the perspective cameras' field of view to the screen's aspect ratio.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/data/codecs.h"

namespace ink {
class Camera;
}

namespace inkpaw {

class QW_Camera;
class QW_DrawHelper;
class QW_GameOver;
class QW_HeartsController;
class QW_Level;
class QW_LevelDeltaTime;
class QW_LevelsController;
class QW_Modes;
class QW_Raycaster;
class QW_SoundController;
class SimpleAnimationAdder;

enum class QW_MainController_State : int32_t {
  None = 0,
  StartMenu = 1,
  LoadLevel = 2,
  Game = 3,
  Shop = 4,
  LevelsList = 5,
  GameOver = 6,
};
INK_ENUM(QW_MainController_State, None, StartMenu, LoadLevel, Game, Shop, LevelsList, GameOver)

class QW_MainController : public ink::Component {
  INK_COMPONENT(QW_MainController, ink::Component)

 public:
  using State = QW_MainController_State;

  // The controller of the running scene: set when one is created, empty once it is destroyed.
  static QW_MainController* Instance() { return instance_.get(); }
  static void ResetInstance() { instance_.Reset(); }
  // A controller exists and a level is being played.
  static bool isGame();

  State state = State::None;
  ink::Ref<QW_LevelsController> levelsController;
  ink::Ref<QW_Raycaster> raycaster;
  ink::Ref<QW_GameOver> gameOver;
  ink::Ref<QW_Camera> camera;
  ink::Ref<QW_SoundController> soundsController;
  ink::Ref<QW_HeartsController> heartsController;
  // shop, playerSkins: arrive with the skin shop.
  // listOfLevels: arrives with the levels list.
  ink::Ref<SimpleAnimationAdder> simpleAnimationAdder;
  ink::Ref<QW_DrawHelper> drawHelper;
  ink::Ref<QW_LevelDeltaTime> ldt;
  ink::Ref<QW_Modes> modes;
  int targetFPS = 30;
  ink::Ref<ink::GameObject> startWindow;
  ink::Ref<ink::GameObject> startMenu_Cat;
  ink::Ref<ink::GameObject> gameWindow;
  ink::Ref<ink::GameObject> startAndGameWindow;
  std::vector<ink::Ref<ink::GameObject>> enableObjectsAfterPlay;
  std::vector<ink::Ref<ink::GameObject>> disableObjectsAfterPlay;
  bool isTouch = false;

  // The level built now (the levels controller's), or nullptr.
  QW_Level* level() const;

  void SetState(State newState);
  // SetState for buttons bound in data: the state's number, 0..6.
  void SetStateByNumber(int number);
  // Rebuilds the current level from scratch.
  void ResetLevel();
  // Pays `value` coins: the fly-in, the coins 0.9 s later, a coin sound and a short vibration.
  void AddMoney(int value);

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  void ShowStateWindows();
  void ApplyStartObjects();
  void DevelopmentKeys();
  void UpdateTouch();
  void StopLevelClock();

  static ink::Ref<QW_MainController> instance_;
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
