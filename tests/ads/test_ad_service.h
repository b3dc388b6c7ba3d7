/*
 * Sits where the real service would: the adapter's requests arrive through the overridden
 * functions and go into one list in call order, and nothing is loaded or shown as a result.
 * Readiness changes only when a test sets the flags. Answers go the other way, through the stored
 * callback set, which a test can also call directly.
 */
#pragma once
// A scripted ad-mediation service for the ad tests: it records every call as text, lets a test
// say which formats are ready, and fires the callbacks the adapter registered.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/services/ad_service.h"

namespace inkpaw::test {

class TestAdService : public ink::EngineSystem, public ink::AdMediationService {
 public:
  // Callback registration and the banner's background colour leave no entry here.
  std::vector<std::string> calls;  // "LoadRewarded r1", "ShowInterstitial i1", ...
  bool interstitialReady = false;
  bool rewardedReady = false;
  std::string key;
  // The position and colour start at values other than the bottom, transparent banner the adapter
  // asks for, so a test can tell that they were set.
  ink::BannerPosition bannerPosition = ink::BannerPosition::TopCenter;
  ink::Color bannerColor{1, 1, 1, 1};
  ink::AdCallbacks cb;

  // Counts exact matches of the whole text, unit id included.
  int Count(const std::string& call) const {
    return int(std::count(calls.begin(), calls.end(), call));
  }

  void SetCallbacks(ink::AdCallbacks callbacks) override { cb = std::move(callbacks); }
  void SetServiceKey(const std::string& k) override {
    key = k;
    calls.push_back("SetServiceKey");
  }
  void Initialize() override { calls.push_back("Initialize"); }
  bool isInitialized() const override { return initialized_; }

  void LoadInterstitial(const std::string& unit) override {
    calls.push_back("LoadInterstitial " + unit);
  }
  // The unit id is ignored, and a show does not clear the flag.
  bool IsInterstitialReady(const std::string&) const override { return interstitialReady; }
  void ShowInterstitial(const std::string& unit) override {
    calls.push_back("ShowInterstitial " + unit);
  }
  void LoadRewarded(const std::string& unit) override { calls.push_back("LoadRewarded " + unit); }
  bool IsRewardedReady(const std::string&) const override { return rewardedReady; }
  void ShowRewarded(const std::string& unit) override { calls.push_back("ShowRewarded " + unit); }

  void CreateBanner(const std::string& unit, ink::BannerPosition position) override {
    bannerPosition = position;
    calls.push_back("CreateBanner " + unit);
  }
  void SetBannerBackgroundColor(const std::string&, const ink::Color& color) override {
    bannerColor = color;
  }
  void ShowBanner(const std::string& unit) override { calls.push_back("ShowBanner " + unit); }
  void HideBanner(const std::string& unit) override { calls.push_back("HideBanner " + unit); }
  bool isShowingFullScreen() const override { return false; }

  // ---- callbacks, as the service would deliver them ------------------------------------------
  void FireInitialized() {
    // Set before the callback runs, so code inside it already sees the service as initialised.
    initialized_ = true;
    if (cb.initialized) cb.initialized();
  }

 private:
  bool initialized_ = false;
};

}  // namespace inkpaw::test
