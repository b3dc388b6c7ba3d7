#pragma once
// AnimatorController: the states an Animator moves between, the clip each plays, the parameters
// that drive it and the transitions between states. Data (<path>.controller.json, loaded through
// Resources) or built in code.
//
//   {"parameters": [{"name": "Jump", "type": "trigger"},
//                   {"name": "Grounded", "type": "bool", "default": true},
//                   {"name": "Speed", "type": "float"}],
//    "defaultState": "Idle",
//    "states": [
//      {"name": "Idle", "clip": "Anim/Hero/Idle",
//       "transitions": [{"to": "Jump", "conditions": [{"parameter": "Jump"}]},
//                       {"to": "Walk", "conditions": [{"parameter": "Speed", "mode": "greater",
//                                                      "threshold": 0.1}]}]},
//      {"name": "Land", "clip": "Anim/Hero/Land", "speed": 2,
//       "transitions": [{"to": "Idle", "exitTime": 1}]}],
//    "anyState": [{"to": "Die", "conditions": [{"parameter": "Die"}]}]}
//
// A transition fires when every condition holds and, when it has an exit time, once the state's
// normalized time (1 at the end of the clip; past 1 as a looping clip goes round) reaches it.
// It needs conditions, an exit time or both. Transitions of "anyState" are checked first, from
// any state but the one they lead to; then the current state's, in order. The triggers of a
// transition that fires are reset.
// Condition modes: "if" / "ifNot" for triggers and bools ("if" by default), "greater", "less",
// "equals", "notEqual" against "threshold" for ints and floats.
// "clip" is a resource path; a state may have none (it ends at once). "defaultState" defaults to
// the first state.
//
// Bad entries are reported ("<file>: <where>: <what>") and left out: a state without a name or
// with a taken one, a transition to no state or with a bad condition, a clip that is not there.
// A file that does not parse, is not an object or has no state does not load.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/data/codecs.h"
#include "platform/data/resources.h"

namespace ink {

enum class AnimParamType { Trigger, Bool, Int, Float };
INK_ENUM_VALUES(AnimParamType, {{"trigger", AnimParamType::Trigger},
                                {"bool", AnimParamType::Bool},
                                {"int", AnimParamType::Int},
                                {"float", AnimParamType::Float}})

enum class AnimConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
INK_ENUM_VALUES(AnimConditionMode, {{"if", AnimConditionMode::If},
                                    {"ifNot", AnimConditionMode::IfNot},
                                    {"greater", AnimConditionMode::Greater},
                                    {"less", AnimConditionMode::Less},
                                    {"equals", AnimConditionMode::Equals},
                                    {"notEqual", AnimConditionMode::NotEqual}})

struct AnimParameter {
  std::string name;
  AnimParamType type = AnimParamType::Trigger;
  float defaultValue = 0;  // bools and triggers: 0 or 1
};

struct AnimCondition {
  std::string parameter;
  AnimConditionMode mode = AnimConditionMode::If;
  float threshold = 0;
};

struct AnimTransition {
  std::string to;  // a state name
  std::vector<AnimCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalized time of the state

  // Building in code: AddTransition("Idle", "Jump").When("Jump");
  AnimTransition& When(std::string parameter, AnimConditionMode mode = AnimConditionMode::If,
                       float threshold = 0);
  AnimTransition& AtExitTime(float normalizedTime = 1);
};

struct AnimState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // set in code, or loaded by the Animator from
  std::string clipPath;                       // this resource path
  float speed = 1;                            // times the Animator's speed
  std::vector<AnimTransition> transitions;

  AnimTransition& AddTransition(std::string to);
};

struct AnimatorController {
  std::string path;  // resource path it was loaded from; "" for one built in code
  std::string name;
  std::vector<AnimParameter> parameters;
  std::vector<AnimState> states;
  std::vector<AnimTransition> anyState;
  std::string defaultState;  // "" for the first state

  // Building in code (a reference returned stays valid until the next Add of its kind):
  //   controller.AddTrigger("Jump");
  //   controller.AddState("Idle", idle).AddTransition("Jump").When("Jump");
  //   controller.AddState("Jump", jump).AddTransition("Idle").AtExitTime();
  AnimState& AddState(std::string name, std::shared_ptr<const AnimationClip> clip = nullptr);
  AnimParameter& AddParameter(std::string name, AnimParamType type, float defaultValue = 0);
  AnimParameter& AddTrigger(std::string name);
  AnimTransition& AddAnyStateTransition(std::string to);

  // Indices; -1 when there is none of that name.
  int FindState(std::string_view name) const;
  int FindParameter(std::string_view name) const;
  int defaultStateIndex() const;  // -1 without states
  // "Anim/Hero" or, for a controller built in code, its name.
  std::string Describe() const;
};

template <>
struct AssetTraits<AnimatorController> {
  static constexpr std::string_view kKind = "animator controller";
  static constexpr std::array<std::string_view, 1> kExtensions = {".controller.json"};
  static std::shared_ptr<AnimatorController> Load(const AssetSource& source, std::string& error);
};

}  // namespace ink
