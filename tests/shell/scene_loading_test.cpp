// The loading screen and the components that switch scenes behind it: progress that never goes
// back, the overlay following the engine's loads, its picture and its dots, and each loader.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/scene_loader.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_sprite.h"
#include "shell/loading_screen.h"
#include "shell/scene_loader.h"
#include "tests/shell/shell_fixture.h"

namespace inkpaw::test {
namespace {

class SceneLoadingTest : public ShellTest {
 protected:
  void SetUp() override {
    Open(nullptr, INK_SOURCE_DIR "/tests/data/SceneLoading");
    ink::ResourcesOf(*engine).SetScenesRoot(INK_SOURCE_DIR "/tests/data/SceneLoading/Scenes");
    scenes = &engine->AddSystem<ink::SceneManager>(*engine);
    ASSERT_TRUE(scenes->Load("Menu"));
  }
  void TearDown() override {
    LoadingScreen::ResetInstance();
    SceneLoader::ResetInstance();
    ShellTest::TearDown();
  }

  // A screen kept across scenes: an overlay with a label, a bar, a percentage and three images.
  LoadingScreen& MakeScreen(bool withPercent = true) {
    ink::GameObject& root = engine->CreateStaged("Loading Screen");
    ink::GameObject& overlay = engine->CreateObject("Overlay", &root);
    auto& s = root.AddComponent<LoadingScreen>();
    s.dontDestroy = true;
    s.labelPrefix_rus = "Загрузка";
    s.labelPrefix_eng = "Loading";
    s.loadingScreen = &overlay;
    s.loadingLabel = &engine->CreateObject("Label", &overlay).AddComponent<ink::Label>();
    auto& bar = engine->CreateObject("Bar", &overlay).AddComponent<ink::UISprite>();
    bar.spriteType = ink::UISpriteType::Filled;
    bar.SetFillAmount(0);
    s.progressBarUI = &bar;
    if (withPercent)
      s.progressPercentLabelUI =
          &engine->CreateObject("Percent", &overlay).AddComponent<ink::Label>();
    for (const char* name : {"Day", "Evening", "Night"})
      s.loadingImages.emplace_back(&engine->CreateObject(name, &overlay));
    root.SetParent(nullptr);
    return s;
  }
  static std::string Percent(const LoadingScreen& s) { return s.progressPercentLabelUI->text; }
  static std::string Label(const LoadingScreen& s) { return s.loadingLabel->text; }
  // The images shown, by name.
  static std::vector<std::string> Images(const LoadingScreen& s) {
    std::vector<std::string> out;
    for (const auto& image : s.loadingImages)
      if (image->activeSelf()) out.push_back(image->name());
    return out;
  }
  template <class T>
  T& Place(const std::string& name) {
    return engine->CreateObject(name).AddComponent<T>();
  }

  ink::SceneManager* scenes = nullptr;
};

TEST_F(SceneLoadingTest, ProgressNeverGoesBackAndShowsWholePercents) {
  struct Case {
    const char* name;
    std::vector<float> values;
    bool percentLabel;
    const char* percent;  // shown at the end
    float fill;
    float oldValue;
  };
  const Case cases[] = {
      {"half", {0.5f}, true, "50%", 0.5f, 0.5f},
      {"lower value ignored", {0.5f, 0.3f}, true, "50%", 0.5f, 0.5f},
      {"the same value again", {0.3f, 0.3f}, true, "30%", 0.3f, 0.3f},
      {"truncated", {0.129f}, true, "12%", 0.129f, 0.129f},
      {"above one shows 100%", {1.7f}, true, "100%", 1.0f, 1.0f},
      {"below zero ignored", {-0.2f}, true, "", 0.0f, 0.0f},
      {"without a percentage the value is kept whole", {1.7f, 1.2f}, false, nullptr, 1.0f, 1.7f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadingScreen& s = MakeScreen(c.percentLabel);
    for (float v : c.values) s.UpdateProgress(v);
    if (c.percent) {
      EXPECT_EQ(Percent(s), c.percent);
    }
    EXPECT_FLOAT_EQ(s.progressBarUI->fillAmount(), c.fill);
    EXPECT_FLOAT_EQ(s.oldValue, c.oldValue);
    engine->DestroyImmediate(s.gameObject());
    LoadingScreen::ResetInstance();
  }
}

// The overlay shows while the engine loads a scene, with the stored picture, and hides after.
TEST_F(SceneLoadingTest, TheOverlayFollowsTheLoadsWithTheStoredPicture) {
  struct Case {
    std::optional<int> stored;
    std::vector<std::string> shown;
  };
  LoadingScreen& s = MakeScreen();
  Frame();
  for (const Case& c :
       {Case{std::nullopt, {"Day"}}, Case{1, {"Evening"}}, Case{7, {}}, Case{-1, {}}}) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "none stored");
    if (c.stored) ink::PrefsOf(*engine).SetInt(LoadingScreen::kCurrentImageKey, *c.stored);
    auto op = scenes->LoadAsync("Level");
    Frame();
    EXPECT_TRUE(s.isShown);
    EXPECT_TRUE(s.loadingScreen->activeSelf());
    EXPECT_EQ(Images(s), c.shown);
    while (!op->isDone()) Frame();
    Frame();
    EXPECT_FALSE(s.isShown);
    EXPECT_FALSE(s.loadingScreen->activeSelf());
  }
  EXPECT_EQ(LoadingScreen::Instance(), &s);  // kept across the loads
}

TEST_F(SceneLoadingTest, TheLabelCyclesItsDotsInRealTimeUntilHidden) {
  device->SetLanguage("ru");
  LoadingScreen& s = MakeScreen();
  s.labelUpdateTime = 0.1f;
  EXPECT_EQ(Label(s), "Загрузка");
  engine->time().SetTimeScale(0);  // real time runs on
  s.StartLabelAnimation();
  std::vector<std::string> seen{Label(s)};
  for (int i = 0; i < 13; ++i) {  // 0.43 s: a step every 0.1 s
    Frame();
    if (Label(s) != seen.back()) seen.push_back(Label(s));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Загрузка", "Загрузка.", "Загрузка..", "Загрузка...",
                                            "Загрузка"}));
  s.Hide();
  EXPECT_FALSE(s.labelAnimating());
  EXPECT_EQ(s.currentPoints(), 0);
  EXPECT_EQ(Label(s), "Загрузка");
}

