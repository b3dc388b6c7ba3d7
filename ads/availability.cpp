/*
 * Adapts the screen to whether rewarded videos can be shown. RewardedAdsChecker polls AdsManager
 * and swaps its buttons and objects for a buffering icon. NX_NullAds answers a request made while
 * no video is loaded with a sound, a vibration and a window, and NXwin_NullAds, that window,
 * closes itself when a rewarded video finishes. DisableAds_Main copies the facade's format flags
 * once and outlives the scene, and DisableAds reads them to swap scene objects when videos are
 * off. Subscriptions follow OnEnable and OnDisable, so a component reacts only while it is
 * enabled.
 */
#include "ads/availability.h"

#include <string>

#include "ads/ads_manager.h"
#include "economy/rewarded_video_controller.h"
#include "game/flow/main_controller.h"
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
  // A zero timer makes UpdateTimer check at once, so the objects do not show a stale state until
  // the first interval has passed.
  timer = 0;
  UpdateTimer();
  // Dropping the old subscription first keeps a repeated OnEnable from leaving two behind.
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

// Counts down in unscaled time, so the polling does not follow the game's speed. The timer
// restarts from the full interval and does not carry the overshoot: with an interval of 1 and
// frames of 0.4 it goes 0.6, 0.2, -0.2, checks on the third frame and starts again at 1, so checks
// come 1.2 apart.
void RewardedAdsChecker::UpdateTimer() {
  timer -= time().unscaledDeltaTime();
  if (timer > 0) return;
  CheckAds();
  timer = checkRepeatTime;
}

void RewardedAdsChecker::CheckAds() {
  // This is also false before an adapter has initialised, so the buffering state is what the
  // player sees during start-up.
  if (AdsManager::IsRewardedAvailable()) {
    DisableBuffering();
  } else {
    EnableBuffering();
  }
}

// Also runs as soon as the player agrees to the reward dialog, without waiting for the timer. The
// timer is not restarted, so the next regular check may undo it in less than a full interval.
void RewardedAdsChecker::EnableBuffering() {
  ObjectsSetActive(false);
  if (ink::GameObject* icon = bufferingIcon.get()) icon->SetActive(true);
}

void RewardedAdsChecker::DisableBuffering() {
  ObjectsSetActive(true);
  if (ink::GameObject* icon = bufferingIcon.get()) icon->SetActive(false);
}

// Whole objects are switched on or off, but for a button only the component is, so its object
// keeps its own active state. Empty references are skipped.
void RewardedAdsChecker::ObjectsSetActive(bool flag) {
  for (const auto& o : objectsToDisable)
    if (ink::GameObject* object = o.get()) object->SetActive(flag);
  for (const auto& c : collidersToDisable)
    if (ink::Button* button = c.get()) button->SetEnabled(flag);
}

// ---- NX_NullAds ----------------------------------------------------------------------------

void NX_NullAds::OnEnable() {
  // Unsubscribing first keeps one subscription per component, so one request gives one sound and
  // one window.
  RewardedVideoController::OnTryShowRewardedADSWhenIsNowLoaded.Unsubscribe(notLoaded_);
  notLoaded_ = RewardedVideoController::OnTryShowRewardedADSWhenIsNowLoaded.Subscribe(
      *this, [this] { TapOnRewardedAdsWhenNotLoaded(); });
}

void NX_NullAds::OnDisable() {
  RewardedVideoController::OnTryShowRewardedADSWhenIsNowLoaded.Unsubscribe(notLoaded_);
}

void NX_NullAds::TapOnRewardedAdsWhenNotLoaded() {
  // The sound needs both controllers; if either is missing, the vibration and the window still
  // follow.
  if (QW_MainController* mc = QW_MainController::Instance()) {
    if (QW_SoundController* sounds = mc->soundsController.get()) sounds->Play(sounds->no, false);
  }
  Vibration::Vibrate(engine(), 30);
  OpenWindow();
}

// Loads the window on first use and keeps the reference, so later calls reuse it. If the window
// has been destroyed the reference is empty and it is loaded again. A window already set in the
// scene needs no loader; without either, an error is logged and nothing opens.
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
  // Remove takes out one registration, so removing before adding leaves exactly one for this
  // window however often it is enabled.
  AdsManager::OnRewardedVideoShown_Lock.Remove(*this, std::string(kCloseHandler));
  ink::Ref<NXwin_NullAds> self(this);
  AdsManager::OnRewardedVideoShown_Lock.Add(*this, std::string(kCloseHandler), [self] {
    // Closing may disable the window and so remove this handler while the list is being run. The
    // run goes on, because Invoke walks the copy it took at the start.
    if (NXwin_NullAds* window = self.get()) window->CloseWindow();
  });
}

