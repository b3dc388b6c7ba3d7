/*
 * Checks time spans, calendar dates, ISO text, time zone conversion, the stored 64-bit form and a
 * clock that can be pinned to a chosen moment. Dates and spans are both counts of ticks, and a
 * date also carries a kind, local or UTC, which decides how it converts, compares and is stored.
 * Local results depend on the process-wide TZ variable, so tests that need a certain zone hold a
 * ScopedTimeZone while they run and may switch it midway. Equality between mixed kinds compares
 * moments, which is why many checks compare Ticks() and Kind() separately. The clock tests replace
 * the passing of time with a number they set themselves, except for the last one, which uses the
 * real clock.
 */
#include "platform/core/date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "platform/core/clock.h"
#include "platform/core/log.h"

namespace ink {

// Failure messages show the date instead of raw bytes.
void PrintTo(const DateTime& value, std::ostream* out) {
  *out << value.ToIsoString() << (value.Kind() == DateTimeKind::Utc ? " UTC" : " local");
}

namespace {

// One tick is 100 ns, so a fraction of a second has at most seven decimal digits.
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
// 0001-01-01 .. 1970-01-01, taken as a known constant rather than from the code under test.
constexpr int64_t kEpochTicks = 621'355'968'000'000'000;

// POSIX TZ strings carry their own rules, so no zone database is needed.
constexpr const char* kUtc = "UTC0";
// POSIX offsets say what to add to local time to get UTC, so their sign is the reverse of the
// usual one: three hours behind UTC is written 3, five hours ahead is -5.
constexpr const char* kMinus3 = "<-03>3";
constexpr const char* kPlus5 = "<+05>-5";
// Summer time runs from the second Sunday of March to the first Sunday of November, changing at
// 02:00 local time, the POSIX default.
constexpr const char* kEastern = "EST5EDT,M3.2.0,M11.1.0";

// Sets TZ for the lifetime of the object and puts the previous value back afterwards.
class ScopedTimeZone {
 public:
  // The old value is copied into a string because the pointer from getenv may stop being valid
  // once setenv changes the variable.
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    Switch(zone);
  }
  // A variable that was not set is removed again rather than set to empty text, because the two
  // are different states. The tzset call makes the C library pick up the restored zone.
  ~ScopedTimeZone() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  // A copy would restore TZ a second time, possibly while another object still relies on its own
  // zone.
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  // Leaves `saved_` alone, so after several switches the destructor still brings back the value
  // from before construction. Setting the variable is not enough by itself: without tzset, the C
  // library may keep using the zone it read earlier.
  void Switch(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  // Empty when TZ was not set at construction.
  std::optional<std::string> saved_;
};

// Shorthand for UTC dates; the DateTime constructor without a kind makes a local one.
DateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return DateTime(y, mo, d, h, mi, s, DateTimeKind::Utc);
}

// ---- TimeSpan ----

TEST(TimeSpanTest, ComponentsAndTotals) {
  // 5.678 s supplies both the 5 seconds and the 678 milliseconds: the component getters split the
  // total, while the Total getters express the whole span in one unit.
  TimeSpan span = TimeSpan::FromDays(2) + TimeSpan::FromHours(3) + TimeSpan::FromMinutes(4) +
                  TimeSpan::FromSeconds(5.678);
  EXPECT_EQ(span.Days(), 2);
  EXPECT_EQ(span.Hours(), 3);
  EXPECT_EQ(span.Minutes(), 4);
  EXPECT_EQ(span.Seconds(), 5);
  EXPECT_EQ(span.Milliseconds(), 678);
  EXPECT_DOUBLE_EQ(span.TotalSeconds(), 2 * 86400 + 3 * 3600 + 4 * 60 + 5.678);
  EXPECT_DOUBLE_EQ(TimeSpan::FromHours(36).TotalDays(), 1.5);
  EXPECT_DOUBLE_EQ(TimeSpan::FromHours(1.5).TotalMinutes(), 90);
  EXPECT_DOUBLE_EQ(TimeSpan::FromMinutes(90).TotalHours(), 1.5);

  // Components of a negative span are cut towards zero and each carries the sign: -1.5 h reads as
  // -1 hour and -30 minutes, not as -2 hours and +30.
  TimeSpan back = -TimeSpan::FromHours(1.5);
  EXPECT_EQ(back.Hours(), -1);
  EXPECT_EQ(back.Minutes(), -30);
  EXPECT_LT(back, TimeSpan());
  EXPECT_EQ(TimeSpan::FromSeconds(0.1).Ticks(), 1'000'000);  // rounded, not truncated
}

// Results beyond int64 stop at the nearest end. Negating INT64_MIN needs this too, as its positive
// counterpart is one more than INT64_MAX. NaN has no nearest end and becomes zero.
TEST(TimeSpanTest, SaturatesInsteadOfOverflowing) {
  TimeSpan max(INT64_MAX);
  EXPECT_EQ((max + TimeSpan(1)).Ticks(), INT64_MAX);
  EXPECT_EQ((TimeSpan(INT64_MIN) - TimeSpan(1)).Ticks(), INT64_MIN);
  EXPECT_EQ((-TimeSpan(INT64_MIN)).Ticks(), INT64_MAX);
  EXPECT_EQ(TimeSpan::FromDays(1e300).Ticks(), INT64_MAX);
  EXPECT_EQ(TimeSpan::FromSeconds(std::nan("")).Ticks(), 0);
}

// ---- Calendar ----

TEST(DateTimeCalendarTest, KnownDates) {
  // Days of the week count from Sunday as 0 to Saturday as 6; days of the year start at 1. For
  // example, 2000-02-29 is day 31 + 29 = 60, and so is 2100-03-01, at 31 + 28 + 1.
  struct Case {
    int year, month, day;
    int dayOfWeek, dayOfYear;
  };
  const Case cases[] = {
      {1, 1, 1, 1, 1},         // the first day was a Monday
      {1970, 1, 1, 4, 1},      // Thursday
      {2000, 2, 29, 2, 60},    // 2000 is a leap year (divisible by 400)
      {2000, 12, 31, 0, 366},  // Sunday
      {2100, 3, 1, 1, 60},     // 2100 is not (divisible by 100)
      {2024, 12, 31, 2, 366},  // Tuesday
      {2026, 12, 23, 3, 357},  // Wednesday
      {9999, 12, 31, 5, 365},  // Friday
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    // A time other than midnight shows that the date parts ignore it and that Date() cuts it off.
    DateTime date(c.year, c.month, c.day, 13, 14, 15);
    EXPECT_EQ(date.Year(), c.year);
    EXPECT_EQ(date.Month(), c.month);
    EXPECT_EQ(date.Day(), c.day);
    EXPECT_EQ(date.Hour(), 13);
    EXPECT_EQ(date.Minute(), 14);
    EXPECT_EQ(date.Second(), 15);
    EXPECT_EQ(date.DayOfWeek(), c.dayOfWeek);
    EXPECT_EQ(date.DayOfYear(), c.dayOfYear);
    EXPECT_EQ(date.Date(), DateTime(c.year, c.month, c.day));
  }
  EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), kEpochTicks);
  // The last valid tick is one short of midnight: 23:59:59 plus 9,999,999 ticks.
  EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59).AddTicks(kTicksPerSecond - 1),
            DateTime::MaxValue(DateTimeKind::Local));
}

