#pragma once
// QW_DrawHelper sequences the two phases of a drawing level (drawing, then physics);
// QW_LevelWithDraw is the level's side of them.

#include <vector>

#include "game/flow/levels.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"

namespace inkpaw {

class QW_MainController;
class QW_LevelWithDraw;

class QW_DrawHelper : public ink::Component {
  INK_COMPONENT(QW_DrawHelper, ink::Component)

 public:
  static QW_DrawHelper* Instance() { return instance_.get(); }
  static void ResetInstance() { instance_.Reset(); }

  ink::Ref<QW_MainController> mc;
  // The current level when it is a drawing level.
  ink::Ref<QW_LevelWithDraw> curLevel;
  // timer_Start, timer_End, soundCollision: arrive with the draw controller.

  // Same as QW_MainController::isGame().
  bool isStart() const;
  // Called by level loading for every level; nullptr for levels without drawing.
  void Init(QW_LevelWithDraw* level);

  void Awake() override;

 private:
  static ink::Ref<QW_DrawHelper> instance_;
};

class QW_LevelWithDraw : public QW_Level {
  INK_COMPONENT(QW_LevelWithDraw, QW_Level)

 public:
  // lasersEnableOnStartPhysic: arrives with the lasers.
  std::vector<ink::Ref<ink::GameObject>> disableOnStartPhysic;
  bool isPhysicEnable = false;

  void SetEnablePhysics(bool enable);

 protected:
  void Func_Start() override;
};

}  // namespace inkpaw
