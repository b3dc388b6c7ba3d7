#pragma once
// HttpClient: HTTP requests over libcurl (loaded on first use) on a worker thread of the client's
// own, with each result handed back on the thread that calls Poll (the main thread, once a frame).
//
//   HttpClient http;
//   http.Send({.method = "POST", .url = url, .body = text}, [](const HttpResponse& r) { ... });
//   ... every frame: http.Poll();
//
// Requests run one at a time in the order sent. Only http and https are spoken, redirects are
// not followed, certificates are checked as libcurl does by default, and every request has a
// bounded connect time and total time. Destroying the client stops the request in flight; the
// handlers of unfinished requests never run. Perform is the same request made on the caller's
// thread, blocking it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ink {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::string body;
  double timeout = 10;        // seconds for the whole request
  double connectTimeout = 5;  // seconds to connect
};

struct HttpResponse {
  int status = 0;     // the HTTP status; 0 when no answer came
  std::string error;  // why no answer came (empty with an answer)
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent
  std::string body;                                          // at most kMaxBody bytes

  bool ok() const { return status >= 200 && status < 300; }
  // The first header of this name (any case), or empty.
  std::string Header(std::string_view name) const;
};

class HttpClient {
 public:
  using Handler = std::function<void(const HttpResponse&)>;
  static constexpr size_t kMaxBody = 1 << 20;

  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Queues a request; its handler runs in a later Poll.
  void Send(HttpRequest request, Handler done);
  // Runs the handlers of the requests finished since the last call.
  void Poll();
  // Requests sent whose handler has not run yet.
  size_t outstanding() const;

  // Whether `url` is a well-formed http or https address with a host.
  static bool IsHttpAddress(const std::string& url);

  // One request on this thread; `cancel`, when given, stops it early once set.
  static HttpResponse Perform(const HttpRequest& request,
                              const std::atomic<bool>* cancel = nullptr);

 private:
  struct Job {
    HttpRequest request;
    Handler done;
  };
  void Run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  std::vector<std::pair<Handler, HttpResponse>> finished_;
  size_t outstanding_ = 0;
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

}  // namespace ink
