#pragma once
// AdsManager: the static facade every feature calls for ads. It paces interstitials, keeps the
// process-wide list of handlers waiting for a video reward, and forwards everything to the one
// active adapter (IAds, ads/mediation_manager.h). Nothing happens until an adapter reports that
// the ad service is initialised (InitAds).
//
// RewardHandlerList: the handler list used for the facade's three lists and the adapter's
// completion list. Handlers are registered under an owner object and a name, so "remove one
// registration of that exact handler on that exact object" works; the list is copied on write,
// so a copy taken earlier (Snapshot, or the list an Invoke is walking) never changes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"

namespace inkpaw {

class IAds;

class RewardHandlerList {
 public:
  using Handler = std::function<void()>;

  // Adds a handler bound to `owner`: skipped once the owner is destroyed. The same owner and
  // name may be added more than once; each registration runs.
  void Add(const ink::Object& owner, std::string name, Handler fn);
  // Adds a handler bound to no object (it runs as long as it is registered).
  void Add(std::string name, Handler fn);
  // Removes one registration (the latest) of `name` on `owner`; false when there is none.
  bool Remove(const ink::Object& owner, std::string_view name);
  // The same for a handler bound to no object.
  bool Remove(std::string_view name);
  bool Contains(const ink::Object& owner, std::string_view name) const;
  // Registrations of `name` on `owner`.
  size_t Count(const ink::Object& owner, std::string_view name) const;
  void Clear() { list_.reset(); }

  // Runs the handlers registered when the call begins, in the order added; handlers of
  // destroyed owners are skipped. Returns how many ran.
  size_t Invoke() const;
  // A fixed copy: later changes to this list do not reach it, nor its changes this list.
  RewardHandlerList Snapshot() const { return *this; }

  // Live registrations (those of destroyed owners are not counted).
  size_t count() const;
  bool empty() const { return count() == 0; }

 private:
  struct Entry {
    uint64_t ownerId;  // 0: bound to no object
    std::weak_ptr<ink::LifeToken> owner;
    std::string name;
    Handler fn;
    bool Live() const;
  };
  using List = std::vector<Entry>;

  template <class F>
  void Rewrite(F&& change);
  // The index of the latest matching registration, or -1.
  std::ptrdiff_t FindLast(uint64_t ownerId, std::string_view name) const;

  std::shared_ptr<const List> list_;
};

class AdsManager : public ink::Component {
  INK_COMPONENT(AdsManager, ink::Component)

 public:
  // ---- shared state -------------------------------------------------------------------------
  // The facade whose settings are used; empty once it is destroyed.
  static AdsManager* Instance() { return instance_.get(); }
  // The active adapter, set by InitAds; empty once it is destroyed.
  static IAds* adsScript() { return adsScript_.get(); }
  // Pending reward handlers: run when a rewarded video grants its reward; emptied after every
  // finished rewarded video (rewarded or closed early).
  static inline RewardHandlerList OnRewardedVideoShown;
  // Run after every finished rewarded video, just before the pending list is emptied.
  static inline RewardHandlerList OnRewardedVideoShown_Lock;
  // Run once an adapter has initialised.
  static inline RewardHandlerList OnAdsInitEvent;
  // An adapter has initialised; until then every operation does nothing.
  static inline bool isInit = false;
  // The interstitial pacing gate.
  static inline bool canShowInterstitial = true;
  // Back to the state of a fresh process (tests).
  static void ResetStatics();

  // ---- settings (scene data; the four texts fall back to the deployment settings) -------------
  bool useLogging = false;
  bool keepAcrossScenes = false;
  bool useNormalBanner = true;        // read by DisableAds_Main only
  bool useInterstitialBanner = true;  // read by DisableAds_Main only
  bool useRewardBasedVideo = false;   // read by DisableAds_Main only
  float timeBetweenIntBanner = 60;    // seconds of game time between paced interstitials
  std::string bannerID;
  std::string interstitialID;
  std::string rewardedID;
  std::string sdkKey;  // the service key: never logged

  void SetKeys(std::string bannerId, std::string interstitialId, std::string rewardedId,
               std::string key);

  // ---- shared operations --------------------------------------------------------------------
  // Called by the adapter once the ad service is initialised.
  static void InitAds(IAds& newAdsScript);
  static void ShowBanner();
  static void HideBanner();
  // Paced unless `instantShow`: a paced request closes the gate for timeBetweenIntBanner
  // seconds of game time, shown or not.
  static void ShowInterstitial(bool instantShow);
  // Shows a rewarded video rewarding the pending handlers of this moment.
  static void ShowRewarded();
  // The same with an explicit handler list.
  static void ShowRewarded(const RewardHandlerList& onRewardedVideoShown);
  static bool IsRewardedAvailable();

  void Awake() override;

 private:
  // Runs on the adapter's completion list after every finished rewarded video.
  static void OnRewardedAdComplete();
  static bool Logging();
  void FillFromSettings();
  void UpdateInterstitialAvailable();

  static inline ink::Ref<AdsManager> instance_;
  static inline ink::Ref<IAds> adsScript_;
};

}  // namespace inkpaw
