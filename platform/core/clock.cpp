/*
 * Tells the time from the system clock or, once pinned, from a local start moment plus the elapsed
 * reading. Set and Advance pin the clock if need be, then shift that start moment and leave the
 * source of seconds alone.
 */
#include "platform/core/clock.h"

#include <utility>

namespace ink {
namespace {

DateTime SystemUtcNow() {
  using Ticks = std::chrono::duration<int64_t, std::ratio<1, TimeSpan::kTicksPerSecond>>;
  auto sinceEpoch =
      std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
  return DateTime::FromTicks(DateTime::kUnixEpochTicks + sinceEpoch.count(), DateTimeKind::Utc);
}

}  // namespace

DateTime Clock::Now() const {
  if (!pinned_) return SystemUtcNow().ToLocalTime();
  return origin_.AddSeconds(Elapsed());
}

DateTime Clock::UtcNow() const {
  if (!pinned_) return SystemUtcNow();
  return Now().ToUniversalTime();
}

void Clock::StartAt(DateTime start) {
  pinned_ = true;
  origin_ = start.ToLocalTime();
  stopwatchStart_ = std::chrono::steady_clock::now();
}

void Clock::SetElapsedSource(ElapsedSource source) {
  source_ = std::move(source);
}

// With a reading of 30 s and a moment of 12:00:00, the origin becomes 11:59:30.
void Clock::Set(DateTime moment) {
  if (!pinned_) StartAt(moment);
  // Keep the source running; shift the origin so that the current reading lands on `moment`.
  origin_ = moment.ToLocalTime().AddSeconds(-Elapsed());
}

void Clock::Advance(double seconds) {
  // Now() ignores origin_ while unpinned, so the shift would have no effect without pinning first.
  if (!pinned_) StartAt(Now());
  origin_ = origin_.AddSeconds(seconds);
}

double Clock::Elapsed() const {
  if (source_) return source_();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - stopwatchStart_).count();
}

}  // namespace ink
