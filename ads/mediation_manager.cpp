/*
 * Connects the engine's ad-mediation service to AdsManager as its adapter. Start registers a
 * single callback and starts the service; when that reports back, InitAds announces the adapter to
 * the facade and then sets up interstitials, rewarded videos and the banner, each adding its
 * callbacks and, for the two full-screen formats, requesting a first load. From then on the
 * service's callbacks drive the work: a full-screen ad that was closed or failed leads to a new
 * load, and a reward runs the handlers kept by ShowRewarded. Setup depends on this order, because
 * callbacks are registered before the loads they report on.
 */
#include "ads/mediation_manager.h"

#include <utility>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/data/engine_data.h"
#include "platform/data/reflect.h"
#include "platform/data/settings.h"

namespace inkpaw {

namespace {
constexpr float kRetryDelay = 3;  // seconds of game time before a failed load is tried again
}

// Looked up on each use and may be null, so callers check it; without a service the requests do
// nothing.
ink::AdMediationService* MediationManager::service() const {
  return engine().GetSystem<ink::AdMediationService>();
}

void MediationManager::Note(std::string_view text) const {
  if (useLogging) ink::Log::Info(text);
}

// Wraps a method as a service callback. It captures a reference that empties with the adapter
// instead of a plain pointer, so a callback that arrives after the adapter is destroyed does
// nothing. The argument types are given by the caller and the method type is deduced, as in
// Bind<const std::string&, int>.
template <class... A, class F>
std::function<void(A...)> MediationManager::Bind(F method) {
  ink::Ref<MediationManager> self(this);
  return [self, method](A... args) {
    if (MediationManager* adapter = self.get()) (adapter->*method)(args...);
  };
}

// Hands over the whole callback set each time. The setup steps only add their own fields to
// callbacks_, so those registered earlier are still in the set.
void MediationManager::Register() {
  if (ink::AdMediationService* ads = service()) ads->SetCallbacks(callbacks_);
}

// ---- start-up ----------------------------------------------------------------------------------

void MediationManager::Awake() {
  // The newest adapter becomes the current one, which is what OnDestroy of an older adapter checks
  // before it touches the service.
  instance_.Reset(this);
  const ink::Settings& settings = ink::SettingsOf(engine());
  if (ServiceKey.empty()) ServiceKey = settings.GetString("ads.serviceKey");
  if (InterstitialAdUnitId.empty()) InterstitialAdUnitId = settings.GetString("ads.interstitialId");
  if (RewardedAdUnitId.empty()) RewardedAdUnitId = settings.GetString("ads.rewardedId");
  if (BannerAdUnitId.empty()) BannerAdUnitId = settings.GetString("ads.bannerId");
}

void MediationManager::Start() {
  ink::AdMediationService* ads = service();
  if (!ads) {
    ink::Log::Error("MediationManager: no ad-mediation service; ads stay off");
    return;
  }
  // Starts from an empty set and registers the callback before Initialize, so the report cannot
  // come before there is a handler for it. The key is also set before the service starts.
  callbacks_ = {};
  callbacks_.initialized = Bind<>(&MediationManager::OnServiceInitialized);
  Register();
  ads->SetServiceKey(ServiceKey);
  ads->Initialize();
}

void MediationManager::OnDestroy() {
  // Leave the service without handlers, unless a newer adapter has taken it over.
  if (const MediationManager* current = instance_.get(); current && current != this) return;
  if (ink::AdMediationService* ads = service()) ads->SetCallbacks({});
}

void MediationManager::OnServiceInitialized() {
  if (const AdsManager* facade = AdsManager::Instance()) ServiceKey = facade->sdkKey;
  InitAds();
}

// The logging flag is taken first so that the notes below follow it. The facade's event handlers
// run inside AdsManager::InitAds, before any format is set up here.
void MediationManager::InitAds() {
  if (const AdsManager* facade = AdsManager::Instance()) useLogging = facade->useLogging;
  AdsManager::InitAds(*this);
  Note("Mediation service initialized");
  InitializeInterstitialAds();
  InitializeRewardedAds();
  InitializeBannerAds();
}

// A unit id from the facade, unless the facade has none.
static void TakeUnit(std::string& unit, const std::string& fromFacade) {
  if (!fromFacade.empty()) unit = fromFacade;
}

// ---- interstitials -------------------------------------------------------------------------

void MediationManager::InitializeInterstitialAds() {
  // A unit id from the facade wins, then the adapter's own scene value, then the deployment
  // setting filled in by Awake.
  if (const AdsManager* facade = AdsManager::Instance())
    TakeUnit(InterstitialAdUnitId, facade->interstitialID);
  using M = MediationManager;
  callbacks_.interstitialLoaded = Bind<const std::string&>(&M::OnInterstitialLoaded);
  callbacks_.interstitialLoadFailed = Bind<const std::string&, int>(&M::OnInterstitialLoadFailed);
  callbacks_.interstitialDisplayFailed =
      Bind<const std::string&, int>(&M::OnInterstitialDisplayFailed);
  callbacks_.interstitialHidden = Bind<const std::string&>(&M::OnInterstitialHidden);
  Register();
  LoadInterstitial();
}

void MediationManager::LoadInterstitial() {
  if (ink::AdMediationService* ads = service()) ads->LoadInterstitial(InterstitialAdUnitId);
}

void MediationManager::ShowInterstitial() {
  ink::AdMediationService* ads = service();
  // A request without a ready ad is dropped, not queued. The facade does not learn of this, so its
  // pacing gate closes all the same.
  if (ads && ads->IsInterstitialReady(InterstitialAdUnitId))
    ads->ShowInterstitial(InterstitialAdUnitId);
}

void MediationManager::OnInterstitialLoaded(const std::string&) {
  Note("Interstitial loaded");
}

void MediationManager::OnInterstitialLoadFailed(const std::string&, int code) {
  Note("Interstitial failed to load with error code: " + std::to_string(code));
  // Keeps trying for as long as loads fail, with the same 3-second wait each time. Failures to
  // display reload at once instead.
  Invoke("LoadInterstitial", kRetryDelay, [this] { LoadInterstitial(); });
}

void MediationManager::OnInterstitialDisplayFailed(const std::string&, int code) {
  Note("Interstitial failed to display with error code: " + std::to_string(code));
  LoadInterstitial();
}

void MediationManager::OnInterstitialHidden(const std::string&) {
  Note("Interstitial dismissed");
  // Requests the next ad as soon as this one closes, so that it has time to load before it is
  // needed.
  LoadInterstitial();
}

// ---- rewarded videos -----------------------------------------------------------------------

void MediationManager::InitializeRewardedAds() {
  if (const AdsManager* facade = AdsManager::Instance())
    TakeUnit(RewardedAdUnitId, facade->rewardedID);
  using M = MediationManager;
  using S = const std::string&;
  callbacks_.rewardedLoaded = Bind<S>(&M::OnRewardedAdLoaded);
  callbacks_.rewardedLoadFailed = Bind<S, int>(&M::OnRewardedAdLoadFailed);
  callbacks_.rewardedDisplayFailed = Bind<S, int>(&M::OnRewardedAdDisplayFailed);
  callbacks_.rewardedDisplayed = Bind<S>(&M::OnRewardedAdDisplayed);
  callbacks_.rewardedClicked = Bind<S>(&M::OnRewardedAdClicked);
  callbacks_.rewardedHidden = Bind<S>(&M::OnRewardedAdHidden);
  callbacks_.rewardReceived = Bind<S, S, int>(&M::OnRewardedAdReceivedReward);
  Register();
  LoadRewardedAd();
}

void MediationManager::LoadRewardedAd() {
  if (ink::AdMediationService* ads = service()) ads->LoadRewarded(RewardedAdUnitId);
}

bool MediationManager::IsRewardedAvailable() {
  const ink::AdMediationService* ads = service();
  return ads && ads->IsRewardedReady(RewardedAdUnitId);
}

void MediationManager::ShowRewarded(const RewardHandlerList& rewardCallback) {
  ink::AdMediationService* ads = service();
  // Leaving here keeps the earlier callback untouched and runs no completion, so the facade's
  // pending handlers stay registered.
  if (!ads || !ads->IsRewardedReady(RewardedAdUnitId)) return;
  // Stored before the show call, so the handlers are in place whenever the service reports the
  // reward.
  currentRewardCallback = rewardCallback.Snapshot();
  ads->ShowRewarded(RewardedAdUnitId);
}

void MediationManager::OnRewardedAdLoaded(const std::string&) {
  Note("Rewarded ad loaded");
}

void MediationManager::OnRewardedAdLoadFailed(const std::string&, int code) {
  Note("Rewarded ad failed to load with error code: " + std::to_string(code));
  Invoke("LoadRewardedAd", kRetryDelay, [this] { LoadRewardedAd(); });
}

void MediationManager::OnRewardedAdDisplayFailed(const std::string&, int code) {
  Note("Rewarded ad failed to display with error code: " + std::to_string(code));
  // Completion is not run, because no video was seen; the facade's pending handlers wait for
  // another attempt.
  LoadRewardedAd();
}

void MediationManager::OnRewardedAdDisplayed(const std::string&) {
  Note("Rewarded ad displayed");
}

void MediationManager::OnRewardedAdClicked(const std::string&) {
  Note("Rewarded ad clicked");
}

void MediationManager::OnRewardedAdHidden(const std::string&) {
  Note("Rewarded ad dismissed");
  LoadRewardedAd();
  // For a video closed early this discards handlers that never ran. After a granted reward there
  // is usually nothing left to discard.
  currentRewardCallback.reset();
  OnRewardedAdComplete.Invoke();
}

void MediationManager::OnRewardedAdReceivedReward(const std::string&, const std::string&, int) {
  Note("Rewarded ad received reward");
  // Taken out first: a handler may ask for the next video.
  std::optional<RewardHandlerList> reward = std::move(currentRewardCallback);
  // Moving from an optional leaves it holding a moved-from value, so it has to be emptied
  // explicitly. This comes before Invoke, so that a request made by a handler can store its own
  // callback without having it wiped here.
  currentRewardCallback.reset();
  // Counts only handlers that ran: with two registered and one owner destroyed the trace gets 1,
  // and with no stored callback it gets 0.
  const size_t ran = reward ? reward->Invoke() : 0;
  engine().trace().Write("ad_reward", {{"handlers", int64_t(ran)}});
  // Closing the video runs this list too, so its handlers may run twice for one rewarded video and
  // must tolerate that. It comes after the reward because the facade's handler empties the pending
  // list.
  OnRewardedAdComplete.Invoke();
}

// ---- banner ------------------------------------------------------------------------------------

void MediationManager::InitializeBannerAds() {
  if (const AdsManager* facade = AdsManager::Instance()) TakeUnit(BannerAdUnitId, facade->bannerID);
  if (ink::AdMediationService* ads = service()) {
    ads->CreateBanner(BannerAdUnitId, ink::BannerPosition::BottomCenter);
    ads->SetBannerBackgroundColor(BannerAdUnitId, ink::Color(0, 0, 0, 0));
  }
  using S = const std::string&;
  callbacks_.bannerLoaded = Bind<S>(&MediationManager::OnBannerAdLoaded);
  callbacks_.bannerLoadFailed = Bind<S, int>(&MediationManager::OnBannerAdLoadFailed);
  Register();
}

void MediationManager::ShowBanner() {
  // The flag turns repeated calls into no-ops, so the service is asked only when the state
  // changes.
  if (isBannerShowing) return;
  if (ink::AdMediationService* ads = service()) ads->ShowBanner(BannerAdUnitId);
  isBannerShowing = true;
}

void MediationManager::HideBanner() {
  if (!isBannerShowing) return;
  if (ink::AdMediationService* ads = service()) ads->HideBanner(BannerAdUnitId);
  isBannerShowing = false;
}

void MediationManager::OnBannerAdLoaded(const std::string& unit) {
  Note("Banner ad loaded! " + unit);
  // The banner appears as soon as it has loaded, without a call from the facade.
  ShowBanner();
}

void MediationManager::OnBannerAdLoadFailed(const std::string& unit, int code) {
  Note("Banner ad failed to load! " + unit + "|" + std::to_string(code));
  // Also clears the flag, so the next successful load can show the banner again.
  HideBanner();
}

INK_REFLECT(IAds) {}

// The callback set and the stored reward handlers are not registered here; they are built while
// the game runs.
INK_REFLECT(MediationManager) {
  type.Field("ServiceKey", &MediationManager::ServiceKey)
      .Field("InterstitialAdUnitId", &MediationManager::InterstitialAdUnitId)
      .Field("RewardedAdUnitId", &MediationManager::RewardedAdUnitId)
      .Field("BannerAdUnitId", &MediationManager::BannerAdUnitId)
      .Field("isBannerShowing", &MediationManager::isBannerShowing)
      .Field("useLogging", &MediationManager::useLogging);
}

}  // namespace inkpaw
