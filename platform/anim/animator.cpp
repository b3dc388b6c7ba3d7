/*
 * Runs a state machine whose states each play a clip onto an object and its children. The tables
 * for clips and parameters are built from the controller on first use and rebuilt when the
 * controller pointer changes, so code that indexes them goes through EnsureBound first. A step
 * moves the state time on, writes the pose, calls the clip events passed over, and then looks for
 * a transition. Entering a state resolves its channels to objects before posing them. Listeners
 * and event methods may change the state or destroy the animator in the middle of a step, so the
 * entry counter and a self reference are checked after such calls.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/tint_target.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/engine_data.h"
#include "platform/data/reflect.h"
#include "platform/data/resources.h"

namespace ink {
namespace {

// Clip events further round a looping clip than this in one step are not called.
constexpr int kMaxEventRounds = 64;

// A flag channel does not blend: the value of the last key at or before the time.
float StepValue(const Curve& curve, float time) {
  // A key exactly at the time already counts, and before the first key that key's value holds.
  // With keys (0.2, 1) and (0.5, 0), time 0 gives 1, 0.4 gives 1 and 0.5 gives 0.
  const auto& keys = curve.keys();
  if (keys.empty()) return 0;
  float value = keys.front().value;
  for (const Keyframe& k : keys) {
    if (k.time > time) break;
    value = k.value;
  }
  return value;
}

// Returns a reference into `c`, so the caller assigns through it. Every property other than red,
// green and blue lands on alpha, so pass colour properties only.
float& ColorChannel(Color& c, AnimProperty property) {
  switch (property) {
    case AnimProperty::ColorR:
      return c.r;
    case AnimProperty::ColorG:
      return c.g;
    case AnimProperty::ColorB:
      return c.b;
    default:
      return c.a;
  }
}

std::string DescribeParamType(AnimParamType type) {
  return (type == AnimParamType::Int ? "an " : "a ") + std::string(EnumName(type));
}

std::string FormatSeconds(double seconds) {
  std::string s = FloatToJson(static_cast<float>(seconds)).dump();
  return s + " s";
}

}  // namespace

// ---- controller and parameters ------------------------------------------------------------

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
  controller = std::move(c);
  // Setting the controller that is already bound keeps the running state, because EnsureBound then
  // leaves state_ alone. A different one resets state_ to -1, and its default state is entered
  // here.
  if (awoken() && EnsureBound() && state_ < 0) EnterState(controller->defaultStateIndex(), 0);
}

// Rebuilds the per-controller tables when the controller changed (also through data).
bool Animator::EnsureBound() {
  // Compares pointers, so repeated calls are cheap and parameter values set before Start survive
  // it. A null controller or one without states gives false, and callers must not enter a state
  // then.
  if (controller == bound_) return bound_ && !bound_->states.empty();
  bound_ = controller;
  clips_.clear();
  params_.clear();
  // Bindings point into the channels of the clips just released, so they must go together with
  // clips_.
  bindings_.clear();
  // -1 marks that no state is entered; Start, Advance and SetController test for it to enter the
  // default state.
  state_ = -1;
  time_ = 0;
  if (!bound_) return false;
  for (const AnimParameter& p : bound_->parameters) params_.push_back({p.type, p.defaultValue});
  for (const AnimState& s : bound_->states) {
    std::shared_ptr<const AnimationClip> clip = s.clip;
    if (!clip && !s.clipPath.empty()) {
      std::string error;
      clip = ResourcesOf(engine()).Load<AnimationClip>(s.clipPath, &error);
      if (!clip)
        ReportOnce(LogLevel::Error, Who() + ": state " + Quote(s.name) + " of controller " +
                                        bound_->Describe() + " has no clip: " + error);
    }
    // Pushed even when null, so that clips_ keeps the same indices as the controller's states. A
    // state without a clip still runs, with no pose and no events.
    clips_.push_back(std::move(clip));
  }
  if (bound_->states.empty())
    ReportOnce(LogLevel::Warning, Who() + ": controller " + bound_->Describe() + " has no state");
  return !bound_->states.empty();
}

// Gives the live value slot for a setter, or null after a report. The pointer is good only until
// the next rebind, which clears params_.
Animator::Param* Animator::FindParam(std::string_view name, AnimParamType type) {
  if (!controller) {
    ReportOnce(LogLevel::Warning, Who() + " has no controller (parameter " + Quote(name) + ")");
    return nullptr;
  }
  // The result is ignored on purpose: parameters are filled in even for a controller that has no
  // states.
  EnsureBound();
  int index = bound_->FindParameter(name);
  if (index < 0) {
    ReportOnce(LogLevel::Warning,
               Who() + ": controller " + bound_->Describe() + " has no parameter " + Quote(name));
    return nullptr;
  }
  Param& p = params_[index];
  if (p.type != type) {
    ReportOnce(LogLevel::Warning, Who() + ": parameter " + Quote(name) + " is " +
                                      DescribeParamType(p.type) + ", not " +
                                      DescribeParamType(type));
    return nullptr;
  }
  return &p;
}

float Animator::ParamValue(std::string_view name, AnimParamType type) const {
  // Reading never rebinds: before the first bind the controller's defaults are the values.
  if (!controller) return 0;
  int index = controller->FindParameter(name);
  if (index < 0) return 0;
  const AnimParameter& p = controller->parameters[index];
  bool sameType =
      p.type == type || (type == AnimParamType::Bool && p.type == AnimParamType::Trigger);
  if (!sameType) return 0;
  // params_ follows the order of the controller's parameters, so one index serves both. When the
  // field was changed but not yet bound, params_ still belongs to the old controller and the new
  // default is given instead.
  return bound_ == controller ? params_[index].value : p.defaultValue;
}

// The value stays 1 until a taken transition that names the trigger clears it, ResetTrigger does,
// or a rebind restores the defaults. Setting it twice before that counts as once.
void Animator::SetTrigger(std::string_view name) {
  if (Param* p = FindParam(name, AnimParamType::Trigger)) p->value = 1;
}

void Animator::ResetTrigger(std::string_view name) {
  if (Param* p = FindParam(name, AnimParamType::Trigger)) p->value = 0;
}

void Animator::SetBool(std::string_view name, bool value) {
  if (Param* p = FindParam(name, AnimParamType::Bool)) p->value = value ? 1.0f : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
  // All parameters are stored as float, so whole numbers are exact only up to 16777216 in size.
  if (Param* p = FindParam(name, AnimParamType::Int)) p->value = static_cast<float>(value);
}

void Animator::SetFloat(std::string_view name, float value) {
  if (Param* p = FindParam(name, AnimParamType::Float)) p->value = value;
}

bool Animator::GetBool(std::string_view name) const {
  return ParamValue(name, AnimParamType::Bool) != 0;
}

int Animator::GetInteger(std::string_view name) const {
  return static_cast<int>(std::lround(ParamValue(name, AnimParamType::Int)));
}

float Animator::GetFloat(std::string_view name) const {
  return ParamValue(name, AnimParamType::Float);
}

// ---- states -------------------------------------------------------------------------------

void Animator::Play(std::string_view stateName, float normalizedTime) {
  if (!EnsureBound()) {
    ReportOnce(LogLevel::Warning, Who() + " cannot play " + Quote(stateName) + ": no controller");
    return;
  }
  int index = bound_->FindState(stateName);
  if (index < 0) {
    ReportOnce(LogLevel::Warning,
               Who() + ": controller " + bound_->Describe() + " has no state " + Quote(stateName));
    return;
  }
  const AnimationClip* clip = clipOf(index);
  double length = clip ? clip->length : 0;
  // With a clip of 2 s, 0.5 starts at 1 s. Negative values become 0 but there is no upper limit,
  // so 2.5 on a looping clip starts half way through its third round. Playing the current state
  // restarts it.
  EnterState(index, std::max(0.0f, normalizedTime) * length);
}

bool Animator::HasState(std::string_view stateName) const {
  return controller && controller->FindState(stateName) >= 0;
}

bool Animator::IsInState(std::string_view stateName) const {
  return state_ >= 0 && bound_ && bound_->states[state_].name == stateName;
}

const std::string& Animator::currentState() const {
  // The function returns a reference, so the empty name needs storage that outlives the call.
  static const std::string kNone;
  return state_ >= 0 && bound_ ? bound_->states[state_].name : kNone;
}

float Animator::normalizedTime() const {
  const AnimationClip* clip = clipOf(state_);
  // Counting a missing or zero-length clip as finished lets exit times up to 1 pass at once, and
  // avoids dividing by zero.
  if (!clip || clip->length <= 0) return 1;
  return static_cast<float>(time_ / clip->length);
}

const AnimationClip* Animator::clipOf(int state) const {
  return state >= 0 && static_cast<size_t>(state) < clips_.size() ? clips_[state].get() : nullptr;
}

void Animator::EnterState(int index, double time) {
  // Each entry gets its own number, so a caller can tell that a callback entered a state, even the
  // same one again.
  uint64_t entry = ++entries_;
  state_ = index;
  time_ = time;
  // CallEvents takes times after eventsUpTo_ up to and including time_. Starting at 0 with -1
  // therefore calls events at 0, while starting at 0.5 calls none yet and counts an event at
  // exactly 0.5 as passed.
  eventsUpTo_ = time > 0 ? time : -1;  // events at the very start belong to this entry
  BindChannels();
  ApplyPose();
  onStateEntered.Invoke(bound_->states[index].name);
  // If a listener entered another state, that nested entry has already called its own events, so
  // this one must not go on.
  if (entries_ == entry && alive()) CallEvents();
}

// ---- the frame ----------------------------------------------------------------------------

void Animator::Start() {
  // A state entered earlier, for example by Play, is kept.
  if (EnsureBound() && state_ < 0) EnterState(bound_->defaultStateIndex(), 0);
}

void Animator::LateUpdate() {
  const Time& t = time();
  Advance(updateMode == AnimatorUpdateMode::UnscaledTime ? t.unscaledDeltaTime() : t.deltaTime());
}

void Animator::Advance(float seconds) {
  if (!EnsureBound()) return;
  if (state_ < 0) EnterState(bound_->defaultStateIndex(), 0);
  // A step of 0.1 s with speed 2 and state speed 0.5 adds 0.1 s. time_ is not wrapped for looping
  // clips; ClipTime and CallEvents work out the round from it.
  time_ += static_cast<double>(seconds) * speed * bound_->states[state_].speed;
  // The state's pose and events up to now first, so an event at the very end of a clip is
  // called before an exit-time transition leaves it.
  uint64_t entry = entries_;
  Ref<Component> self(this);
  ApplyPose();
  CallEvents();
  // Skipped when an event destroyed the animator or entered a state, so the new state is not left
  // again in the same step.
  if (self && entries_ == entry) TakeTransition();
}

// Any-state transitions come before the state's own, and within each list the first ready one
// wins, so their order in the controller is their priority.
bool Animator::TakeTransition() {
  const AnimTransition* taken = nullptr;
  for (const AnimTransition& t : bound_->anyState) {
    // Leaving out the current state keeps a condition that stays true from restarting it at every
    // step. The state's own transitions have no such check and may lead back to it.
    if (t.to != currentState() && Ready(t)) {
      taken = &t;
      break;
    }
  }
  for (const AnimTransition& t : bound_->states[state_].transitions) {
    if (taken) break;
    if (Ready(t)) taken = &t;
  }
  if (!taken) return false;
  int target = bound_->FindState(taken->to);
  if (target < 0) {
    ReportOnce(LogLevel::Warning, Who() + ": a transition of " + Quote(currentState()) +
                                      " leads to " + Quote(taken->to) + ", which is not a state");
    // Returns before any trigger is cleared, so the triggers stay set.
    return false;
  }
  // Must come before EnterState, whose listeners and events may set the same trigger again;
  // clearing it afterwards would lose that.
  ConsumeTriggers(*taken);
  EnterState(target, 0);
  return true;
}

// A transition without conditions or exit time (possible only in code) never fires.
bool Animator::Ready(const AnimTransition& t) const {
  if (t.conditions.empty() && !t.hasExitTime) return false;
  // normalizedTime goes on past 1 for a looping clip, so an exit time of 0.9 stays satisfied in
  // all later rounds, not just at the end of each.
  if (t.hasExitTime && normalizedTime() < t.exitTime) return false;
  return ConditionsHold(t);
}

// All conditions must hold, and an empty list holds. A condition on an unknown parameter blocks
// the transition.
bool Animator::ConditionsHold(const AnimTransition& t) const {
  for (const AnimCondition& c : t.conditions) {
    int index = bound_->FindParameter(c.parameter);
    if (index < 0) {
      ReportOnce(LogLevel::Warning, Who() + ": a transition to " + Quote(t.to) +
                                        " needs parameter " + Quote(c.parameter) +
                                        ", which the controller does not have");
      return false;
    }
    float v = params_[index].value;
    bool holds = false;
    switch (c.mode) {
      case AnimConditionMode::If:
        holds = v != 0;
        break;
      case AnimConditionMode::IfNot:
        holds = v == 0;
        break;
      case AnimConditionMode::Greater:
        holds = v > c.threshold;
        break;
      case AnimConditionMode::Less:
        holds = v < c.threshold;
        break;
      case AnimConditionMode::Equals:
        holds = v == c.threshold;
        break;
      case AnimConditionMode::NotEqual:
        holds = v != c.threshold;
        break;
    }
    if (!holds) return false;
  }
  return true;
}

// Clears only the triggers named by the taken transition; others stay set for later ones.
void Animator::ConsumeTriggers(const AnimTransition& t) {
  for (const AnimCondition& c : t.conditions) {
    int index = bound_->FindParameter(c.parameter);
    if (index >= 0 && params_[index].type == AnimParamType::Trigger) params_[index].value = 0;
  }
}

// ---- the pose -----------------------------------------------------------------------------

void Animator::BindChannels() {
  // Paths are resolved once per state entry, so a child added later is not animated until a state
  // is entered again.
  bindings_.clear();
  const AnimationClip* clip = clipOf(state_);
  if (!clip) return;
  for (const AnimChannel& channel : clip->channels) {
    GameObject* target = channel.path.empty() ? &gameObject() : gameObject().Find(channel.path);
    if (!target) {
      ReportOnce(LogLevel::Warning, Who() + ": clip " + clip->Describe() + " animates " +
                                        Quote(channel.path) + ", which '" + gameObject().name() +
                                        "' does not have");
      continue;
    }
    // The raw channel pointer relies on clips_ keeping the clip alive. The target is held as a Ref
    // because the object may be destroyed while the state plays.
    bindings_.push_back(Binding{&channel, Ref<GameObject>(target)});
  }
  // Channels of one object together, so each object is read and written once per pose. A stable
  // insertion sort: the bindings are few, and std::stable_sort would allocate a buffer at every
  // change of state.
  for (size_t i = 1; i < bindings_.size(); ++i)
    for (size_t j = i; j > 0 && bindings_[j].target.get() < bindings_[j - 1].target.get(); --j)
      std::swap(bindings_[j], bindings_[j - 1]);
}

double Animator::ClipTime() const {
  const AnimationClip* clip = clipOf(state_);
  if (!clip || clip->length <= 0) return 0;
  // For a length of 2 s, time 5 gives 1, and exactly 2 gives 0, the start of the next round. A
  // clip that does not loop holds its end pose instead.
  if (clip->loop) return std::fmod(time_, static_cast<double>(clip->length));
  return std::min(time_, static_cast<double>(clip->length));
}

// Walks the sorted bindings in runs of equal targets and hands each run over at once. A run whose
// object is gone is skipped.
void Animator::ApplyPose() {
  float t = static_cast<float>(ClipTime());
  const Binding* begin = bindings_.data();
  const Binding* end = begin + bindings_.size();
  while (begin != end) {
    const Binding* group = begin;
    while (group != end && group->target == begin->target) ++group;
    if (GameObject* target = begin->target.get()) ApplyChannels(*target, begin, group, t);
    begin = group;
  }
}

// Reads the current values, replaces just the animated components and writes each result back
// once. A clip that keys only localPosition.x thus leaves y and z as they are.
void Animator::ApplyChannels(GameObject& target, const Binding* begin, const Binding* end,
                             float time) {
  Transform& tr = target.transform();
  Vector3 position = tr.localPosition(), scale = tr.localScale(), euler{0, 0, 0};
  bool moved = false, scaled = false, turned = false, tinted = false;
  // -1 means that no channel sets the active flag, which then stays untouched.
  int active = -1;
  TintTarget* tint = nullptr;
  Color color;
  for (const Binding* b = begin; b != end; ++b) {
    AnimProperty property = b->channel->property;
    float v = b->channel->curve.Evaluate(time);
    switch (property) {
      case AnimProperty::PositionX:
      case AnimProperty::PositionY:
      case AnimProperty::PositionZ:
        // Relies on X, Y and Z standing next to each other in AnimProperty: PositionY minus
        // PositionX is index 1. The rotation and scale cases need the same order.
        position[static_cast<int>(property) - static_cast<int>(AnimProperty::PositionX)] = v;
        moved = true;
        break;
      case AnimProperty::EulerX:
      case AnimProperty::EulerY:
      case AnimProperty::EulerZ:
        // Read on the first rotation channel only; reading again would throw away the components
        // already set.
        if (!turned) euler = tr.localEulerAngles();
        euler[static_cast<int>(property) - static_cast<int>(AnimProperty::EulerX)] = v;
        turned = true;
        break;
      case AnimProperty::ScaleX:
      case AnimProperty::ScaleY:
      case AnimProperty::ScaleZ:
        scale[static_cast<int>(property) - static_cast<int>(AnimProperty::ScaleX)] = v;
        scaled = true;
        break;
      case AnimProperty::Active:
        active = StepValue(b->channel->curve, time) > 0.5f ? 1 : 0;
        break;
      case AnimProperty::ColorR:
      case AnimProperty::ColorG:
      case AnimProperty::ColorB:
      case AnimProperty::ColorA:
        if (!tint) tint = FindTintTarget(target);
        if (!tint) {
          ReportOnce(LogLevel::Warning, Who() + ": clip " + clipOf(state_)->Describe() +
                                            " colours '" + target.name() +
                                            "', which has no component with a tint");
          break;
        }
        // Starts from the present tint so that channels the clip does not key keep their value.
        if (!tinted) color = tint->tint();
        ColorChannel(color, property) = v;
        tinted = true;
        break;
    }
  }
  if (moved) tr.SetLocalPosition(position);
  if (turned) tr.SetLocalEulerAngles(euler);
  if (scaled) tr.SetLocalScale(scale);
  if (tinted) tint->SetTint(color);
  // Comes last, so an object being switched on already has its new pose and tint.
  if (active >= 0) target.SetActive(active == 1);
}

// ---- clip events --------------------------------------------------------------------------

// Calls the events passed over since the last call, round by round for a looping clip. Stops
// when an event changes the state or destroys the animator.
void Animator::CallEvents() {
  const AnimationClip* clip = clipOf(state_);
  double from = eventsUpTo_, to = time_;
  // Moved forward before any method runs: a method that enters a state sets its own mark, which a
  // later write here would spoil.
  eventsUpTo_ = time_;
  if (!clip || clip->events.empty() || to <= from) return;
  double length = clip->length;
  bool loops = clip->loop && length > 0;
  // The mark can be -1 after an entry at the start, and max keeps that in round 0.
  int firstRound = loops ? static_cast<int>(std::floor(std::max(from, 0.0) / length)) : 0;
  int lastRound = loops ? static_cast<int>(std::floor(to / length)) : 0;
  // With a length of 1 s, a jump from 0 to 100 s covers rounds 0 to 64. The events of later rounds
  // are dropped, not postponed, since the mark is already at 100.
  lastRound = std::min(lastRound, firstRound + kMaxEventRounds);
  uint64_t entry = entries_;
  Ref<Component> self(this);
  for (int round = firstRound; round <= lastRound; ++round) {
    for (const AnimEvent& e : clip->events) {
      // Leaving the loop here needs the events in time order.
      if (!loops && e.time > length) break;
      // With a length of 1 s and an event at 0.5, going from 0.4 to 2.6 calls it at 0.5, 1.5 and
      // 2.5.
      double at = round * length + e.time;
      if (at <= from || at > to) continue;
      CallEvent(e);
      if (!self || entries_ != entry) return;
    }
  }
}

void Animator::CallEvent(const AnimEvent& event) {
  GameObject& object = gameObject();
  Component* receiver = nullptr;
  if (!event.component.empty()) {
    receiver = FindComponent(object, event.component);
  } else {
    for (Component* c : object.GetComponents<Component>()) {
      const TypeInfo* type = TypeRegistry::Of(*c);
      if (type && type->FindMethod(event.method)) {
        receiver = c;
        break;
      }
    }
  }
  // Built before the call, because the method may change the state and the message must name the
  // clip the event came from.
  std::string where = Who() + ": event " + Quote(event.method) + " at " +
                      FormatSeconds(event.time) + " of clip " + clipOf(state_)->Describe();
  if (!receiver) {
    ReportOnce(LogLevel::Warning, where + ": '" + object.name() + "' has no " +
                                      (event.component.empty() ? "component with that method"
                                                               : std::string(event.component)));
    return;
  }
  std::string error;
  if (!CallMethod(*receiver, event.method, event.arg, &error))
    ReportOnce(LogLevel::Warning, where + ": " + error);
}

// ---- messages -----------------------------------------------------------------------------

void Animator::ReportOnce(LogLevel level, const std::string& text) const {
  // The whole text is the key, so a different object path, name or error is logged anew. reported_
  // is mutable so that const readers can report too.
  if (reported_.insert(text).second) Log::Write(level, text);
}

std::string Animator::Who() const {
  return "Animator on '" + gameObject().Path() + "'";
}

INK_REFLECT(Animator) {
  // Assigning the field binds nothing by itself; the next EnsureBound notices the new pointer.
  type.Field("controller", &Animator::controller);
  type.Field("speed", &Animator::speed);
  type.Field("updateMode", &Animator::updateMode);
  // A clip event can call this on the animator itself. Events run before TakeTransition, so the
  // trigger can fire a transition in the same step.
  type.Method("SetTrigger", &Animator::SetTrigger);
  type.Method("ResetTrigger", &Animator::ResetTrigger);
  // Registered through the wrapper that takes only the state name, so a caller by name always
  // starts at time 0.
  type.Method("Play", &Animator::PlayFromStart);
}

}  // namespace ink
