#include "platform/core/date_time.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "platform/core/log.h"

namespace ink {
namespace {

constexpr int64_t kTicksPerSecond = TimeSpan::kTicksPerSecond;
constexpr int64_t kTicksPerDay = TimeSpan::kTicksPerDay;
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

// Stored form: the kind mark in the top two bits, the UTC tick count below them.
constexpr uint64_t kLocalMark = uint64_t(1) << 63;
constexpr uint64_t kUtcMark = uint64_t(1) << 62;
constexpr int64_t kTicksCeiling = int64_t(1) << 62;
constexpr uint64_t kTicksMask = uint64_t(kTicksCeiling) - 1;

constexpr int kDaysBeforeMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

struct Civil {
  int year;
  int month;
  int day;
  int dayOfYear;  // 1-based
};

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t DaysBeforeYear(int year) {
  int64_t y = year - 1;
  return y * 365 + y / 4 - y / 100 + y / 400;
}

// Days since 0001-01-01 for a date already known to be valid.
int64_t DaysFromCivil(int year, int month, int day) {
  return DaysBeforeYear(year) + kDaysBeforeMonth[DateTime::IsLeapYear(year)][month - 1] + day - 1;
}

// The date of a day count in [0, 3652058], splitting it into 400-, 100-, 4- and 1-year cycles.
Civil CivilFromDays(int64_t days) {
  int64_t n400 = days / 146097;
  days %= 146097;
  int64_t n100 = std::min<int64_t>(days / 36524, 3);  // the 400th year's leap day stays in cycle 3
  days -= n100 * 36524;
  int64_t n4 = days / 1461;
  days %= 1461;
  int64_t n1 = std::min<int64_t>(days / 365, 3);  // likewise the leap day of a 4-year cycle
  days -= n1 * 365;
  Civil c{};
  c.year = int(400 * n400 + 100 * n100 + 4 * n4 + n1 + 1);
  c.dayOfYear = int(days) + 1;
  const int* before = kDaysBeforeMonth[DateTime::IsLeapYear(c.year)];
  c.month = 1;
  while (days >= before[c.month]) ++c.month;
  c.day = int(days - before[c.month - 1]) + 1;
  return c;
}

// A double for a log line: "1e+300", "1798020000.25", "nan".
std::string FormatNumber(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

int64_t ClampTicks(int64_t ticks) {
  return std::clamp<int64_t>(ticks, 0, DateTime::kMaxTicks);
}

// Rounds to the nearest tick and saturates at the int64 range; the caller handles NaN.
int64_t SaturatingTicks(double seconds) {
  double ticks = std::round(seconds * double(kTicksPerSecond));
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (ticks >= kLimit) return kInt64Max;
  if (ticks <= -kLimit) return kInt64Min;
  return int64_t(ticks);
}

std::string Describe(int year, int month, int day, int hour, int minute, int second) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour,
                minute, second);
  return buffer;
}

// The C library caches the zone; tzset() makes it re-read TZ so conversions always use the zone
// that is current now (localtime_r alone is not required to notice a change).
void RefreshZone() {
  tzset();
}

// UTC ticks of a local wall-clock tick count, unclamped: near the ends of the range the result
// may lie a few hours outside it.
int64_t UtcTicksFromLocal(int64_t localTicks) {
  RefreshZone();
  int64_t seconds = localTicks / kTicksPerSecond;
  Civil date = CivilFromDays(seconds / 86400);
  int secondOfDay = int(seconds % 86400);
  std::tm fields{};
  fields.tm_year = date.year - 1900;
  fields.tm_mon = date.month - 1;
  fields.tm_mday = date.day;
  fields.tm_hour = secondOfDay / 3600;
  fields.tm_min = secondOfDay / 60 % 60;
  fields.tm_sec = secondOfDay % 60;
  fields.tm_isdst = -1;  // let the zone decide whether DST is in force then
  fields.tm_wday = -1;   // mktime fills it in on success; -1 is also a valid result, so look here
  std::time_t utc = std::mktime(&fields);
  if (fields.tm_wday < 0) {
    Log::Error("DateTime: the C library could not convert local time " +
               Describe(date.year, date.month, date.day, secondOfDay / 3600, secondOfDay / 60 % 60,
                        secondOfDay % 60) +
               " to UTC; treating the local zone as UTC");
    return localTicks;
  }
  return DateTime::kUnixEpochTicks + int64_t(utc) * kTicksPerSecond + localTicks % kTicksPerSecond;
}

// Local wall-clock ticks of a UTC tick count, unclamped. `utcTicks` may lie slightly outside the
// range (a stored local value from the first or last hours of it).
int64_t LocalTicksFromUtc(int64_t utcTicks) {
  RefreshZone();
  int64_t sinceEpoch = utcTicks - DateTime::kUnixEpochTicks;
  std::time_t utc = std::time_t(FloorDiv(sinceEpoch, kTicksPerSecond));
  std::tm fields{};
  if (localtime_r(&utc, &fields) == nullptr) {
    Log::Error("DateTime: the C library could not convert UTC moment " + std::to_string(utcTicks) +
               " (ticks) to local time; treating the local zone as UTC");
    return utcTicks;
  }
  // The offset is the local wall-clock read back as if it were UTC, minus the moment itself.
  int64_t offsetSeconds = int64_t(timegm(&fields)) - int64_t(utc);
  return utcTicks + offsetSeconds * kTicksPerSecond;
}

// Reads exactly `count` decimal digits at `pos`, advancing it.
std::optional<int> ReadDigits(std::string_view text, size_t& pos, size_t count) {
  if (text.size() - pos < count) return std::nullopt;
  int value = 0;
  for (size_t i = 0; i < count; ++i) {
    char ch = text[pos + i];
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
  }
  pos += count;
  return value;
}

bool ReadChar(std::string_view text, size_t& pos, char expected) {
  if (pos >= text.size() || text[pos] != expected) return false;
  ++pos;
  return true;
}

// ".fffffff" after the seconds: 1 to 7 digits, as ticks.
std::optional<int64_t> ReadFraction(std::string_view text, size_t& pos) {
  if (pos == text.size()) return 0;
  if (!ReadChar(text, pos, '.')) return std::nullopt;
  size_t digits = text.size() - pos;
  if (digits < 1 || digits > 7) return std::nullopt;
  std::optional<int> value = ReadDigits(text, pos, digits);
  if (!value) return std::nullopt;
  int64_t ticks = *value;
  for (size_t i = digits; i < 7; ++i) ticks *= 10;
  return ticks;
}

}  // namespace