TEST_F(SceneLoadingTest, ASecondKeptScreenGoesAway) {
  LoadingScreen& first = MakeScreen();
  MakeScreen();
  Frame();
  EXPECT_EQ(LoadingScreen::Instance(), &first);
  int screens = 0;
  for (const auto& root : engine->roots()) screens += root->name() == "Loading Screen";
  EXPECT_EQ(screens, 1);
}

// The real progress reaches the bar frame by frame up to 90% while the scene loads.
TEST_F(SceneLoadingTest, LoadSceneGameFeedsTheRealProgress) {
  LoadingScreen& s = MakeScreen();
  scenes->SetBytesPerFrame(1);  // one asset a frame
  Place<LoadSceneGame>("Loader").sceneName = "Level";
  std::vector<std::string> shown;
  for (int i = 0; i < 10; ++i) {
    Frame();
    if (shown.empty() || Percent(s) != shown.back()) shown.push_back(Percent(s));
  }
  EXPECT_EQ(scenes->sceneNames(), std::vector<std::string>{"Level"});
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown.front(), "0%");  // the load started at the end of frame 1
  EXPECT_EQ(shown.back(), "90%");
  for (size_t i = 2; i < shown.size(); ++i)
    EXPECT_LT(std::stoi(shown[i - 1]), std::stoi(shown[i])) << shown[i];
  EXPECT_FALSE(s.isShown);
}

TEST_F(SceneLoadingTest, LoadersWithoutASceneNameDoNothing) {
  MakeScreen();
  Place<LoadSceneGame>("A");
  Place<LoadSceneOnStart>("B");
  Place<LoadLevelOnStartAsync>("C");
  Place<LoadLevelOnClickAsync>("D").OnUIClick();
  Frame(3);
  EXPECT_FALSE(scenes->isLoading());
  EXPECT_EQ(scenes->sceneNames(), std::vector<std::string>{"Menu"});
  EXPECT_FALSE(LoadingScreen::Instance()->labelAnimating());
}

TEST_F(SceneLoadingTest, LoadSceneOnStartAddsAndCanTakeTheScreenAway) {
  MakeScreen();
  auto& loader = Place<LoadSceneOnStart>("Loader");
  loader.levelName = "Level";
  loader.isAdditive = true;
  loader.isDestoyLoadingScreenAfterLoad = true;
  Frame();
  EXPECT_TRUE(LoadingScreen::Instance()->labelAnimating());
  Frame(6);
  EXPECT_EQ(scenes->sceneNames(), (std::vector<std::string>{"Menu", "Level"}));
  EXPECT_EQ(LoadingScreen::Instance(), nullptr);
}

TEST_F(SceneLoadingTest, LoadLevelOnClickShowsASimulatedProgress) {
  LoadingScreen& s = MakeScreen();
  Frame();
  auto& button = Place<LoadLevelOnClickAsync>("Button");
  button.levelName = "Level";
  button.OnUIClick();
  EXPECT_EQ(Percent(s), "77%");
  Frame(8);
  EXPECT_EQ(scenes->sceneNames(), std::vector<std::string>{"Level"});
  // The loader went with the scene it was in; the screen hid and starts the next load at 0.
  EXPECT_FALSE(s.isShown);
  EXPECT_EQ(s.oldValue, 0);
}

TEST_F(SceneLoadingTest, SceneLoaderTakesOneRequestAtATime) {
  ink::GameObject& holder = engine->CreateObject("Holder");
  ink::GameObject& child = engine->CreateObject("Scene Loader", &holder);
  auto& loader = child.AddComponent<SceneLoader>();
  EXPECT_EQ(SceneLoader::Instance(), &loader);
  EXPECT_EQ(child.parent(), nullptr);  // taken out to be kept across scenes
  EXPECT_TRUE(child.dontDestroyOnLoad());

  // Unloading the only open scene opens "Empty" first; a second request meanwhile is dropped.
  loader.LoadNewLevel("Menu", "Level", true);
  EXPECT_TRUE(loader.isLoadingNow());
  loader.LoadNewLevel("Menu", false);
  EXPECT_EQ(scenes->sceneNames(), (std::vector<std::string>{"Menu", "Empty"}));
  Frame(8);
  EXPECT_FALSE(loader.isLoadingNow());
  EXPECT_EQ(scenes->sceneNames(), (std::vector<std::string>{"Empty", "Level"}));
  EXPECT_EQ(engine->Find("Holder"), nullptr);  // it belonged to the unloaded scene

  // A second loader destroys itself.
  engine->CreateObject("Another").AddComponent<SceneLoader>();
  Frame();
  EXPECT_EQ(engine->Find("Another"), nullptr);
  EXPECT_EQ(SceneLoader::Instance(), &loader);
}

}  // namespace
}  // namespace inkpaw::test