void NXwin_NullAds::OnDisable() {
  AdsManager::OnRewardedVideoShown_Lock.Remove(*this, std::string(kCloseHandler));
}

void NXwin_NullAds::OpenWindow() {
  engine().trace().Write("window",
                         {{"name", std::string("NullAds")}, {"event", std::string("open")}});
  // The object is activated before the tween starts, and the tween is rewound so that every
  // opening plays the fade from its first value.
  gameObject().SetActive(true);
  if (ink::TweenAlpha* tween = tweenAlpha.get()) {
    tween->ResetToBeginning();
    tween->PlayForward();
  }
}

void NXwin_NullAds::CloseWindow() {
  // Only a window that is still active writes the event, so a repeated close leaves one entry in
  // the trace.
  if (gameObject().activeSelf())
    engine().trace().Write("window",
                           {{"name", std::string("NullAds")}, {"event", std::string("close")}});
  gameObject().SetActive(false);
}

// ---- DisableAds_Main -----------------------------------------------------------------------

ink::Ref<DisableAds_Main> DisableAds_Main::instance_;

void DisableAds_Main::Awake() {
  if (instance_ && instance_.get() != this) {
    // Tells Start to skip Init on a copy that is already being discarded. The first instance stays
    // registered.
    duplicate_ = true;
    engine().Destroy(gameObject());
    return;
  }
  if (gameObject().parent()) {
    ink::Log::Warning("DisableAds_Main on " + gameObject().Path() +
                      " is not a root object, so it does not survive scene changes");
  } else {
    gameObject().SetDontDestroyOnLoad(true);
  }
  instance_.Reset(this);
}

void DisableAds_Main::Start() {
  if (!duplicate_) Init();
}

void DisableAds_Main::OnDestroy() {
  // A discarded copy is destroyed as well, and it must not clear the reference to the instance in
  // use.
  if (instance_.get() == this) instance_.Reset();
}

// Takes a copy, not a link: later changes to the facade's flags are seen only after another call.
void DisableAds_Main::Init() {
  AdsManager* ads = adsManager.get();
  if (!ads) return;
  isBanner = ads->useNormalBanner;
  isInt = ads->useInterstitialBanner;
  isVideo = ads->useRewardBasedVideo;
}

// ---- DisableAds ----------------------------------------------------------------------------

void DisableAds::Start() {
  // Replaces whatever the scene had set. When no DisableAds_Main is registered, the whole game
  // object is destroyed, not just this component.
  main.Reset(DisableAds_Main::Instance());
  if (!main) {
    engine().Destroy(gameObject());
    return;
  }
  if (isApplyOnStart) Apply();
}

// Works one way only: with videos in use it leaves the scene as it is and restores nothing. An
// object in both lists ends up hidden, because hiding comes second.
void DisableAds::Apply() {
  DisableAds_Main* m = main.get();
  if (!m || m->isVideo) return;
  SetActiveObjects(activateObjects, true);
  SetActiveObjects(deActivateObjects, false);
}

void DisableAds::SetActiveObjects(const std::vector<ink::Ref<ink::GameObject>>& objects,
                                  bool _isActive) {
  for (const auto& o : objects)
    if (ink::GameObject* object = o.get()) object->SetActive(_isActive);
}

void TZ_DisableAds::Apply() {
  DisableAds::Apply();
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

// duplicate_ is not registered, since Awake works it out on each run.
INK_REFLECT(DisableAds_Main) {
  type.Field("adsManager", &DisableAds_Main::adsManager);
  type.Field("isBanner", &DisableAds_Main::isBanner);
  type.Field("isInt", &DisableAds_Main::isInt);
  type.Field("isVideo", &DisableAds_Main::isVideo);
  type.Method("Init", &DisableAds_Main::Init);
}

INK_REFLECT(DisableAds) {
  type.Field("main", &DisableAds::main);
  type.Field("isApplyOnStart", &DisableAds::isApplyOnStart);
  type.Field("activateObjects", &DisableAds::activateObjects);
  type.Field("deActivateObjects", &DisableAds::deActivateObjects);
  type.Method("Apply", &DisableAds::Apply);
}

INK_REFLECT(TZ_DisableAds) {}

}  // namespace inkpaw