// ---- TimeSpan ----

TimeSpan TimeSpan::FromSeconds(double seconds) {
  if (std::isnan(seconds)) return TimeSpan();
  return TimeSpan(SaturatingTicks(seconds));
}

TimeSpan TimeSpan::operator-() const {
  return TimeSpan(ticks_ == kInt64Min ? kInt64Max : -ticks_);
}

TimeSpan operator+(TimeSpan a, TimeSpan b) {
  int64_t sum;
  if (__builtin_add_overflow(a.ticks_, b.ticks_, &sum)) sum = b.ticks_ > 0 ? kInt64Max : kInt64Min;
  return TimeSpan(sum);
}

TimeSpan operator-(TimeSpan a, TimeSpan b) {
  int64_t difference;
  if (__builtin_sub_overflow(a.ticks_, b.ticks_, &difference)) {
    difference = b.ticks_ < 0 ? kInt64Max : kInt64Min;
  }
  return TimeSpan(difference);
}

// ---- DateTime: construction and calendar ----

bool DateTime::IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::DaysInMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  const int* before = kDaysBeforeMonth[IsLeapYear(year)];
  return before[month] - before[month - 1];
}

bool DateTime::IsValid(int year, int month, int day, int hour, int minute, int second) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 &&
         minute <= 59 && second >= 0 && second <= 59;
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second,
                   DateTimeKind kind)
    : kind_(kind) {
  if (!IsValid(year, month, day, hour, minute, second)) {
    std::string asked = Describe(year, month, day, hour, minute, second);
    year = std::clamp(year, 1, 9999);
    month = std::clamp(month, 1, 12);
    day = std::clamp(day, 1, DaysInMonth(year, month));
    hour = std::clamp(hour, 0, 23);
    minute = std::clamp(minute, 0, 59);
    second = std::clamp(second, 0, 59);
    Log::Error("DateTime: invalid date-time " + asked + "; using " +
               Describe(year, month, day, hour, minute, second));
  }
  ticks_ = DaysFromCivil(year, month, day) * kTicksPerDay +
           (int64_t(hour) * 3600 + minute * 60 + second) * kTicksPerSecond;
}

