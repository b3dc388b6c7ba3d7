// The main controller: the state windows, the trace of state changes, the first frame's set-up,
// the camera's field of view, the touch flag and the development keys.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/data/reflect.h"
#include "shell/sounds.h"
#include "tests/game/flow/flow_fixture.h"

namespace inkpaw::test {

// Counts the start-up of the sound controller.
class FlowTest_Sounds : public QW_SoundController {
  INK_COMPONENT(FlowTest_Sounds, QW_SoundController)

 public:
  int inits = 0;
  // Does not call the base, so the test counts start-ups without running the real one.
  void Init() override { ++inits; }
};
INK_REFLECT(FlowTest_Sounds) {}

namespace {

// A file that cannot be opened gives an empty text, so the search for the records then fails with
// a message.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(FlowTest, EveryStateShowsExactlyItsWindowsAndIsTraced) {
  const auto trace = std::filesystem::path(::testing::TempDir()) / "flow_state_trace.jsonl";
  ASSERT_TRUE(engine->trace().Open(trace, [] { return 0; }));
  struct Row {
    State state;
    bool start, cat, gameWindow, shared, list;
  };
  // The order of the rows matters: they are visited one after the other, and the expected trace
  // records below follow from it. The scene begins in StartMenu, which is why None comes first and
  // gives a real change.
  const std::vector<Row> table = {
      {State::None, false, false, false, false, false},
      {State::StartMenu, true, true, false, true, false},
      {State::LoadLevel, false, false, false, false, false},
      {State::Game, false, false, true, true, false},
      {State::Shop, false, false, false, false, false},
      {State::LevelsList, false, false, false, false, true},
      {State::GameOver, false, false, false, false, false},
  };
  modes->SetModeIndex(2);  // its level cannot be built, so LoadLevel stays
  ink::LogCapture log;
  for (const Row& row : table) {
    SCOPED_TRACE(std::string(ink::EnumName(row.state)));
    mc->SetState(row.state);
    EXPECT_EQ(mc->state, row.state);
    EXPECT_EQ(Object("UI/Start")->activeSelf(), row.start);
    EXPECT_EQ(Object("UI/Cat")->activeSelf(), row.cat);
    EXPECT_EQ(Object("UI/GameWindow")->activeSelf(), row.gameWindow);
    EXPECT_EQ(Object("UI/Shared")->activeSelf(), row.shared);
    EXPECT_EQ(Object("UI/List")->activeSelf(), row.list);
  }
  engine->trace().Close();
  const std::string lines = ReadAll(trace);
  const std::vector<std::string> expected = {
      R"("kind":"state","from":"StartMenu","to":"None")",
      R"("kind":"state","from":"None","to":"StartMenu")",
      R"("kind":"state","from":"StartMenu","to":"LoadLevel")",
      R"("kind":"state","from":"LoadLevel","to":"Game")",
      R"("kind":"state","from":"Game","to":"Shop")",
      R"("kind":"state","from":"Shop","to":"LevelsList")",
      R"("kind":"state","from":"LevelsList","to":"GameOver")",
  };
  size_t at = 0;
  for (const std::string& record : expected) {
    // The search goes on from the last match, so the records must appear in this order. After one
    // missing record the position is npos, and all later ones are reported missing too.
    at = lines.find(record, at);
    EXPECT_NE(at, std::string::npos) << "no record " << record << " in order in\n" << lines;
  }
}

TEST_F(FlowTest, DataCanSetTheStateByNumberAndAWrongNumberIsRefused) {
  ink::LogCapture log;
  ASSERT_TRUE(ink::CallMethod(*mc, "SetState", 3));
  EXPECT_EQ(mc->state, State::Game);
  // The call itself succeeds because the method exists and takes a number. The refusal shows in
  // the log and in the unchanged state.
  ASSERT_TRUE(ink::CallMethod(*mc, "SetState", 7));
  EXPECT_TRUE(log.Contains(ink::LogLevel::Error, "Wrong state 7 (expected 0..6)"));
  EXPECT_EQ(mc->state, State::Game);
}

TEST_F(FlowTest, TheFirstFrameSetsUpTheSceneWithoutChangingTheState) {
  // Sets a value other than the controller's, so that the 30 below must come from the first frame.
  engine->time().SetTargetFrameRate(-1);
  auto& sounds = engine->CreateObject("Sounds").AddComponent<FlowTest_Sounds>();
  mc->soundsController = &sounds;
  Frame();
  EXPECT_EQ(sounds.inits, 1);
  EXPECT_EQ(engine->time().targetFrameRate(), 30);
  EXPECT_TRUE(Object("OnAtStart")->activeSelf());
  EXPECT_FALSE(Object("OffAtStart")->activeSelf());
  EXPECT_EQ(camera->depth, -1);
  // 360x640 is 9:16: the narrowest field of view, on the other camera too.
  EXPECT_FLOAT_EQ(camera->fieldOfView, 12.5f);
  EXPECT_FLOAT_EQ(Get<ink::Camera>("CameraFit/Other")->fieldOfView, 12.5f);
  EXPECT_EQ(mc->state, State::StartMenu);
}

TEST_F(FlowTest, ZeroTargetFrameRateLeavesThePlatformDefault) {
  // Zero means that the frame rate is left alone, so the -1 set below must survive the start-up.
  mc->targetFPS = 0;
  engine->time().SetTargetFrameRate(-1);
  Frame(2);
  EXPECT_EQ(engine->time().targetFrameRate(), -1);
  EXPECT_EQ(camera->depth, -1) << "the rest of the start-up still runs, once";
}

TEST_F(FlowTest, FieldOfViewBlendsFromNarrowToWideScreens) {
  struct Row {
    float ratio, fov;
  };
  // Between the two ratios the field of view falls in a straight line: 0.51215 is halfway from
  // 0.4618 to 0.5625, and 13.75 is halfway from 15 to 12.5. Outside them it stays at the nearer
  // end: 1080 / 2340 is about 0.4615 and still gives 15.
  const std::vector<Row> table = {
      {1080.0f / 2340, 15},  // narrower than minRatio
      {0.4618f, 15},        {0.51215f, 13.75f},
      {0.5625f, 12.5f},     {0.75f, 12.5f},  // wider than 9:16
  };
  for (const Row& row : table)
    EXPECT_NEAR(fit->FovForRatio(row.ratio), row.fov, 1e-4f) << "ratio " << row.ratio;
}

TEST_F(FlowTest, CameraFitFollowsTheScreenOfTheDisplay) {
  Open(DataRoot(), 270, 540);  // 0.5: between the two ratios
  // The game is spawned again for the new display, so game and fit must be set anew before they
  // are used.
  game = &Spawn("Flow/Game");
  fit = Get<QW_Camera>("CameraFit");
  fit->mainCam = camera;
  fit->Init();
  // With 0.5 this is 0.0382 / 0.1007, about 0.379, so the expected field of view is about 14.05.
  const float t = (0.5f - 0.4618f) / (0.5625f - 0.4618f);
  EXPECT_NEAR(camera->fieldOfView, 15 + (12.5f - 15) * t, 1e-4f);
}

TEST(QW_MainControllerStatic, IsGameIsFalseWithoutAController) {
  // The instance is static and outlives a single test, so it is cleared first instead of relying
  // on the order in which tests run.
  QW_MainController::ResetInstance();
  EXPECT_EQ(QW_MainController::Instance(), nullptr);
  EXPECT_FALSE(QW_MainController::isGame());
}

TEST_F(FlowTest, IsGameFollowsTheStateAndTheControllersLife) {
  EXPECT_EQ(QW_MainController::Instance(), mc);
  EXPECT_FALSE(QW_MainController::isGame());
  mc->SetState(State::Game);
  EXPECT_TRUE(QW_MainController::isGame());
  // mc dangles after this line, so the checks below go through the static functions, which must
  // already see no controller without another frame.
  engine->DestroyImmediate(mc->gameObject());
  EXPECT_EQ(QW_MainController::Instance(), nullptr);
  EXPECT_FALSE(QW_MainController::isGame());
}

// ---- the touch flag -------------------------------------------------------------------------

class TouchFlagTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    MakeButton("Back", {200, 100}, {0, 500});
    Frame();
    button = WidgetCenter("UI Root/Back");
  }
  ink::Vector2 field{180, 200};
  ink::Vector2 button{};
};

