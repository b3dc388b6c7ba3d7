#pragma once
// FakeAdService: the tests' ad-mediation service. It draws nothing and keeps no time: it records
// every request, answers readiness as the test sets it, and runs a callback only when the test
// fires it (at once, on the calling thread).
//
// Recorded requests (calls()), in order: "SetCallbacks", "SetServiceKey:<key>", "Initialize",
// "LoadInterstitial:<unit>", "ShowInterstitial:<unit>", "LoadRewarded:<unit>",
// "ShowRewarded:<unit>", "CreateBanner:<unit>:BottomCenter", "SetBannerBackgroundColor:<unit>",
// "ShowBanner:<unit>", "HideBanner:<unit>". Questions (queries()): "isInitialized",
// "IsInterstitialReady:<unit>", "IsRewardedReady:<unit>", "isShowingFullScreen".
//
// Like a real service, a show of a ready ad uses it up (the format is no longer ready) and puts
// it on screen (isShowingFullScreen) until its hidden callback is fired; a show of an ad that is
// not ready changes nothing (fire the display-failed callback to answer it).

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/services/ad_service.h"

namespace ink::test {

class FakeAdService : public EngineSystem, public AdMediationService {
 public:
  void SetCallbacks(AdCallbacks callbacks) override;
  void SetServiceKey(const std::string& key) override;
  void Initialize() override;
  bool isInitialized() const override;

  void LoadInterstitial(const std::string& unit) override;
  bool IsInterstitialReady(const std::string& unit) const override;
  void ShowInterstitial(const std::string& unit) override;

  void LoadRewarded(const std::string& unit) override;
  bool IsRewardedReady(const std::string& unit) const override;
  void ShowRewarded(const std::string& unit) override;

  void CreateBanner(const std::string& unit, BannerPosition position) override;
  void SetBannerBackgroundColor(const std::string& unit, const Color& color) override;
  void ShowBanner(const std::string& unit) override;
  void HideBanner(const std::string& unit) override;

  bool isShowingFullScreen() const override;

  // ---- what was asked --------------------------------------------------------------------
  const std::vector<std::string>& calls() const { return calls_; }
  const std::vector<std::string>& queries() const { return queries_; }
  bool Called(std::string_view call) const;
  int CallCount(std::string_view call) const;
  void ClearCalls() { calls_.clear(), queries_.clear(); }
  const std::string& serviceKey() const { return key_; }
  const AdCallbacks& callbacks() const { return callbacks_; }
  bool bannerCreated() const { return bannerCreated_; }
  bool bannerShown() const { return bannerShown_; }
  const std::string& bannerUnit() const { return bannerUnit_; }
  BannerPosition bannerPosition() const { return bannerPosition_; }
  const Color& bannerColor() const { return bannerColor_; }

  // ---- what it answers -------------------------------------------------------------------
  void SetInterstitialReady(bool ready) { interstitialReady_ = ready; }
  void SetRewardedReady(bool ready) { rewardedReady_ = ready; }
  void SetShowingFullScreen(bool showing) { showingFullScreen_ = showing; }

  // ---- callbacks, fired now --------------------------------------------------------------
  void FireInitialized();                                // also makes isInitialized() true
  void FireInterstitialLoaded(const std::string& unit);  // also makes interstitials ready
  void FireInterstitialLoadFailed(const std::string& unit, int code = ad_errors::kNoFill);
  void FireInterstitialDisplayFailed(const std::string& unit, int code = ad_errors::kAdNotReady);
  void FireInterstitialHidden(const std::string& unit);  // also ends the full-screen show
  void FireRewardedLoaded(const std::string& unit);      // also makes rewarded videos ready
  void FireRewardedLoadFailed(const std::string& unit, int code = ad_errors::kNoFill);
  void FireRewardedDisplayFailed(const std::string& unit, int code = ad_errors::kAdNotReady);
  void FireRewardedDisplayed(const std::string& unit);
  void FireRewardedClicked(const std::string& unit);
  void FireRewardedHidden(const std::string& unit);  // also ends the full-screen show
  void FireRewardReceived(const std::string& unit, const std::string& label = "coins",
                          int amount = 1);
  void FireBannerLoaded(const std::string& unit);
  void FireBannerLoadFailed(const std::string& unit, int code = ad_errors::kNoFill);

 private:
  void Record(std::string call) { calls_.push_back(std::move(call)); }
  void Ask(std::string query) const { queries_.push_back(std::move(query)); }

  AdCallbacks callbacks_;
  std::vector<std::string> calls_;
  mutable std::vector<std::string> queries_;
  std::string key_;
  bool initialized_ = false;
  bool interstitialReady_ = false;
  bool rewardedReady_ = false;
  bool showingFullScreen_ = false;
  bool bannerCreated_ = false;
  bool bannerShown_ = false;
  std::string bannerUnit_;
  BannerPosition bannerPosition_ = BannerPosition::BottomCenter;
  Color bannerColor_{0, 0, 0, 1};
};

}  // namespace ink::test