// Walks every day of the calendar and checks it against a plain day-by-day count.
TEST(DateTimeCalendarTest, EveryDayFollowsTheLastOne) {
  // The leap year rule is written out again here so that the expected dates do not come from the
  // class being tested.
  auto daysIn = [](int y, int m) {
    static const int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kLengths[m - 1];
  };
  // Expected state for day 0, Monday 0001-01-01. The end of the loop moves it on by one day, in
  // step with `days`.
  int y = 1, m = 1, d = 1, dayOfYear = 1, dayOfWeek = 1;
  for (int64_t days = 0;; ++days) {
    DateTime date = DateTime::FromTicks(days * kTicksPerDay, DateTimeKind::Utc);
    // A plain comparison keeps the loop of over 3.6 million days cheap, and FAIL leaves the test
    // at the first mismatch instead of reporting the days after it as well. The last condition
    // checks the opposite direction, from calendar fields back to ticks.
    if (date.Year() != y || date.Month() != m || date.Day() != d || date.DayOfYear() != dayOfYear ||
        date.DayOfWeek() != dayOfWeek ||
        DateTime(y, m, d, 0, 0, 0, DateTimeKind::Utc).Ticks() != date.Ticks()) {
      FAIL() << "day " << days << " reads " << date.ToIsoString() << ", expected " << y << "-" << m
             << "-" << d;
    }
    // The only normal way out, placed after the check so that the last day is tested too.
    if (y == 9999 && m == 12 && d == 31) break;
    dayOfWeek = (dayOfWeek + 1) % 7;
    ++dayOfYear;
    // The month length has to be looked up before `m` or `y` changes. December 31 passes through
    // both branches: day 32 becomes 1, month 13 becomes 1, and the year and its day count start
    // anew.
    if (++d > daysIn(y, m)) {
      d = 1;
      if (++m > 12) {
        m = 1;
        ++y;
        dayOfYear = 1;
      }
    }
  }
}

