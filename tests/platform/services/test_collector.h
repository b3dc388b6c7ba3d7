#pragma once
// A tiny analytics collector for tests, on 127.0.0.1: it reads one HTTP request a connection,
// keeps the events of each batch by id (an id it already has is not kept again), and answers as
// it is told: accept (200), refuse (500), answer late, or hold the request until released.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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

namespace ink::test {

class TestCollector {
 public:
  enum class Mode { Accept, Refuse, Late, Hold };

  // `port` 0 takes a free one.
  explicit TestCollector(int port = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd_, 16) != 0) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TestCollector() { Stop(); }

  bool ok() const { return fd_ >= 0; }
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1/events"; }

  void SetMode(Mode mode, double lateSeconds = 0) {
    std::lock_guard lock(mutex_);
    mode_ = mode;
    late_ = lateSeconds;
    changed_.notify_all();
  }
  // Lets a held request go (answered 200).
  void Release() { SetMode(Mode::Accept); }

  void Stop() {
    if (stop_.exchange(true)) return;
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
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
  void Serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      Handle(client);
      ::close(client);
    }
  }

  // Reads until the whole body is in (or the peer goes); false when the peer went early.
  bool ReadRequest(int client, std::string& body) {
    std::string data;
    char buffer[16384];
    size_t headerEnd = std::string::npos, length = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stop_ && std::chrono::steady_clock::now() < deadline) {
      pollfd p{client, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      ssize_t n = ::read(client, buffer, sizeof buffer);
      if (n <= 0) return false;
      data.append(buffer, static_cast<size_t>(n));
      if (headerEnd == std::string::npos &&
          (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
        std::string head = data.substr(0, headerEnd);
        for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        size_t at = head.find("content-length:");
        if (at != std::string::npos) length = std::stoul(head.substr(at + 15));
      }
      if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + length) {
        body = data.substr(headerEnd + 4, length);
        return true;
      }
    }
    return false;
  }

  void Handle(int client) {
    std::string body;
    if (!ReadRequest(client, body)) return;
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
    if (mode == Mode::Late) {
      auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(late);
      while (!stop_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (mode == Mode::Hold) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stop_ || mode_ != Mode::Hold; });
    }
    std::string answer =
        mode == Mode::Refuse
            ? "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n"
              "Connection: close\r\n\r\n"
            : "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
    (void)!::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);  // the peer may be gone
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::condition_variable changed_;
  Mode mode_ = Mode::Accept;
  double late_ = 0;
  std::vector<std::vector<std::string>> batches_;
  std::vector<nlohmann::json> bodies_;
  std::map<std::string, int> received_;
  std::map<std::string, nlohmann::json> kept_;
};

}  // namespace ink::test
