/*
 * Makes HTTP requests with libcurl functions looked up at run time. Send puts a job on a queue,
 * the worker in Run takes one at a time through Perform, and Poll carries the finished answers to
 * their handlers on the caller's thread. The mutex guards the queue, the finished list and the
 * count, and is let go during a transfer and while handlers run. One flag, stop_, both ends the
 * worker loop and cancels the transfer in progress.
 */
#include "platform/services/http_client.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <type_traits>

namespace ink {
namespace {

// libcurl, opened by the first request or address check and initialised then: a run that sends
// nothing never loads it, nor the libraries it needs (TLS, name lookup, compression, ...), which
// are a large part of the program's loading time at start.
struct Curl {
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
  decltype(&curl_url) url = nullptr;
  decltype(&curl_url_cleanup) url_cleanup = nullptr;
  decltype(&curl_url_set) url_set = nullptr;
  decltype(&curl_url_get) url_get = nullptr;
  decltype(&curl_free) free = nullptr;
  bool ok = false;

  // The library, or null when it cannot be loaded or started.
  static const Curl* Get() {
    // Initialised once even with several threads calling, and the outcome stays: a failed load is
    // not tried again in this run.
    static const Curl curl = Open();
    return curl.ok ? &curl : nullptr;
  }

 private:
  static Curl Open() {
    Curl c;
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);  // kept open for the process
    if (!lib) return c;
    bool all = true;
    auto find = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      all = all && fn;
    };
    find(c.easy_init, "curl_easy_init");
    find(c.easy_cleanup, "curl_easy_cleanup");
    find(c.easy_setopt, "curl_easy_setopt");
    find(c.easy_perform, "curl_easy_perform");
    find(c.easy_getinfo, "curl_easy_getinfo");
    find(c.easy_strerror, "curl_easy_strerror");
    find(c.slist_append, "curl_slist_append");
    find(c.slist_free_all, "curl_slist_free_all");
    find(c.url, "curl_url");
    find(c.url_cleanup, "curl_url_cleanup");
    find(c.url_set, "curl_url_set");
    find(c.url_get, "curl_url_get");
    find(c.free, "curl_free");
    decltype(&curl_global_init) globalInit = nullptr;
    find(globalInit, "curl_global_init");
    // globalInit is called only when every lookup succeeded; otherwise it could be null itself.
    c.ok = all && globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return c;
  }
};

// Per-request state that libcurl hands back to the three callbacks; it lives on Perform's stack,
// which outlasts the blocking transfer.
struct Transfer {
  HttpResponse* response;
  const std::atomic<bool>* cancel;
  bool tooLong = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  // Tested before appending, so the body stays within 1048576 bytes: with 1048000 held, a block of
  // 1000 is refused whole.
  if (t->response->body.size() + n > HttpClient::kMaxBody) {
    t->tooLong = true;
    return 0;  // stops the transfer
  }
  t->response->body.append(data, n);
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  std::string_view line(data, n);
  if (line.starts_with("HTTP/")) t->response->headers.clear();  // a new response (after a 100)
  // Status lines such as "HTTP/1.1 200 OK" and the blank end line have no colon and add nothing;
  // trimming also removes the line ending.
  size_t colon = line.find(':');
  if (colon != std::string_view::npos) {
    auto trim = [](std::string_view s) {
      while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
      while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
      return std::string(s);
    };
    t->response->headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
  }
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return t->cancel && t->cancel->load() ? 1 : 0;
}

}  // namespace

std::string HttpResponse::Header(std::string_view name) const {
  auto same = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) ==
                    std::tolower(static_cast<unsigned char>(y));
           });
  };
  for (const auto& [key, value] : headers)
    if (same(key, name)) return value;
  return {};
}

