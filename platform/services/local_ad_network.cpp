/*
 * Plays an ad service inside the program: loads, banners and full-screen ads are answered by
 * timers and a seeded random draw. A request takes the lock, changes the state and leaves a note
 * of what happened; handlers run later. BeginFrame advances the timers under the lock, takes the
 * notes and a snapshot of the looks, then updates the view and delivers the notes with the lock
 * released, as log lines, trace entries and callbacks. State helpers such as Load, Show and
 * Advance expect the lock to be held. Initialize has to succeed, which takes a valid key, before
 * anything loads.
 */
#include "platform/services/local_ad_network.h"

#include <algorithm>
#include <cctype>

#include "platform/data/engine_data.h"
#include "platform/data/settings.h"

namespace ink {
namespace {

// Timers end when they are this close to zero, so a fixed step that does not divide a latency
// exactly still ends on the frame where the time is up.
constexpr double kTimeEpsilon = 1e-6;

// A missing setting gives the default silently, a value of another type gives it with a warning,
// and a number outside the range is moved to the nearest end: ads.fillRate 1.5 becomes 1.
double ReadNumber(const Settings& settings, const char* key, double def, double min, double max) {
  const auto* value = settings.Find(key);
  if (!value) return def;
  if (!value->is_number()) {
    Log::Warning(std::string("Local ad network: setting ") + key + " is not a number; using " +
                 std::to_string(def));
    return def;
  }
  const double v = value->get<double>();
  if (v < min || v > max) {
    const double kept = std::clamp(v, min, max);
    Log::Warning(std::string("Local ad network: setting ") + key + " is " + std::to_string(v) +
                 ", outside " + std::to_string(min) + ".." + std::to_string(max) + "; using " +
                 std::to_string(kept));
    return kept;
  }
  return v;
}

std::string UnitProblem(AdFormat format, const std::string& unit, const char* request) {
  const std::string what = std::string(AdFormatName(format)) + " ad-unit id";
  const std::string start = std::string("Local ad network: ") + request + " with ";
  const std::string rule = " (ids are 16 hexadecimal digits)";
  if (unit.empty()) return start + "an empty " + what + rule;
  return start + "an unknown " + what + " \"" + unit + "\"" + rule;
}

}  // namespace

LocalAdConfig LocalAdConfig::FromSettings(const Settings& s) {
  constexpr double kLong = 3600;
  LocalAdConfig c;
  c.initLatency = ReadNumber(s, "ads.initLatency", c.initLatency, 0, kLong);
  c.loadLatency = ReadNumber(s, "ads.loadLatency", c.loadLatency, 0, kLong);
  c.fillRate = ReadNumber(s, "ads.fillRate", c.fillRate, 0, 1);
  c.seed = uint32_t(ReadNumber(s, "ads.seed", c.seed, 0, 4294967295.0));
  c.interstitialSeconds = ReadNumber(s, "ads.interstitialSeconds", c.interstitialSeconds, 0, kLong);
  c.rewardedSeconds = ReadNumber(s, "ads.rewardedSeconds", c.rewardedSeconds, 0, kLong);
  c.rewardedAutoClose = ReadNumber(s, "ads.rewardedAutoClose", c.rewardedAutoClose, 0, kLong);
  c.bannerRetry = ReadNumber(s, "ads.bannerRetry", c.bannerRetry, 0, kLong);
  return c;
}

LocalAdNetwork::LocalAdNetwork(Engine& engine)
    : LocalAdNetwork(engine, LocalAdConfig::FromSettings(SettingsOf(engine))) {}

// The view's close and click callbacks come back into RequestClose and RequestClick, which take
// the lock themselves. The handler set starts as an empty object, not null, so Deliver can
// dereference it before SetCallbacks is called.
LocalAdNetwork::LocalAdNetwork(Engine& engine, const LocalAdConfig& config)
    : engine_(engine),
      config_(config),
      view_(std::make_unique<LocalAdView>(
          engine, [this] { RequestClose(); }, [this] { RequestClick(); })),
      callbacks_(std::make_shared<AdCallbacks>()),
      random_(config.seed) {}

LocalAdNetwork::~LocalAdNetwork() = default;

// Checks the form only: any 16 hexadecimal digits pass, in either case of letter. The cast matters
// because isxdigit is undefined for negative char values.
bool LocalAdNetwork::IsKnownUnit(std::string_view unit) {
  return unit.size() == 16 && std::all_of(unit.begin(), unit.end(),
                                          [](char c) { return std::isxdigit((unsigned char)c); });
}

bool LocalAdNetwork::IsValidKey(std::string_view key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return std::isalnum((unsigned char)c) || c == '_';
  });
}

