// InternetTime against a web server on the loopback address: the time from the "date" header,
// the device time as the fall-back, and the connection check's status range.

#include "retention/internet_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/settings.h"
#include "tests/game/game_fixture.h"
#include "tests/retention/time_server.h"

namespace inkpaw::test {
namespace {

// Runs InternetTime against a small local server and checks what it reports for good, malformed,
// late and refused answers. The fixture points the URL and timeout settings at the server and
// freezes the engine's clock at a known device time. A test sets the server's answer, then either
// steps frames through FetchTime until the callback delivers a time, or calls the connection
// check, which returns its result directly. The empty component only gives the time routine an
// object to run on.
struct TimeHost : ink::Component {};

class InternetTimeTest : public GameTest {
 protected:
  // Two days before the date the server sends, so a result shows which source it came from.
  static inline const ink::DateTime kDevice{2026, 12, 23, 10, 0, 0};

  void SetUp() override {
    GameTest::SetUp();
    ASSERT_TRUE(server.ok());
    Use(server.url(), 1);
    // With no elapsed time the clock stays at kDevice however many frames run, which lets the
    // fall-back be compared for exact equality.
    engine->clock().SetElapsedSource([] { return 0.0; });
    engine->clock().StartAt(kDevice);
    host = &engine->CreateObject("Host").AddComponent<TimeHost>();
  }

  // Settings are overridden as text, so the timeout is passed as a string such as "1.000000".
  void Use(const std::string& url, double timeout) {
    ink::Settings& settings = ink::SettingsOf(*engine);
    ASSERT_TRUE(settings.Override("internetTime.url", url, nullptr));
    ASSERT_TRUE(settings.Override("internetTime.timeout", std::to_string(timeout), nullptr));
  }

  // Runs the time routine to its callback (frames until it comes, at most 10 s of real time).
  std::optional<ink::DateTime> FetchTime() {
    std::optional<ink::DateTime> got;
    InternetTime::GetInternetTimeSafe(*host, [&](ink::DateTime t) { got = t; });
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The deadline uses the steady clock because the engine's clock stands still here. If it
    // passes, the result is empty and the caller's ASSERT_TRUE fails.
    while (!got && std::chrono::steady_clock::now() < until) {
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return got;
  }

  // An address on the loopback where nothing listens.
  static std::string RefusedUrl() {
    // The port is left at 0, so bind picks a free one and getsockname reads back which. The socket
    // never listens and is closed, so a connection to that port is refused.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
  }

  TimeServer server;
  ink::Component* host = nullptr;
  ink::LogCapture log;
};

TEST_F(InternetTimeTest, GoodDateComesBackInLocalTime) {
  server.Answer(200, "Date: Fri, 25 Dec 2026 17:04:05 GMT\r\n");
  auto got = FetchTime();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->Kind(), ink::DateTimeKind::Local);
  // The expected value is converted from UTC in the same way, so the test holds in any time zone
  // of the machine.
  EXPECT_EQ(*got, ink::DateTime(2026, 12, 25, 17, 4, 5, ink::DateTimeKind::Utc).ToLocalTime());
}

// Whatever goes wrong, the callback still runs once, with the device's time, and the log says why.
TEST_F(InternetTimeTest, FailuresFallBackToTheDeviceTime) {
  struct Case {
    const char* what;
    int status;
    std::string headers;
    double delay;
    bool refused;
    const char* logged;
  };
  // Each malformed header departs from the valid form in one respect; 25 December 2026 is a
  // Friday, so "Mon" contradicts its own date. The slow server waits 3 s against a timeout of 1 s.
  const Case cases[] = {
      {"no date header", 200, "", 0, false, "no \"date\" header"},
      {"day name not the date's", 200, "Date: Mon, 25 Dec 2026 17:04:05 GMT\r\n", 0, false,
       "day of the week"},
      {"numeric zone", 200, "Date: Fri, 25 Dec 2026 17:04:05 +0000\r\n", 0, false,
       "is not of the form"},
      {"month in full", 200, "Date: Fri, 25 December 2026 17:04:05 GMT\r\n", 0, false,
       "is not of the form"},
      {"hour 24", 200, "Date: Fri, 25 Dec 2026 24:04:05 GMT\r\n", 0, false, "no valid date"},
      {"localized month", 200, "Date: Fri, 25 Dez 2026 17:04:05 GMT\r\n", 0, false,
       "no English month"},
      {"slow server", 200, "Date: Fri, 25 Dec 2026 17:04:05 GMT\r\n", 3, false, "InternetTime: "},
      {"refused", 200, "", 0, true, "InternetTime: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, a message left by an earlier case could satisfy the check below.
    log.Clear();
    server.Answer(c.status, c.headers, c.delay);
    Use(c.refused ? RefusedUrl() : server.url(), 1);
    auto got = FetchTime();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, kDevice);
    EXPECT_TRUE(log.ContainsPart(c.logged)) << ::testing::PrintToString(log.Texts());
  }
}

TEST_F(InternetTimeTest, ConnectionCheckAcceptsStatusesUpTo298) {
  // The boundary is between 298 and 299, so 299 counts as offline although it is a 2xx status.
  const std::pair<int, bool> cases[] = {{200, true},  {204, true},  {298, true}, {299, false},
                                        {301, false}, {404, false}, {500, false}};
  for (auto [status, online] : cases) {
    server.Answer(status, "");
    EXPECT_EQ(InternetTime::CheckInternetConnection(*engine), online) << status;
  }
  int calls = 0;
  server.Answer(200, "");
  EXPECT_TRUE(InternetTime::CheckInternetConnectionCallback(*engine, [&] { ++calls; }));
  server.Answer(299, "");
  EXPECT_FALSE(InternetTime::CheckInternetConnectionCallback(*engine, [&] { ++calls; }));
  // The callback runs for the 200 and not for the 299.
  EXPECT_EQ(calls, 1);
}

TEST_F(InternetTimeTest, ConnectionCheckIsFalseWhenRefusedOrSlow) {
  Use(RefusedUrl(), 1);
  EXPECT_FALSE(InternetTime::CheckInternetConnection(*engine));
  EXPECT_TRUE(log.ContainsPart("InternetTime: "));
  // Drops the refusal's message, so that the timeout has to log its own.
  log.Clear();
  Use(server.url(), 1);
  server.Answer(200, "", 3);
  EXPECT_FALSE(InternetTime::CheckInternetConnection(*engine));
  EXPECT_TRUE(log.ContainsPart("InternetTime: "));
}

}  // namespace
}  // namespace inkpaw::test