DateTime DateTime::FromTicks(int64_t ticks, DateTimeKind kind) {
  if (ticks < 0 || ticks > kMaxTicks) {
    Log::Error("DateTime: tick count " + std::to_string(ticks) +
               " is outside 0001-01-01 .. 9999-12-31; clamped");
  }
  return DateTime(ClampTicks(ticks), kind);
}

int DateTime::Year() const {
  return CivilFromDays(ticks_ / kTicksPerDay).year;
}
int DateTime::Month() const {
  return CivilFromDays(ticks_ / kTicksPerDay).month;
}
int DateTime::Day() const {
  return CivilFromDays(ticks_ / kTicksPerDay).day;
}
int DateTime::DayOfYear() const {
  return CivilFromDays(ticks_ / kTicksPerDay).dayOfYear;
}

// 0001-01-01 was a Monday.
int DateTime::DayOfWeek() const {
  return int((ticks_ / kTicksPerDay + 1) % 7);
}

DateTime DateTime::Date() const {
  return DateTime(ticks_ - ticks_ % kTicksPerDay, kind_);
}

// ---- DateTime: arithmetic ----

DateTime DateTime::AddTicks(int64_t ticks) const {
  // ticks_ lies in [0, kMaxTicks], so neither bound below can overflow.
  if (ticks > kMaxTicks - ticks_ || ticks < -ticks_) {
    Log::Warning("DateTime: " + ToIsoString() + " moved by " + std::to_string(ticks) +
                 " ticks leaves 0001-01-01 .. 9999-12-31; clamped to the end of the range");
    return DateTime(ticks > 0 ? kMaxTicks : 0, kind_);
  }
  return DateTime(ticks_ + ticks, kind_);
}

DateTime DateTime::AddSeconds(double seconds) const {
  if (!std::isfinite(seconds)) {
    Log::Error("DateTime: cannot add " + FormatNumber(seconds) + " seconds to " + ToIsoString() +
               "; value left unchanged");
    return *this;
  }
  return AddTicks(SaturatingTicks(seconds));
}

TimeSpan operator-(const DateTime& a, const DateTime& b) {
  if (a.kind_ == b.kind_) return TimeSpan(a.ticks_ - b.ticks_);
  return TimeSpan(a.ToUniversalTime().ticks_ - b.ToUniversalTime().ticks_);
}

std::strong_ordering operator<=>(const DateTime& a, const DateTime& b) {
  if (a.kind_ == b.kind_) return a.ticks_ <=> b.ticks_;
  return a.ToUniversalTime().ticks_ <=> b.ToUniversalTime().ticks_;
}

// ---- DateTime: zones ----

// Conversions that would leave the range (the first hours of year 1 east of Greenwich, the last
// of year 9999 west of it) stop at its end.
DateTime DateTime::ToUniversalTime() const {
  if (kind_ == DateTimeKind::Utc) return *this;
  return DateTime(ClampTicks(UtcTicksFromLocal(ticks_)), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
  if (kind_ == DateTimeKind::Local) return *this;
  return DateTime(ClampTicks(LocalTicksFromUtc(ticks_)), DateTimeKind::Local);
}

DateTime DateTime::ToKind(DateTimeKind kind) const {
  return kind == DateTimeKind::Utc ? ToUniversalTime() : ToLocalTime();
}

TimeSpan DateTime::UtcOffset() const {
  if (kind_ == DateTimeKind::Local) return TimeSpan(ticks_ - UtcTicksFromLocal(ticks_));
  return TimeSpan(LocalTicksFromUtc(ticks_) - ticks_);
}

DateTime DateTime::FromUnixSeconds(double seconds, DateTimeKind kind) {
  if (std::isnan(seconds)) {
    Log::Error("DateTime: Unix time is not a number; using 1970-01-01 00:00:00 UTC");
    seconds = 0;
  }
  int64_t sinceEpoch = SaturatingTicks(seconds);
  int64_t utc;
  if (sinceEpoch > kMaxTicks - kUnixEpochTicks || sinceEpoch < -kUnixEpochTicks) {
    Log::Error("DateTime: Unix time " + FormatNumber(seconds) +
               " s is outside 0001-01-01 .. 9999-12-31; clamped");
    utc = sinceEpoch > 0 ? kMaxTicks : 0;
  } else {
    utc = kUnixEpochTicks + sinceEpoch;
  }
  return DateTime(utc, DateTimeKind::Utc).ToKind(kind);
}

double DateTime::ToUnixSeconds() const {
  int64_t sinceEpoch = ToUniversalTime().ticks_ - kUnixEpochTicks;
  return double(sinceEpoch / kTicksPerSecond) +
         double(sinceEpoch % kTicksPerSecond) / double(kTicksPerSecond);
}

// ---- DateTime: text ----

std::string DateTime::ToIsoString() const {
  char buffer[40];
  int written = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", Year(),
                              Month(), Day(), Hour(), Minute(), Second());
  std::string text(buffer, size_t(written));
  int64_t fraction = ticks_ % kTicksPerSecond;
  if (fraction != 0) {
    std::snprintf(buffer, sizeof buffer, ".%07lld", static_cast<long long>(fraction));
    std::string digits(buffer);
    digits.erase(digits.find_last_not_of('0') + 1);
    text += digits;
  }
  return text;
}

