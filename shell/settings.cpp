/*
 * Keeps the player's settings in static flags, loads them from the preferences store and shows
 * them in a window. A click there goes through Toggle, which flips and stores the flag, calls the
 * matching Apply method on GameSettings and repaints the tabs; the Apply method raises the change
 * event. GameSettings also creates the window on demand, can freeze the time scale while it is
 * open and restores it on closing. Closing therefore has to go through GameSettings, not just hide
 * the window.
 */
#include "shell/settings.h"

#include "ads/ads_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/reflect.h"
#include "platform/render/light.h"
#include "platform/services/device.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_sprite.h"
#include "shell/object_loader.h"

namespace inkpaw {

// ---- GameSettings -----------------------------------------------------------------------------

bool GameSettings::isSoundOn = true;
bool GameSettings::isMusicOn = true;
bool GameSettings::isVibrationOn = true;
bool GameSettings::isShadowsOn = true;
ink::Event<> GameSettings::OnSomethingChanged_Static;
ink::Ref<GameSettings> GameSettings::instance_;

INK_REFLECT(GameSettings) {
  type.Field("windowLoader", &GameSettings::windowLoader);
  type.Field("windowUI", &GameSettings::windowUI);
  type.Field("isDestroyAfterClose", &GameSettings::isDestroyAfterClose);
  type.Field("isShowAdsOnOpen", &GameSettings::isShowAdsOnOpen);
  type.Field("isShowAdsOnClose", &GameSettings::isShowAdsOnClose);
  type.Field("isChangeTimeScale", &GameSettings::isChangeTimeScale);
  type.Field("shadowLight", &GameSettings::shadowLight);
  type.Method("OpenWindow", &GameSettings::OpenWindow);
  type.Method("CloseWindow", &GameSettings::CloseWindow);
}

void GameSettings::ResetStatics() {
  isSoundOn = isMusicOn = isVibrationOn = isShadowsOn = true;
  OnSomethingChanged_Static.Clear();
  instance_.Reset();
}

// Flags are loaded before anything is applied, as the Apply methods read them. Each Apply raises
// the change event, so listeners hear it four times here and must cope with calls where nothing
// changed for them.
void GameSettings::Awake() {
  instance_ = this;
  LoadFlags();
  Apply_Sound();
  Apply_Vibration();
  Apply_Music();
  Apply_Shadow();
}

void GameSettings::OnDestroy() {
  // Awake overwrites instance_ without a check, so an older component destroyed later must not
  // clear the newer one's reference.
  if (instance_ == this) instance_.Reset();
}

// A key that is not stored counts as 1, so a new player starts with everything on. Only exactly 1
// means on: a stored 0 or 2 reads as off.
void GameSettings::LoadFlags() {
  const ink::PrefsStore& prefs = ink::PrefsOf(engine());
  isSoundOn = prefs.GetInt(kSoundKey, 1) == 1;
  isVibrationOn = prefs.GetInt(kVibrationKey, 1) == 1;
  isMusicOn = prefs.GetInt(kMusicKey, 1) == 1;
  isShadowsOn = prefs.GetInt(kShadowsKey, 1) == 1;
}

void GameSettings::RaiseChanged() {
  OnSomethingChanged_Static.Invoke();
}

void GameSettings::Apply_Sound() {
  RaiseChanged();
}

void GameSettings::Apply_Music() {
  RaiseChanged();
}

void GameSettings::Apply_Vibration() {
  if (isVibrationOn) Vibration::Vibrate(engine(), 60);
  RaiseChanged();
}

void GameSettings::Apply_Shadow() {
  if (shadowLight) shadowLight->shadows = isShadowsOn;
  RaiseChanged();
}

bool GameSettings::CreateWindow() {
  if (!windowLoader) {
    ink::Log::Error("GameSettings on \"" + gameObject().Path() +
                    "\": no windowLoader to create the settings window");
    return false;
  }
  ink::GameObject* created = windowLoader->Load();
  if (!created) return false;  // the loader said why
  GameSettingsUI* ui = created->GetComponentInChildren<GameSettingsUI>(true);
  if (!ui) {
    ink::Log::Error("GameSettings: the window \"" + windowLoader->path +
                    "\" has no GameSettingsUI");
    engine().Destroy(*created);
    return false;
  }
  // The root is kept apart from windowUI, which may sit on a child: destroying just that child
  // would leave the rest of the window behind.
  windowObject_ = created;
  windowUI = ui;
  return true;
}

void GameSettings::OpenWindow() {
  if (isShowAdsOnOpen) AdsManager::ShowInterstitial(false);
  // An existing windowUI is reused without the loader. A failed creation returns before the time
  // scale is touched, so the game is not left frozen behind a window that never appeared.
  if (!windowUI && !CreateWindow()) return;
  windowUI->OpenWindow(*this);
  // Opening twice must not overwrite the time scale to come back to with our own 0.
  if (isChangeTimeScale && !timeFrozen_) {
    oldTimeScale = engine().time().timeScale();
    engine().time().SetTimeScale(0);
    timeFrozen_ = true;
  }
  isOpen_ = true;
}

// Does nothing unless the window is open, so a second call asks for no second ad. Opened at time
// scale 0.5, oldTimeScale holds 0.5 while the engine runs at 0, and closing sets 0.5 again.
void GameSettings::CloseWindow() {
  if (!isOpen_) return;
  if (isShowAdsOnClose) AdsManager::ShowInterstitial(false);
  isOpen_ = false;
  if (windowUI) windowUI->CloseWindow();
  if (isDestroyAfterClose) {
    // The root made by the loader is preferred; a window assigned in data has none, so the object
    // of windowUI goes instead. With both references cleared, the next OpenWindow creates a new
    // window.
    ink::GameObject* object = windowObject_ ? windowObject_.get()
                              : windowUI    ? &windowUI->gameObject()
                                            : nullptr;
    engine().Destroy(object);
    windowObject_.Reset();
    windowUI.Reset();
  }
  // Tests timeFrozen_ rather than isChangeTimeScale, so the scale comes back even if that option
  // was switched off while the window was open.
  if (timeFrozen_) {
    engine().time().SetTimeScale(oldTimeScale);
    timeFrozen_ = false;
  }
}

// ---- Tab --------------------------------------------------------------------------------------

INK_REFLECT(Tab) {
  type.Field("spriteOn", &Tab::spriteOn);
  type.Field("spriteOff", &Tab::spriteOff);
  type.Field("uiSprite", &Tab::uiSprite);
  type.Field("button", &Tab::button);
  type.Method("TabSetActive", &Tab::TabSetActive);
  type.Method("TabSetActive_True", &Tab::TabSetActive_True);
  type.Method("TabSetActive_False", &Tab::TabSetActive_False);
}

// Fills only what is unassigned, so widgets chosen in data win over those on the tab's own object.
void Tab::FindWidgets() {
  if (!uiSprite.assigned()) uiSprite = GetComponent<ink::UISprite>();
  if (!button.assigned()) button = GetComponent<ink::Button>();
}

void Tab::TabSetActive(bool isOn) {
  const std::shared_ptr<const ink::Sprite>& look = isOn ? spriteOn : spriteOff;
  if (!look) return;
  FindWidgets();
  if (uiSprite) uiSprite->sprite = look;
  // The button shows the sprite of its target widget in its normal state: when its target is
  // not the tab's own sprite widget, that one gets the look as well.
  if (button && button->target && button->target.get() != uiSprite.get()) {
    if (auto* target = dynamic_cast<ink::UISprite*>(button->target.get())) target->sprite = look;
  }
}

// ---- GameSettingsUI ---------------------------------------------------------------------------

INK_REFLECT(GameSettingsUI) {
  type.Field("gs", &GameSettingsUI::gs);
  type.Field("window", &GameSettingsUI::window);
  type.Field("soundTabs", &GameSettingsUI::soundTabs);
  type.Field("vibrationTabs", &GameSettingsUI::vibrationTabs);
  type.Field("musicTabs", &GameSettingsUI::musicTabs);
  type.Field("shadowTabs", &GameSettingsUI::shadowTabs);
  type.Method("CloseWindow", &GameSettingsUI::CloseWindow);
  type.Method("BtnCloseWindow", &GameSettingsUI::BtnCloseWindow);
  type.Method("BtnClickSound", &GameSettingsUI::BtnClickSound);
  type.Method("BtnClickVibration", &GameSettingsUI::BtnClickVibration);
  type.Method("BtnClickMusic", &GameSettingsUI::BtnClickMusic);
  type.Method("BtnClickShadow", &GameSettingsUI::BtnClickShadow);
}

ink::GameObject& GameSettingsUI::Window() {
  return window ? *window : gameObject();
}

// The GameSettings that opened the window comes first, then the global instance. The result can be
// null, which callers check.
GameSettings* GameSettingsUI::Settings() const {
  return gs ? gs.get() : GameSettings::Instance();
}

void GameSettingsUI::OpenWindow(GameSettings& settings) {
  gs = &settings;
  Window().SetActive(true);
  SetTabs(soundTabs, GameSettings::isSoundOn);
  SetTabs(vibrationTabs, GameSettings::isVibrationOn);
  SetTabs(musicTabs, GameSettings::isMusicOn);
  SetTabs(shadowTabs, GameSettings::isShadowsOn);
}

void GameSettingsUI::CloseWindow() {
  Window().SetActive(false);
}

// Prefers GameSettings, which also handles the ad, the destruction and the time scale; merely
// hiding the window is the fallback when there is none.
void GameSettingsUI::BtnCloseWindow() {
  if (GameSettings* settings = Settings()) {
    settings->CloseWindow();
  } else {
    CloseWindow();
  }
}

void GameSettingsUI::BtnClickSound() {
  Toggle(GameSettings::isSoundOn, GameSettings::kSoundKey, &GameSettings::Apply_Sound, soundTabs);
}

void GameSettingsUI::BtnClickVibration() {
  Toggle(GameSettings::isVibrationOn, GameSettings::kVibrationKey, &GameSettings::Apply_Vibration,
         vibrationTabs);
}

void GameSettingsUI::BtnClickMusic() {
  Toggle(GameSettings::isMusicOn, GameSettings::kMusicKey, &GameSettings::Apply_Music, musicTabs);
}

void GameSettingsUI::BtnClickShadow() {
  Toggle(GameSettings::isShadowsOn, GameSettings::kShadowsKey, &GameSettings::Apply_Shadow,
         shadowTabs);
}

// The flag is flipped before apply runs because apply reads it: turning vibration on gives a
// pulse, turning it off gives none. Without a GameSettings the new value is still stored and
// shown, but no change event is raised.
void GameSettingsUI::Toggle(bool& flag, std::string_view key, void (GameSettings::*apply)(),
                            const TabList& tabs) {
  flag = !flag;
  ink::PrefsOf(engine()).SetInt(key, flag ? 1 : 0);
  ink::SavePoint(engine(), "setting", {key});  // a save point
  if (GameSettings* settings = Settings()) (settings->*apply)();
  SetTabs(tabs, flag);
}

void GameSettingsUI::SetTabs(const TabList& tabs, bool isOn) {
  for (const ink::Ref<Tab>& tab : tabs)
    if (tab) tab->TabSetActive(isOn);
}

// ---- Vibration --------------------------------------------------------------------------------

void Vibration::Vibrate(ink::Engine& engine, int milliseconds) {
  // The flag is static and starts as true, so this works without a GameSettings instance.
  if (!GameSettings::isVibrationOn) return;
  if (ink::Device* device = ink::Device::Of(engine)) device->Vibrate(milliseconds);
}

}  // namespace inkpaw