TEST(DateTimeCalendarTest, AddingCrossesMonthYearAndLeapDays) {
  EXPECT_EQ(DateTime(2024, 2, 28).AddDays(1), DateTime(2024, 2, 29));
  EXPECT_EQ(DateTime(2024, 2, 28).AddDays(2), DateTime(2024, 3, 1));
  EXPECT_EQ(DateTime(2023, 2, 28).AddDays(1), DateTime(2023, 3, 1));
  EXPECT_EQ(DateTime(2025, 12, 31, 23, 59, 59).AddSeconds(1), DateTime(2026, 1, 1));
  EXPECT_EQ(DateTime(2026, 1, 1).AddMinutes(-1), DateTime(2025, 12, 31, 23, 59, 0));
  // 22:00 plus 2.5 h is 24:30, which carries into the next day and, on March 31, into the next
  // month.
  EXPECT_EQ(DateTime(2026, 3, 31, 22).AddHours(2.5), DateTime(2026, 4, 1, 0, 30));
  EXPECT_EQ(DateTime(2026, 1, 1).AddDays(0.5), DateTime(2026, 1, 1, 12));
  EXPECT_EQ(DateTime(2026, 1, 1).AddDays(365), DateTime(2027, 1, 1));
  // 2028 is a leap year with 366 days, so 365 days after January 1 is still December 31; the same
  // step from 2026 reaches the new year.
  EXPECT_EQ(DateTime(2028, 1, 1).AddDays(365), DateTime(2028, 12, 31));

  // 1,234,567 ticks are 0.1234567 s. Millisecond() cuts this to 123, while TimeOfDay() keeps the
  // full count.
  DateTime precise = DateTime(2026, 5, 5, 5, 5, 5).AddTicks(1'234'567);
  EXPECT_EQ(precise.Millisecond(), 123);
  EXPECT_EQ(precise.Date(), DateTime(2026, 5, 5));
  EXPECT_EQ(precise.TimeOfDay(), TimeSpan::FromHours(5) + TimeSpan::FromMinutes(5) +
                                     TimeSpan::FromSeconds(5) + TimeSpan(1'234'567));
}

TEST(DateTimeCalendarTest, DifferenceAndOrder) {
  DateTime start(2026, 12, 20, 22, 0, 0);
  DateTime end(2026, 12, 23, 10, 30, 15);
  // From the 20th at 22:00 to the 23rd at 10:30:15 is 2 days and 12:30:15, or 60.5 hours and 15
  // seconds.
  TimeSpan span = end - start;
  EXPECT_EQ(span.Days(), 2);
  EXPECT_EQ(span.Hours(), 12);
  EXPECT_EQ(span.Minutes(), 30);
  EXPECT_EQ(span.Seconds(), 15);
  EXPECT_DOUBLE_EQ(span.TotalHours(), 60.5 + 15.0 / 3600);
  // The reversed difference is about -2.5 days and is cut towards zero, to -2 rather than -3.
  EXPECT_EQ((start - end).Days(), -2);
  EXPECT_EQ(start + span, end);
  EXPECT_EQ(end - span, start);
  EXPECT_LT(start, end);
  EXPECT_GT(end, start);
  EXPECT_NE(start, end);
  // Days between two calendar dates, as a daily reward counts them.
  EXPECT_EQ((end.Date() - start.Date()).Days(), 3);
}

TEST(DateTimeCalendarTest, MixedKindsCompareAsMoments) {
  ScopedTimeZone zone(kPlus5);
  // 15:00 at five hours ahead is 10:00 UTC, so the two are equal although their ticks differ by
  // five hours. Subtraction brings both to a common moment as well.
  DateTime local(2026, 6, 1, 15, 0, 0);
  DateTime utc = Utc(2026, 6, 1, 10);
  EXPECT_EQ(local, utc);
  EXPECT_EQ((local - utc).Ticks(), 0);
  EXPECT_LT(utc, local.AddSeconds(1));
  EXPECT_EQ((Utc(2026, 6, 1, 12) - local).TotalHours(), 2);
}

TEST(DateTimeCalendarTest, BadArgumentsAreClampedAndLogged) {
  // Has to exist before the first bad date, since the line counts below cover what is logged from
  // here on.
  LogCapture log;
  EXPECT_EQ(DateTime(2026, 2, 30), DateTime(2026, 2, 28));
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "DateTime: invalid date-time 2026-02-30 00:00:00; using "
                           "2026-02-28 00:00:00"));
  // Fields are clamped one by one: month 13 to 12, hour 24 to 23, minute 60 to 59, second -1 to 0.
  // The four bad fields share one log line, so the four bad dates in this block give four lines.
  EXPECT_EQ(DateTime(2026, 13, 1, 24, 60, -1), DateTime(2026, 12, 1, 23, 59, 0));
  EXPECT_EQ(DateTime(0, 1, 1), DateTime::MinValue(DateTimeKind::Local));
  EXPECT_EQ(DateTime::FromTicks(-5, DateTimeKind::Utc), DateTime::MinValue(DateTimeKind::Utc));
  EXPECT_EQ(log.lines().size(), 4u);

  log.Clear();
  DateTime last = DateTime::MaxValue(DateTimeKind::Local);
  // Additions that leave the range stop at its nearer end and log one line each, even for a number
  // as large as 1e300.
  EXPECT_EQ(last.AddDays(1), last);
  EXPECT_EQ(DateTime(1, 1, 1).AddSeconds(-1), DateTime::MinValue(DateTimeKind::Local));
  EXPECT_EQ(DateTime(2026, 1, 1).AddDays(1e300), last);
  EXPECT_EQ(log.lines().size(), 3u);
  EXPECT_TRUE(log.ContainsPart("leaves 0001-01-01 .. 9999-12-31"));

  log.Clear();
  DateTime day(2026, 1, 1);
  // NaN and infinity are handled differently from a huge finite number: the date stays as it was
  // instead of moving to the end of the range.
  EXPECT_EQ(day.AddSeconds(std::nan("")), day);
  EXPECT_EQ(day.AddHours(std::numeric_limits<double>::infinity()), day);
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_TRUE(log.ContainsPart("value left unchanged"));
}

