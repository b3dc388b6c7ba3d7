// The four settings: defaults, storing, applying, the window with its time freeze, the tabs, and
// vibration honouring its setting.

#include "shell/settings.h"
#include "platform/data/engine_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/light.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_sprite.h"
#include "shell/object_loader.h"
#include "tests/shell/shell_fixture.h"

namespace inkpaw::test {
namespace {

namespace fs = std::filesystem;

// Builds a GameSettings on the headless engine and follows each setting from the store to the
// static flags, the light, the device and the tabs. MakeSettings sets the object up while it is
// staged and then wakes it, at which point the stored values are read and applied without a frame
// being stepped. OpenWindow has the loader make the window and fills `windowUI`, whose button
// methods flip a setting, store it and repaint the tabs. The flags are static, so a test that
// wants a second start calls Open, which resets them, before MakeSettings.
class GameSettingsTest : public ShellTest {
 protected:
  // A GameSettings with a shadow light and a loader of the test window, woken now.
  GameSettings& MakeSettings(const std::string& windowPath = "Windows/Settings") {
    ink::GameObject& lightObject = engine->CreateObject("Sun");
    light = &lightObject.AddComponent<ink::Light>();
    // Staged, so the loader and the light are in place before SetParent wakes the object; woken
    // earlier, it would apply the shadow setting with no light set.
    ink::GameObject& o = engine->CreateStaged("Settings");
    loader = &o.AddComponent<SimpleObjectLoader>();
    loader->path = windowPath;
    loader->isTryAnchor = false;
    auto& gs = o.AddComponent<GameSettings>();
    gs.windowLoader = loader;
    gs.shadowLight = light;
    GameSettings::OnSomethingChanged_Static.Subscribe([this] { ++changes; });
    o.SetParent(nullptr);
    return gs;
  }

  ink::GameObject* WindowRoot() const { return engine->Find("SettingsWindow"); }
  // Find passes over inactive objects, so this gives null while the window is hidden, and TabLook
  // may be called only with it open.
  ink::GameObject* TabObject(const std::string& name) const {
    return engine->Find("SettingsWindow/Window/" + name);
  }
  std::string TabLook(const std::string& name) const {
    auto* sprite = TabObject(name)->GetComponent<ink::UISprite>();
    return sprite->sprite ? sprite->sprite->name : "";
  }

