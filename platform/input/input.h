#pragma once
// Input: the primary pointer (mouse button 0 or the first finger), touches and keys.
//
// Screen positions are in pixels with the origin at the bottom-left corner and y up.
// On a desktop the mouse is one finger: while its button is held, touchCount() is 1.
// Events are queued by a back end (the SDL window, or the headless input script) and applied
// at the start of the next frame, so a whole frame sees one consistent state.
//
// Rules of one frame:
//   - finger 0 is the primary pointer: it drives the mouse button 0 queries and mousePosition,
//     and while it is down it is also a Touch with fingerId 0; fingers > 0 are further touches;
//   - a Touch goes Began (the frame of its press) -> Moved / Stationary -> Ended (the frame of
//     its release), and is gone the frame after;
//   - a press and a release of the same finger (or key) queued for one frame are both seen:
//     the press applies this frame, the release (and whatever was queued after it) next frame;
//   - a press of a finger or key that is already down, and a release of one that is up, are
//     dropped (a press of a held finger still moves it).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"

namespace ink {

enum class PointerAction { Down, Move, Up };

struct PointerEvent {
  PointerAction action = PointerAction::Move;
  int finger = 0;      // 0 is the primary pointer (mouse or first finger)
  Vector2 position{};  // screen pixels, origin bottom-left
  bool operator==(const PointerEvent&) const = default;
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position{};
  Vector2 deltaPosition{};
  TouchPhase phase = TouchPhase::Began;
};

// Keys by name as the game uses them: "escape", "space", "return", "a".."z", "0".."9", "left", ...
// Names are matched without regard to case.
struct KeyEvent {
  std::string key;
  bool down = true;
  bool operator==(const KeyEvent&) const = default;
};

std::string_view PointerActionName(PointerAction action);  // "down", "move", "up"

class Input : public EngineSystem {
 public:
  // Queries for this frame. Only button 0 exists: it is the primary pointer.
  bool GetMouseButton(int button) const { return button == 0 && held_; }
  bool GetMouseButtonDown(int button) const { return button == 0 && pressed_; }
  bool GetMouseButtonUp(int button) const { return button == 0 && released_; }
  Vector2 mousePosition() const { return pointer_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // Touches in the order their fingers went down. An index out of range logs an error and
  // gives an empty Touch.
  Touch GetTouch(int index) const;
  const std::vector<Touch>& touches() const { return touches_; }
  bool GetKey(const std::string& key) const;
  bool GetKeyDown(const std::string& key) const;
  bool GetKeyUp(const std::string& key) const;
  bool anyKeyDown() const { return !keysDown_.empty(); }

  // Feeding, from a back end; applied at the next BeginFrame.
  void Queue(const PointerEvent& e) { pendingPointer_.push_back(e); }
  void Queue(const KeyEvent& e) { pendingKeys_.push_back(e); }

  // What the last BeginFrame applied, in order: queued events that were dropped by the rules
  // above are not here, deferred ones appear in the frame they applied. Replaying these gives
  // the same input (see InputRecorder).
  const std::vector<PointerEvent>& appliedPointerEvents() const { return appliedPointer_; }
  const std::vector<KeyEvent>& appliedKeyEvents() const { return appliedKeys_; }

  void BeginFrame() override;

 private:
  struct Finger {
    int id;
    Vector2 position;
    Vector2 previous;  // where it was at the start of the frame
    TouchPhase phase;
  };

  void StartFrame();
  void ApplyPointerQueue();
  bool ApplyPointer(const PointerEvent& e);  // false: defer it (and what follows) to next frame
  void ApplyKeyQueue();
  bool ApplyKey(const KeyEvent& e);
  void BuildTouches();
  Finger* FindFinger(int id);
  static bool Contains(const std::vector<std::string>& keys, const std::string& key);

  std::vector<PointerEvent> pendingPointer_;
  std::vector<KeyEvent> pendingKeys_;
  std::vector<PointerEvent> appliedPointer_;
  std::vector<KeyEvent> appliedKeys_;
  Vector2 pointer_{};
  bool held_ = false, pressed_ = false, released_ = false;
  std::vector<Finger> fingers_;
  std::vector<Touch> touches_;
  std::vector<std::string> keysHeld_, keysDown_, keysUp_;
};

}  // namespace ink
