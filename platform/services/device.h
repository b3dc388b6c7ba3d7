#pragma once
// Device services the game reaches: vibration, the system language, a random generator, web
// addresses, screenshots and the debug pause. One Device per engine, added as a system; tests
// read back what was asked of it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace ink {

class Device : public EngineSystem {
 public:
  // `language` is a two-letter code ("ru", "en"); empty asks the system.
  explicit Device(Engine& engine, std::string language = "");
  ~Device() override;

  static Device* Of(const Engine& engine) { return engine.GetSystem<Device>(); }

  // Vibration for `milliseconds`; reaches the vibrator when the device has one.
  void Vibrate(int milliseconds);
  const std::vector<int>& vibrations() const { return vibrations_; }
  void ClearVibrations() { vibrations_.clear(); }

  // Two-letter lower-case code of the system language ("en" when it cannot be told).
  const std::string& language() const { return language_; }
  bool IsRussian() const { return language_ == "ru"; }
  void SetLanguage(std::string code);

  // Uniform integer in [min, maxExclusive); min when the range is empty.
  int RandomRange(int min, int maxExclusive);
  // Uniform float in [min, max].
  float RandomRange(float min, float max);
  void Seed(uint32_t seed) { random_.seed(seed); }

  // Opens a web address in the system browser (never through a shell). False when refused.
  bool OpenURL(const std::string& url);
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }
  // Replaces the system's URL handler (tests, other platforms).
  void SetUrlOpener(std::function<bool(const std::string&)> fn) { urlOpener_ = std::move(fn); }

  // Saves the next drawn frame as a PNG; false when no display is attached.
  bool CaptureScreenshot(const std::filesystem::path& file);
  void SetScreenshotter(std::function<bool(const std::filesystem::path&)> fn) {
    screenshotter_ = std::move(fn);
  }

  // The debug pause: a window run stops stepping until it is released.
  void RequestDebugPause() { debugPause_ = !debugPause_; }
  bool debugPaused() const { return debugPause_; }

 private:
  static std::string SystemLanguage();
  void OpenHaptic();

  Engine& engine_;
  std::string language_;
  std::mt19937 random_{20261223u};
  std::vector<int> vibrations_;
  std::vector<std::string> openedUrls_;
  std::function<bool(const std::filesystem::path&)> screenshotter_;
  std::function<bool(const std::string&)> urlOpener_;
  void* haptic_ = nullptr;  // SDL_Haptic, when the device has one
  bool hapticTried_ = false;
  bool debugPause_ = false;
};

}  // namespace ink
