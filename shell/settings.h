#pragma once
// The player's four settings (sound effects, music, vibration, shadows), the settings window and
// the vibration every part of the game uses for haptic feedback.
//
// The settings live in process-wide flags read by everyone. GameSettings loads them from the
// store when it is created and applies them; the window (GameSettingsUI, made from a template by a
// SimpleObjectLoader) flips them. Every applied change raises OnSomethingChanged_Static.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/data/assets.h"

namespace ink {
class Button;
class Engine;
class Light;
class UISprite;
}  // namespace ink

namespace inkpaw {

class GameSettingsUI;
class SimpleObjectLoader;

class GameSettings : public ink::Component {
  INK_COMPONENT(GameSettings, ink::Component)

 public:
  static constexpr std::string_view kSoundKey = "GameSettings_isSoundOn";
  static constexpr std::string_view kVibrationKey = "GameSettings_isVibrationOn";
  static constexpr std::string_view kMusicKey = "GameSettings_isMusicOn";
  static constexpr std::string_view kShadowsKey = "GameSettings_isShadowsOn";

  static bool isSoundOn;
  static bool isMusicOn;
  static bool isVibrationOn;
  static bool isShadowsOn;
  // Raised after a setting is applied.
  static ink::Event<> OnSomethingChanged_Static;

  static GameSettings* Instance() { return instance_.get(); }
  // Every flag on, no handlers, no instance: a fresh process.
  static void ResetStatics();

  ink::Ref<SimpleObjectLoader> windowLoader;
  ink::Ref<GameSettingsUI> windowUI;
  bool isDestroyAfterClose = true;
  // An interstitial on opening and on closing the window.
  bool isShowAdsOnOpen = false;
  bool isShowAdsOnClose = false;
  bool isChangeTimeScale = true;
  float oldTimeScale = 1;
  ink::Ref<ink::Light> shadowLight;

  void Apply_Sound();
  void Apply_Vibration();
  void Apply_Music();
  void Apply_Shadow();

  void OpenWindow();
  void CloseWindow();

  void Awake() override;
  void OnDestroy() override;

 private:
  void LoadFlags();
  bool CreateWindow();
  static void RaiseChanged();

  ink::Ref<ink::GameObject> windowObject_;  // the root the loader created
  bool isOpen_ = false;
  bool timeFrozen_ = false;

  static ink::Ref<GameSettings> instance_;
};

// An on/off indicator: shows spriteOn or spriteOff on its sprite widget and button.
class Tab : public ink::Component {
  INK_COMPONENT(Tab, ink::Component)

 public:
  std::shared_ptr<const ink::Sprite> spriteOn;
  std::shared_ptr<const ink::Sprite> spriteOff;
  // On the tab's own object unless set.
  ink::Ref<ink::UISprite> uiSprite;
  ink::Ref<ink::Button> button;

  void TabSetActive(bool isOn);
  void TabSetActive_True() { TabSetActive(true); }
  void TabSetActive_False() { TabSetActive(false); }

 private:
  void FindWidgets();
};

class GameSettingsUI : public ink::Component {
  INK_COMPONENT(GameSettingsUI, ink::Component)

 public:
  using TabList = std::vector<ink::Ref<Tab>>;

  ink::Ref<GameSettings> gs;
  // The object shown and hidden; this component's own object unless set.
  ink::Ref<ink::GameObject> window;
  TabList soundTabs;
  TabList vibrationTabs;
  TabList musicTabs;
  TabList shadowTabs;

  void OpenWindow(GameSettings& settings);
  void CloseWindow();
  void BtnCloseWindow();
  void BtnClickSound();
  void BtnClickVibration();
  void BtnClickMusic();
  void BtnClickShadow();

 private:
  ink::GameObject& Window();
  GameSettings* Settings() const;
  // Flips the flag, stores it, applies it and shows it on the tabs.
  void Toggle(bool& flag, std::string_view key, void (GameSettings::*apply)(), const TabList& tabs);
  static void SetTabs(const TabList& tabs, bool isOn);
};

// Haptic feedback honouring the vibration setting: 30 ms for light feedback, 60 ms for a death.
class Vibration {
 public:
  static void Vibrate(ink::Engine& engine, int milliseconds);
};

}  // namespace inkpaw