// ---- ISO text ----

TEST(DateTimeIsoTest, ParseTable) {
  struct Good {
    const char* text;
    DateTime expected;
  };
  // A fraction is scaled by its position, not read as a plain number: ".5" is 5,000,000 ticks and
  // ".123" is 1,230,000.
  const Good good[] = {
      {"2026-12-23T10:00:00", DateTime(2026, 12, 23, 10)},
      {"2026-12-23 10:00:00", DateTime(2026, 12, 23, 10)},
      {"2024-02-29T23:59:59", DateTime(2024, 2, 29, 23, 59, 59)},
      {"0001-01-01T00:00:00", DateTime(1, 1, 1)},
      {"9999-12-31T23:59:59.9999999", DateTime::MaxValue(DateTimeKind::Local)},
      {"2026-01-02T03:04:05.5", DateTime(2026, 1, 2, 3, 4, 5).AddTicks(5'000'000)},
      {"2026-01-02T03:04:05.123", DateTime(2026, 1, 2, 3, 4, 5).AddTicks(1'230'000)},
  };
  for (const Good& c : good) {
    SCOPED_TRACE(c.text);
    std::optional<DateTime> parsed = DateTime::ParseIso(c.text);
    ASSERT_TRUE(parsed.has_value());
    // Ticks and kind are compared separately, because equality alone would accept a value of the
    // other kind that names the same moment.
    EXPECT_EQ(parsed->Ticks(), c.expected.Ticks());
    EXPECT_EQ(parsed->Kind(), DateTimeKind::Local);
  }

  // The parser is strict where the constructor is lenient: February 30 is refused here, not moved
  // to the 28th. The field widths are fixed, seconds are required, and spaces, signs, zone
  // suffixes and an eighth fraction digit are refused.
  const char* bad[] = {
      "",
      "2026-12-23",
      "2026-12-23T10:00",
      "2026-12-23T10:00:00Z",
      "2026-12-23T10:00:00+01:00",
      " 2026-12-23T10:00:00",
      "2026-12-23T10:00:00 ",
      "2026-12-23t10:00:00",
      "2026/12/23T10:00:00",
      "26-12-23T10:00:00",
      "2026-1-23T10:00:00",
      "2026-12-23T10:0:00",
      "2026-13-01T00:00:00",
      "2026-00-10T00:00:00",
      "2026-02-30T00:00:00",
      "2025-02-29T00:00:00",
      "2100-02-29T00:00:00",
      "2026-04-31T00:00:00",
      "2026-12-00T00:00:00",
      "0000-01-01T00:00:00",
      "2026-12-23T24:00:00",
      "2026-12-23T10:60:00",
      "2026-12-23T10:00:60",
      "2026-12-23T10:00:00.",
      "2026-12-23T10:00:00.12345678",
      "2026-12-23T10:00:00.5x",
      "2026-12-23T10:00:00,5",
      "+026-12-23T10:00:00",
      "2026-12-23T-1:00:00",
  };
  for (const char* text : bad) {
    EXPECT_FALSE(DateTime::ParseIso(text).has_value()) << '"' << text << '"';
  }
  // A string_view that stops early is read only up to its end.
  std::string_view prefix = std::string_view("2026-12-23T10:00:00junk").substr(0, 19);
  EXPECT_TRUE(DateTime::ParseIso(prefix).has_value());
}

TEST(DateTimeIsoTest, TextRoundTrip) {
  EXPECT_EQ(DateTime(2026, 12, 23, 10).ToIsoString(), "2026-12-23T10:00:00");
  EXPECT_EQ(DateTime(1, 2, 3, 4, 5, 6).ToIsoString(), "0001-02-03T04:05:06");
  // Trailing zeros of the fraction are left out, so 1,230,000 ticks print as ".123"; a whole
  // second prints no fraction at all.
  DateTime fine = DateTime(2026, 1, 2, 3, 4, 5).AddTicks(1'230'000);
  EXPECT_EQ(fine.ToIsoString(), "2026-01-02T03:04:05.123");
  EXPECT_EQ(DateTime::MaxValue(DateTimeKind::Local).ToIsoString(), "9999-12-31T23:59:59.9999999");
  // The single tick is the hardest case here: it needs all seven digits, ".0000001", to come back
  // unchanged.
  for (DateTime value : {fine, DateTime(2024, 2, 29, 23, 59, 59).AddTicks(1),
                         DateTime::MaxValue(DateTimeKind::Local)}) {
    EXPECT_EQ(DateTime::ParseIso(value.ToIsoString()), value);
  }
  std::optional<DateTime> utc = DateTime::ParseIso("2026-12-23T10:00:00", DateTimeKind::Utc);
  ASSERT_TRUE(utc.has_value());
  EXPECT_EQ(utc->Kind(), DateTimeKind::Utc);
}

