#pragma once
// What the local ad network puts on screen: a bottom (or top) banner and the full-screen
// interstitial / rewarded card, as widgets under a UIRoot of its own that draws above every game
// root and survives scene changes. The network tells it each frame what should be seen; the view
// builds its objects the first time something is shown and again if they were destroyed. Its
// words are Russian on a Russian device (Device::IsRussian), English on every other.
//
// Objects (paths below the root, for input scripts):
//   "Ad Banner"                    the 640 x 100 banner bar (takes presses)
//   "Ad Banner Background"         the full-width strip in the banner's background colour
//   "Ad Overlay"                   the dark full-screen panel (swallows every press)
//   "Ad Overlay/Card"              the card; a tap on it is an ad click
//   "Ad Overlay/Card/Title"        "Advertisement" or "Rewarded video" ("Реклама", "Видео за
//                                  награду")
//   "Ad Overlay/Card/Countdown"    the seconds left, then "Reward granted" on a rewarded video
//   "Ad Overlay/Card/Progress"     the progress bar track; "Progress/Fill" its fill
//   "Ad Overlay/Card/Close"        the close button

#include <functional>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/services/ad_service.h"

namespace ink {

class Label;
class UISprite;

enum class AdFormat { Interstitial, Rewarded, Banner };
// "interstitial", "rewarded", "banner".
const char* AdFormatName(AdFormat format);

struct BannerLook {
  bool visible = false;
  BannerPosition position = BannerPosition::BottomCenter;
  Color background{0, 0, 0, 0};
};

struct FullScreenLook {
  bool active = false;
  AdFormat format = AdFormat::Interstitial;
  float secondsLeft = 0;
  float progress = 0;     // 0..1 of the countdown
  bool closable = false;  // the close button is there
  bool granted = false;   // a rewarded video has given its reward
};

class LocalAdView {
 public:
  static constexpr const char* kRootName = "Ad Network";
  static constexpr int kRootDepth = 1000000;  // above every game root
  static constexpr float kBannerWidth = 640;
  static constexpr float kBannerHeight = 100;
  static constexpr Color kBannerColor{0.96f, 0.96f, 1.0f, 1};

  // `onClose` runs when the close button is clicked, `onClick` when the card is.
  LocalAdView(Engine& engine, std::function<void()> onClose, std::function<void()> onClick);
  ~LocalAdView();
  LocalAdView(const LocalAdView&) = delete;
  LocalAdView& operator=(const LocalAdView&) = delete;

  // Main thread only.
  void Sync(const BannerLook& banner, const FullScreenLook& fullScreen);

  GameObject* root() const { return root_.get(); }

 private:
  bool Ensure();
  void BuildBanner(GameObject& root);
  void BuildOverlay(GameObject& root);
  void BuildCard(GameObject& overlay);
  void SyncBanner(const BannerLook& look);
  void SyncFullScreen(const FullScreenLook& look);

  Engine& engine_;
  std::function<void()> onClose_, onClick_;
  Ref<GameObject> root_, bannerBack_, banner_, overlay_, close_;
  Ref<UISprite> bannerBackSprite_, fill_, picture_;
  Ref<Label> title_, countdown_;
  bool russian_ = false;  // the device's language when the objects were built
  bool warnedNoUI_ = false;
};

}  // namespace ink