// ---- requests (any thread) ---------------------------------------------------------------

void LocalAdNetwork::SetCallbacks(AdCallbacks callbacks) {
  // The set is replaced as a whole, not edited, so a handler being called through the old pointer
  // keeps its set alive.
  std::lock_guard lock(mutex_);
  callbacks_ = std::make_shared<const AdCallbacks>(std::move(callbacks));
}

void LocalAdNetwork::SetServiceKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  key_ = key;
}

void LocalAdNetwork::Initialize() {
  std::lock_guard lock(mutex_);
  // Calls while starting or ready change nothing, but after a failure a new call checks the key
  // again, so setting a valid key and calling again works.
  if (init_ == InitState::Starting || init_ == InitState::Ready) return;
  if (!IsValidKey(key_)) {
    init_ = InitState::Failed;
    Note n{"initFailed"};
    n.level = LogLevel::Error;
    n.line = key_.empty() ? "Local ad network: no service key is set, so ads stay off"
                          : "Local ad network: the service key (" + std::to_string(key_.size()) +
                                " characters) holds characters other than letters, digits and "
                                "underscores, so ads stay off";
    Tell(std::move(n));
    return;
  }
  init_ = InitState::Starting;
  initLeft_ = config_.initLatency;
}

bool LocalAdNetwork::isInitialized() const {
  std::lock_guard lock(mutex_);
  return init_ == InitState::Ready;
}

void LocalAdNetwork::LoadInterstitial(const std::string& unit) {
  std::lock_guard lock(mutex_);
  Load(AdFormat::Interstitial, unit);
}

bool LocalAdNetwork::IsInterstitialReady(const std::string& unit) const {
  std::lock_guard lock(mutex_);
  return IsReady(AdFormat::Interstitial, unit);
}

void LocalAdNetwork::ShowInterstitial(const std::string& unit) {
  std::lock_guard lock(mutex_);
  Show(AdFormat::Interstitial, unit);
}

void LocalAdNetwork::LoadRewarded(const std::string& unit) {
  std::lock_guard lock(mutex_);
  Load(AdFormat::Rewarded, unit);
}

bool LocalAdNetwork::IsRewardedReady(const std::string& unit) const {
  std::lock_guard lock(mutex_);
  return IsReady(AdFormat::Rewarded, unit);
}

void LocalAdNetwork::ShowRewarded(const std::string& unit) {
  std::lock_guard lock(mutex_);
  Show(AdFormat::Rewarded, unit);
}

void LocalAdNetwork::CreateBanner(const std::string& unit, BannerPosition position) {
  std::lock_guard lock(mutex_);
  if (!IsKnownUnit(unit)) {
    Tell(BadUnit(AdFormat::Banner, unit, "CreateBanner"));
    return;
  }
  // The same unit again only moves the banner; its load, colour and shown state stay.
  if (banner_.created && banner_.unit == unit) {
    banner_.position = position;
    return;
  }
  const bool shown = banner_.created && banner_.shown;  // a new unit takes the old one's place
  banner_ = Banner{};
  banner_.unit = unit;
  banner_.created = true;
  banner_.position = position;
  banner_.shown = shown;
  // Before Ready nothing is started here; AdvanceInit begins the load once the service is up.
  if (init_ == InitState::Ready) StartBannerLoad();
}