// ---- Time zones ----

TEST(DateTimeZoneTest, FixedOffsetsBothWays) {
  ScopedTimeZone zone(kMinus3);
  DateTime local(2026, 12, 23, 1, 30, 0);
  // 01:30 at three hours behind UTC is 04:30 UTC on the same day.
  DateTime utc = local.ToUniversalTime();
  EXPECT_EQ(utc.Kind(), DateTimeKind::Utc);
  EXPECT_EQ(utc, Utc(2026, 12, 23, 4, 30));
  EXPECT_EQ(utc.ToLocalTime().Ticks(), local.Ticks());
  EXPECT_EQ(local.UtcOffset(), TimeSpan::FromHours(-3));

  zone.Switch(kPlus5);
  // The same wall-clock reading is now a different moment, across a date line.
  EXPECT_EQ(local.ToUniversalTime(), Utc(2026, 12, 22, 20, 30));
  // 20:00 UTC plus five hours is 01:00 on the next day, here also the next year. UtcOffset() of a
  // UTC value gives the offset of the local zone, not zero.
  EXPECT_EQ(Utc(2026, 12, 31, 20).ToLocalTime(), DateTime(2027, 1, 1, 1));
  EXPECT_EQ(Utc(2026, 12, 31, 20).UtcOffset(), TimeSpan::FromHours(5));
  // Sub-second ticks survive the trip.
  DateTime precise = local.AddTicks(9'876'543);
  EXPECT_EQ(precise.ToUniversalTime().ToLocalTime().Ticks(), precise.Ticks());
}

TEST(DateTimeZoneTest, DaylightSavingOffsetDependsOnTheDate) {
  ScopedTimeZone zone(kEastern);
  DateTime summer(2026, 7, 1, 12, 0, 0);
  DateTime winter(2026, 1, 15, 12, 0, 0);
  // The same noon is 16:00 UTC in July and 17:00 in January, so the offset must be looked up for
  // the date being converted, not for today.
  EXPECT_EQ(summer.ToUniversalTime(), Utc(2026, 7, 1, 16));
  EXPECT_EQ(winter.ToUniversalTime(), Utc(2026, 1, 15, 17));
  EXPECT_EQ(summer.UtcOffset(), TimeSpan::FromHours(-4));
  EXPECT_EQ(winter.UtcOffset(), TimeSpan::FromHours(-5));
  EXPECT_EQ(Utc(2026, 7, 1, 16).ToLocalTime(), summer);
  EXPECT_EQ(Utc(2026, 1, 15, 17).ToLocalTime(), winter);

  // 2026-03-08: clocks go from 02:00 EST to 03:00 EDT at 07:00 UTC.
  EXPECT_EQ(Utc(2026, 3, 8, 6, 59, 59).ToLocalTime(), DateTime(2026, 3, 8, 1, 59, 59));
  // One second after the line above, the local reading jumps from 01:59:59 to 03:00:00; the hour
  // between does not exist on this day.
  EXPECT_EQ(Utc(2026, 3, 8, 7).ToLocalTime(), DateTime(2026, 3, 8, 3));
  // Across the change the wall clock gains an hour that never passed.
  DateTime before(2026, 3, 7, 12), after(2026, 3, 8, 12);
  // Two local values are subtracted as wall-clock readings, without looking at the zone. Code that
  // needs the time that really passed has to convert both to UTC first.
  EXPECT_EQ((after - before).TotalHours(), 24);
  EXPECT_EQ((after.ToUniversalTime() - before.ToUniversalTime()).TotalHours(), 23);
}

