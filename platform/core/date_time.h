#pragma once
// Calendar date-times and time spans, counted in 100-nanosecond ticks.
//
// A DateTime is a tick count since 0001-01-01 00:00:00 on the proleptic Gregorian calendar plus a
// kind: Local values are wall-clock times of the device's current time zone, Utc values are UTC.
// Conversions between the two go through the C library's time zone (it honours TZ), and take the
// zone's offset at that moment, daylight saving included.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ink {

// A signed length of time in ticks. Arithmetic saturates at the int64 range.
class TimeSpan {
 public:
  static constexpr int64_t kTicksPerMillisecond = 10'000;
  static constexpr int64_t kTicksPerSecond = 1000 * kTicksPerMillisecond;
  static constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
  static constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
  static constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;

  constexpr TimeSpan() = default;
  constexpr explicit TimeSpan(int64_t ticks) : ticks_(ticks) {}

  // Fractions are rounded to the nearest tick; a value beyond the range saturates, NaN gives zero.
  static TimeSpan FromSeconds(double seconds);
  static TimeSpan FromMinutes(double minutes) { return FromSeconds(minutes * 60.0); }
  static TimeSpan FromHours(double hours) { return FromSeconds(hours * 3600.0); }
  static TimeSpan FromDays(double days) { return FromSeconds(days * 86400.0); }

  constexpr int64_t Ticks() const { return ticks_; }
  double TotalMilliseconds() const { return double(ticks_) / kTicksPerMillisecond; }
  double TotalSeconds() const { return double(ticks_) / kTicksPerSecond; }
  double TotalMinutes() const { return double(ticks_) / kTicksPerMinute; }
  double TotalHours() const { return double(ticks_) / kTicksPerHour; }
  double TotalDays() const { return double(ticks_) / kTicksPerDay; }

  // Whole components, truncated toward zero: a span of -1.5 h has Hours() -1 and Minutes() -30.
  int Days() const { return int(ticks_ / kTicksPerDay); }
  int Hours() const { return int(ticks_ / kTicksPerHour % 24); }
  int Minutes() const { return int(ticks_ / kTicksPerMinute % 60); }
  int Seconds() const { return int(ticks_ / kTicksPerSecond % 60); }
  int Milliseconds() const { return int(ticks_ / kTicksPerMillisecond % 1000); }

  TimeSpan operator-() const;
  friend TimeSpan operator+(TimeSpan a, TimeSpan b);
  friend TimeSpan operator-(TimeSpan a, TimeSpan b);
  friend constexpr auto operator<=>(TimeSpan a, TimeSpan b) = default;

 private:
  int64_t ticks_ = 0;
};

enum class DateTimeKind { Local, Utc };

class DateTime {
 public:
  static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
  static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 00:00:00