void LocalAdNetwork::SetBannerBackgroundColor(const std::string& unit, const Color& color) {
  std::lock_guard lock(mutex_);
  if (!banner_.created || banner_.unit != unit) {
    Tell({"bannerColorIgnored", AdFormat::Banner, unit, std::nullopt, LogLevel::Warning,
          "Local ad network: SetBannerBackgroundColor for \"" + unit +
              "\", which is not a created banner"});
    return;
  }
  banner_.background = color;
}

void LocalAdNetwork::ShowBanner(const std::string& unit) {
  std::lock_guard lock(mutex_);
  if (!banner_.created || banner_.unit != unit) {
    Tell({"bannerShowIgnored", AdFormat::Banner, unit, std::nullopt, LogLevel::Warning,
          "Local ad network: ShowBanner for \"" + unit + "\", which is not a created banner"});
    return;
  }
  // The note is sent only on a change. Showing is allowed before the load ends; bannerLook keeps
  // the banner invisible until it is loaded.
  if (!banner_.shown) Tell({"bannerShown", AdFormat::Banner, unit});
  banner_.shown = true;
}

void LocalAdNetwork::HideBanner(const std::string& unit) {
  std::lock_guard lock(mutex_);
  if (!banner_.created || banner_.unit != unit) return;  // nothing of it is on screen
  if (banner_.shown) Tell({"bannerHidden", AdFormat::Banner, unit});
  banner_.shown = false;
}

bool LocalAdNetwork::isShowingFullScreen() const {
  std::lock_guard lock(mutex_);
  return full_.active;
}

bool LocalAdNetwork::isBannerVisible() const {
  std::lock_guard lock(mutex_);
  return bannerLook().visible;
}

void LocalAdNetwork::RequestClose() {
  std::lock_guard lock(mutex_);
  if (!full_.active) return;
  // An interstitial cannot be closed during its countdown. A rewarded ad can, and then gives no
  // reward, because the reward note is made only when the countdown ends.
  if (full_.format == AdFormat::Interstitial && !full_.countdownDone) return;
  CloseFullScreen();
}

void LocalAdNetwork::RequestClick() {
  std::lock_guard lock(mutex_);
  if (!full_.active) return;
  // Only a rewarded click reaches a handler; an interstitial click is left to the trace.
  Note n{"clicked", full_.format, full_.unit};
  if (full_.format == AdFormat::Rewarded)
    n.call = [unit = full_.unit](const AdCallbacks& c) {
      if (c.rewardedClicked) c.rewardedClicked(unit);
    };
  Tell(std::move(n));
}

// ---- the state (under the lock) ----------------------------------------------------------

LocalAdNetwork::Note LocalAdNetwork::BadUnit(AdFormat format, const std::string& unit,
                                             const char* request) {
  // Built on LoadFailed, so the load-failed handler of the format runs as well as the error line
  // being logged.
  Note n = LoadFailed(format, unit, ad_errors::kInvalidAdUnit);
  n.level = LogLevel::Error;
  n.line = UnitProblem(format, unit, request);
  return n;
}

void LocalAdNetwork::Load(AdFormat format, const std::string& unit) {
  const char* request = format == AdFormat::Rewarded ? "LoadRewarded" : "LoadInterstitial";
  if (!IsKnownUnit(unit)) {
    Tell(BadUnit(format, unit, request));
    return;
  }
  if (init_ != InitState::Ready) {
    Tell(LoadFailed(format, unit, ad_errors::kNotInitialized));
    return;
  }
  // Creates the slot on first use. The formats have separate maps, so one id used for both has two
  // independent loads.
  Slot& slot = (format == AdFormat::Rewarded ? rewarded_ : interstitials_)[unit];
  if (slot.loading) return;  // the load under way answers this request too
  if (slot.ready) {
    Tell(Loaded(format, unit));
    return;
  }
  slot.loading = true;
  slot.left = config_.loadLatency;
  Tell({"load", format, unit});
}

