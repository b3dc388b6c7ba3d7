#pragma once
// IAds: the ad adapter the facade (AdsManager) forwards to. MediationManager is the adapter over
// the ad-mediation service (platform/services/ad_service.h): it starts the service on its first
// frame, loads and reloads each ad format, shows the banner by itself once it loads, and turns
// the service's callbacks into the facade's reward handling.

#include <optional>
#include <string>

#include "ads/ads_manager.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/services/ad_service.h"

namespace inkpaw {

class IAds : public ink::Component {
  INK_COMPONENT(IAds, ink::Component)

 public:
  // Run after every finished rewarded video, rewarded or closed early.
  RewardHandlerList OnRewardedAdComplete;

  virtual void InitAds() = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
  virtual void ShowInterstitial() = 0;
  // `rewardCallback` is a fixed copy: it runs once if the video grants its reward.
  virtual void ShowRewarded(const RewardHandlerList& rewardCallback) = 0;
  virtual bool IsRewardedAvailable() = 0;
};

class MediationManager : public IAds {
  INK_COMPONENT(MediationManager, IAds)

 public:
  static MediationManager* Instance() { return instance_.get(); }
  static void ResetInstance() { instance_.Reset(); }

  bool isBannerShowing = false;
  bool useLogging = false;
  // The reward handlers of the rewarded video being shown.
  std::optional<RewardHandlerList> currentRewardCallback;

  void InitAds() override;
  void ShowBanner() override;
  void HideBanner() override;
  void ShowInterstitial() override;
  void ShowRewarded(const RewardHandlerList& rewardCallback) override;
  bool IsRewardedAvailable() override;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  const std::string& serviceKey() const { return ServiceKey; }
  const std::string& interstitialAdUnitId() const { return InterstitialAdUnitId; }
  const std::string& rewardedAdUnitId() const { return RewardedAdUnitId; }
  const std::string& bannerAdUnitId() const { return BannerAdUnitId; }

 protected:
  // Deployment values; empty ones are filled from the settings when the adapter is created.
  std::string ServiceKey;
  std::string InterstitialAdUnitId;
  std::string RewardedAdUnitId;
  std::string BannerAdUnitId;

 private:
  ink::AdMediationService* service() const;
  void Note(std::string_view text) const;
  void Register();  // hands the handlers registered so far to the service
  // Wraps a handler so it does nothing once this adapter is gone.
  template <class... A, class F>
  std::function<void(A...)> Bind(F method);

  void OnServiceInitialized();

  void InitializeInterstitialAds();
  void LoadInterstitial();
  void OnInterstitialLoaded(const std::string& unit);
  void OnInterstitialLoadFailed(const std::string& unit, int code);
  void OnInterstitialDisplayFailed(const std::string& unit, int code);
  void OnInterstitialHidden(const std::string& unit);

  void InitializeRewardedAds();
  void LoadRewardedAd();
  void OnRewardedAdLoaded(const std::string& unit);
  void OnRewardedAdLoadFailed(const std::string& unit, int code);
  void OnRewardedAdDisplayFailed(const std::string& unit, int code);
  void OnRewardedAdDisplayed(const std::string& unit);
  void OnRewardedAdClicked(const std::string& unit);
  void OnRewardedAdHidden(const std::string& unit);
  void OnRewardedAdReceivedReward(const std::string& unit, const std::string& label, int amount);

  void InitializeBannerAds();
  void OnBannerAdLoaded(const std::string& unit);
  void OnBannerAdLoadFailed(const std::string& unit, int code);

  ink::AdCallbacks callbacks_;

  static inline ink::Ref<MediationManager> instance_;
};

}  // namespace inkpaw
