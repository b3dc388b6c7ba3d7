#pragma once
// LocalAdNetwork: the embedded ad-mediation service. It works like a network ad service with no
// network behind it: it starts after a latency, loads ads per ad unit with a latency and a fill
// rate, shows interstitials and rewarded videos as full-screen overlays with a countdown and a
// close button, and draws a banner at the bottom centre (see local_ad_view.h for the widgets).
//
// Adding it: after the UI (engine.GetSystem<AdMediationService>() finds it):
//   engine.AddSystem<Input>(); ... engine.AddSystem<UISystem>(engine);
//   engine.AddSystem<LocalAdNetwork>(engine);
// Placed after the UISystem, a tap on an overlay's button is answered in the same frame.
//
// Threads: every request may come from any thread; the state it changes is guarded by one
// mutex, and what the request has to say (callbacks, log lines, trace records) waits in a queue
// that BeginFrame empties on the main thread. Callbacks are never run from inside a request.
//
// Time: latencies and countdowns count the engine's real (unscaled) frame time in BeginFrame, so
// a headless run with a fixed step is the same frame for frame. The fill draws come from the
// network's own generator seeded by `ads.seed`.
//
// Ad units: the network serves ad-unit ids of 16 hexadecimal digits; any other id fails with
// ad_errors::kInvalidAdUnit. A shown ad is used up: it must be loaded again.
//
// Settings (assets/settings.json, all optional):
//   ads.initLatency 0.5        seconds from Initialize to the initialised callback
//   ads.loadLatency 1.0        seconds from a load to its loaded / failed callback
//   ads.fillRate 1.0           chance (0..1) that a load fills
//   ads.seed 7                 seed of the fill draws
//   ads.interstitialSeconds 3  countdown before an interstitial can be closed
//   ads.rewardedSeconds 5      countdown before a rewarded video grants its reward
//   ads.rewardedAutoClose 0    seconds after the reward before the video closes by itself (0 off)
//   ads.bannerRetry 5          seconds after a failed banner load before it loads again
//
// Trace: records of kind "ad", e.g. {"event":"loaded","format":"rewarded","unit":"..."}; events
// initialized, initFailed, load, loaded, loadFailed, displayed, displayFailed, clicked, reward,
// hidden, bannerShown, bannerHidden. The service key never appears in the log or the trace.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/ad_service.h"
#include "platform/services/local_ad_view.h"

namespace ink {

class Settings;

struct LocalAdConfig {
  double initLatency = 0.5;
  double loadLatency = 1.0;
  double fillRate = 1.0;
  uint32_t seed = 7;
  double interstitialSeconds = 3;
  double rewardedSeconds = 5;
  double rewardedAutoClose = 0;
  double bannerRetry = 5;

  // The "ads.*" settings; a value of the wrong type or out of range is reported with a warning
  // naming the key, and the default (or the nearest allowed value) is used.
  static LocalAdConfig FromSettings(const Settings& settings);
};

class LocalAdNetwork : public EngineSystem, public AdMediationService {
 public:
  static constexpr const char* kRewardLabel = "coins";
  static constexpr int kRewardAmount = 1;

  // Reads its settings from the engine's.
  explicit LocalAdNetwork(Engine& engine);
  LocalAdNetwork(Engine& engine, const LocalAdConfig& config);
  ~LocalAdNetwork() override;
  LocalAdNetwork(const LocalAdNetwork&) = delete;
  LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

  void BeginFrame() override;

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

  const LocalAdConfig& config() const { return config_; }
  // Whether the banner is on screen (created, loaded and shown).
  bool isBannerVisible() const;
  // The widgets, once something has been shown (main thread).
  const LocalAdView& view() const { return *view_; }

  // The ad-unit ids the network serves: 16 hexadecimal digits.
  static bool IsKnownUnit(std::string_view unit);
  // A service key is letters, digits and underscores, and not empty.
  static bool IsValidKey(std::string_view key);

 private:
  enum class InitState { Off, Starting, Ready, Failed };
  struct Slot {
    bool loading = false;
    bool ready = false;
    double left = 0;
  };
  struct Banner {
    std::string unit;
    bool created = false;
    BannerPosition position = BannerPosition::BottomCenter;
    Color background{0, 0, 0, 0};
    bool loading = false;
    bool loaded = false;
    bool shown = false;
    bool waitingRetry = false;
    double left = 0;
  };
  struct FullScreen {
    bool active = false;
    AdFormat format = AdFormat::Interstitial;
    std::string unit;
    double total = 0;
    double left = 0;
    bool displayed = false;      // announced
    bool countdownDone = false;  // interstitial closable; rewarded video granted
    double autoCloseLeft = 0;
  };
  // Something to tell on the main thread: a trace record, maybe a log line, maybe a callback.
  struct Note {
    std::string event;
    std::optional<AdFormat> format;
    std::string unit;
    std::optional<int> code;
    LogLevel level = LogLevel::Info;
    std::string line;  // logged when not empty
    std::function<void(const AdCallbacks&)> call;
  };

  // All under the lock.
  void Load(AdFormat format, const std::string& unit);
  void Show(AdFormat format, const std::string& unit);
  bool IsReady(AdFormat format, const std::string& unit) const;
  void Advance(double dt);
  void AdvanceInit(double dt);
  void AdvanceSlots(double dt);
  void AdvanceBanner(double dt);
  void AdvanceFullScreen(double dt);
  void StartBannerLoad();
  void CloseFullScreen();
  bool Fills();
  BannerLook bannerLook() const;
  FullScreenLook fullScreenLook() const;

  void Tell(Note note) { notes_.push_back(std::move(note)); }
  Note Loaded(AdFormat format, const std::string& unit);
  Note LoadFailed(AdFormat format, const std::string& unit, int code);
  Note DisplayFailed(AdFormat format, const std::string& unit, int code);
  Note Hidden(AdFormat format, const std::string& unit);
  // A load failure for an empty or unknown unit, with its error line.
  Note BadUnit(AdFormat format, const std::string& unit, const char* request);

  // From the overlay's buttons (main thread, inside the UI's frame).
  void RequestClose();
  void RequestClick();

  // Main thread, outside the lock.
  void Deliver(std::vector<Note>& notes);
  void TraceNote(const Note& note);

  Engine& engine_;
  const LocalAdConfig config_;
  std::unique_ptr<LocalAdView> view_;

  mutable std::mutex mutex_;
  std::shared_ptr<const AdCallbacks> callbacks_;
  std::string key_;
  InitState init_ = InitState::Off;
  double initLeft_ = 0;
  std::map<std::string, Slot> interstitials_, rewarded_;
  Banner banner_;
  FullScreen full_;
  std::vector<Note> notes_;
  std::mt19937 random_;
};

}  // namespace ink
