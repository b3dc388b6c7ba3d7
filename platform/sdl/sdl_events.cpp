/*
 * Turns SDL events into the engine's own AppEvents, one in and one out, with a default AppEvent
 * standing for anything ignored. Translate sorts by event type and hands window, mouse and finger
 * events to their own methods. Mouse and touch both become Pointer events in pixels with the
 * origin at the bottom left. The only state is slots_, which ties SDL's finger ids to small finger
 * numbers from Down to Up, so a touch's events must all pass through the same translator in order.
 */
#include "platform/sdl/sdl_events.h"

#include <string>

namespace ink {
namespace {

constexpr std::string_view kLetters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                         "j", "k", "l", "m", "n", "o", "p", "q", "r",
                                         "s", "t", "u", "v", "w", "x", "y", "z"};
constexpr std::string_view kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

AppEvent Pointer(PointerAction action, int finger, Vector2 position) {
  AppEvent out;
  out.kind = AppEvent::Kind::Pointer;
  out.pointer = {action, finger, position};
  return out;
}

AppEvent Kind(AppEvent::Kind kind) {
  AppEvent out;
  out.kind = kind;
  return out;
}

}  // namespace

std::string_view KeyName(SDL_Keycode key) {
  // SDL's letter and digit keycodes are their ASCII values, so they run without gaps and the
  // difference is the table index. The returned views point at literals and never expire.
  if (key >= SDLK_a && key <= SDLK_z) return kLetters[key - SDLK_a];
  if (key >= SDLK_0 && key <= SDLK_9) return kDigits[key - SDLK_0];
  switch (key) {
    case SDLK_ESCAPE:
      return "escape";
    case SDLK_SPACE:
      return "space";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "return";
    case SDLK_AC_BACK:
      return "escape";  // the phone's back button
    case SDLK_BACKSPACE:
      return "backspace";
    case SDLK_LEFT:
      return "left";
    case SDLK_RIGHT:
      return "right";
    case SDLK_UP:
      return "up";
    case SDLK_DOWN:
      return "down";
    default:
      return {};
  }
}

AppEvent SdlEventTranslator::Translate(const SDL_Event& e, const WindowMetrics& m) {
  switch (e.type) {
    case SDL_QUIT:
      return Kind(AppEvent::Kind::Quit);
    case SDL_APP_WILLENTERBACKGROUND:
      return Kind(AppEvent::Kind::Pause);
    case SDL_APP_DIDENTERFOREGROUND:
      return Kind(AppEvent::Kind::Resume);
    case SDL_WINDOWEVENT:
      return Window(e);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
      return Mouse(e, m);
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      return Finger(e, m);
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      std::string_view name = KeyName(e.key.keysym.sym);
      // Auto-repeat is dropped, so holding a key yields a single key-down event.
      if (name.empty() || e.key.repeat) return {};
      AppEvent out;
      out.kind = AppEvent::Kind::Key;
      out.key = {std::string(name), e.type == SDL_KEYDOWN};
      return out;
    }
    default:
      return {};
  }
}

AppEvent SdlEventTranslator::Window(const SDL_Event& e) const {
  switch (e.window.event) {
    // Minimising a window may also take its focus, so two Pause events can come in a row; the same
    // goes for Resume.
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
      return Kind(AppEvent::Kind::Pause);
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
      return Kind(AppEvent::Kind::Resume);
    case SDL_WINDOWEVENT_CLOSE:
      return Kind(AppEvent::Kind::Quit);
    default:
      return {};
  }
}

AppEvent SdlEventTranslator::Mouse(const SDL_Event& e, const WindowMetrics& m) const {
  auto toPixels = [&](int x, int y) {
    // Mouse positions come in window units, which differ from pixels on high-density displays.
    // With a 400 by 300 window of 800 by 600 pixels, (10, 299) on the bottom row becomes (20, 0).
    // A zero window size divides by 1 instead.
    const float sx = float(m.pixelWidth) / float(m.windowWidth > 0 ? m.windowWidth : 1);
    const float sy = float(m.pixelHeight) / float(m.windowHeight > 0 ? m.windowHeight : 1);
    return Vector2(float(x) * sx, float(m.windowHeight - 1 - y) * sy);
  };
  if (e.type == SDL_MOUSEMOTION) {
    if (e.motion.which == SDL_TOUCH_MOUSEID) return {};  // the touch itself arrives as a finger
    // The mouse is always finger 0, and its moves are reported whether or not a button is held.
    return Pointer(PointerAction::Move, 0, toPixels(e.motion.x, e.motion.y));
  }
  if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return {};
  return Pointer(e.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Down : PointerAction::Up, 0,
                 toPixels(e.button.x, e.button.y));
}

AppEvent SdlEventTranslator::Finger(const SDL_Event& e, const WindowMetrics& m) {
  // Finger positions are fractions of the window from its top left: (0.25, 0.25) on 800 by 600
  // pixels becomes (200, 450).
  const Vector2 at(e.tfinger.x * float(m.pixelWidth), (1.0f - e.tfinger.y) * float(m.pixelHeight));
  const SDL_FingerID id = e.tfinger.fingerId;
  if (e.type == SDL_FINGERDOWN) {
    int slot = TakeSlot(id);
    return slot < 0 ? AppEvent{} : Pointer(PointerAction::Down, slot, at);
  }
  const int slot = SlotOf(id);
  // A finger that got no slot on its Down has its moves and its Up dropped here too.
  if (slot < 0) return {};
  if (e.type == SDL_FINGERUP) {
    // Frees the number for the next touch. If fingers A and B hold 0 and 1 and A lifts, a new
    // finger C gets 0 while B stays 1.
    slots_[size_t(slot)].used = false;
    return Pointer(PointerAction::Up, slot, at);
  }
  return Pointer(PointerAction::Move, slot, at);
}

int SdlEventTranslator::SlotOf(SDL_FingerID id) const {
  for (int i = 0; i < kMaxFingers; ++i)
    if (slots_[size_t(i)].used && slots_[size_t(i)].id == id) return i;
  return -1;
}

int SdlEventTranslator::TakeSlot(SDL_FingerID id) {
  // A second Down for an id still held keeps its number, so one finger cannot fill two slots.
  if (int held = SlotOf(id); held >= 0) return held;
  for (int i = 0; i < kMaxFingers; ++i) {
    if (!slots_[size_t(i)].used) {
      slots_[size_t(i)] = {true, id};
      return i;
    }
  }
  return -1;  // more fingers than we follow
}

}  // namespace ink