bool LocalAdNetwork::IsReady(AdFormat format, const std::string& unit) const {
  const auto& slots = format == AdFormat::Rewarded ? rewarded_ : interstitials_;
  const auto it = slots.find(unit);
  return init_ == InitState::Ready && it != slots.end() && it->second.ready;
}

void LocalAdNetwork::Show(AdFormat format, const std::string& unit) {
  // The order decides which code is reported: an unloaded unit asked for while another ad is up
  // gives kAdNotReady, not kAlreadyShowing. A refusal returns before ready is cleared, so a loaded
  // ad stays usable.
  int code = 0;
  if (init_ != InitState::Ready)
    code = ad_errors::kNotInitialized;
  else if (!IsReady(format, unit))
    code = ad_errors::kAdNotReady;
  else if (full_.active)
    code = ad_errors::kAlreadyShowing;
  if (code) {
    Tell(DisplayFailed(format, unit, code));
    return;
  }
  (format == AdFormat::Rewarded ? rewarded_ : interstitials_)[unit].ready = false;  // used up
  // A fresh record drops the previous ad's countdown and flags; AdvanceFullScreen sends the
  // displayed note on the next frame.
  full_ = FullScreen{};
  full_.active = true;
  full_.format = format;
  full_.unit = unit;
  full_.total = full_.left =
      format == AdFormat::Rewarded ? config_.rewardedSeconds : config_.interstitialSeconds;
}

// What starts during a pass (the banner's first load once the service is up) counts its time
// from the next frame, like a request made between frames.
void LocalAdNetwork::Advance(double dt) {
  // Initialisation goes last so a banner load it starts keeps its full time: with a loadLatency of
  // 0.5 and a frame of 0.1, 0.5 is left after this pass, not 0.4.
  AdvanceSlots(dt);
  AdvanceBanner(dt);
  AdvanceFullScreen(dt);
  AdvanceInit(dt);
}

void LocalAdNetwork::AdvanceInit(double dt) {
  if (init_ != InitState::Starting) return;
  initLeft_ -= dt;
  if (initLeft_ > kTimeEpsilon) return;
  init_ = InitState::Ready;
  Note n{"initialized"};
  n.call = [](const AdCallbacks& c) {
    if (c.initialized) c.initialized();
  };
  Tell(std::move(n));
  if (banner_.created && !banner_.loaded) StartBannerLoad();
}

void LocalAdNetwork::AdvanceSlots(double dt) {
  for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded}) {
    for (auto& [unit, slot] : format == AdFormat::Rewarded ? rewarded_ : interstitials_) {
      if (!slot.loading) continue;
      slot.left -= dt;
      // Taking 0.1 from 0.5 five times leaves about 3e-17 instead of 0; the tolerance ends the
      // load on the fifth frame instead of a sixth.
      if (slot.left > kTimeEpsilon) continue;
      slot.loading = false;
      // Each finished load uses up one draw, interstitials before rewarded ads and the banner
      // after them, so changing this order changes which loads fill for a given seed.
      slot.ready = Fills();
      // After no fill the slot is neither loading nor ready, and waits for another Load request;
      // only the banner retries by itself.
      Tell(slot.ready ? Loaded(format, unit) : LoadFailed(format, unit, ad_errors::kNoFill));
    }
  }
}

void LocalAdNetwork::StartBannerLoad() {
  banner_.loading = true;
  banner_.waitingRetry = false;
  banner_.left = config_.loadLatency;
  Tell({"load", AdFormat::Banner, banner_.unit});
}