  ink::Light* light = nullptr;
  SimpleObjectLoader* loader = nullptr;
  int changes = 0;
};

TEST_F(GameSettingsTest, EmptyStoreTurnsEverythingOnAndVibratesOnce) {
  MakeSettings();
  EXPECT_TRUE(GameSettings::isSoundOn);
  EXPECT_TRUE(GameSettings::isMusicOn);
  EXPECT_TRUE(GameSettings::isVibrationOn);
  EXPECT_TRUE(GameSettings::isShadowsOn);
  EXPECT_TRUE(light->shadows);
  EXPECT_EQ(device->vibrations(), std::vector<int>{60});
  EXPECT_EQ(GameSettings::Instance()->name(), "Settings");
}

TEST_F(GameSettingsTest, OnlyAStoredOneIsOn) {
  struct Case {
    int stored;
    bool on;
  };
  for (Case c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{-1, false}}) {
    SCOPED_TRACE(c.stored);
    Open();
    // The keys are written before the wake, which is when they are read; 2 and -1 show that a
    // nonzero value is not enough.
    for (auto key : {GameSettings::kSoundKey, GameSettings::kMusicKey, GameSettings::kVibrationKey,
                     GameSettings::kShadowsKey})
      ink::PrefsOf(*engine).SetInt(key, c.stored);
    MakeSettings();
    EXPECT_EQ(GameSettings::isSoundOn, c.on);
    EXPECT_EQ(GameSettings::isMusicOn, c.on);
    EXPECT_EQ(GameSettings::isVibrationOn, c.on);
    EXPECT_EQ(GameSettings::isShadowsOn, c.on);
    EXPECT_EQ(light->shadows, c.on);
    EXPECT_EQ(device->vibrations().size(), c.on ? 1u : 0u);
  }
}

TEST_F(GameSettingsTest, TogglesStoreApplyAndShowOnTheTabs) {
  GameSettings& gs = MakeSettings();
  gs.OpenWindow();
  GameSettingsUI* ui = gs.windowUI.get();
  ASSERT_NE(ui, nullptr);
  EXPECT_TRUE(TabObject("Sound")->activeInHierarchy());
  EXPECT_EQ(TabLook("Sound"), "On");
  // Drops the 60 ms pulse from the start, and the next line the changes counted so far, so the
  // checks below see only the clicks.
  device->ClearVibrations();
  changes = 0;

  ui->BtnClickSound();
  EXPECT_FALSE(GameSettings::isSoundOn);
  // The default of -1 tells a stored 0 from a key that was not written.
  EXPECT_EQ(ink::PrefsOf(*engine).GetInt(GameSettings::kSoundKey, -1), 0);
  EXPECT_EQ(TabLook("Sound"), "Off");
  EXPECT_EQ(changes, 1);

  ui->BtnClickShadow();
  EXPECT_FALSE(light->shadows);
  EXPECT_EQ(ink::PrefsOf(*engine).GetInt(GameSettings::kShadowsKey, -1), 0);
  EXPECT_EQ(TabLook("Shadows"), "Off");

  ui->BtnClickMusic();
  EXPECT_FALSE(GameSettings::isMusicOn);
  EXPECT_EQ(ink::PrefsOf(*engine).GetInt(GameSettings::kMusicKey, -1), 0);

  ui->BtnClickVibration();  // off: no feedback
  EXPECT_TRUE(device->vibrations().empty());
  ui->BtnClickVibration();  // on again: 60 ms of feedback
  EXPECT_EQ(device->vibrations(), std::vector<int>{60});
  EXPECT_EQ(ink::PrefsOf(*engine).GetInt(GameSettings::kVibrationKey, -1), 1);

  ui->BtnClickSound();
  EXPECT_TRUE(GameSettings::isSoundOn);
  EXPECT_EQ(ink::PrefsOf(*engine).GetInt(GameSettings::kSoundKey, -1), 1);
  EXPECT_EQ(TabLook("Sound"), "On");
  // Six clicks, one change each: sound twice, vibration twice, shadows and music once.
  EXPECT_EQ(changes, 6);
}

TEST_F(GameSettingsTest, ATabWithoutTheSpriteKeepsItsLook) {
  GameSettings& gs = MakeSettings();
  gs.OpenWindow();  // ShadowsBlank has only an off sprite: it stays plain while shadows are on
  EXPECT_EQ(TabLook("ShadowsBlank"), "Plain");
  gs.windowUI->BtnClickShadow();
  EXPECT_EQ(TabLook("ShadowsBlank"), "Off");
  // Shadows are on again, but with no on sprite to put there the tab keeps the off one.
  gs.windowUI->BtnClickShadow();
  EXPECT_EQ(TabLook("ShadowsBlank"), "Off");
}

TEST_F(GameSettingsTest, TabSetActiveReachesTheButtonsTarget) {
  ink::GameObject& o = engine->CreateObject("Toggle");
  ink::GameObject& face = engine->CreateObject("Face", &o);
  auto& faceSprite = face.AddComponent<ink::UISprite>();
  auto& button = o.AddComponent<ink::Button>();
  // The Toggle object has no sprite of its own; the tab has to go through the button's target to
  // reach the child's.
  button.target = &faceSprite;
  auto& tab = o.AddComponent<inkpaw::Tab>();
  tab.spriteOn = ink::ResourcesOf(*engine).Load<ink::Sprite>("Sprites/On");
  tab.TabSetActive_True();
  ASSERT_TRUE(faceSprite.sprite);
  EXPECT_EQ(faceSprite.sprite->name, "On");
}

TEST_F(GameSettingsTest, TheWindowRestoresTheTimeScaleItFound) {
  GameSettings& gs = MakeSettings();
  // Zero stands for a game already paused, which must stay paused after closing; 0.5 shows that
  // the old scale comes back and not simply 1.
  for (float scale : {1.0f, 0.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    engine->time().SetTimeScale(scale);
    gs.OpenWindow();
    EXPECT_EQ(engine->time().timeScale(), 0.0f);
    // Saving the scale again here would save the window's own 0, and closing would then leave a
    // game that ran at 0.5 frozen.
    gs.OpenWindow();  // a second tap while open must not lose the scale
    gs.windowUI->BtnCloseWindow();
    EXPECT_EQ(engine->time().timeScale(), scale);
    Frame();
    EXPECT_EQ(WindowRoot(), nullptr) << "destroyed after closing";
  }
}

TEST_F(GameSettingsTest, AKeptWindowIsReusedAndTimeCanStayRunning) {
  GameSettings& gs = MakeSettings();
  gs.isDestroyAfterClose = false;
  gs.isChangeTimeScale = false;
  gs.OpenWindow();
  GameSettingsUI* first = gs.windowUI.get();
  EXPECT_EQ(engine->time().timeScale(), 1.0f);
  gs.CloseWindow();
  Frame();
  EXPECT_FALSE(engine->Find("SettingsWindow/Window"));  // hidden
  gs.OpenWindow();
  EXPECT_EQ(gs.windowUI.get(), first);
  EXPECT_TRUE(engine->Find("SettingsWindow/Window"));
}

TEST_F(GameSettingsTest, AWindowThatCannotBeMadeLeavesTheGameRunning) {
  // Either path leaves `windowUI` null; an object made for the second must be gone after a frame.
  for (std::string path : {"Windows/Missing", "Windows/NoSettingsUI"}) {
    SCOPED_TRACE(path);
    Open();
    GameSettings& gs = MakeSettings(path);
    gs.OpenWindow();
    EXPECT_FALSE(gs.windowUI);
    // Freezing without a window would leave the player no button to set time going again.
    EXPECT_EQ(engine->time().timeScale(), 1.0f);
    EXPECT_TRUE(log.ContainsPart(path));
    gs.CloseWindow();
    EXPECT_EQ(engine->time().timeScale(), 1.0f);
    Frame();
    EXPECT_FALSE(engine->Find("NoSettingsUI"));
  }
}

TEST_F(GameSettingsTest, VibrationHonoursItsSetting) {
  GameSettings::isVibrationOn = false;
  Vibration::Vibrate(*engine, 30);
  EXPECT_TRUE(device->vibrations().empty());
  GameSettings::isVibrationOn = true;
  Vibration::Vibrate(*engine, 30);
  EXPECT_EQ(device->vibrations(), std::vector<int>{30});
}

TEST_F(GameSettingsTest, SettingsSurviveARestart) {
  // The process id keeps test runs side by side from sharing a store.
  const fs::path file = fs::temp_directory_path() /
                        ("inkpaw_shell_settings_" + std::to_string(getpid())) / "prefs.db";
  fs::remove_all(file.parent_path());
  auto prefs = std::make_unique<ink::PrefsStore>();
  ASSERT_TRUE(prefs->Open(file));
  Open(std::move(prefs));
  GameSettings& gs = MakeSettings();
  gs.OpenWindow();
  gs.windowUI->BtnClickMusic();
  gs.windowUI->BtnClickVibration();
  engine->Quit();  // saves the store

  auto reopened = std::make_unique<ink::PrefsStore>();
  ASSERT_TRUE(reopened->Open(file));
  // Open resets the static flags, so what MakeSettings finds comes from the reopened store and not
  // from values left in memory.
  Open(std::move(reopened));
  MakeSettings();
  EXPECT_FALSE(GameSettings::isMusicOn);
  EXPECT_FALSE(GameSettings::isVibrationOn);
  EXPECT_TRUE(GameSettings::isSoundOn);
  EXPECT_TRUE(device->vibrations().empty());
  // The engine owns the store, so it goes before the store's directory is deleted.
  engine.reset();
  fs::remove_all(file.parent_path());
}

}  // namespace
}  // namespace inkpaw::test