bool HttpClient::IsHttpAddress(const std::string& url) {
  const Curl* lib = Curl::Get();
  if (!lib) return false;
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(lib->url(), lib->url_cleanup);
  // With flags 0 the parser wants a scheme in the text, so a bare "host/path" is refused.
  if (!parsed || lib->url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return false;
  char* scheme = nullptr;
  char* host = nullptr;
  bool ok = lib->url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            lib->url_get(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host &&
            (std::string_view(scheme) == "http" || std::string_view(scheme) == "https");
  // The parts are allocated by libcurl and belong to the caller; curl_free accepts null, which
  // host still is when the scheme lookup failed.
  lib->free(scheme);
  lib->free(host);
  return ok;
}

HttpResponse HttpClient::Perform(const HttpRequest& request, const std::atomic<bool>* cancel) {
  HttpResponse response;
  const Curl* lib = Curl::Get();
  if (!lib) {
    response.error = "the HTTP library (libcurl.so.4) could not be loaded or started";
    return response;
  }
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(lib->easy_init(), lib->easy_cleanup);
  if (!curl) {
    response.error = "the HTTP library could not start";
    return response;
  }
  Transfer transfer{&response, cancel};
  curl_slist* headers = nullptr;
  for (const std::string& h : request.headers) headers = lib->slist_append(headers, h.c_str());
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers,
                                                                         lib->slist_free_all);
  CURL* c = curl.get();
  char errorText[CURL_ERROR_SIZE] = {};
  lib->easy_setopt(c, CURLOPT_URL, request.url.c_str());
  lib->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  lib->easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for timeouts, which is unsuited to a program with several
  // threads.
  lib->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  lib->easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  lib->easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout * 1000));
  lib->easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout * 1000));
  lib->easy_setopt(c, CURLOPT_HTTPHEADER, headerList.get());
  lib->easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  lib->easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  lib->easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
  lib->easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
  lib->easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  lib->easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  // libcurl calls the progress function only with NOPROGRESS off; without this, cancel would go
  // unnoticed.
  lib->easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  if (request.method == "GET") {
    lib->easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else {
    if (request.method != "POST")
      lib->easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    // libcurl keeps a pointer to the body and does not copy it, so request has to live until
    // easy_perform returns. Setting POSTFIELDS also selects POST, and CUSTOMREQUEST merely swaps
    // the method word.
    lib->easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    lib->easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  CURLcode code = lib->easy_perform(c);
  // Whatever arrived in part is dropped, so status 0 goes with an empty body. An over-long body
  // surfaces as a write error, hence tooLong is asked first. A 404 or 500 is not a failure here:
  // it comes back with its status.
  if (code != CURLE_OK) {
    response.status = 0;
    response.headers.clear();
    response.body.clear();
    response.error = transfer.tooLong                    ? "the answer is too long"
                     : code == CURLE_ABORTED_BY_CALLBACK ? "stopped"
                     : errorText[0]                      ? std::string(errorText)
                                                         : std::string(lib->easy_strerror(code));
    return response;
  }
  long status = 0;
  lib->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  response.status = static_cast<int>(status);
  return response;
}

// worker_ is the last member, so the mutex, queue and flags exist before Run starts using them.
HttpClient::HttpClient() : worker_([this] { Run(); }) {}

HttpClient::~HttpClient() {
  {
    // stop_ changes under the mutex so the worker cannot miss it between testing its condition and
    // going to sleep. The join waits outside the lock because Run needs the mutex to finish.
    std::lock_guard lock(mutex_);
    stop_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  worker_.join();
}

void HttpClient::Send(HttpRequest request, Handler done) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Job{std::move(request), std::move(done)});
    ++outstanding_;
  }
  wake_.notify_one();
}

void HttpClient::Poll() {
  std::vector<std::pair<Handler, HttpResponse>> finished;
  {
    std::lock_guard lock(mutex_);
    // Handlers run after the lock is released, so they may call Send. The count drops first: with
    // three requests out and two finished, a handler already sees outstanding() return 1.
    finished.swap(finished_);
    outstanding_ -= finished.size();
  }
  for (auto& [done, response] : finished)
    if (done) done(response);
}

size_t HttpClient::outstanding() const {
  std::lock_guard lock(mutex_);
  return outstanding_;
}

void HttpClient::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      // The condition is tested again after each wake-up, and stop_ wins over jobs still queued.
      wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    HttpResponse response = Perform(job.request, &stop_);
    std::lock_guard lock(mutex_);
    if (stop_) return;
    finished_.emplace_back(std::move(job.done), std::move(response));
  }
}

}  // namespace ink
