/*
 * Gives the game one static entry point for ads and the copy-on-write handler lists behind it.
 * Awake registers the facade and closes the isInit gate; an adapter opens it through InitAds, and
 * until then the show, hide and availability calls return early. A rewarded request hands the
 * adapter a snapshot of the waiting handlers, and the adapter's completion list later leads back
 * to OnRewardedAdComplete, which empties the shared pending list. The lists, the gates and the two
 * references are static, so they belong to the process and not to a scene.
 */
#include "ads/ads_manager.h"

#include <utility>

#include "ads/mediation_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/reflect.h"
#include "platform/data/settings.h"

namespace inkpaw {

// ---- RewardHandlerList -----------------------------------------------------------------------

bool RewardHandlerList::Entry::Live() const {
  // Owner id 0 marks a handler without an owner, which has no token to check. For the rest, both
  // an expired token and one marked not alive count as dead.
  if (ownerId == 0) return true;
  auto token = owner.lock();
  return token && token->alive;
}

// Builds a new list, lets the callback edit it, then swaps it in. The published vector is never
// edited in place, because snapshots and a running Invoke share it through the same pointer; any
// new mutating method must go through here too.
template <class F>
void RewardHandlerList::Rewrite(F&& change) {
  auto copy = std::make_shared<List>();
  if (list_) {
    copy->reserve(list_->size() + 1);
    // Handlers of destroyed owners are dropped while we are copying anyway.
    for (const Entry& e : *list_)
      if (e.Live()) copy->push_back(e);
  }
  change(*copy);
  list_ = std::move(copy);
}

void RewardHandlerList::Add(const ink::Object& owner, std::string name, Handler fn) {
  Rewrite([&](List& v) {
    v.push_back(Entry{owner.instanceId(), owner.lifeToken(), std::move(name), std::move(fn)});
  });
}

void RewardHandlerList::Add(std::string name, Handler fn) {
  Rewrite([&](List& v) { v.push_back(Entry{0, {}, std::move(name), std::move(fn)}); });
}

// Searches from the newest entry backwards. The index is signed so that the loop can end: with 3
// entries it tries 2, 1, 0 and stops at -1, which an unsigned index could never reach.
std::ptrdiff_t RewardHandlerList::FindLast(uint64_t ownerId, std::string_view name) const {
  if (!list_) return -1;
  for (std::ptrdiff_t i = std::ptrdiff_t(list_->size()) - 1; i >= 0; --i) {
    const Entry& e = (*list_)[size_t(i)];
    if (e.ownerId == ownerId && e.name == name && e.Live()) return i;
  }
  return -1;
}

bool RewardHandlerList::Remove(const ink::Object& owner, std::string_view name) {
  // Looking first means a miss returns false without copying the list.
  if (FindLast(owner.instanceId(), name) < 0) return false;
  Rewrite([&](List& v) {
    for (auto it = v.rbegin(); it != v.rend(); ++it) {
      if (it->ownerId == owner.instanceId() && it->name == name) {
        // A reverse iterator's base() points one past its element, so the step with std::next is
        // needed to erase the match itself. In [A, B, A], removing A matches the last entry, and
        // std::next(it).base() is index 2, so [A, B] remains.
        v.erase(std::next(it).base());
        return;
      }
    }
  });
  return true;
}

bool RewardHandlerList::Remove(std::string_view name) {
  if (FindLast(0, name) < 0) return false;
  Rewrite([&](List& v) {
    for (auto it = v.rbegin(); it != v.rend(); ++it) {
      if (it->ownerId == 0 && it->name == name) {
        v.erase(std::next(it).base());
        return;
      }
    }
  });
  return true;
}

bool RewardHandlerList::Contains(const ink::Object& owner, std::string_view name) const {
  return FindLast(owner.instanceId(), name) >= 0;
}

size_t RewardHandlerList::Count(const ink::Object& owner, std::string_view name) const {
  size_t n = 0;
  if (list_)
    for (const Entry& e : *list_)
      if (e.ownerId == owner.instanceId() && e.name == name && e.Live()) ++n;
  return n;
}

size_t RewardHandlerList::Invoke() const {
  // The extra reference also keeps the entries alive if a handler clears the list. A handler added
  // during the walk waits for the next Invoke, and one removed during the walk still runs in this
  // one.
  std::shared_ptr<const List> snapshot = list_;  // a handler may change this list
  if (!snapshot) return 0;
  size_t ran = 0;
  for (const Entry& e : *snapshot) {
    if (!e.Live() || !e.fn) continue;  // an earlier handler may have destroyed the owner
    e.fn();
    ++ran;
  }
  return ran;
}

size_t RewardHandlerList::count() const {
  size_t n = 0;
  if (list_)
    for (const Entry& e : *list_)
      if (e.Live()) ++n;
  return n;
}

// ---- AdsManager ------------------------------------------------------------------------------

namespace {
// InitAds removes and adds under this one name; if the two differed, repeated initialisation would
// stack up handlers.
constexpr std::string_view kCompleteHandler = "AdsManager.OnRewardedAdComplete";
}

void AdsManager::ResetStatics() {
  instance_.Reset();
  adsScript_.Reset();
  OnRewardedVideoShown.Clear();
  OnRewardedVideoShown_Lock.Clear();
  OnAdsInitEvent.Clear();
  isInit = false;
  canShowInterstitial = true;
}

// Without a facade this is false, so the static operations can ask at any time, even before Awake
// or after the facade is destroyed.
bool AdsManager::Logging() {
  const AdsManager* facade = Instance();
  return facade && facade->useLogging;
}

void AdsManager::Awake() {
  if (keepAcrossScenes) {
    gameObject().SetDontDestroyOnLoad(true);
    if (Instance() && Instance() != this) {
      // A second copy from a reloaded scene.
      engine().Destroy(gameObject());
      return;
    }
  }
  // Reached by the first facade, or by a newer one when keepAcrossScenes is off, which then
  // replaces the old one. Clearing isInit makes the operations wait for the next InitAds; a
  // discarded copy returns above and leaves the running state alone.
  instance_.Reset(this);
  FillFromSettings();
  isInit = false;
}

void AdsManager::FillFromSettings() {
  const ink::Settings& settings = ink::SettingsOf(engine());
  // Values set in the scene win; only empty texts are filled in.
  if (sdkKey.empty()) sdkKey = settings.GetString("ads.serviceKey");
  if (bannerID.empty()) bannerID = settings.GetString("ads.bannerId");
  if (interstitialID.empty()) interstitialID = settings.GetString("ads.interstitialId");
  if (rewardedID.empty()) rewardedID = settings.GetString("ads.rewardedId");
}

// Replaces all four texts, even with empty ones. MediationManager reads the unit ids from here
// when the service reports initialisation, so a later change does not reach it by itself.
void AdsManager::SetKeys(std::string bannerId, std::string interstitialId, std::string rewardedId,
                         std::string key) {
  bannerID = std::move(bannerId);
  interstitialID = std::move(interstitialId);
  rewardedID = std::move(rewardedId);
  sdkKey = std::move(key);
}

void AdsManager::InitAds(IAds& newAdsScript) {
  adsScript_.Reset(&newAdsScript);
  // One shared handler per adapter, even if the service reports initialisation twice.
  newAdsScript.OnRewardedAdComplete.Remove(newAdsScript, kCompleteHandler);
  newAdsScript.OnRewardedAdComplete.Add(newAdsScript, std::string(kCompleteHandler),
                                        &AdsManager::OnRewardedAdComplete);
  // Set before the event runs, so that its handlers can already use the operations. With
  // MediationManager they run before it has requested its first ads.
  isInit = true;
  if (!OnAdsInitEvent.empty()) OnAdsInitEvent.Invoke();
  if (Logging()) ink::Log::Info("AdsManager initialized!");
}

void AdsManager::OnRewardedAdComplete() {
  // The order matters: these handlers run while the pending list is still filled, and anything
  // they add to it is cleared right after. This list itself is kept for the next video.
  if (!OnRewardedVideoShown_Lock.empty()) OnRewardedVideoShown_Lock.Invoke();
  OnRewardedVideoShown.Clear();
}

void AdsManager::ShowBanner() {
  if (!isInit) return;
  if (Logging()) ink::Log::Info("AdsManager ShowBanner!");
  if (IAds* ads = adsScript()) ads->ShowBanner();
}

void AdsManager::HideBanner() {
  if (!isInit) return;
  if (Logging()) ink::Log::Info("AdsManager HideBanner!");
  if (IAds* ads = adsScript()) ads->HideBanner();
}

void AdsManager::ShowInterstitial(bool instantShow) {
  if (!isInit) return;
  // With an interval of 60, a paced request at second 0 closes the gate, one at second 30 is
  // dropped, and the gate reopens at second 60. An instant request neither checks the gate nor
  // closes it.
  if (!instantShow && !canShowInterstitial) return;
  if (Logging())
    ink::Log::Info(instantShow ? "AdsManager ShowInterstitial! Instant!"
                               : "AdsManager ShowInterstitial!");
  if (IAds* ads = adsScript()) ads->ShowInterstitial();
  if (instantShow) return;
  canShowInterstitial = false;
  // The reopening belongs to the facade's object: gone with it, the gate stays closed.
  if (AdsManager* facade = Instance())
    facade->Invoke("UpdateInterstitialAvailable", facade->timeBetweenIntBanner,
                   [facade] { facade->UpdateInterstitialAvailable(); });
}

void AdsManager::UpdateInterstitialAvailable() {
  canShowInterstitial = true;
  if (Logging()) ink::Log::Info("AdsManager Can Show Interstitial!");
}

void AdsManager::ShowRewarded() {
  ShowRewarded(OnRewardedVideoShown);
}

void AdsManager::ShowRewarded(const RewardHandlerList& onRewardedVideoShown) {
  if (!isInit) return;
  if (Logging()) ink::Log::Info("AdsManager ShowRewarded!");
  // The snapshot fixes who is rewarded: handlers added while the video plays are not part of this
  // request.
  if (IAds* ads = adsScript()) ads->ShowRewarded(onRewardedVideoShown.Snapshot());
}

bool AdsManager::IsRewardedAvailable() {
  if (!isInit) return false;
  IAds* ads = adsScript();
  const bool available = ads && ads->IsRewardedAvailable();
  if (Logging())
    ink::Log::Info(std::string("AdsManager IsRewardedAvailable: ") +
                   (available ? "True" : "False"));
  return available;
}

INK_REFLECT(AdsManager) {
  type.Field("useLogging", &AdsManager::useLogging)
      .Field("keepAcrossScenes", &AdsManager::keepAcrossScenes)
      .Field("useNormalBanner", &AdsManager::useNormalBanner)
      .Field("useInterstitialBanner", &AdsManager::useInterstitialBanner)
      .Field("useRewardBasedVideo", &AdsManager::useRewardBasedVideo)
      .Field("timeBetweenIntBanner", &AdsManager::timeBetweenIntBanner)
      .Field("bannerID", &AdsManager::bannerID)
      .Field("interstitialID", &AdsManager::interstitialID)
      .Field("rewardedID", &AdsManager::rewardedID)
      .Field("sdkKey", &AdsManager::sdkKey);
}

}  // namespace inkpaw
