#pragma once
// How the screens follow the state of the rewarded videos the coin broker asks for.
//
// - RewardedAdsChecker polls (on real time) whether a rewarded video is ready; while none is, it
//   hides its objects, switches its buttons off and shows a buffering indicator. A confirmed video
//   request (RewardedVideoController::OnRewardDialogYes) switches it to buffering at once.
// - NX_NullAds answers a request made while no video is ready: the `no` sound, a short
//   vibration and the no-video window NXwin_NullAds, which fades in and closes by itself after
//   the next finished rewarded video.

#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"

namespace ink {
class Button;
class TweenAlpha;
}  // namespace ink

namespace inkpaw {

class AdsManager;
class SimpleObjectLoader;

class RewardedAdsChecker : public ink::Component {
  INK_COMPONENT(RewardedAdsChecker, ink::Component)

 public:
  ink::Ref<ink::GameObject> bufferingIcon;                  // shown while no video is ready
  std::vector<ink::Ref<ink::GameObject>> objectsToDisable;  // hidden while no video is ready
  // The buttons' hit areas: their press handling is switched off while no video is ready.
  std::vector<ink::Ref<ink::Button>> collidersToDisable;
  float checkRepeatTime = 2;  // real seconds between two checks

  void EnableBuffering();
  void DisableBuffering();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void CheckAds();
  void UpdateTimer();
  void ObjectsSetActive(bool flag);

  float timer = 0;
  ink::Subscription dialogYes_;
};

class NXwin_NullAds;

class NX_NullAds : public ink::Component {
  INK_COMPONENT(NX_NullAds, ink::Component)

 public:
  ink::Ref<SimpleObjectLoader> windowNullAds_loader;
  ink::Ref<NXwin_NullAds> windowNullAds;  // created by the loader on first use

  // The broker's OnTryShowRewardedADSWhenIsNowLoaded.
  void TapOnRewardedAdsWhenNotLoaded();
  void OpenWindow();

  void OnEnable() override;
  void OnDisable() override;

 private:
  ink::Subscription notLoaded_;
};

// The no-video window. While enabled it waits in AdsManager::OnRewardedVideoShown_Lock, so it
// closes after the next finished rewarded video, rewarded or closed early.
class NXwin_NullAds : public ink::Component {
  INK_COMPONENT(NXwin_NullAds, ink::Component)

 public:
  static constexpr std::string_view kCloseHandler = "CloseWindow";

  ink::Ref<ink::TweenAlpha> tweenAlpha;  // fades the window in

  void OpenWindow();
  void CloseWindow();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace inkpaw
