#pragma once
// Animator: plays the states of an AnimatorController on its object (walk, turn, fall, land, die)
// and moves between them on triggers, parameters and exit times.
//
// Each LateUpdate (after the game's Updates, so a trigger set in Update is seen the same frame):
// the state's time advances by the frame step (scaled, or real with
// AnimatorUpdateMode::UnscaledTime) times `speed` times the state's speed; the state's clip is
// applied at that time and the clip events passed over are called (so an event at the end of a
// clip comes before an exit-time transition leaves it); then at most one transition is taken,
// which applies the new state's first pose. With `speed` 0 time stands still (the game does this
// while its level clock is frozen); transitions on triggers and parameters are still taken.
//
// The controller is a field: set it in data ("controller": "Anim/Hero") or with SetController.
// Clips named by path in the controller load through the engine's Resources when the controller
// is bound. The default state is entered when the animator starts, or at once when the controller
// is set on an animator that is already awake.
//
// Trouble (a state or parameter that is not there, a clip path no child matches, an event no
// component takes) is logged once per animator and cause, and the animator goes on.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/anim/animator_controller.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/log.h"
#include "platform/core/ref.h"
#include "platform/data/codecs.h"

namespace ink {

enum class AnimatorUpdateMode { Normal, UnscaledTime };
INK_ENUM(AnimatorUpdateMode, Normal, UnscaledTime)

class Animator : public Component {
  INK_COMPONENT(Animator, Component)

 public:
  std::shared_ptr<const AnimatorController> controller;
  float speed = 1;  // playback speed; 0 freezes
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  // The name of each state entered, after its first pose is applied.
  Event<std::string> onStateEntered;

  void SetController(std::shared_ptr<const AnimatorController> c);

  // Parameters. Setting one the controller does not have, or of another type, logs a warning
  // (once per name) and does nothing; reading one gives 0 / false. GetBool also reads a trigger.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetBool(std::string_view name, bool value);
  void SetInteger(std::string_view name, int value);
  void SetFloat(std::string_view name, float value);
  bool GetBool(std::string_view name) const;
  int GetInteger(std::string_view name) const;
  float GetFloat(std::string_view name) const;

  // Enters a state now, at a normalized time (0 the start, 1 the end of its clip).
  void Play(std::string_view state, float normalizedTime = 0);
  bool HasState(std::string_view state) const;
  bool IsInState(std::string_view state) const;
  // "" when no state has been entered.
  const std::string& currentState() const;
  // Time in the current state over its clip's length: 1 at the end of the clip; a looping clip
  // goes on past 1 (2.5 is half way through its third round). 1 for a state without a clip.
  float normalizedTime() const;
  float stateTime() const { return static_cast<float>(time_); }

  // Advances by `seconds` of animator time (before `speed`) and applies the pose; what
  // LateUpdate does with the frame step.
  void Advance(float seconds);

  void Start() override;
  void LateUpdate() override;

 private:
  struct Param {
    AnimParamType type;
    float value;
  };
  struct Binding {
    const AnimChannel* channel;
    Ref<GameObject> target;
  };

  bool EnsureBound();
  void EnterState(int index, double time);
  const AnimationClip* clipOf(int state) const;
  double ClipTime() const;
  bool TakeTransition();
  bool Ready(const AnimTransition& t) const;
  bool ConditionsHold(const AnimTransition& t) const;
  void ConsumeTriggers(const AnimTransition& t);
  void BindChannels();
  void ApplyPose();
  void ApplyChannels(GameObject& target, const Binding* begin, const Binding* end, float time);
  void CallEvents();
  void CallEvent(const AnimEvent& event);
  Param* FindParam(std::string_view name, AnimParamType type);
  float ParamValue(std::string_view name, AnimParamType type) const;
  void PlayFromStart(std::string_view state) { Play(state); }
  void ReportOnce(LogLevel level, const std::string& text) const;
  std::string Who() const;

  std::shared_ptr<const AnimatorController> bound_;          // what the tables below were built for
  std::vector<std::shared_ptr<const AnimationClip>> clips_;  // per state
  std::vector<Param> params_;                                // per controller parameter
  std::vector<Binding> bindings_;  // the current clip's channels, grouped by target
  int state_ = -1;
  double time_ = 0;         // seconds in the current state
  double eventsUpTo_ = -1;  // state time up to which clip events were called
  uint64_t entries_ = 0;    // states entered so far, to notice a state change from a callback
  mutable std::set<std::string, std::less<>> reported_;
};

}  // namespace ink
