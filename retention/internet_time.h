#pragma once
// InternetTime: the current date and time as a web server's "date" header tells it, with the
// device clock as the fall-back, and a check that the internet can be reached.
//
// The server is the setting "internetTime.url" (an http or https address; the root page of any
// public web server), with "internetTime.timeout" seconds for a request (default 10). Nothing is
// reported to the caller but the fall-back value (the device time) or false; why goes to the log.
//
//   InternetTime::GetInternetTimeSafe(*this, [](ink::DateTime local) { ... });
//   bool online = InternetTime::CheckInternetConnection(engine());  // blocks until answered

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/date_time.h"
#include "platform/services/http_client.h"

namespace ink {
class Component;
class Engine;
}  // namespace ink

namespace inkpaw {

class InternetTime {
 public:
  using TimeCallback = std::function<void(ink::DateTime)>;

  // Starts the time routine on `host` (it ends with the host's object) and returns at once:
  // `callback` receives the server's time in local time, or the device's local time when the
  // request fails or its "date" header is missing or malformed.
  static void GetInternetTimeSafe(ink::Component& host, TimeCallback callback);

  // True exactly when the server answers with a status from 200 to 298; blocks the calling thread
  // until it answers or the request fails.
  static bool CheckInternetConnection(const ink::Engine& engine);
  // The same check; on success runs `callback` (when given) before returning true.
  static bool CheckInternetConnectionCallback(const ink::Engine& engine,
                                              const std::function<void()>& callback);

  // The "date" header's value read as "ddd, dd MMM yyyy HH:mm:ss 'GMT'" with English day and
  // month names, as a UTC moment; nullopt, with the reason in `why`, for anything else (a day
  // name that is not the date's own included).
  static std::optional<ink::DateTime> ParseDateHeader(std::string_view text, std::string* why);

  // The request for the configured address (method, address and time-outs from the settings).
  static ink::HttpRequest Request(const ink::Engine& engine, const char* method);
};

}  // namespace inkpaw
