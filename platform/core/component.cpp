/*
 * Forwards a component's requests to its owning object and, through that, to the engine and its
 * scheduler. Coroutines and delayed calls are handed over with this component as their key, which
 * is how they are later stopped, cancelled or queried. The accessors and delayed calls need owner_
 * to be set; SetEnabled and the start and stop of a single coroutine also cope without one.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace ink {

Transform& Component::transform() const {
  return owner_->transform();
}
Engine& Component::engine() const {
  return owner_->engine();
}
const Time& Component::time() const {
  return owner_->engine().time();
}
const std::string& Component::name() const {
  return owner_->name();
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool on) {
  // Setting the current value again does nothing, so no life-cycle call repeats.
  if (enabled_ == on) return;
  enabled_ = on;
  // The new flag is kept even when the object is inactive; only the callbacks are skipped.
  if (!owner_ || !owner_->activeInHierarchy() || destroyed_) return;
  if (on) {
    owner_->engine().WakeComponent(*this);
  } else if (enableCalled_) {
    // Cleared before the callback, so code run from OnDisable already sees the OnEnable as paired
    // off.
    enableCalled_ = false;
    OnDisable();
  }
}

RoutineHandle Component::StartCoroutine(Routine routine) {
  // enabled_ is not tested: a disabled component on an active object can still start a routine.
  if (!owner_ || !owner_->activeInHierarchy() || destroyed_) {
    Log::Error("Coroutine couldn't be started because the game object '" +
               (owner_ ? owner_->name() : std::string()) + "' is inactive!");
    return {};
  }
  return engine().scheduler().Start(*this, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle& handle) {
  if (owner_) engine().scheduler().Stop(handle);
  // The caller's handle is emptied even when there is no owner.
  handle = {};
}

void Component::StopAllCoroutines() {
  engine().scheduler().StopAll(*this);
}

void Component::Invoke(std::string name, float delay, std::function<void()> fn) {
  engine().scheduler().Invoke(this, std::move(name), delay, std::move(fn));
}

void Component::InvokeRepeating(std::string name, float delay, float repeat,
                                std::function<void()> fn) {
  // Uses the same scheduler call as Invoke, with the repeat interval as an extra last argument.
  engine().scheduler().Invoke(this, std::move(name), delay, std::move(fn), repeat);
}

void Component::CancelInvoke() {
  engine().scheduler().CancelInvoke(this);
}
void Component::CancelInvoke(std::string_view name) {
  engine().scheduler().CancelInvoke(this, name);
}
bool Component::IsInvoking(std::string_view name) const {
  return engine().scheduler().IsInvoking(this, name);
}
bool Component::IsInvoking() const {
  return engine().scheduler().IsInvoking(this);
}

}  // namespace ink
