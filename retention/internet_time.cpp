/*
 * Reads the current time from the "date" header of an HTTP answer and tests whether the server
 * answers at all. The time lookup runs as a coroutine that polls its request once a frame and
 * falls back to the device time, while the connection check sends the same GET request and blocks.
 * Both take their request from one builder, and a parsing failure travels back as a reason text
 * that the routine logs.
 */
#include "retention/internet_time.h"

#include <array>
#include <utility>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/data/engine_data.h"
#include "platform/data/settings.h"

namespace inkpaw {

namespace {

constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// `count` decimal digits at `at`; -1 when any is not a digit.
int Digits(std::string_view text, size_t at, size_t count) {
  // A sign or a space counts as a non-digit, so -1 cannot be mistaken for a parsed value.
  if (at + count > text.size()) return -1;
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

template <size_t N>
int IndexOf(const std::array<std::string_view, N>& names, std::string_view name) {
  for (size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

std::optional<ink::DateTime> Fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return std::nullopt;
}

// The time routine: the device time unless the server's "date" header says otherwise.
ink::Routine TimeRoutine(ink::HttpRequest request, ink::DateTime deviceTime,
                         InternetTime::TimeCallback callback) {
  // The client, the answer and the by-value parameters live in the coroutine's frame, so they last
  // across the suspensions and the lambda's reference to `answer` stays valid while the loop
  // waits.
  ink::HttpClient client;
  std::optional<ink::HttpResponse> answer;
  client.Send(std::move(request), [&answer](const ink::HttpResponse& r) { answer = r; });
  while (!answer) {
    co_await ink::NextFrame();
    client.Poll();
  }
  ink::DateTime result = deviceTime;
  const ink::HttpResponse& response = *answer;
  // Status 0 means the request failed without an HTTP answer. Any other status, even 404, goes on
  // to the header, since only its date matters here.
  if (response.status == 0) {
    ink::Log::Info("InternetTime: " + response.error);
  } else {
    std::string why;
    if (auto utc = InternetTime::ParseDateHeader(response.Header("date"), &why))
      result = utc->ToLocalTime();
    else
      ink::Log::Info("InternetTime: " + why);
  }
  if (callback) callback(result);
}

}  // namespace

std::optional<ink::DateTime> InternetTime::ParseDateHeader(std::string_view text,
                                                           std::string* why) {
  // "Sun, 06 Nov 1994 08:49:37 GMT": 29 characters, the separators at fixed places.
  const std::string quoted = "the date \"" + std::string(text) + "\"";
  if (text.empty()) return Fail(why, "the answer has no \"date\" header");
  // The length test comes first because substr throws when its start lies past the end.
  if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' ||
      text[16] != ' ' || text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT")
    return Fail(why, quoted + " is not of the form \"ddd, dd MMM yyyy HH:mm:ss GMT\"");
  const int weekday = IndexOf(kDays, text.substr(0, 3));
  // Nov is index 10 and becomes 11; an unknown name gives -1 + 1 = 0, which the test below
  // rejects.
  const int month = IndexOf(kMonths, text.substr(8, 3)) + 1;
  const int day = Digits(text, 5, 2), year = Digits(text, 12, 4);
  const int hour = Digits(text, 17, 2), minute = Digits(text, 20, 2), second = Digits(text, 23, 2);
  if (weekday < 0) return Fail(why, quoted + " has no English day name");
  if (month < 1) return Fail(why, quoted + " has no English month name");
  if (day < 0 || year < 0 || hour < 0 || minute < 0 || second < 0 ||
      !ink::DateTime::IsValid(year, month, day, hour, minute, second))
    return Fail(why, quoted + " names no valid date and time");
  ink::DateTime utc(year, month, day, hour, minute, second, ink::DateTimeKind::Utc);
  // 6 November 1994 was a Sunday, index 0, so "Mon, 06 Nov 1994 ..." is refused although each
  // field is valid alone. The order of kDays has to match DayOfWeek().
  if (utc.DayOfWeek() != weekday)
    return Fail(why, quoted + ": the day of the week is not the date's own");
  return utc;
}

ink::HttpRequest InternetTime::Request(const ink::Engine& engine, const char* method) {
  const ink::Settings& settings = ink::SettingsOf(engine);
  ink::HttpRequest request;
  request.method = method;
  request.url = settings.GetString("internetTime.url");
  const double timeout = settings.GetDouble("internetTime.timeout", 10);
  // Zero or a negative number falls back to 10 seconds. Connecting gets at most 5: a timeout of 10
  // gives 5, one of 3 gives 3.
  request.timeout = timeout > 0 ? timeout : 10;
  request.connectTimeout = std::min(request.timeout, 5.0);
  return request;
}

void InternetTime::GetInternetTimeSafe(ink::Component& host, TimeCallback callback) {
  ink::Engine& engine = host.engine();
  // The device time is read at the call, so a fall-back value does not include the wait for the
  // answer.
  host.StartCoroutine(
      TimeRoutine(Request(engine, "GET"), engine.clock().Now(), std::move(callback)));
}

bool InternetTime::CheckInternetConnection(const ink::Engine& engine) {
  return CheckInternetConnectionCallback(engine, nullptr);
}

bool InternetTime::CheckInternetConnectionCallback(const ink::Engine& engine,
                                                   const std::function<void()>& callback) {
  const ink::HttpResponse response = ink::HttpClient::Perform(Request(engine, "GET"));
  if (response.status == 0) {
    ink::Log::Info("InternetTime: " + response.error);
    return false;
  }
  if (response.status < 200 || response.status > 298) return false;
  if (callback) callback();
  return true;
}

}  // namespace inkpaw
