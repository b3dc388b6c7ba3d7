/*
 * Turns the game's requests into SDL calls and keeps a record of them. A vibration or web address
 * that passes its checks is stored and traced before it is carried out, so the record holds it
 * even when SDL fails or there is no vibrator. The vibrator is looked for once, at the first
 * vibration, while the language is settled at construction.
 */
#include "platform/services/device.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "platform/core/log.h"

namespace ink {

namespace {
constexpr size_t kVibrationHistory = 256;

// Cuts before lowering, so "RUS" gives "ru"; a one-letter code stays one letter, and SetLanguage
// then falls back to "en".
std::string LowerCode(std::string code) {
  if (code.size() > 2) code.resize(2);
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return code;
}
}  // namespace

Device::Device(Engine& engine, std::string language) : engine_(engine) {
  SetLanguage(language.empty() ? SystemLanguage() : std::move(language));
}

Device::~Device() {
  if (haptic_) SDL_HapticClose(static_cast<SDL_Haptic*>(haptic_));
}

void Device::SetLanguage(std::string code) {
  language_ = LowerCode(std::move(code));
  if (language_.size() != 2) language_ = "en";
}

std::string Device::SystemLanguage() {
  // The code is copied before SDL_free, which releases the list together with its strings.
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    std::string code = locales[0].language ? locales[0].language : "";
    SDL_free(locales);
    if (!code.empty()) return code;
  }
  return "en";
}

void Device::OpenHaptic() {
  // Set before the search, so a device without a vibrator is searched only once.
  hapticTried_ = true;
  if (SDL_WasInit(SDL_INIT_HAPTIC) == 0 && SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
  for (int i = 0; i < SDL_NumHaptics(); ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (h && SDL_HapticRumbleInit(h) == 0) {
      haptic_ = h;
      return;
    }
    if (h) SDL_HapticClose(h);
  }
}

void Device::Vibrate(int milliseconds) {
  if (milliseconds <= 0) return;
  // Drops the oldest entry at 256, so a long run does not grow the record without end.
  if (vibrations_.size() >= kVibrationHistory) vibrations_.erase(vibrations_.begin());
  vibrations_.push_back(milliseconds);
  engine_.trace().Write("vibrate", {{"ms", int64_t{milliseconds}}});
  if (!hapticTried_) OpenHaptic();
  if (haptic_)
    SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(haptic_), 0.6f,
                         static_cast<Uint32>(milliseconds));
}

int Device::RandomRange(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // The distribution includes both ends, hence the minus one: RandomRange(0, 3) draws 0, 1 or 2.
  std::uniform_int_distribution<int> d(min, maxExclusive - 1);
  return d(random_);
}

float Device::RandomRange(float min, float max) {
  if (max <= min) return min;
  std::uniform_real_distribution<float> d(min, max);
  return d(random_);
}

bool Device::OpenURL(const std::string& url) {
  // Only web addresses; SDL hands them to the system's URL handler without a shell.
  bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
  if (!web || url.find_first_of(" \t\r\n\"'`") != std::string::npos) {
    Log::Warning("Refused to open the address \"" + url + "\"");
    return false;
  }
  openedUrls_.push_back(url);
  engine_.trace().Write("open_url", {{"url", url}});
  if (urlOpener_) return urlOpener_(url);
  return SDL_OpenURL(url.c_str()) == 0;
}

bool Device::CaptureScreenshot(const std::filesystem::path& file) {
  if (!screenshotter_) return false;
  return screenshotter_(file);
}

}  // namespace ink
