#pragma once
// The device clock. By default it reads the system clock; pinned, it runs from a chosen start
// moment by the seconds an elapsed-time source reports, so headless runs with a fixed frame step
// see the same dates every time and tests can move days forward.

#include <chrono>
#include <functional>

#include "platform/core/date_time.h"

namespace ink {

class Clock {
 public:
  // Seconds elapsed since the clock was pinned (the engine passes its unscaled time since start).
  using ElapsedSource = std::function<double()>;

  DateTime Now() const;     // local kind
  DateTime UtcNow() const;  // UTC kind

  // Pins the clock: from now on Now() = `start` + the source's reading. The built-in source is a
  // stopwatch restarted here; a source given with SetElapsedSource is read as it is, so it should
  // read 0 at this call (the engine's time since start does when it pins at start-up).
  void StartAt(DateTime start);
  // An empty function goes back to the built-in stopwatch. The source is not rebased: Now()
  // follows its reading from the moment it is set.
  void SetElapsedSource(ElapsedSource source);
  // Jumps the clock so that Now() reads `moment` at once and runs on from there. Pins the clock
  // first (at `moment`) if it reads the system clock.
  void Set(DateTime moment);
  // Moves the clock by `seconds` (negative goes back). Pins it first at the system time if needed.
  void Advance(double seconds);

  bool IsPinned() const { return pinned_; }
  void UseSystemClock() { pinned_ = false; }

 private:
  double Elapsed() const;

  bool pinned_ = false;
  DateTime origin_;  // local moment at which the source reads 0
  ElapsedSource source_;
  std::chrono::steady_clock::time_point stopwatchStart_;
};

}  // namespace ink
