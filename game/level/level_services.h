#pragma once
// QW_LevelServices: what the game around a level offers the level's pieces. The main controller
// (game/flow) is the one implementation; the pieces (characters, mechanisms, drawing) sit below
// the game flow and reach it only through this face: whether a level is being played, the touch
// flag, the level built now, touch routing, the level clock, and the one way a level ends.
//
// The game states are declared here too, as the state is part of that face. The face the
// economy's shop and skins see (QW_ShopServices) is its base.

#include <cstdint>

#include "economy/shop.h"
#include "game/level/game_over_type.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/data/codecs.h"

namespace inkpaw {

class QW_Level;
class QW_LevelDeltaTime;
class QW_Raycaster;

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

class QW_LevelServices : public QW_ShopServices {
  INK_COMPONENT(QW_LevelServices, QW_ShopServices)

 public:
  using State = QW_MainController_State;

  // The services of the running scene: set when they are created, empty once destroyed.
  static QW_LevelServices* Instance() { return instance_.get(); }
  // The services named in a piece's data (its `mc`), else the running ones.
  static QW_LevelServices* Of(const ink::Ref<QW_LevelServices>& mc) {
    return mc ? mc.get() : Instance();
  }
  static void ResetInstance() {
    instance_.Reset();
    QW_ShopServices::ResetInstance();
  }
  // Services exist and a level is being played.
  static bool isGame();
  // The root of the level built now, where effects that must outlive their piece go; nullptr
  // outside a level.
  static ink::GameObject* LevelRoot();

  State state = State::None;
  ink::Ref<QW_Raycaster> raycaster;  // touch routing; levels switch it on and off
  ink::Ref<QW_LevelDeltaTime> ldt;
  // A finger (or the mouse button) went down on the play field, not on a widget, and is still
  // down.
  bool isTouch = false;

  // The level built now, or nullptr.
  virtual QW_Level* level() const { return nullptr; }
  // Whether the level's world stands still: a drawing level waits for its physics to start.
  // The level clock reads it every frame.
  virtual bool isLevelWaiting() const { return false; }
  // The one way a level ends (QW_GameOver.GameOver: the first report of a level counts). False
  // when the scene has nobody to hear it.
  virtual bool ReportGameOver(bool isWin, QW_GameOver_GameOverType type, float delay);

  void Awake() override;

 private:
  static ink::Ref<QW_LevelServices> instance_;
};

}  // namespace inkpaw
