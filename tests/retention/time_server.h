#pragma once
// A web server for tests on 127.0.0.1 that answers every request with one canned answer (a
// status line and headers), after a delay when told.

#include <mutex>
#include <string>
#include <utility>

#include "tests/support/loopback_server.h"

namespace inkpaw::test {

class TimeServer {
 public:
  ~TimeServer() { server_.Stop(); }

  bool ok() const { return server_.ok(); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(server_.port()) + "/"; }

  // The answer's status and extra header lines ("Date: ...\r\n"), and its delay in seconds.
  void Answer(int status, std::string headers, double delay = 0) {
    std::lock_guard lock(mutex_);
    status_ = status;
    headers_ = std::move(headers);
    delay_ = delay;
  }

 private:
  void Handle(int client) {
    std::string body;
    if (!server_.ReadRequest(client, body)) return;
    std::string answer;
    double delay;
    {
      std::lock_guard lock(mutex_);
      answer = "HTTP/1.1 " + std::to_string(status_) + " Status\r\n" + headers_ +
               "Content-Length: 0\r\nConnection: close\r\n\r\n";
      delay = delay_;
    }
    server_.SleepUnlessStopped(delay);
    ink::test::LoopbackServer::Send(client, answer);
  }

  std::mutex mutex_;
  int status_ = 200;
  std::string headers_;
  double delay_ = 0;
  ink::test::LoopbackServer server_{
      0, [this](int client) { Handle(client); }};  // last: uses the above
};

}  // namespace inkpaw::test