  // 0001-01-01 00:00:00 local.
  constexpr DateTime() = default;
  // Components out of range (month 13, Feb 30, hour 24, year 0) are logged as an error and clamped
  // to the nearest valid value, so a bad argument never yields a nonsense date.
  DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
           DateTimeKind kind = DateTimeKind::Local);

  // Ticks outside [0, kMaxTicks] are logged as an error and clamped.
  static DateTime FromTicks(int64_t ticks, DateTimeKind kind);
  static DateTime MinValue(DateTimeKind kind) { return DateTime(0, kind); }
  static DateTime MaxValue(DateTimeKind kind) { return DateTime(kMaxTicks, kind); }

  static bool IsLeapYear(int year);
  static int DaysInMonth(int year, int month);  // 0 for a month outside 1..12
  static bool IsValid(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

  int64_t Ticks() const { return ticks_; }
  DateTimeKind Kind() const { return kind_; }

  int Year() const;
  int Month() const;  // 1..12
  int Day() const;    // 1..31
  int Hour() const { return int(ticks_ / TimeSpan::kTicksPerHour % 24); }
  int Minute() const { return int(ticks_ / TimeSpan::kTicksPerMinute % 60); }
  int Second() const { return int(ticks_ / TimeSpan::kTicksPerSecond % 60); }
  int Millisecond() const { return int(ticks_ / TimeSpan::kTicksPerMillisecond % 1000); }
  int DayOfWeek() const;  // 0 = Sunday .. 6 = Saturday
  int DayOfYear() const;  // 1..366
  DateTime Date() const;  // midnight of the same day, same kind
  TimeSpan TimeOfDay() const { return TimeSpan(ticks_ % TimeSpan::kTicksPerDay); }

  // Results beyond 0001-01-01 .. 9999-12-31 saturate at the end of the range with a warning;
  // a NaN or infinite amount is logged as an error and leaves the value unchanged.
  DateTime AddTicks(int64_t ticks) const;
  DateTime Add(TimeSpan span) const { return AddTicks(span.Ticks()); }
  DateTime AddSeconds(double seconds) const;
  DateTime AddMinutes(double minutes) const { return AddSeconds(minutes * 60.0); }
  DateTime AddHours(double hours) const { return AddSeconds(hours * 3600.0); }
  DateTime AddDays(double days) const { return AddSeconds(days * 86400.0); }

  // Through the device's current time zone. A local time inside a daylight-saving gap or overlap
  // resolves the way the C library's mktime does.
  DateTime ToUniversalTime() const;
  DateTime ToLocalTime() const;
  DateTime ToKind(DateTimeKind kind) const;
  // The local zone's offset from UTC at this moment (local minus UTC), DST included.
  TimeSpan UtcOffset() const;

  // Unix seconds name a moment; `kind` chooses whether it comes back as UTC or as local wall-clock.
  // A NaN or a moment outside the range is logged as an error and clamped.
  static DateTime FromUnixSeconds(double seconds, DateTimeKind kind);
  double ToUnixSeconds() const;

  // "2026-12-23T10:00:00", with ".fffffff" (trailing zeros dropped) only when there is a fraction.
  // No zone designator: the kind is not part of the text.
  std::string ToIsoString() const;
  // Accepts "YYYY-MM-DDTHH:MM:SS" or "YYYY-MM-DD HH:MM:SS", optionally followed by '.' and 1 to 7
  // digits of fraction. Anything else (extra text, whitespace, month 13, Feb 30, hour 24) is
  // nullopt.
  static std::optional<DateTime> ParseIso(std::string_view text,
                                          DateTimeKind kind = DateTimeKind::Local);

  // The persistent store's form. The moment's UTC tick count sits in the low 62 bits; the top two
  // bits mark the kind: 10 for local (so the number is negative), 01 for UTC. Reading a local value
  // converts the moment to the wall-clock of the zone current at reading time, so a value written
  // in one zone and read in another shows the same moment.
  int64_t ToBinary() const;
  // Top bit set reads as local (bit 62 is then only a daylight-saving hint and is ignored), 01 as
  // UTC. nullopt for the unused mark 00 or a tick count outside the range.
  static std::optional<DateTime> FromBinary(int64_t data);
  std::string ToStoredString() const;  // ToBinary() as decimal text
  // nullopt unless the whole text is a decimal int64 that FromBinary accepts.
  static std::optional<DateTime> FromStoredString(std::string_view text);

  // Values of one kind compare and subtract by their ticks (wall-clock for local values); a local
  // and a UTC value are compared as moments, the local one converted to UTC first.
  friend TimeSpan operator-(const DateTime& a, const DateTime& b);
  friend DateTime operator+(const DateTime& a, TimeSpan span) { return a.Add(span); }
  friend DateTime operator-(const DateTime& a, TimeSpan span) { return a.Add(-span); }
  friend std::strong_ordering operator<=>(const DateTime& a, const DateTime& b);
  friend bool operator==(const DateTime& a, const DateTime& b) { return (a <=> b) == 0; }

 private:
  constexpr DateTime(int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {}

  int64_t ticks_ = 0;
  DateTimeKind kind_ = DateTimeKind::Local;
};

}  // namespace ink