TEST(DateTimeZoneTest, UnixSeconds) {
  ScopedTimeZone zone(kMinus3);
  EXPECT_EQ(DateTime::FromUnixSeconds(0, DateTimeKind::Utc), Utc(1970, 1, 1));
  // Computed outside this code: 2026-12-23T10:00:00Z.
  DateTime moment = DateTime::FromUnixSeconds(1798020000, DateTimeKind::Utc);
  EXPECT_EQ(moment, Utc(2026, 12, 23, 10));
  DateTime local = DateTime::FromUnixSeconds(1798020000.25, DateTimeKind::Local);
  EXPECT_EQ(local.Kind(), DateTimeKind::Local);
  // 10:00 UTC is 07:00 in this zone, and the quarter second is 2,500,000 ticks.
  EXPECT_EQ(local.Ticks(), DateTime(2026, 12, 23, 7).AddTicks(2'500'000).Ticks());
  EXPECT_DOUBLE_EQ(local.ToUnixSeconds(), 1798020000.25);
  EXPECT_DOUBLE_EQ(Utc(1969, 12, 31, 23, 59, 59).ToUnixSeconds(), -1);
  // 20:59:59 local is 23:59:59 UTC, one second before the epoch, so moments before 1970 come out
  // negative.
  EXPECT_DOUBLE_EQ(DateTime(1969, 12, 31, 20, 59, 59).ToUnixSeconds(), -1);

  LogCapture log;
  EXPECT_EQ(DateTime::FromUnixSeconds(1e300, DateTimeKind::Utc),
            DateTime::MaxValue(DateTimeKind::Utc));
  // NaN falls back to the epoch, whereas the huge value above stops at the end of the range; each
  // logs one line.
  EXPECT_EQ(DateTime::FromUnixSeconds(std::nan(""), DateTimeKind::Utc), Utc(1970, 1, 1));
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST(DateTimeZoneTest, EndsOfTheRangeStopAtTheEnd) {
  ScopedTimeZone zone(kPlus5);
  // 02:00 minus five hours would fall before year 1, so the result stops at the first tick. 07:00
  // still fits and becomes 02:00. At the other end, adding five hours would pass 9999.
  EXPECT_EQ(DateTime(1, 1, 1, 2).ToUniversalTime(), DateTime::MinValue(DateTimeKind::Utc));
  EXPECT_EQ(DateTime(1, 1, 1, 7).ToUniversalTime(), Utc(1, 1, 1, 2));
  EXPECT_EQ(DateTime::MaxValue(DateTimeKind::Utc).ToLocalTime(),
            DateTime::MaxValue(DateTimeKind::Local));
}

// ---- Stored form ----

class StoredDateTimeTest : public testing::Test {
 protected:
  // Built anew for each test and restored after it, so a test may switch zones without affecting
  // the next.
  ScopedTimeZone zone_{kUtc};
};

TEST_F(StoredDateTimeTest, KnownLocalValueInUtcZone) {
  // 2026-12-23T10:00:00 is 1798020000 s after the Unix epoch.
  const int64_t ticks = kEpochTicks + int64_t(1798020000) * kTicksPerSecond;
  // The stored form of a local date is its UTC ticks with the top bit set, which makes the signed
  // number negative. The bit is set in unsigned arithmetic to stay clear of the sign bit. With
  // ticks of 639336168000000000, adding -9223372036854775808 gives the text expected below.
  const int64_t stored = int64_t(uint64_t(ticks) | (uint64_t(1) << 63));
  ASSERT_LT(stored, 0);
  DateTime value(2026, 12, 23, 10, 0, 0);
  EXPECT_EQ(value.Ticks(), ticks);
  EXPECT_EQ(value.ToBinary(), stored);
  EXPECT_EQ(value.ToStoredString(), std::to_string(stored));
  EXPECT_EQ(value.ToStoredString(), "-8584035868854775808");
  std::optional<DateTime> read = DateTime::FromStoredString("-8584035868854775808");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->Kind(), DateTimeKind::Local);
  EXPECT_EQ(read->Ticks(), ticks);
}

TEST_F(StoredDateTimeTest, RoundTripToTheTickInEveryZone) {
  // The values near both ends are what make this hard. Stopping at the range as ToUniversalTime()
  // does would lose them: at five hours ahead, 01:00 on the first day would be stored as tick 0
  // and read back as 05:00.
  const DateTime values[] = {
      DateTime(2026, 12, 23, 10, 0, 0).AddTicks(1),
      DateTime(2026, 7, 4, 23, 59, 59).AddTicks(9'999'999),
      DateTime(2024, 2, 29, 0, 0, 0),
      DateTime(1969, 12, 31, 23, 59, 59).AddTicks(5'000'000),
      DateTime(1, 1, 1, 1, 0, 0),  // before tick 0 in UTC east of Greenwich
      DateTime(1, 1, 1, 0, 0, 0),
      DateTime::MaxValue(DateTimeKind::Local),  // past 9999 in UTC west of it
      Utc(2026, 12, 23, 10).AddTicks(42),
      DateTime::MinValue(DateTimeKind::Utc),
      DateTime::MaxValue(DateTimeKind::Utc),
  };
  for (const char* tz : {kUtc, kMinus3, kPlus5, kEastern}) {
    zone_.Switch(tz);
    for (const DateTime& value : values) {
      SCOPED_TRACE(testing::Message() << tz << " " << value.ToIsoString());
      std::optional<DateTime> read = DateTime::FromStoredString(value.ToStoredString());
      ASSERT_TRUE(read.has_value());
      EXPECT_EQ(read->Kind(), value.Kind());
      EXPECT_EQ(read->Ticks(), value.Ticks());
      EXPECT_EQ(DateTime::FromBinary(value.ToBinary())->Ticks(), value.Ticks());
    }
  }
}

