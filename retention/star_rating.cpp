/*
 * Runs the rating from the opening of the window to its removal. A star's click goes through
 * StarRate to StarsRateController::Rate, which accepts one rating per opening, has StarRate_Pref
 * play the animation and logs the value. The animation then calls back into the controller to open
 * the store page or just remove the window. The parts find the controller through its static
 * instance, so Awake must have run before a click has an effect.
 */
#include "retention/star_rating.h"

#include <algorithm>

#include "platform/anim/tweens.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/reflect.h"
#include "platform/data/settings.h"
#include "platform/data/template.h"
#include "platform/services/device.h"
#include "platform/ui/widget.h"
#include "shell/analytics.h"

namespace inkpaw {

ink::Ref<StarsRateController> StarsRateController::instance_;

// ---- StarsRateController -------------------------------------------------------------------

void StarsRateController::Awake() {
  instance_ = this;
  andoidURL = ink::SettingsOf(engine()).GetString("links.storePage");
}

void StarsRateController::Start() {
  // Awake has read the setting by now. Without a store address the whole game object goes, not
  // only this component.
  if (andoidURL.empty()) engine().Destroy(gameObject());
}

void StarsRateController::OnDestroy() {
  // A later controller may have taken the place in its own Awake, so only a reference to this one
  // is cleared.
  if (instance_ == this) instance_.Reset();
}

bool StarsRateController::MakeWindow() {
  if (templatePath.empty()) {
    ink::Log::Error("StarsRateController: no window and no templatePath");
    return false;
  }
  ink::GameObject* window = ink::Instantiate(engine(), templatePath, templateParent.get());
  if (!window) {
    ink::Log::Error("StarsRateController: cannot make the window from \"" + templatePath + "\"");
    return false;
  }
  // Relative sides 0 and 1 stretch the window over the full width and height of its anchor target.
  // A template without a widget keeps its own layout.
  if (ink::Widget* widget = window->GetComponent<ink::Widget>()) {
    widget->leftAnchor = ink::SideAnchor::Relative(0);
    widget->rightAnchor = ink::SideAnchor::Relative(1);
    widget->bottomAnchor = ink::SideAnchor::Relative(0);
    widget->topAnchor = ink::SideAnchor::Relative(1);
  }
  rateWindow = window;
  return true;
}

void StarsRateController::OpenRateWindow() {
  ink::PrefsStore& prefs = ink::PrefsOf(engine());
  if (prefs.GetInt(kShownKey, 0) == 1) return;
  // A failed creation returns before the flag is stored, so a later call tries again.
  if (!rateWindow && !MakeWindow()) return;
  rateWindow->SetActive(true);
  // The flag marks the window as shown, not as rated: closing it without a rating also uses up the
  // one showing.
  prefs.SetInt(kShownKey, 1);
  prefs.Save();
  isRated = false;
}

void StarsRateController::Rate(int value) {
  // Later taps, such as those made while the stars light up, would otherwise start a second
  // animation and log a second rating.
  if (isRated) return;
  if (rateWindow)
    if (StarRate_Pref* pref = rateWindow->GetComponent<StarRate_Pref>())
      pref->Rate(value, minValue_OpenUrl);
  isRated = true;
  AnalyticsEventer::AddLog("RateStar_" + std::to_string(value));
}

void StarsRateController::CloseRateWindow() {
  if (rateWindow) rateWindow->SetActive(false);
}

void StarsRateController::DestroyRateWindow() {
  if (!rateWindow) return;
  // Hidden first, so the window disappears whenever the engine carries out the destruction. With
  // the reference cleared, a second call returns at the check above.
  rateWindow->SetActive(false);
  engine().Destroy(*rateWindow);
  rateWindow.Reset();
}

void StarsRateController::OpenUrl() {
  if (ink::Device* device = ink::Device::Of(engine())) device->OpenURL(andoidURL);
}

// ---- the window's parts --------------------------------------------------------------------

void StarRate::OnClick() {
  if (StarsRateController* controller = StarsRateController::Instance()) controller->Rate(value);
}

void StarRate::SetActiveStar(bool active) {
  if (activeStar) activeStar->SetActive(active);
  if (!active || !tweenAlpha) return;
  // Rewound first so that the fade plays from its start each time the star is lit.
  tweenAlpha->ResetToBeginning();
  tweenAlpha->PlayForward();
}

void StarRate_Pref::Rate(int value, int minValue) {
  // The limit is inclusive: with minValue 5 a rating of 5 opens the store and a 4 does not.
  StartCoroutine(Stars_Cor(value, value >= minValue));
}

void StarRate_Pref::ShowThanks() {
  if (textAfterRate) textAfterRate->SetActive(true);
  if (textRate) textRate->SetActive(false);
}

ink::Routine StarRate_Pref::Stars_Cor(int count, bool openStore) {
  ShowThanks();
  // Keeps the index within the list: a value of 7 with five stars lights five, and zero or less
  // lights none.
  const int lit = std::min(count, static_cast<int>(stars.size()));
  for (int i = 0; i < lit; ++i) {
    // An empty entry lights nothing but still takes its delay.
    if (StarRate* star = stars[i].get()) star->SetActiveStar(true);
    co_await ink::WaitForSeconds(deltaEnableStar);
  }
  // Looked up only after the waits, during which the controller may have been destroyed.
  StarsRateController* controller = StarsRateController::Instance();
  if (openStore) {
    if (controller) {
      // The store opens before the window goes, because this routine's component sits on that
      // window.
      controller->OpenUrl();
      controller->DestroyRateWindow();
    }
    co_return;
  }
  // Leaves the thanks readable. With the default delay, a rating of 4 removes the window after 4 *
  // 0.2 + 2 = 2.8 seconds.
  co_await ink::WaitForSeconds(2);
  if ((controller = StarsRateController::Instance())) controller->DestroyRateWindow();
}

void StarRate_BtnClose::OnClick() {
  StarsRateController* controller = StarsRateController::Instance();
  if (!controller) return;
  AnalyticsEventer::AddLog("RateClose");
  // Closing only hides the window and keeps its object, while the other choice destroys it.
  if (isJustClose)
    controller->CloseRateWindow();
  else
    controller->DestroyRateWindow();
}

// andoidURL and isRated are not registered as data: the first comes from the settings, the second
// is reset at each opening.
INK_REFLECT(StarsRateController) {
  type.Field("minValue_OpenUrl", &StarsRateController::minValue_OpenUrl);
  type.Field("rateWindow", &StarsRateController::rateWindow);
  type.Field("templateParent", &StarsRateController::templateParent);
  type.Field("templatePath", &StarsRateController::templatePath);
  type.Method("OpenRateWindow", &StarsRateController::OpenRateWindow);
  type.Method("Rate", &StarsRateController::Rate);
  type.Method("CloseRateWindow", &StarsRateController::CloseRateWindow);
  type.Method("DestroyRateWindow", &StarsRateController::DestroyRateWindow);
  type.Method("OpenUrl", &StarsRateController::OpenUrl);
}

INK_REFLECT(StarRate) {
  type.Field("activeStar", &StarRate::activeStar);
  type.Field("value", &StarRate::value);
  type.Field("tweenAlpha", &StarRate::tweenAlpha);
  type.Method("OnClick", &StarRate::OnClick);
}

INK_REFLECT(StarRate_Pref) {
  type.Field("textRate", &StarRate_Pref::textRate);
  type.Field("textAfterRate", &StarRate_Pref::textAfterRate);
  type.Field("stars", &StarRate_Pref::stars);
  type.Field("deltaEnableStar", &StarRate_Pref::deltaEnableStar);
}

INK_REFLECT(StarRate_BtnClose) {
  type.Field("isJustClose", &StarRate_BtnClose::isJustClose);
  type.Method("OnClick", &StarRate_BtnClose::OnClick);
}

}  // namespace inkpaw
