#pragma once
// Shared by the game's behaviour tests: an engine with input, device services ("en"), silent
// audio, 2D physics, drawing over a 360x640 portrait headless display and the UI, resources
// under tests/data, a main camera and a UI root, frame stepping at a fixed 1/30 s, and pointer
// and key scripting through Input's queue. Every game single instance and process-wide value
// starts clean in each test.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ads/ads_manager.h"
#include "ads/disable_ads.h"
#include "ads/mediation_manager.h"
#include "economy/ad_availability.h"
#include "economy/lock_item.h"
#include "economy/rewarded_video_controller.h"
#include "economy/shop.h"
#include "game/drawing/draw_helper.h"
#include "game/flow/hearts.h"
#include "game/flow/main_controller.h"
#include "game/level/level_delta_time.h"
#include "platform/audio/audio.h"
#include "platform/core/date_time.h"
#include "platform/core/engine.h"
#include "platform/data/engine_data.h"
#include "platform/data/json_util.h"
#include "platform/data/prefs_store.h"
#include "platform/data/resources.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings.h"
#include "platform/data/template.h"
#include "platform/headless/headless_display.h"
#include "platform/input/input.h"
#include "platform/physics/physics2d.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "platform/services/analytics_local.h"
#include "platform/services/device.h"
#include "platform/services/local_ad_network.h"
#include "platform/ui/ui.h"
#include "shell/analytics.h"
#include "shell/loading_screen.h"
#include "shell/localization.h"
#include "shell/scene_loader.h"
#include "shell/settings.h"
#include "shell/sounds.h"

namespace inkpaw::test {

// Clears the game's single instances and process-wide values.
inline void ResetGameStatics() {
  QW_MainController::ResetInstance();
  QW_DrawHelper::ResetInstance();
  QW_LevelDeltaTime::ResetStatics();
  GameSettings::ResetStatics();
  AudioPlayer::ResetStatics();
  AdsManager::ResetStatics();
  MediationManager::ResetInstance();
  DisableAds_Main::ResetStatics();
  RewardedVideoController::ResetStatics();
  QW_HeartsController::ResetStatics();
  Analytics::ResetStatics();
  QW_Shop::ResetStatics();
  LockItem::ResetStatics();
  LanguageTexts::ResetInstance();
  LoadingScreen::ResetInstance();
  SceneLoader::ResetInstance();
}

class GameTest : public ::testing::Test {
 public:
  static constexpr int kWidth = 360;
  static constexpr int kHeight = 640;
  static constexpr double kStep = 1.0 / 30;

 protected:
  void SetUp() override { Open(DataRoot()); }
  void TearDown() override {
    engine.reset();  // before the display it draws on
    display.reset();
    ResetGameStatics();
    if (!analyticsDir.empty()) std::filesystem::remove_all(analyticsDir);
  }

  // The resource root of the test; assets/resources for tests of the shipped data.
  static std::filesystem::path DataRoot() { return INK_SOURCE_DIR "/tests/data"; }
  static std::filesystem::path AssetsRoot() { return INK_SOURCE_DIR "/assets/resources"; }

  void Open(const std::filesystem::path& resources, int width = kWidth, int height = kHeight) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine.reset();
    display.reset();
    ResetGameStatics();
    std::string error;
    display = ink::HeadlessDisplay::Create(width, height, &error);
    ASSERT_TRUE(display) << error;
    engine = std::make_unique<ink::Engine>();
    engine->AddSystem<ink::EngineData>(*engine).SetResources(
        std::make_unique<ink::Resources>(resources));
    input = &engine->AddSystem<ink::Input>();
    device = &engine->AddSystem<ink::Device>(*engine, "en");
    audio = &engine->AddSystem<ink::AudioSystem>(*engine, ink::AudioSystem::Options{false});
    physics = &engine->AddSystem<ink::Physics2D>(*engine);
    render = &engine->AddSystem<ink::RenderSystem>(*engine, *display);
    ui = &engine->AddSystem<ink::UISystem>(*engine);
    ink::GameObject& cam = engine->CreateObject("Main Camera");
    cam.transform().SetPosition({0, 0, -10});
    cam.SetTag(std::string(ink::Camera::kMainCameraTag));
    camera = &cam.AddComponent<ink::Camera>();
    uiRoot = &engine->CreateObject("UI Root").AddComponent<ink::UIRoot>();
  }

