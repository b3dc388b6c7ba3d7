#pragma once
// A tiny analytics collector for tests, on 127.0.0.1: it reads one HTTP request a connection,
// keeps the events of each batch by id (an id it already has is not kept again), and answers as
// it is told: accept (200), refuse (500), answer late, or hold the request until released.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loopback_server.h"

namespace ink::test {

class TestCollector {
 public:
  enum class Mode { Accept, Refuse, Late, Hold };

  // `port` 0 takes a free one.
  explicit TestCollector(int port = 0) : server_(port, [this](int client) { Handle(client); }) {}
  ~TestCollector() { Stop(); }

  bool ok() const { return server_.ok(); }
  int port() const { return server_.port(); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port()) + "/v1/events"; }

  void SetMode(Mode mode, double lateSeconds = 0) {
    std::lock_guard lock(mutex_);
    mode_ = mode;
    late_ = lateSeconds;
    changed_.notify_all();
  }
  // Lets a held request go (answered 200).
  void Release() { SetMode(Mode::Accept); }

  void Stop() {
    if (!server_.RequestStop()) return;
    changed_.notify_all();
    server_.Stop();
  }

  // Waits (at most `seconds`) until `count` requests have arrived.
  bool WaitForRequests(size_t count, double seconds) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::duration<double>(seconds),
                             [&] { return batches_.size() >= count; });
  }
  // Waits (at most `seconds`) until these many distinct events are kept.
  bool WaitForKept(size_t count, double seconds) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::duration<double>(seconds),
                             [&] { return kept_.size() >= count; });
  }

  // The ids of each request, in arrival order.
  std::vector<std::vector<std::string>> batches() const {
    std::lock_guard lock(mutex_);
    return batches_;
  }
  std::vector<nlohmann::json> bodies() const {
    std::lock_guard lock(mutex_);
    return bodies_;
  }
  // How often each id arrived, and the events kept (each id once).
  std::map<std::string, int> received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }
  std::map<std::string, nlohmann::json> kept() const {
    std::lock_guard lock(mutex_);
    return kept_;
  }

 private:
  void Handle(int client) {
    std::string body;
    if (!server_.ReadRequest(client, body)) return;
    Mode mode;
    double late;
    {
      std::lock_guard lock(mutex_);
      mode = mode_;
      late = late_;
      nlohmann::json batch = nlohmann::json::parse(body, nullptr, false);
      std::vector<std::string> ids;
      if (batch.is_object() && batch.contains("events") && batch["events"].is_array()) {
        for (const auto& e : batch["events"]) {
          std::string id = e.value("id", "");
          ids.push_back(id);
          ++received_[id];
          // Refused batches are not kept; every other kept once per id.
          if (mode != Mode::Refuse && !kept_.contains(id)) kept_[id] = e;
        }
      }
      batches_.push_back(ids);
      bodies_.push_back(batch);
    }
    arrived_.notify_all();
    if (mode == Mode::Late) server_.SleepUnlessStopped(late);
    if (mode == Mode::Hold) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return server_.stopping() || mode_ != Mode::Hold; });
    }
    std::string answer =
        mode == Mode::Refuse
            ? "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n"
              "Connection: close\r\n\r\n"
            : "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
    LoopbackServer::Send(client, answer);
  }

  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::condition_variable changed_;
  Mode mode_ = Mode::Accept;
  double late_ = 0;
  std::vector<std::vector<std::string>> batches_;
  std::vector<nlohmann::json> bodies_;
  std::map<std::string, int> received_;
  std::map<std::string, nlohmann::json> kept_;
  LoopbackServer server_;  // last: its thread uses everything above
};

}  // namespace ink::test
