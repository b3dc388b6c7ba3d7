/*
 * Keeps one scene-surviving copy of the facade's ad-format flags and swaps scene objects when
 * rewarded videos are off. DisableAds_Main registers itself in Awake and copies the flags in
 * Start; each DisableAds looks it up in its own Start and then applies the swap if asked to.
 */
#include "ads/disable_ads.h"

#include "ads/ads_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"

namespace inkpaw {

// ---- DisableAds_Main -----------------------------------------------------------------------

ink::Ref<DisableAds_Main> DisableAds_Main::instance_;

void DisableAds_Main::Awake() {
  if (instance_ && instance_.get() != this) {
    // Start still checks this flag, so a discarded copy never runs Init.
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
  // The check keeps a dying copy from clearing the registered instance.
  if (instance_.get() == this) instance_.Reset();
}

void DisableAds_Main::Init() {
  AdsManager* ads = adsManager.get();
  // Without a facade the flags set in the scene stay in force.
  if (!ads) return;
  isBanner = ads->useNormalBanner;
  isInt = ads->useInterstitialBanner;
  isVideo = ads->useRewardBasedVideo;
}

// ---- DisableAds ----------------------------------------------------------------------------

void DisableAds::Start() {
  main.Reset(DisableAds_Main::Instance());
  if (!main) {
    engine().Destroy(gameObject());
    return;
  }
  // Apply is virtual, so a TZ_DisableAds runs its own override here. It reads isVideo as it stands
  // at this moment.
  if (isApplyOnStart) Apply();
}

void DisableAds::Apply() {
  DisableAds_Main* m = main.get();
  if (!m || m->isVideo) return;
  SetActiveObjects(activateObjects, true);
  // Runs second, so an object in both lists ends up hidden.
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

// Of the instance fields only duplicate_ is left out; Awake sets it on each run.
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
