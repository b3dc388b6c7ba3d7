#pragma once
// Shared by the tests of the coin broker, the ad availability components and the reward fly-in:
// the game test world (tests/game/game_fixture.h) with every economy and ad static reset, a
// scripted rewarded-video adapter behind the real ad facade, and helpers that build components
// with their scene fields set before they wake.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ads/ads_manager.h"
#include "ads/disable_ads.h"
#include "ads/mediation_manager.h"
#include "economy/ad_availability.h"
#include "economy/lock_item.h"
#include "economy/rewarded_video_controller.h"
#include "economy/time_based_item.h"
#include "platform/data/assets.h"
#include "shell/settings.h"
#include "tests/game/game_fixture.h"

namespace inkpaw::test {

// A rewarded-video adapter the test drives: it is ready when told, keeps the reward list of the
// video it shows, and finishes that video when told (rewarded or closed early).
class ScriptedRewardedAds : public IAds {
 public:
  bool ready = false;
  int shows = 0;
  std::optional<RewardHandlerList> showing;

  void InitAds() override { AdsManager::InitAds(*this); }
  void ShowBanner() override {}
  void HideBanner() override {}
  void ShowInterstitial() override {}
  void ShowRewarded(const RewardHandlerList& rewardCallback) override {
    if (!ready) return;
    ready = false;
    ++shows;
    showing = rewardCallback.Snapshot();
  }
  bool IsRewardedAvailable() override { return ready; }

  // Ends the video on screen: the reward first when earned, then the completion handlers.
  void Finish(bool rewarded) {
    if (!showing) return;
    RewardHandlerList reward = std::move(*showing);
    showing.reset();
    if (rewarded) reward.Invoke();
    OnRewardedAdComplete.Invoke();
  }
};

// A lock item that counts its unlocks.
class CountingLockItem : public LockItem {
 public:
  int unlocks = 0;
  void Unlock() override {
    ++unlocks;
    LockItem::Unlock();
  }
};

// A time-based item that counts its rewards.
class CountingTimeBasedItem : public TimeBasedItem {
 public:
  int rewards = 0;
  void OnVideoShown() override { ++rewards; }
};

inline void ResetEconomyStatics() {
  RewardedVideoController::ResetStatics();
  AdsManager::ResetStatics();
  MediationManager::ResetInstance();
  DisableAds_Main::ResetStatics();
  GameSettings::ResetStatics();
}

class EconomyTest : public GameTest {
 protected:
  void SetUp() override {
    ResetEconomyStatics();
    GameTest::SetUp();
  }
  void TearDown() override {
    GameTest::TearDown();
    ResetEconomyStatics();
  }

  // A component whose fields `setup` sets before it wakes, as scene data would, on a new root
  // object (or under `parent`).
  template <class T, class Setup>
  T& Make(const std::string& name, Setup&& setup, ink::GameObject* parent = nullptr) {
    ink::GameObject& o = engine->CreateStaged(name);
    T& c = o.AddComponent<T>();
    setup(c);
    o.SetParent(parent, false);
    return c;
  }
  template <class T>
  T& Make(const std::string& name, ink::GameObject* parent = nullptr) {
    return Make<T>(
        name, [](T&) {}, parent);
  }

  // The ad facade with the scripted adapter, initialised.
  ScriptedRewardedAds& StartAds(bool useRewardBasedVideo = true) {
    facade = &Make<AdsManager>("Ads",
                               [&](AdsManager& a) { a.useRewardBasedVideo = useRewardBasedVideo; });
    videos = &engine->CreateObject("Video Adapter").AddComponent<ScriptedRewardedAds>();
    videos->InitAds();
    return *videos;
  }

  RewardedVideoController& MakeController(int startCurrency = 0) {
    return Make<RewardedVideoController>(
        "Rewarded Video Controller",
        [&](RewardedVideoController& c) { c.currency = startCurrency; });
  }

  // A short silent clip, so sources have something to play.
  static std::shared_ptr<const ink::AudioClip> Clip(const std::string& name) {
    auto clip = std::make_shared<ink::AudioClip>();
    clip->name = name;
    clip->channels = 1;
    clip->frequency = 22050;
    clip->samples = 2205;
    clip->data.assign(2205, 0.0f);
    return clip;
  }

  AdsManager* facade = nullptr;
  ScriptedRewardedAds* videos = nullptr;
};

}  // namespace inkpaw::test
