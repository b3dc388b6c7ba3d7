#pragma once
// The ad formats the build uses. DisableAds_Main holds the build's ad-format flags copied from the
// ad facade; it survives scene changes. DisableAds (and TZ_DisableAds) swap scene objects when
// rewarded videos are off.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"

namespace inkpaw {

class AdsManager;

class DisableAds_Main : public ink::Component {
  INK_COMPONENT(DisableAds_Main, ink::Component)

 public:
  static DisableAds_Main* Instance() { return instance_.get(); }
  static void ResetStatics() { instance_.Reset(); }

  ink::Ref<AdsManager> adsManager;  // the facade whose flags are copied
  bool isBanner = false;            // banner in use; nothing in the game reads it
  bool isInt = false;               // interstitials in use; nothing in the game reads it
  bool isVideo = false;             // rewarded videos in use

  // Copies the facade's flags (keeps the scene values without a facade).
  void Init();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  bool duplicate_ = false;  // a second copy, destroying itself

  static ink::Ref<DisableAds_Main> instance_;
};

class DisableAds : public ink::Component {
  INK_COMPONENT(DisableAds, ink::Component)

 public:
  ink::Ref<DisableAds_Main> main;  // looked up on the first frame
  bool isApplyOnStart = true;
  std::vector<ink::Ref<ink::GameObject>> activateObjects;    // shown when videos are off
  std::vector<ink::Ref<ink::GameObject>> deActivateObjects;  // hidden when videos are off

  virtual void Apply();
  void SetActiveObjects(const std::vector<ink::Ref<ink::GameObject>>& objects, bool _isActive);

  void Start() override;
};

class TZ_DisableAds : public DisableAds {
  INK_COMPONENT(TZ_DisableAds, DisableAds)

 public:
  void Apply() override;
};

}  // namespace inkpaw
