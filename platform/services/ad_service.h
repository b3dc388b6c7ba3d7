#pragma once
// The ad-mediation service the game's ad adapter talks to: start with a service key, then per
// ad unit load, ask whether one is ready, show, hide; the service answers through callbacks, which
// always arrive on the main thread inside the frame loop.
//
// Requests may be made from any thread; the answers (callbacks) are delivered on the main thread
// only, never from inside the request itself.
//
// LocalAdNetwork (local_ad_network.h) is the embedded service.

#include <functional>
#include <string>

#include "platform/core/math.h"

namespace ink {

enum class BannerPosition { BottomCenter, TopCenter };

// The error codes failures carry.
namespace ad_errors {
inline constexpr int kNoFill = 204;          // no ad to serve for this request
inline constexpr int kInvalidAdUnit = 400;   // empty or unknown ad-unit id
inline constexpr int kAdNotReady = 404;      // show asked for an ad that is not loaded
inline constexpr int kAlreadyShowing = 409;  // another full-screen ad is up
inline constexpr int kNotInitialized = 503;  // the service has not finished starting
}  // namespace ad_errors

// The handlers the adapter registers. Each gets the ad-unit id; failures carry an error code.
struct AdCallbacks {
  std::function<void()> initialized;

  std::function<void(const std::string& unit)> interstitialLoaded;
  std::function<void(const std::string& unit, int code)> interstitialLoadFailed;
  std::function<void(const std::string& unit, int code)> interstitialDisplayFailed;
  std::function<void(const std::string& unit)> interstitialHidden;

  std::function<void(const std::string& unit)> rewardedLoaded;
  std::function<void(const std::string& unit, int code)> rewardedLoadFailed;
  std::function<void(const std::string& unit, int code)> rewardedDisplayFailed;
  std::function<void(const std::string& unit)> rewardedDisplayed;
  std::function<void(const std::string& unit)> rewardedClicked;
  std::function<void(const std::string& unit)> rewardedHidden;
  std::function<void(const std::string& unit, const std::string& label, int amount)> rewardReceived;

  std::function<void(const std::string& unit)> bannerLoaded;
  std::function<void(const std::string& unit, int code)> bannerLoadFailed;
};

class AdMediationService {
 public:
  virtual ~AdMediationService() = default;

  // Handlers replace the earlier set as a whole.
  virtual void SetCallbacks(AdCallbacks callbacks) = 0;
  virtual void SetServiceKey(const std::string& key) = 0;
  virtual void Initialize() = 0;
  virtual bool isInitialized() const = 0;

  virtual void LoadInterstitial(const std::string& unit) = 0;
  virtual bool IsInterstitialReady(const std::string& unit) const = 0;
  virtual void ShowInterstitial(const std::string& unit) = 0;

  virtual void LoadRewarded(const std::string& unit) = 0;
  virtual bool IsRewardedReady(const std::string& unit) const = 0;
  virtual void ShowRewarded(const std::string& unit) = 0;

  // The banner loads (and reloads) by itself once created.
  virtual void CreateBanner(const std::string& unit, BannerPosition position) = 0;
  virtual void SetBannerBackgroundColor(const std::string& unit, const Color& color) = 0;
  virtual void ShowBanner(const std::string& unit) = 0;
  virtual void HideBanner(const std::string& unit) = 0;

  // Whether a full-screen ad covers the game right now.
  virtual bool isShowingFullScreen() const = 0;
};

}  // namespace ink