std::optional<DateTime> DateTime::ParseIso(std::string_view text, DateTimeKind kind) {
  size_t pos = 0;
  std::optional<int> year = ReadDigits(text, pos, 4);
  if (!year || !ReadChar(text, pos, '-')) return std::nullopt;
  std::optional<int> month = ReadDigits(text, pos, 2);
  if (!month || !ReadChar(text, pos, '-')) return std::nullopt;
  std::optional<int> day = ReadDigits(text, pos, 2);
  if (!day || !(ReadChar(text, pos, 'T') || ReadChar(text, pos, ' '))) return std::nullopt;
  std::optional<int> hour = ReadDigits(text, pos, 2);
  if (!hour || !ReadChar(text, pos, ':')) return std::nullopt;
  std::optional<int> minute = ReadDigits(text, pos, 2);
  if (!minute || !ReadChar(text, pos, ':')) return std::nullopt;
  std::optional<int> second = ReadDigits(text, pos, 2);
  if (!second) return std::nullopt;
  std::optional<int64_t> fraction = ReadFraction(text, pos);
  if (!fraction || !IsValid(*year, *month, *day, *hour, *minute, *second)) return std::nullopt;
  return DateTime(*year, *month, *day, *hour, *minute, *second, kind).AddTicks(*fraction);
}

// ---- DateTime: stored form ----

int64_t DateTime::ToBinary() const {
  if (kind_ == DateTimeKind::Utc) return int64_t(uint64_t(ticks_) | kUtcMark);
  int64_t utc = UtcTicksFromLocal(ticks_);
  // A local time in the first hours of year 1 east of Greenwich is before tick 0 in UTC; it is
  // kept just below the 62-bit ceiling, where no valid tick count lies, and unwrapped on reading.
  if (utc < 0) utc += kTicksCeiling;
  return int64_t(uint64_t(utc) | kLocalMark);
}

std::optional<DateTime> DateTime::FromBinary(int64_t data) {
  uint64_t bits = uint64_t(data);
  int64_t ticks = int64_t(bits & kTicksMask);
  if (bits & kLocalMark) {
    // A local moment may sit up to a day outside the range in UTC (see ToBinary).
    if (ticks >= kTicksCeiling - kTicksPerDay) {
      ticks -= kTicksCeiling;
    } else if (ticks > kMaxTicks + kTicksPerDay) {
      return std::nullopt;
    }
    return DateTime(ClampTicks(LocalTicksFromUtc(ticks)), DateTimeKind::Local);
  }
  if ((bits & kUtcMark) == 0 || ticks > kMaxTicks) return std::nullopt;
  return DateTime(ticks, DateTimeKind::Utc);
}

std::string DateTime::ToStoredString() const {
  return std::to_string(ToBinary());
}

std::optional<DateTime> DateTime::FromStoredString(std::string_view text) {
  int64_t data = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, data);
  if (error != std::errc() || stop != end) return std::nullopt;
  return FromBinary(data);
}

}  // namespace ink
