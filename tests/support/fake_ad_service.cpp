/*
 * Keeps one ready flag per ad format and one full-screen flag shared by both, so a unit id goes
 * into the log but does not change an answer. Requests append text to calls_; the const questions
 * append to queries_. A show turns a ready flag into the full-screen one, and a hidden event
 * clears that again. Fire methods that touch a flag do so before they run the matching handler
 * from callbacks_, so a test registers its handlers before it fires anything.
 */
#include "tests/support/fake_ad_service.h"

#include <algorithm>

namespace ink::test {
namespace {

// Runs a handler when one is registered; a copy, so the handler may replace the set it is in.
template <class F, class... A>
void Run(F handler, const A&... args) {
  if (handler) handler(args...);
}

}  // namespace

void FakeAdService::SetCallbacks(AdCallbacks callbacks) {
  Record("SetCallbacks");
  // Swaps the whole set: a handler left empty in the new one is gone, not kept from the old one.
  callbacks_ = std::move(callbacks);
}

void FakeAdService::SetServiceKey(const std::string& key) {
  Record("SetServiceKey:" + key);
  key_ = key;
}

void FakeAdService::Initialize() {
  Record("Initialize");
}

bool FakeAdService::isInitialized() const {
  // Logged apart from the requests, so extra polling does not upset a test that compares calls()
  // exactly.
  Ask("isInitialized");
  return initialized_;
}

void FakeAdService::LoadInterstitial(const std::string& unit) {
  Record("LoadInterstitial:" + unit);
}

bool FakeAdService::IsInterstitialReady(const std::string& unit) const {
  Ask("IsInterstitialReady:" + unit);
  return interstitialReady_;
}

void FakeAdService::ShowInterstitial(const std::string& unit) {
  Record("ShowInterstitial:" + unit);
  // Recorded above even when refused, so a log entry alone does not prove that an ad came up. A
  // rewarded video on screen also blocks this, and the interstitial then stays ready.
  if (!interstitialReady_ || showingFullScreen_) return;
  interstitialReady_ = false;
  showingFullScreen_ = true;
}

void FakeAdService::LoadRewarded(const std::string& unit) {
  Record("LoadRewarded:" + unit);
}

bool FakeAdService::IsRewardedReady(const std::string& unit) const {
  Ask("IsRewardedReady:" + unit);
  return rewardedReady_;
}

void FakeAdService::ShowRewarded(const std::string& unit) {
  Record("ShowRewarded:" + unit);
  if (!rewardedReady_ || showingFullScreen_) return;
  rewardedReady_ = false;
  showingFullScreen_ = true;
}

void FakeAdService::CreateBanner(const std::string& unit, BannerPosition position) {
  Record("CreateBanner:" + unit +
         (position == BannerPosition::BottomCenter ? ":BottomCenter" : ":TopCenter"));
  bannerCreated_ = true;
  bannerUnit_ = unit;
  bannerPosition_ = position;
}

void FakeAdService::SetBannerBackgroundColor(const std::string& unit, const Color& color) {
  Record("SetBannerBackgroundColor:" + unit);
  bannerColor_ = color;
}

void FakeAdService::ShowBanner(const std::string& unit) {
  Record("ShowBanner:" + unit);
  bannerShown_ = true;
}

void FakeAdService::HideBanner(const std::string& unit) {
  Record("HideBanner:" + unit);
  bannerShown_ = false;
}

bool FakeAdService::isShowingFullScreen() const {
  Ask("isShowingFullScreen");
  return showingFullScreen_;
}

bool FakeAdService::Called(std::string_view call) const {
  return CallCount(call) > 0;
}

int FakeAdService::CallCount(std::string_view call) const {
  // Matches whole entries, not prefixes: "ShowRewarded" counts 0 where the log holds
  // "ShowRewarded:unitR".
  return int(std::count(calls_.begin(), calls_.end(), call));
}

void FakeAdService::FireInitialized() {
  initialized_ = true;
  Run(callbacks_.initialized);
}

void FakeAdService::FireInterstitialLoaded(const std::string& unit) {
  interstitialReady_ = true;
  Run(callbacks_.interstitialLoaded, unit);
}

void FakeAdService::FireInterstitialLoadFailed(const std::string& unit, int code) {
  // Leaves interstitialReady_ alone, so an ad loaded earlier stays ready.
  Run(callbacks_.interstitialLoadFailed, unit, code);
}

void FakeAdService::FireInterstitialDisplayFailed(const std::string& unit, int code) {
  Run(callbacks_.interstitialDisplayFailed, unit, code);
}

void FakeAdService::FireInterstitialHidden(const std::string& unit) {
  // Cleared before the handler runs, so a handler may show the next ready ad at once; with the
  // flag still set that show would be refused.
  showingFullScreen_ = false;
  Run(callbacks_.interstitialHidden, unit);
}

void FakeAdService::FireRewardedLoaded(const std::string& unit) {
  rewardedReady_ = true;
  Run(callbacks_.rewardedLoaded, unit);
}

void FakeAdService::FireRewardedLoadFailed(const std::string& unit, int code) {
  Run(callbacks_.rewardedLoadFailed, unit, code);
}

void FakeAdService::FireRewardedDisplayFailed(const std::string& unit, int code) {
  Run(callbacks_.rewardedDisplayFailed, unit, code);
}

void FakeAdService::FireRewardedDisplayed(const std::string& unit) {
  Run(callbacks_.rewardedDisplayed, unit);
}

void FakeAdService::FireRewardedClicked(const std::string& unit) {
  Run(callbacks_.rewardedClicked, unit);
}

void FakeAdService::FireRewardedHidden(const std::string& unit) {
  showingFullScreen_ = false;
  Run(callbacks_.rewardedHidden, unit);
}

void FakeAdService::FireRewardReceived(const std::string& unit, const std::string& label,
                                       int amount) {
  // A reward does not end the show; the full-screen flag stays set until FireRewardedHidden.
  Run(callbacks_.rewardReceived, unit, label, amount);
}

void FakeAdService::FireBannerLoaded(const std::string& unit) {
  Run(callbacks_.bannerLoaded, unit);
}

void FakeAdService::FireBannerLoadFailed(const std::string& unit, int code) {
  Run(callbacks_.bannerLoadFailed, unit, code);
}

}  // namespace ink::test