TEST_F(StoredDateTimeTest, KindMarkAndUtcTicks) {
  zone_.Switch(kMinus3);
  DateTime local(2026, 12, 23, 10, 0, 0);
  uint64_t bits = uint64_t(local.ToBinary());
  // The top two bits hold the kind: binary 10 for local, 01 for UTC. The lower 62 bits hold UTC
  // ticks in both cases, so 10:00 local is stored here as 13:00.
  EXPECT_EQ(bits >> 62, 2u);
  EXPECT_EQ(int64_t(bits & ((uint64_t(1) << 62) - 1)), Utc(2026, 12, 23, 13).Ticks());

  DateTime utc = Utc(2026, 12, 23, 10);
  bits = uint64_t(utc.ToBinary());
  EXPECT_EQ(bits >> 62, 1u);
  EXPECT_EQ(int64_t(bits & ((uint64_t(1) << 62) - 1)), utc.Ticks());
}

TEST_F(StoredDateTimeTest, ReadInAnotherZoneShowsTheSameMoment) {
  zone_.Switch(kMinus3);
  std::string stored = DateTime(2026, 12, 23, 10, 0, 0).ToStoredString();
  std::string storedUtc = Utc(2026, 12, 23, 10).ToStoredString();

  zone_.Switch(kPlus5);
  std::optional<DateTime> read = DateTime::FromStoredString(stored);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->Kind(), DateTimeKind::Local);
  // Stored as 13:00 UTC, then shown five hours ahead as 18:00.
  EXPECT_EQ(read->Ticks(), DateTime(2026, 12, 23, 18, 0, 0).Ticks());
  EXPECT_EQ(read->ToUniversalTime(), Utc(2026, 12, 23, 13));
  // A UTC value does not depend on the zone at all.
  EXPECT_EQ(DateTime::FromStoredString(storedUtc)->Ticks(), Utc(2026, 12, 23, 10).Ticks());

  // Written in winter, read in a zone that is on summer time: the moment is kept, not the hour.
  zone_.Switch(kEastern);
  read = DateTime::FromStoredString(stored);
  ASSERT_TRUE(read.has_value());
  // In December this zone is five hours behind UTC, so 13:00 UTC reads 08:00.
  EXPECT_EQ(read->Ticks(), DateTime(2026, 12, 23, 8, 0, 0).Ticks());
  std::string july = DateTime(2026, 7, 1, 12).ToStoredString();
  zone_.Switch(kUtc);
  // Noon on summer time was four hours behind UTC, so it was stored as 16:00.
  EXPECT_EQ(DateTime::FromStoredString(july)->Ticks(), DateTime(2026, 7, 1, 16).Ticks());
}

TEST_F(StoredDateTimeTest, MalformedTextIsRejected) {
  // The whole text has to be a decimal int64 with nothing around it. "+4611686018427387904" fails
  // for its plus sign alone, since that number is the UTC mark with tick 0.
  const char* bad[] = {
      "",
      "-",
      "abc",
      " -8584035868854775808",
      "-8584035868854775808 ",
      "-8584035868854775808x",
      "+4611686018427387904",
      "0x10",
      "1.5",
      "9223372036854775808",   // one past int64
      "-9223372036854775809",  // one below
      "123",                   // no kind mark
      "0",
      "9223372036854775807",   // UTC mark, ticks far beyond 9999
      "-5223372036854775808",  // local mark, ticks far beyond 9999
  };
  for (const char* text : bad) {
    EXPECT_FALSE(DateTime::FromStoredString(text).has_value()) << '"' << text << '"';
  }
  // One tick past the last valid one, with a correct UTC mark, so the tick range is what refuses
  // it.
  EXPECT_FALSE(DateTime::FromBinary(int64_t(uint64_t(1) << 62 | uint64_t(DateTime::kMaxTicks + 1)))
                   .has_value());
  // The lowest local value is tick 0 in UTC; the top bit alone is a valid local mark.
  std::optional<DateTime> first = DateTime::FromStoredString("-9223372036854775808");
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->Kind(), DateTimeKind::Local);
  EXPECT_EQ(first->Ticks(), 0);
  // Bit 62 next to the local mark is only a daylight-saving hint.
  int64_t hinted = int64_t(uint64_t(DateTime(2026, 1, 1).ToBinary()) | (uint64_t(1) << 62));
  EXPECT_EQ(DateTime::FromBinary(hinted), DateTime(2026, 1, 1));
}

// ---- Clock ----

class PinnedClockTest : public testing::Test {
 protected:
  PinnedClockTest() {
    // The clock asks this function for its elapsed seconds, so a test moves time by assigning
    // `elapsed_`. The function holds a pointer to the fixture, which is fine because `clock_` is a
    // member and does not outlive it.
    clock_.SetElapsedSource([this] { return elapsed_; });
  }