TEST_F(TouchFlagTest, APressOnThePlayFieldHoldsTheFlagUntilRelease) {
  Down(field);
  Frame();
  EXPECT_TRUE(mc->isTouch);
  Move(field + ink::Vector2(30, 0));
  Frame(3);
  EXPECT_TRUE(mc->isTouch) << "held";
  Up(field);
  Frame();
  EXPECT_FALSE(mc->isTouch);
}

TEST_F(TouchFlagTest, APressOnAButtonNeverSetsTheFlagEvenOverThePlayField) {
  Down(button);
  Frame();
  EXPECT_FALSE(mc->isTouch);
  // The finger slides from the button onto the field while still down. The place where the press
  // began decides, so the flag stays off.
  Move(field);
  Frame(3);
  EXPECT_FALSE(mc->isTouch) << "only a fresh press sets it";
  Up(field);
  Frame();
  EXPECT_FALSE(mc->isTouch);
}

TEST_F(TouchFlagTest, ASecondFingerClearsTheFlagUntilTheNextFreshPress) {
  Down(field);
  Frame();
  ASSERT_TRUE(mc->isTouch);
  // The last argument is the finger: 1 is the second one, while calls without it use the first.
  Down(field + ink::Vector2(40, 40), 1);
  Frame();
  EXPECT_FALSE(mc->isTouch);
  Up(field + ink::Vector2(40, 40), 1);
  Frame();
  EXPECT_FALSE(mc->isTouch) << "the first finger is still down, but it is no fresh press";
  Up(field);
  Frame();
  Down(field);
  Frame();
  EXPECT_TRUE(mc->isTouch);
}

// ---- development keys -----------------------------------------------------------------------

TEST_F(FlowTest, KeyZeroSavesAScreenshotNamedByTheGameTime) {
  std::vector<std::string> files;
  // Stands in for the real screenshot: it notes the file name and reports success, so no image is
  // written.
  device->SetScreenshotter([&](const std::filesystem::path& file) {
    files.push_back(file.string());
    return true;
  });
  Frame(2);
  PressKey("0");  // pressed in the third frame
  ASSERT_EQ(files.size(), 1u);
  // The game time of the third frame of 1/30 s, as the shortest text of its float.
  EXPECT_EQ(files[0], "Screeen_0.10000001.png");
}

TEST_F(FlowTest, KeyNineTogglesTheDebugPause) {
  PressKey("9");
  EXPECT_TRUE(device->debugPaused());
  // The second press has to work while the game is paused, so the key must still be read then;
  // otherwise the pause could not be ended.
  PressKey("9");
  EXPECT_FALSE(device->debugPaused());
}

}  // namespace
}  // namespace inkpaw::test
