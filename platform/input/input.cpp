/*
 * Turns queued pointer and key events into the state that one frame's queries see. Each BeginFrame
 * clears the previous frame's edges, then takes events from the front of each queue until one has
 * to wait, and finally builds the touch list. An event that waits holds back everything behind it
 * in its own queue, which keeps the order across frames; the pointer and key queues do not hold up
 * each other.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cctype>

#include "platform/core/log.h"

namespace ink {
namespace {

std::string LowerCase(std::string text) {
  // tolower is undefined for negative values, which a plain char may hold.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string_view PointerActionName(PointerAction action) {
  switch (action) {
    case PointerAction::Down:
      return "down";
    case PointerAction::Move:
      return "move";
    case PointerAction::Up:
      return "up";
  }
  return "move";
}

Touch Input::GetTouch(int index) const {
  if (index < 0 || index >= touchCount()) {
    Log::Error("Input.GetTouch: index " + std::to_string(index) + " is out of range (touchCount " +
               std::to_string(touchCount()) + ")");
    return {};
  }
  return touches_[static_cast<size_t>(index)];
}

bool Input::Contains(const std::vector<std::string>& keys, const std::string& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool Input::GetKey(const std::string& key) const {
  return Contains(keysHeld_, LowerCase(key));
}
bool Input::GetKeyDown(const std::string& key) const {
  return Contains(keysDown_, LowerCase(key));
}
bool Input::GetKeyUp(const std::string& key) const {
  return Contains(keysUp_, LowerCase(key));
}

// StartFrame has to come first: the presses and releases it forgets are what made events wait, so
// a deferred one can now apply. BuildTouches comes last because it needs the final positions.
void Input::BeginFrame() {
  StartFrame();
  ApplyPointerQueue();
  ApplyKeyQueue();
  BuildTouches();
}

// Forgets what belonged to the last frame only: its presses, its releases and its ended fingers.
void Input::StartFrame() {
  pressed_ = released_ = false;
  keysDown_.clear();
  keysUp_.clear();
  appliedPointer_.clear();
  appliedKeys_.clear();
  std::erase_if(fingers_, [](const Finger& f) {
    return f.phase == TouchPhase::Ended || f.phase == TouchPhase::Canceled;
  });
  for (Finger& f : fingers_) {
    // Movement is measured from here, so several moves in one frame add up to a single delta.
    f.previous = f.position;
    f.phase = TouchPhase::Stationary;
  }
}

// The pointer goes stale once a finger is added or erased.
Input::Finger* Input::FindFinger(int id) {
  auto it =
      std::find_if(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; });
  return it == fingers_.end() ? nullptr : &*it;
}

void Input::ApplyPointerQueue() {
  // Down, Up, Down queued together take three frames: the first applies the press and stops at the
  // release, the second applies the release and stops at the next press, the third applies that.
  size_t i = 0;
  while (i < pendingPointer_.size() && ApplyPointer(pendingPointer_[i])) ++i;
  pendingPointer_.erase(pendingPointer_.begin(), pendingPointer_.begin() + static_cast<long>(i));
}

// True means the event is used up, whether it was applied or dropped.
bool Input::ApplyPointer(const PointerEvent& e) {
  Finger* f = FindFinger(e.finger);
  const bool primary = e.finger == 0;
  switch (e.action) {
    case PointerAction::Down:
      if (f && f->phase == TouchPhase::Ended) return false;  // released this frame: press next
      // Goes on as a move, and is recorded among the applied events as one.
      if (f) return ApplyPointer({PointerAction::Move, e.finger, e.position});
      fingers_.push_back({e.finger, e.position, e.position, TouchPhase::Began});
      if (primary) held_ = pressed_ = true;
      break;
    case PointerAction::Move:
      if (f && f->phase != TouchPhase::Ended) {
        // The phase is left alone: a finger pressed at x 10 and moved to 14 in the same frame is
        // reported as Began with a delta of 4.
        f->position = e.position;
      } else if (!primary) {
        return true;  // a finger that is not down has nothing to move
      }
      break;
    case PointerAction::Up:
      if (!f || f->phase == TouchPhase::Ended) return true;  // not down: nothing to release
      if (f->phase == TouchPhase::Began) return false;       // pressed this frame: release next
      f->position = e.position;
      f->phase = TouchPhase::Ended;
      if (primary) {
        held_ = false;
        released_ = true;
      }
      break;
  }
  // Reached by applied events only. A primary move with no finger down also gets here, which is
  // how a hovering mouse updates the position.
  if (primary) pointer_ = e.position;
  appliedPointer_.push_back(e);
  return true;
}

void Input::ApplyKeyQueue() {
  size_t i = 0;
  while (i < pendingKeys_.size() && ApplyKey(pendingKeys_[i])) ++i;
  pendingKeys_.erase(pendingKeys_.begin(), pendingKeys_.begin() + static_cast<long>(i));
}

bool Input::ApplyKey(const KeyEvent& e) {
  std::string key = LowerCase(e.key);
  if (key.empty()) return true;
  const bool held = Contains(keysHeld_, key);
  if (e.down) {
    // Applying it now would make the key both released and pressed in one frame, and the queries
    // could not tell which came first.
    if (Contains(keysUp_, key)) return false;  // released this frame: press next
    if (held) return true;                     // a repeat of a held key
    keysHeld_.push_back(key);
    keysDown_.push_back(key);
  } else {
    if (Contains(keysDown_, key)) return false;  // pressed this frame: release next
    if (!held) return true;
    std::erase(keysHeld_, key);
    keysUp_.push_back(key);
  }
  appliedKeys_.push_back({std::move(key), e.down});
  return true;
}

void Input::BuildTouches() {
  touches_.clear();
  for (const Finger& f : fingers_) {
    TouchPhase phase = f.phase;
    // Compares only the ends of the frame, so a finger that moved away and came back stays
    // Stationary.
    if (phase == TouchPhase::Stationary && f.position != f.previous) phase = TouchPhase::Moved;
    touches_.push_back({f.id, f.position, f.position - f.previous, phase});
  }
}

}  // namespace ink