  ScopedTimeZone zone_{kMinus3};
  double elapsed_ = 0;
  Clock clock_;
};

TEST_F(PinnedClockTest, RunsFromTheStartByTheSource) {
  EXPECT_FALSE(clock_.IsPinned());
  DateTime start(2026, 12, 23, 10, 0, 0);
  clock_.StartAt(start);
  EXPECT_TRUE(clock_.IsPinned());
  EXPECT_EQ(clock_.Now(), start);
  EXPECT_EQ(clock_.Now().Kind(), DateTimeKind::Local);

  elapsed_ = 90.5;
  EXPECT_EQ(clock_.Now(), start.AddSeconds(90.5));
  EXPECT_EQ(clock_.UtcNow().Kind(), DateTimeKind::Utc);
  // 10:00 local is 13:00 UTC, and 90.5 s later it is 13:01:30 plus 5,000,000 ticks.
  EXPECT_EQ(clock_.UtcNow(), Utc(2026, 12, 23, 13, 1, 30).AddTicks(5'000'000));

  // A UTC start names the same moment.
  clock_.StartAt(Utc(2026, 12, 23, 13));
  // The source still stands at 90.5 and the clock is already that far past the new start: StartAt
  // counts from the zero of the source, not from the moment of the call.
  EXPECT_EQ(clock_.Now().Ticks(), start.AddSeconds(90.5).Ticks());
}

TEST_F(PinnedClockTest, SetJumpsAndAdvanceMoves) {
  clock_.StartAt(DateTime(2026, 12, 23, 10, 0, 0));
  elapsed_ = 30;
  // Unlike StartAt, Set makes the given date the reading right now. The 30 s already elapsed are
  // not added, and only the 10 s that follow are.
  clock_.Set(DateTime(2026, 12, 30, 9, 0, 0));
  EXPECT_EQ(clock_.Now(), DateTime(2026, 12, 30, 9, 0, 0));
  elapsed_ = 40;
  EXPECT_EQ(clock_.Now(), DateTime(2026, 12, 30, 9, 0, 10));

  clock_.Advance(86400);
  EXPECT_EQ(clock_.Now(), DateTime(2026, 12, 31, 9, 0, 10));
  // A negative amount moves the clock back, fractions included: 09:00:10 less 3600.25 s is
  // 08:00:09.75. Time from the source then goes on from there.
  clock_.Advance(-3600.25);
  EXPECT_EQ(clock_.Now(), DateTime(2026, 12, 31, 8, 0, 9).AddTicks(7'500'000));
  elapsed_ = 41;
  EXPECT_EQ(clock_.Now(), DateTime(2026, 12, 31, 8, 0, 10).AddTicks(7'500'000));
}

TEST_F(PinnedClockTest, SetPinsAnUnpinnedClock) {
  // A source that is not at zero shows that Set allows for it even when the clock was not pinned
  // before.
  elapsed_ = 5;
  clock_.Set(DateTime(2030, 1, 1));
  EXPECT_TRUE(clock_.IsPinned());
  EXPECT_EQ(clock_.Now(), DateTime(2030, 1, 1));
  elapsed_ = 6;
  EXPECT_EQ(clock_.Now(), DateTime(2030, 1, 1, 0, 0, 1));
}

// The system clock, compared with the C library's reading.
TEST(ClockTest, SystemClockAndTheBuiltInStopwatch) {
  ScopedTimeZone zone(kPlus5);
  Clock clock;
  double system = double(std::time(nullptr));
  // Five seconds leaves room for a slow run, yet a mix-up of local and UTC would be off by five
  // hours, or 18,000 s.
  EXPECT_NEAR(clock.UtcNow().ToUnixSeconds(), system, 5);
  EXPECT_NEAR(clock.Now().ToUnixSeconds(), system, 5);
  EXPECT_NEAR((clock.Now() - clock.UtcNow().ToLocalTime()).TotalSeconds(), 0, 5);
  EXPECT_NEAR((clock.Now() - clock.UtcNow()).TotalSeconds(), 0, 5);

  DateTime start(2001, 1, 1);
  clock.StartAt(start);
  // No source was set, so real time runs here; the checks can only bound the result, not name it
  // exactly.
  TimeSpan run = clock.Now() - start;
  EXPECT_GE(run.Ticks(), 0);
  EXPECT_LT(run.TotalSeconds(), 60);

  clock.Advance(3600);
  EXPECT_GE(clock.Now(), start.AddHours(1));
  // Drops both the pinned start and the hour added above, so the reading is the system time again.
  clock.UseSystemClock();
  EXPECT_FALSE(clock.IsPinned());
  EXPECT_NEAR(clock.UtcNow().ToUnixSeconds(), system, 5);

  // Advancing the system clock pins it where it stood.
  clock.Advance(86400);
  EXPECT_TRUE(clock.IsPinned());
  EXPECT_NEAR(clock.UtcNow().ToUnixSeconds(), system + 86400, 5);
}

}  // namespace
}  // namespace ink