void LocalAdNetwork::AdvanceBanner(double dt) {
  if (!banner_.created || init_ != InitState::Ready) return;
  if (!banner_.loading && !banner_.waitingRetry) return;
  banner_.left -= dt;
  if (banner_.left > kTimeEpsilon) return;
  // A banner goes from loading to loaded, where it stays, or to waiting and back to loading. With
  // loadLatency 1 and bannerRetry 10, an unfilled one begins a load about every 11 seconds.
  if (banner_.waitingRetry) {
    StartBannerLoad();
    return;
  }
  banner_.loading = false;
  banner_.loaded = Fills();
  if (banner_.loaded) {
    Tell(Loaded(AdFormat::Banner, banner_.unit));
    return;
  }
  Tell(LoadFailed(AdFormat::Banner, banner_.unit, ad_errors::kNoFill));
  banner_.waitingRetry = true;
  banner_.left = config_.bannerRetry;
}

void LocalAdNetwork::AdvanceFullScreen(double dt) {
  if (!full_.active) return;
  if (!full_.displayed) {  // the countdown starts with the next frame
    full_.displayed = true;
    Note n{"displayed", full_.format, full_.unit};
    if (full_.format == AdFormat::Rewarded)
      n.call = [unit = full_.unit](const AdCallbacks& c) {
        if (c.rewardedDisplayed) c.rewardedDisplayed(unit);
      };
    Tell(std::move(n));
    return;
  }
  if (!full_.countdownDone) {
    full_.left = std::max(0.0, full_.left - dt);
    if (full_.left > kTimeEpsilon) return;
    full_.left = 0;
    full_.countdownDone = true;
    // An interstitial now stays up until RequestClose; a rewarded ad gives its reward once, since
    // countdownDone keeps later frames out of this branch.
    if (full_.format != AdFormat::Rewarded) return;
    Note n{"reward", AdFormat::Rewarded, full_.unit};
    n.call = [unit = full_.unit](const AdCallbacks& c) {
      if (c.rewardReceived) c.rewardReceived(unit, kRewardLabel, kRewardAmount);
    };
    Tell(std::move(n));
    full_.autoCloseLeft = config_.rewardedAutoClose;
    return;
  }
  // A rewardedAutoClose of 0 turns the automatic close off, leaving the ad up until RequestClose.
  if (full_.format != AdFormat::Rewarded || config_.rewardedAutoClose <= 0) return;
  full_.autoCloseLeft -= dt;
  if (full_.autoCloseLeft <= kTimeEpsilon) CloseFullScreen();
}

void LocalAdNetwork::CloseFullScreen() {
  Tell(Hidden(full_.format, full_.unit));
  full_ = FullScreen{};
}

bool LocalAdNetwork::Fills() {
  // A draw in [0, 1) from the generator's raw output, the same on every standard library.
  const double draw = double(random_()) / 4294967296.0;
  // Strictly less than: a fillRate of 0 refuses every load and 1 fills every one, as the draw
  // stays below 1. A raw 2147483648 gives 0.5, which fills at 0.6 but not at 0.5.
  return draw < config_.fillRate;
}

BannerLook LocalAdNetwork::bannerLook() const {
  BannerLook look;
  look.visible = banner_.created && banner_.loaded && banner_.shown && init_ == InitState::Ready;
  look.position = banner_.position;
  look.background = banner_.background;
  return look;
}

FullScreenLook LocalAdNetwork::fullScreenLook() const {
  FullScreenLook look;
  look.active = full_.active;
  look.format = full_.format;
  look.secondsLeft = float(full_.left);
  // With 30 seconds in total and 7.5 left this gives 0.75; a total of 0 counts as finished and
  // avoids dividing by zero.
  look.progress = full_.total > 0 ? float(1 - full_.left / full_.total) : 1.0f;
  look.granted = full_.format == AdFormat::Rewarded && full_.countdownDone;
  // Must agree with RequestClose, or the view would offer a close that is ignored.
  look.closable = full_.format == AdFormat::Rewarded || full_.countdownDone;
  return look;
}

// ---- notes -------------------------------------------------------------------------------

