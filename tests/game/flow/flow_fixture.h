#pragma once
// The flow tests' scene: tests/data/Flow/Game.json (a main controller with its windows, the
// levels controller, three modes, the levels list with its tiles (Flow/Tile) and three page
// buttons, the level clock, the draw helper, the raycaster and the camera fit) over the game
// fixture. Mode 0 "Puzzle" (postfix "", 3 levels, the third has no template),
// mode 1 "Draw" (postfix "_draw", 2 levels, the first a drawing level), mode 2 "Broken" (its one
// level's root has no QW_Level).

#include <string>
#include <vector>

#include "game/drawing/draw_helper.h"
#include "game/flow/levels_controller.h"
#include "game/flow/main_controller.h"
#include "game/flow/modes.h"
#include "game/level/level.h"
#include "game/level/level_delta_time.h"
#include "game/level/touch_input.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "tests/game/game_fixture.h"

namespace inkpaw::test {

using State = QW_MainController_State;

class FlowTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    game = &Spawn("Flow/Game");
    mc = Get<QW_MainController>("MainController");
    levels = Get<QW_LevelsController>("Levels");
    modes = Get<QW_Modes>("Modes");
    clock = Get<QW_LevelDeltaTime>("Clock");
    drawHelper = Get<QW_DrawHelper>("DrawHelper");
    raycaster = Get<QW_Raycaster>("Raycaster");
    fit = Get<QW_Camera>("CameraFit");
    ASSERT_TRUE(mc && levels && modes && clock && drawHelper && raycaster && fit);
    fit->mainCam = camera;
    raycaster->cam3D = camera;
  }

  template <class T>
  T* Get(const std::string& path) const {
    ink::GameObject* o = game->Find(path);
    return o ? o->GetComponent<T>() : nullptr;
  }
  ink::GameObject* Object(const std::string& path) const { return game->Find(path); }
  ink::PrefsStore& prefs() { return ink::PrefsOf(*engine); }

  // Starts a mode as its start button does.
  void StartMode(int index) {
    modes->SetModeIndex(index);
    mc->SetState(State::LoadLevel);
  }
  std::string LevelName() const { return levels->level ? levels->level->gameObject().name() : ""; }

  ink::GameObject* game = nullptr;
  QW_MainController* mc = nullptr;
  QW_LevelsController* levels = nullptr;
  QW_Modes* modes = nullptr;
  QW_LevelDeltaTime* clock = nullptr;
  QW_DrawHelper* drawHelper = nullptr;
  QW_Raycaster* raycaster = nullptr;
  QW_Camera* fit = nullptr;
};

}  // namespace inkpaw::test
