/*
 * Stands in for the analytics service and keeps what it is told in lists that tests read back as
 * copies. Each dependency check runs on its own thread, which notes its id and then hands the
 * chosen status to the callback. One mutex guards the lists, because calls arrive from both the
 * test's thread and the check threads.
 */
#pragma once
// An analytics service for tests: it records every call as a line and completes the dependency
// check, on a thread of its own, with the status it is given.

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/engine.h"
#include "platform/services/analytics_service.h"

namespace inkpaw::test {

class FakeAnalytics : public ink::EngineSystem, public ink::AnalyticsService {
 public:
  struct Event {
    std::string name;
    bool withParameters = false;  // logged with a parameter list
    std::vector<ink::AnalyticsParameter> parameters;
  };

  // Read by the check's thread without the mutex, so set it before a check starts.
  ink::DependencyStatus status = ink::DependencyStatus::Available;

  // Check threads use this object's members, and destroying a std::thread that is still joinable
  // ends the program, so they are joined first.
  ~FakeAnalytics() override { WaitForDependencyChecks(); }

  void CheckAndFixDependencies(std::function<void(ink::DependencyStatus)> done) override {
    std::lock_guard lock(mutex_);
    checks_.emplace_back([this, done = std::move(done)] {
      {
        std::lock_guard lock(mutex_);
        checkThreads_.push_back(std::this_thread::get_id());
      }
      // Called with the mutex released: the callback calls back into this service, whose methods
      // take the same non-recursive mutex.
      done(status);
    });
  }
  void WaitForDependencyChecks() override {
    std::vector<std::thread> running;
    {
      std::lock_guard lock(mutex_);
      // The threads are moved out and joined without the lock, since a running check needs it to
      // record its id. A second wait finds the list empty and returns at once.
      running.swap(checks_);
    }
    for (auto& t : running) t.join();
  }
  void SetAnalyticsCollectionEnabled(bool enabled) override {
    Call(std::string("collection ") + (enabled ? "on" : "off"));
  }
  void SetUserProperty(std::string_view name, std::string_view value) override {
    Call("property " + std::string(name) + "=" + std::string(value));
  }
  void SetSessionTimeout(std::chrono::milliseconds timeout) override {
    Call("timeout " + std::to_string(timeout.count()));
  }
  void LogEvent(std::string_view name) override {
    std::lock_guard lock(mutex_);
    events_.push_back(Event{std::string(name), false, {}});
  }
  void LogEvent(std::string_view name,
                std::span<const ink::AnalyticsParameter> parameters) override {
    std::lock_guard lock(mutex_);
    // The span only views the caller's parameters, so they are copied into the event.
    events_.push_back(Event{std::string(name), true, {parameters.begin(), parameters.end()}});
  }
  void StartCrashReporting() override { Call("crash reporting"); }
  void RecordNonFatal(std::string_view message) override {
    std::lock_guard lock(mutex_);
    errors_.emplace_back(message);
  }

  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<Event> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<std::string> errors() const {
    std::lock_guard lock(mutex_);
    return errors_;
  }
  std::vector<std::thread::id> checkThreads() const {
    std::lock_guard lock(mutex_);
    return checkThreads_;
  }

 private:
  void Call(std::string line) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(line));
  }

  // Mutable so that the const getters can lock it.
  mutable std::mutex mutex_;
  std::vector<std::thread> checks_;
  std::vector<std::thread::id> checkThreads_;
  std::vector<std::string> calls_;
  std::vector<Event> events_;
  std::vector<std::string> errors_;
};

}  // namespace inkpaw::test
