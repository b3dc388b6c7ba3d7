#pragma once
// Shared by the tests of the shipped piece templates: the game's resources, a level root whose
// QW_Level the level services know as the level built now, a running level clock, and pieces
// instantiated from their templates under the level root.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "game/level/game_over_type.h"
#include "game/level/level.h"
#include "game/level/level_delta_time.h"
#include "game/level/level_services.h"
#include "platform/data/template.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/physics/shape_colliders2d.h"
#include "tests/game/game_fixture.h"

namespace inkpaw::test {

// Level services that stand in for the main controller: a level being played, and the reports
// of the level's end kept in order.
class RecordingServices : public QW_LevelServices {
  INK_COMPONENT(RecordingServices, QW_LevelServices)

 public:
  struct Report {
    bool isWin;
    QW_GameOver_GameOverType type;
    float delay;
  };
  std::vector<Report> reports;
  QW_Level* built = nullptr;

  QW_Level* level() const override { return built; }
  bool ReportGameOver(bool isWin, QW_GameOver_GameOverType type, float delay) override {
    reports.push_back({isWin, type, delay});
    return true;
  }
};

// The level clock runs at the fixed step, or stands still.
inline void LevelClock(bool running) {
  QW_LevelDeltaTime::deltaTime_st = running ? static_cast<float>(GameTest::kStep) : 0;
  QW_LevelDeltaTime::timeScale_st = running ? 1 : 0;
}

class PieceTest : public GameTest {
 protected:
  void SetUp() override { OpenLevel(); }

  // The shipped resources, the services and a level root named `name` with a level of kind L,
  // the level built now.
  template <class L = QW_Level>
  L& OpenLevel(const std::string& name = "Level") {
    Open(AssetsRoot());
    services = &engine->CreateObject("Services").AddComponent<RecordingServices>();
    services->state = QW_MainController_State::Game;
    levelRoot = &engine->CreateObject(name);
    L& level = levelRoot->AddComponent<L>();
    services->built = &level;
    LevelClock(true);
    return level;
  }

  // A piece from its template at `at`, turned `rotation` degrees, under `parent` (else the level
  // root); fails the test on a data error.
  ink::GameObject& Piece(std::string_view path, ink::Vector2 at, float rotation = 0,
                         ink::GameObject* parent = nullptr) {
    ink::DataErrors errors;
    ink::InstantiateOptions options;
    options.errors = &errors;
    options.position = ink::Vector3(at, 0);
    options.rotation = ink::EulerToQuaternion({0, 0, rotation});
    ink::GameObject* o = ink::Instantiate(*engine, path, parent ? parent : levelRoot, options);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors.Texts());
    EXPECT_TRUE(o) << path;
    return o ? *o : engine->CreateObject("missing");
  }
  ink::GameObject& Piece(std::string_view path, ink::Vector2 at, ink::GameObject* parent) {
    return Piece(path, at, 0, parent);
  }

  // A static floor whose top is at `top`, `width` wide, centred at `x`.
  void Floor(float top, float width = 6, float x = 0) {
    ink::GameObject& f = engine->CreateObject("Floor", levelRoot);
    f.transform().SetPosition({x, top - 0.25f, 0});
    f.AddComponent<ink::BoxCollider2D>().size = {width, 0.5f};
  }

  // A bare character (no mover, sight or animator) of kind T: a body that does not turn, of
  // `bodyType`, and a box.
  template <class T>
  T& BareCharacter(ink::Vector2 at, const std::string& name = "Character",
                   ink::RigidbodyType2D bodyType = ink::RigidbodyType2D::Dynamic) {
    ink::GameObject& o = engine->CreateObject(name, levelRoot);
    o.transform().SetPosition({at, 0});
    ink::Rigidbody2D& body = o.AddComponent<ink::Rigidbody2D>();
    body.bodyType = bodyType;
    body.constraints = ink::RigidbodyConstraints2D::FreezeRotation;
    o.AddComponent<ink::BoxCollider2D>().size = {0.4f, 0.4f};
    return o.AddComponent<T>();
  }

  RecordingServices* services = nullptr;  // null where a test brings the main controller
  ink::GameObject* levelRoot = nullptr;
};

}  // namespace inkpaw::test