LocalAdNetwork::Note LocalAdNetwork::Loaded(AdFormat format, const std::string& unit) {
  Note n{"loaded", format, unit};
  // format and unit are captured by value because the call runs later, in Deliver, when the state
  // may have moved on.
  n.call = [format, unit](const AdCallbacks& c) {
    const auto& fn = format == AdFormat::Interstitial ? c.interstitialLoaded
                     : format == AdFormat::Rewarded   ? c.rewardedLoaded
                                                      : c.bannerLoaded;
    if (fn) fn(unit);
  };
  return n;
}

LocalAdNetwork::Note LocalAdNetwork::LoadFailed(AdFormat format, const std::string& unit,
                                                int code) {
  Note n{"loadFailed", format, unit, code};
  n.call = [format, unit, code](const AdCallbacks& c) {
    const auto& fn = format == AdFormat::Interstitial ? c.interstitialLoadFailed
                     : format == AdFormat::Rewarded   ? c.rewardedLoadFailed
                                                      : c.bannerLoadFailed;
    if (fn) fn(unit, code);
  };
  return n;
}

LocalAdNetwork::Note LocalAdNetwork::DisplayFailed(AdFormat format, const std::string& unit,
                                                   int code) {
  Note n{"displayFailed", format, unit, code};
  n.call = [format, unit, code](const AdCallbacks& c) {
    const auto& fn =
        format == AdFormat::Rewarded ? c.rewardedDisplayFailed : c.interstitialDisplayFailed;
    if (fn) fn(unit, code);
  };
  return n;
}

LocalAdNetwork::Note LocalAdNetwork::Hidden(AdFormat format, const std::string& unit) {
  Note n{"hidden", format, unit};
  n.call = [format, unit](const AdCallbacks& c) {
    const auto& fn = format == AdFormat::Rewarded ? c.rewardedHidden : c.interstitialHidden;
    if (fn) fn(unit);
  };
  return n;
}

// ---- the frame (main thread) -------------------------------------------------------------

void LocalAdNetwork::BeginFrame() {
  std::vector<Note> notes;
  BannerLook banner;
  FullScreenLook fullScreen;
  {
    std::lock_guard lock(mutex_);
    Advance(engine_.time().unscaledDeltaTime());
    // Swapping leaves notes_ empty, so what handlers ask for during Deliver is noted for the next
    // frame; a handler that reloads on each failure cannot keep this loop going.
    notes.swap(notes_);
    banner = bannerLook();
    fullScreen = fullScreenLook();
  }
  // The view is updated before the handlers run, so an ad shown from a handler appears with a
  // later frame.
  view_->Sync(banner, fullScreen);
  Deliver(notes);
}

void LocalAdNetwork::Deliver(std::vector<Note>& notes) {
  for (const Note& n : notes) {
    if (!n.line.empty()) Log::Write(n.level, n.line);
    TraceNote(n);
    if (!n.call) continue;
    std::shared_ptr<const AdCallbacks> callbacks;
    {
      std::lock_guard lock(mutex_);
      callbacks = callbacks_;  // handlers may replace the set while this one runs
    }
    // Called without the lock, so a handler may make requests of this class, and with a pointer
    // copied per note, so a set replaced by one handler serves the next note.
    n.call(*callbacks);
  }
}

void LocalAdNetwork::TraceNote(const Note& n) {
  Trace& trace = engine_.trace();
  if (!trace.enabled()) return;
  const TraceValue event{n.event};
  // Notes about initialisation carry no format and are traced with the event alone.
  if (!n.format) {
    trace.Write("ad", {{"event", event}});
    return;
  }
  const TraceValue format{std::string(AdFormatName(*n.format))};
  const TraceValue unit{n.unit};
  if (n.code)
    trace.Write("ad", {{"event", event},
                       {"format", format},
                       {"unit", unit},
                       {"code", TraceValue{int64_t(*n.code)}}});
  else
    trace.Write("ad", {{"event", event}, {"format", format}, {"unit", unit}});
}

}  // namespace ink