  // Makes the world the program's for the shipped game scene: the shipped settings, the local ad
  // network after the UI, and no camera or UI root of the fixture's (the scene brings its own).
  // A test may open a trace before LoadGameScene.
  void UseGameScene() {
    std::string error;
    ASSERT_TRUE(ink::SettingsOf(*engine).Load(INK_SOURCE_DIR "/assets/settings.json", &error))
        << error;
    engine->AddSystem<ink::LocalAdNetwork>(*engine);
    // The analytics service keeps its outbox in a folder of the test's own.
    analyticsDir = std::filesystem::temp_directory_path() /
                   ("inkpaw-game-analytics-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(analyticsDir);
    engine->AddSystem<ink::LocalAnalytics>(*engine, analyticsDir);
    engine->DestroyImmediate(camera->gameObject());
    engine->DestroyImmediate(uiRoot->gameObject());
    camera = nullptr;
    uiRoot = nullptr;
    ink::ResourcesOf(*engine).SetScenesRoot(INK_SOURCE_DIR "/assets/scenes");
    TakeTodaysDailyReward();
  }
  // The store of a player who took today's daily reward (the next one far ahead): the bonus
  // panel does not open by itself over the start menu. A test of the panel deletes the keys.
  void TakeTodaysDailyReward() {
    ink::PrefsStore& prefs = ink::PrefsOf(*engine);
    prefs.SetInt("DailyRewardDay_0", 1);
    prefs.SetString("DailyRewardLastClaimDate", ink::DateTime(9999, 1, 1).ToStoredString());
  }
  // Loads assets/scenes/Game.json; fails the test on a data error. The main controller, or null.
  QW_MainController* LoadGameScene() {
    ink::DataErrors errors;
    EXPECT_TRUE(ink::LoadScene(*engine, "Game", &errors));
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors.Texts());
    return QW_MainController::Instance();
  }
  bool Active(std::string_view path) const {
    ink::GameObject* o = engine->Find(path);
    return o && o->activeInHierarchy();
  }
  std::string Text(std::string_view path) const {
    ink::GameObject* o = engine->Find(path);
    ink::Label* label = o ? o->GetComponent<ink::Label>() : nullptr;
    return label ? label->text : "<no label at " + std::string(path) + ">";
  }

  // A template's tree as a scene root, or under `parent`; fails the test on a data error.
  ink::GameObject& Spawn(std::string_view templatePath, ink::GameObject* parent = nullptr) {
    ink::DataErrors errors;
    ink::InstantiateOptions options;
    options.errors = &errors;
    ink::GameObject* root = ink::Instantiate(*engine, templatePath, parent, options);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors.Texts());
    if (!root) {
      ADD_FAILURE() << "no template " << templatePath;
      return engine->CreateObject("missing " + std::string(templatePath));
    }
    return *root;
  }

  void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine->Step(kStep);
  }
  // Seconds of frames at the fixed step.
  void Seconds(double seconds) { Frame(static_cast<int>(std::lround(seconds / kStep))); }

  // ---- pointer and keys (applied at the next frame) -----------------------------------------
  void Down(ink::Vector2 at, int finger = 0) {
    input->Queue({ink::PointerAction::Down, finger, at});
  }
  void Move(ink::Vector2 at, int finger = 0) {
    input->Queue({ink::PointerAction::Move, finger, at});
  }
  void Up(ink::Vector2 at, int finger = 0) { input->Queue({ink::PointerAction::Up, finger, at}); }
  // A press and a release one frame apart.
  void Tap(ink::Vector2 at) {
    Down(at);
    Frame();
    Up(at);
    Frame();
  }
  // The screen centre of an active widget by path ("UI Root/Start"); fails the test without one.
  ink::Vector2 WidgetCenter(std::string_view path) {
    std::optional<ink::Vector2> at = ui->WidgetScreenCenter(path);
    EXPECT_TRUE(at) << "no widget " << path;
    return at.value_or(ink::Vector2(-1, -1));
  }
  void TapWidget(std::string_view path) { Tap(WidgetCenter(path)); }
  // A key pressed for one frame.
  void PressKey(const std::string& key) {
    input->Queue(ink::KeyEvent{key, true});
    Frame();
    input->Queue(ink::KeyEvent{key, false});
    Frame();
  }

  // A button widget of `size` virtual pixels under the UI root.
  ink::Button& MakeButton(const std::string& name, ink::Vector2 size, ink::Vector2 at = {}) {
    ink::GameObject& o = engine->CreateObject(name, &uiRoot->gameObject());
    o.transform().SetLocalPosition({at, 0});
    o.AddComponent<ink::UISprite>().SetSize(size.x, size.y);
    return o.AddComponent<ink::Button>();
  }

  std::unique_ptr<ink::HeadlessDisplay> display;
  std::unique_ptr<ink::Engine> engine;
  ink::Input* input = nullptr;
  ink::Device* device = nullptr;
  ink::AudioSystem* audio = nullptr;
  ink::Physics2D* physics = nullptr;
  ink::RenderSystem* render = nullptr;
  ink::UISystem* ui = nullptr;
  ink::Camera* camera = nullptr;
  ink::UIRoot* uiRoot = nullptr;
  std::filesystem::path analyticsDir;  // set by UseGameScene
};

}  // namespace inkpaw::test
