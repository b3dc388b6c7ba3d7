#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   Routine Blink_Cor() {
//     co_await WaitForSeconds(0.5f);     // scaled time: stands still while the time scale is 0
//     co_await WaitForSecondsRealtime(1); // real time
//     co_await NextFrame();               // resume in the next frame's routine pass
//     co_await EndOfFrame();              // resume after this frame's late updates
//     co_await WaitUntil([&] { return ready; });
//     co_await Other_Cor();               // run another routine to its end
//   }
//   StartCoroutine(Blink_Cor());
//
// A routine runs at once up to its first wait. It ends when it returns, when it is stopped, or
// when its owner's object is deactivated or destroyed; its locals are destroyed then. A routine
// stopped while it runs goes on to its next wait or return. An exception ends it (and the
// routines awaiting it) with an error line.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ink {

class Component;
class Time;
struct LifeToken;
struct RoutineState;

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;  // the routine awaiting this one, if any

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  ~Routine();

  bool valid() const { return bool(handle_); }
  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

  // Awaiting a routine runs it inside the awaiting one.
  struct Awaiter {
    Handle inner;
    bool await_ready() const noexcept { return !inner || inner.done(); }
    std::coroutine_handle<> await_suspend(Handle outer) noexcept;
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() & noexcept { return Awaiter{handle_}; }
  Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }

 private:
  Handle handle_;
};

enum class WaitKind { None, NextFrame, ScaledSeconds, RealSeconds, EndOfFrame, Until };

struct RoutineState {
  uint64_t id = 0;
  const Time* time = nullptr;
  Component* owner = nullptr;
  std::weak_ptr<LifeToken> ownerToken;
  Routine::Handle root;
  std::coroutine_handle<> current;
  WaitKind wait = WaitKind::None;
  double until = 0;
  std::function<bool()> predicate;
  int64_t suspendedFrame = 0;
  bool running = false;
  bool stopRequested = false;
  bool finished = false;
};

namespace detail {
// Records what the innermost routine waits for.
void SetWait(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> predicate);
}  // namespace detail

struct WaitForSeconds {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    detail::SetWait(h, WaitKind::ScaledSeconds, seconds, {});
  }
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  float seconds;
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    detail::SetWait(h, WaitKind::RealSeconds, seconds, {});
  }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::NextFrame, 0, {}); }
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::EndOfFrame, 0, {}); }
  void await_resume() const noexcept {}
};

struct WaitUntil {
  std::function<bool()> predicate;
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  bool await_ready() const { return predicate(); }
  void await_suspend(Routine::Handle h) {
    detail::SetWait(h, WaitKind::Until, 0, std::move(predicate));
  }
  void await_resume() const noexcept {}
};

inline WaitUntil WaitWhile(std::function<bool()> p) {
  return WaitUntil([p = std::move(p)] { return !p(); });
}

// A started routine, for stopping it later. Empty when the routine already ended.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

// Owns every running routine and every delayed call of one engine.
class Scheduler {
 public:
  explicit Scheduler(const Time& time) : time_(time) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  RoutineHandle Start(Component& owner, Routine routine);
  bool IsRunning(RoutineHandle h) const;
  void Stop(RoutineHandle h);
  void StopAll(const Component& owner);
  size_t runningCount() const;

  // Delayed calls on the scaled clock; `repeat` > 0 calls again every `repeat` seconds.
  // An owner's calls are dropped when the owner is destroyed; a call without owner always runs.
  uint64_t Invoke(const Component* owner, std::string name, float delay, std::function<void()> fn,
                  float repeat = 0);
  void CancelInvoke(const Component* owner);                         // all of the owner's calls
  void CancelInvoke(const Component* owner, std::string_view name);  // the owner's calls of a name
  void CancelInvoke(uint64_t id);
  bool IsInvoking(const Component* owner, std::string_view name) const;
  bool IsInvoking(const Component* owner) const;

  // Frame passes, in the engine's frame order.
  void RunFramePass();       // routines due this frame, then delayed calls due
  void RunEndOfFramePass();  // routines waiting for the end of the frame

 private:
  struct Delayed {
    uint64_t id;
    const Component* owner;
    std::weak_ptr<LifeToken> ownerToken;
    std::string name;
    double due;
    float repeat;
    std::function<void()> fn;
    bool cancelled = false;
  };

  bool Due(const RoutineState& s, bool endOfFrame) const;
  void Resume(RoutineState& s);
  void Finish(RoutineState& s);
  void Compact();
  void RunDelayed();

  const Time& time_;
  std::vector<std::unique_ptr<RoutineState>> routines_;
  std::vector<Delayed> delayed_;
  uint64_t nextId_ = 0;
  bool inDelayedPass_ = false;
};

}  // namespace ink
