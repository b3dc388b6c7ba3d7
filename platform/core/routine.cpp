#include "platform/core/routine.h"

#include <algorithm>
#include <exception>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/time.h"

namespace ink {
namespace {

// Waits and delays are given in float seconds while the clocks sum frame steps; neither is exact
// (0.1f is a little over 0.1, 0.02f a little under 0.02), so a wait of five 0.02 s frames could
// otherwise end a frame late. A tenth of a millisecond is far below any frame.
constexpr double kTimeSlack = 1e-4;

bool Reached(double now, double due) {
  return now + kTimeSlack >= due;
}

}  // namespace

// ---- the coroutine type -------------------------------------------------------------------

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void Routine::promise_type::unhandled_exception() {
  std::string what;
  try {
    throw;
  } catch (const std::exception& e) {
    what = std::string(": ") + e.what();
  } catch (...) {
  }
  Log::Error("A routine ended with an exception" + what);
  if (state) state->stopRequested = true;
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  // The awaiting routine goes on, unless this one was stopped or failed: then all of it ends.
  if (p.continuation && !(p.state && p.state->stopRequested)) {
    if (p.state) p.state->current = p.continuation;
    return p.continuation;
  }
  if (p.state) p.state->finished = true;
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::Awaiter::await_suspend(Handle outer) noexcept {
  promise_type& ip = inner.promise();
  ip.continuation = outer;
  ip.state = outer.promise().state;
  if (ip.state) ip.state->current = inner;
  return inner;  // run the inner routine now, inside the outer one's turn
}

namespace detail {
void SetWait(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> predicate) {
  RoutineState* s = h.promise().state;
  if (!s) return;
  s->current = h;
  s->wait = kind;
  s->predicate = std::move(predicate);
  s->suspendedFrame = s->time->frameCount();
  if (kind == WaitKind::ScaledSeconds) s->until = s->time->time() + seconds;
  if (kind == WaitKind::RealSeconds) s->until = s->time->unscaledTime() + seconds;
}
}  // namespace detail

// ---- the scheduler ------------------------------------------------------------------------

Scheduler::~Scheduler() {
  for (auto& s : routines_)
    if (s->root) s->root.destroy();
}

RoutineHandle Scheduler::Start(Component& owner, Routine routine) {
  if (!routine.valid()) return {};
  auto state = std::make_unique<RoutineState>();
  RoutineState& s = *state;
  s.id = ++nextId_;
  s.time = &time_;
  s.owner = &owner;
  s.ownerToken = owner.lifeToken();
  s.root = routine.release();
  s.root.promise().state = &s;
  s.current = s.root;
  routines_.push_back(std::move(state));
  RoutineHandle handle{s.id};
  Resume(s);  // runs at once up to its first wait
  return IsRunning(handle) ? handle : RoutineHandle{};
}

bool Scheduler::IsRunning(RoutineHandle h) const {
  if (!h) return false;
  return std::any_of(routines_.begin(), routines_.end(), [&](auto& s) {
    return s->id == h.id && s->root && !s->finished && !s->stopRequested;
  });
}

size_t Scheduler::runningCount() const {
  return std::count_if(routines_.begin(), routines_.end(),
                       [](auto& s) { return s->root && !s->finished && !s->stopRequested; });
}

void Scheduler::Finish(RoutineState& s) {
  if (s.running) {  // it stops itself: end it when it next waits or returns
    s.stopRequested = true;
    return;
  }
  if (s.root) s.root.destroy();
  s.root = {};
  s.current = {};
  s.finished = true;
}

void Scheduler::Stop(RoutineHandle h) {
  if (!h) return;
  for (auto& s : routines_)
    if (s->id == h.id && s->root) Finish(*s);
}

void Scheduler::StopAll(const Component& owner) {
  for (auto& s : routines_)
    if (s->owner == &owner && s->root) Finish(*s);
}

void Scheduler::Resume(RoutineState& s) {
  s.wait = WaitKind::None;
  s.running = true;
  s.current.resume();
  s.running = false;
  if (s.finished || s.stopRequested) Finish(s);
}

bool Scheduler::Due(const RoutineState& s, bool endOfFrame) const {
  if (!s.root || s.finished || s.stopRequested || s.running) return false;
  auto token = s.ownerToken.lock();
  if (!token || !token->alive) return false;
  if (endOfFrame) return s.wait == WaitKind::EndOfFrame && s.suspendedFrame <= time_.frameCount();
  if (s.suspendedFrame >= time_.frameCount()) return false;  // suspended in this very frame
  switch (s.wait) {
    case WaitKind::NextFrame:
      return true;
    case WaitKind::ScaledSeconds:
      return Reached(time_.time(), s.until);
    case WaitKind::RealSeconds:
      return Reached(time_.unscaledTime(), s.until);
    case WaitKind::Until:
      return s.predicate && s.predicate();
    default:
      return false;
  }
}

void Scheduler::RunFramePass() {
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i)
    if (Due(*routines_[i], false)) Resume(*routines_[i]);
  RunDelayed();
  Compact();
}

void Scheduler::RunEndOfFramePass() {
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    // Each routine is visited once: one that waits for the end of the frame again during
    // this pass resumes at the end of the next frame.
    if (Due(*routines_[i], true)) Resume(*routines_[i]);
  }
  Compact();
}

