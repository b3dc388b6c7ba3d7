/*
 * Ties three pieces of UI to the rewarded video state, partly by polling and partly by events.
 * RewardedAdsChecker asks AdsManager on a timer and flips its objects, buttons and indicator
 * together, so the latest check or confirmed request decides what shows. NX_NullAds reacts to a
 * request that found no video and keeps the window it loads for later taps. Handlers are added in
 * OnEnable and taken out in OnDisable, so a disabled component does not react.
 */
#include "economy/ad_availability.h"

#include <string>

#include "ads/ads_manager.h"
#include "economy/rewarded_video_controller.h"
#include "platform/anim/tweens.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/ui/button.h"
#include "shell/object_loader.h"
#include "shell/settings.h"
#include "shell/sounds.h"

namespace inkpaw {

// ---- RewardedAdsChecker --------------------------------------------------------------------

void RewardedAdsChecker::OnEnable() {
  // Zero minus the frame's delta is not above zero, so the UpdateTimer call below checks at once
  // instead of leaving a stale state up for as long as checkRepeatTime.
  timer = 0;
  UpdateTimer();
  // Dropping the old subscription first keeps a repeated OnEnable from leaving a second one
  // behind, whose handle the assignment would overwrite.
  RewardedVideoController::OnRewardDialogYes.Unsubscribe(dialogYes_);
  dialogYes_ =
      RewardedVideoController::OnRewardDialogYes.Subscribe(*this, [this] { EnableBuffering(); });
}

void RewardedAdsChecker::OnDisable() {
  RewardedVideoController::OnRewardDialogYes.Unsubscribe(dialogYes_);
}

void RewardedAdsChecker::Update() {
  UpdateTimer();
}

void RewardedAdsChecker::UpdateTimer() {
  timer -= time().unscaledDeltaTime();
  if (timer > 0) return;
  CheckAds();
  // The timer is set, not added to, so a long frame is not caught up: after a 5 second hitch with
  // a period of 2, one check runs and the next is 2 seconds away.
  timer = checkRepeatTime;
}

void RewardedAdsChecker::CheckAds() {
  if (AdsManager::IsRewardedAvailable()) {
    DisableBuffering();
  } else {
    EnableBuffering();
  }
}

// A confirmed request gets here without touching the timer, so the next check can lift the
// buffering sooner than checkRepeatTime if a video is ready.
void RewardedAdsChecker::EnableBuffering() {
  ObjectsSetActive(false);
  if (ink::GameObject* icon = bufferingIcon.get()) icon->SetActive(true);
}

void RewardedAdsChecker::DisableBuffering() {
  ObjectsSetActive(true);
  if (ink::GameObject* icon = bufferingIcon.get()) icon->SetActive(false);
}

void RewardedAdsChecker::ObjectsSetActive(bool flag) {
  for (const auto& o : objectsToDisable)
    if (ink::GameObject* object = o.get()) object->SetActive(flag);
  for (const auto& c : collidersToDisable)
    if (ink::Button* button = c.get()) button->SetEnabled(flag);
}

// ---- NX_NullAds ----------------------------------------------------------------------------

void NX_NullAds::OnEnable() {
  RewardedVideoController::OnTryShowRewardedADSWhenIsNowLoaded.Unsubscribe(notLoaded_);
  notLoaded_ = RewardedVideoController::OnTryShowRewardedADSWhenIsNowLoaded.Subscribe(
      *this, [this] { TapOnRewardedAdsWhenNotLoaded(); });
}

void NX_NullAds::OnDisable() {
  RewardedVideoController::OnTryShowRewardedADSWhenIsNowLoaded.Unsubscribe(notLoaded_);
}

void NX_NullAds::TapOnRewardedAdsWhenNotLoaded() {
  if (QW_SoundController* sounds = QW_SoundController::Instance()) sounds->Play(sounds->no, false);
  Vibration::Vibrate(engine(), 30);
  OpenWindow();
}

// The loader is needed only until windowNullAds is set; a failed attempt leaves that reference
// empty, so the next tap tries again.
void NX_NullAds::OpenWindow() {
  SimpleObjectLoader* loader = windowNullAds_loader.get();
  if (loader) loader->gameObject().SetActive(true);
  if (!windowNullAds) {
    if (!loader) {
      ink::Log::Error("NX_NullAds on " + gameObject().Path() + ": windowNullAds_loader is not set");
      return;
    }
    ink::GameObject* created = loader->Load();
    if (!created) return;  // the loader names the missing template
    windowNullAds.Reset(created->GetComponentInChildren<NXwin_NullAds>(true));
    if (!windowNullAds) {
      ink::Log::Error("NX_NullAds: the window made by " + loader->gameObject().Path() +
                      " has no NXwin_NullAds");
      return;
    }
  }
  windowNullAds->OpenWindow();
}

// ---- NXwin_NullAds -------------------------------------------------------------------------

void NXwin_NullAds::OnEnable() {
  AdsManager::OnRewardedVideoShown_Lock.Remove(*this, std::string(kCloseHandler));
  // The handler holds a Ref instead of a bare this, so a call that comes after the window is gone
  // does nothing.
  ink::Ref<NXwin_NullAds> self(this);
  AdsManager::OnRewardedVideoShown_Lock.Add(*this, std::string(kCloseHandler), [self] {
    if (NXwin_NullAds* window = self.get()) window->CloseWindow();
  });
}

void NXwin_NullAds::OnDisable() {
  AdsManager::OnRewardedVideoShown_Lock.Remove(*this, std::string(kCloseHandler));
}

void NXwin_NullAds::OpenWindow() {
  engine().trace().Write("window",
                         {{"name", std::string("NullAds")}, {"event", std::string("open")}});
  gameObject().SetActive(true);
  if (ink::TweenAlpha* tween = tweenAlpha.get()) {
    // Without the rewind a second opening would start from where the last fade ended.
    tween->ResetToBeginning();
    tween->PlayForward();
  }
}

void NXwin_NullAds::CloseWindow() {
  // Only an active window logs a close, so repeated calls add no further events to the trace.
  if (gameObject().activeSelf())
    engine().trace().Write("window",
                           {{"name", std::string("NullAds")}, {"event", std::string("close")}});
  gameObject().SetActive(false);
}

// ---- reflection ----------------------------------------------------------------------------

INK_REFLECT(RewardedAdsChecker) {
  type.Field("bufferingIcon", &RewardedAdsChecker::bufferingIcon);
  type.Field("objectsToDisable", &RewardedAdsChecker::objectsToDisable);
  type.Field("collidersToDisable", &RewardedAdsChecker::collidersToDisable);
  type.Field("checkRepeatTime", &RewardedAdsChecker::checkRepeatTime);
  type.Method("EnableBuffering", &RewardedAdsChecker::EnableBuffering);
  type.Method("DisableBuffering", &RewardedAdsChecker::DisableBuffering);
}

INK_REFLECT(NX_NullAds) {
  type.Field("windowNullAds_loader", &NX_NullAds::windowNullAds_loader);
  type.Field("windowNullAds", &NX_NullAds::windowNullAds);
  type.Method("TapOnRewardedAdsWhenNotLoaded", &NX_NullAds::TapOnRewardedAdsWhenNotLoaded);
  type.Method("OpenWindow", &NX_NullAds::OpenWindow);
}

INK_REFLECT(NXwin_NullAds) {
  type.Field("tweenAlpha", &NXwin_NullAds::tweenAlpha);
  type.Method("OpenWindow", &NXwin_NullAds::OpenWindow);
  type.Method("CloseWindow", &NXwin_NullAds::CloseWindow);
}

}  // namespace inkpaw
