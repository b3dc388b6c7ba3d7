#pragma once
// Translation of SDL window events into the game's input and app events.
//
// Mouse positions come in window points with the origin top-left; touches come normalised to
// [0, 1]. Both leave here in drawable pixels with the origin bottom-left, y up. The mouse is the
// primary pointer (finger 0, left button only); touch fingers take the lowest free finger number,
// so the first finger down is the primary pointer too.

#include <SDL.h>

#include <array>
#include <string_view>

#include "platform/input/input.h"

namespace ink {

// The game's name of a key ("a".."z", "0".."9", "space", "left", ...); empty for other keys.
std::string_view KeyName(SDL_Keycode key);

struct WindowMetrics {
  int windowWidth = 1;  // points
  int windowHeight = 1;
  int pixelWidth = 1;  // drawable pixels
  int pixelHeight = 1;
};

struct AppEvent {
  enum class Kind { None, Pointer, Key, Quit, Pause, Resume };
  Kind kind = Kind::None;
  PointerEvent pointer;
  KeyEvent key;
};

class SdlEventTranslator {
 public:
  static constexpr int kMaxFingers = 10;

  AppEvent Translate(const SDL_Event& e, const WindowMetrics& m);

 private:
  AppEvent Mouse(const SDL_Event& e, const WindowMetrics& m) const;
  AppEvent Finger(const SDL_Event& e, const WindowMetrics& m);
  AppEvent Window(const SDL_Event& e) const;
  int SlotOf(SDL_FingerID id) const;
  int TakeSlot(SDL_FingerID id);

  struct Slot {
    bool used = false;
    SDL_FingerID id = 0;
  };
  std::array<Slot, kMaxFingers> slots_{};
};

}  // namespace ink