void Scheduler::Compact() {
  // Routines whose owner died without a stop (destroyed memory is never resumed) are ended too.
  for (auto& s : routines_) {
    auto token = s->ownerToken.lock();
    if (s->root && (!token || !token->alive) && !s->running) Finish(*s);
  }
  std::erase_if(routines_, [](auto& s) { return !s->root && !s->running; });
}

// ---- delayed calls ------------------------------------------------------------------------

uint64_t Scheduler::Invoke(const Component* owner, std::string name, float delay,
                           std::function<void()> fn, float repeat) {
  Delayed d;
  d.id = ++nextId_;
  d.owner = owner;
  if (owner) d.ownerToken = owner->lifeToken();
  d.name = std::move(name);
  d.due = time_.time() + std::max(0.0f, delay);
  d.repeat = repeat;
  d.fn = std::move(fn);
  delayed_.push_back(std::move(d));
  return delayed_.back().id;
}

void Scheduler::CancelInvoke(const Component* owner) {
  for (auto& d : delayed_)
    if (d.owner == owner) d.cancelled = true;
}

void Scheduler::CancelInvoke(const Component* owner, std::string_view name) {
  for (auto& d : delayed_)
    if (d.owner == owner && d.name == name) d.cancelled = true;
}

void Scheduler::CancelInvoke(uint64_t id) {
  for (auto& d : delayed_)
    if (d.id == id) d.cancelled = true;
}

bool Scheduler::IsInvoking(const Component* owner, std::string_view name) const {
  return std::any_of(delayed_.begin(), delayed_.end(), [&](const Delayed& d) {
    return !d.cancelled && d.owner == owner && d.name == name;
  });
}

bool Scheduler::IsInvoking(const Component* owner) const {
  return std::any_of(delayed_.begin(), delayed_.end(),
                     [&](const Delayed& d) { return !d.cancelled && d.owner == owner; });
}

void Scheduler::RunDelayed() {
  if (inDelayedPass_) return;
  inDelayedPass_ = true;
  // Calls due now, earliest first; calls added while running wait for the next pass.
  std::vector<uint64_t> due;
  for (auto& d : delayed_)
    if (!d.cancelled && Reached(time_.time(), d.due)) due.push_back(d.id);
  std::stable_sort(due.begin(), due.end(), [&](uint64_t a, uint64_t b) {
    auto da = std::find_if(delayed_.begin(), delayed_.end(), [&](auto& d) { return d.id == a; });
    auto db = std::find_if(delayed_.begin(), delayed_.end(), [&](auto& d) { return d.id == b; });
    return da->due < db->due;
  });
  for (uint64_t id : due) {
    auto it = std::find_if(delayed_.begin(), delayed_.end(), [&](auto& d) { return d.id == id; });
    if (it == delayed_.end() || it->cancelled) continue;
    if (it->owner) {
      auto token = it->ownerToken.lock();
      if (!token || !token->alive) {
        it->cancelled = true;
        continue;
      }
    }
    std::function<void()> fn = it->fn;  // the call may add calls and move the list
    if (it->repeat > 0) {
      it->due += it->repeat;
    } else {
      it->cancelled = true;
    }
    fn();
  }
  std::erase_if(delayed_, [](const Delayed& d) { return d.cancelled; });
  inDelayedPass_ = false;
}

}  // namespace ink
