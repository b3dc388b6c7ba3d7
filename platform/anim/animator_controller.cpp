/*
 * Turns a controller JSON file into an AnimatorController, and holds the builders and lookups that
 * the loader shares with controllers built in code. Load parses the file, names the controller
 * after its path and hands it to a ControllerReader, which fills it in place and reports bad
 * entries through one ReadContext. Parameters and state names go in before any transition is read,
 * because transitions refer to both by name and are checked with FindParameter and FindState. Both
 * lookups are linear searches in which the first match wins.
 */
#include "platform/anim/animator_controller.h"

#include <optional>

#include "platform/anim/anim_data.h"

namespace ink {
namespace {

// "Anim/Hero" gives "Hero"; a path without a slash comes back whole.
std::string LastSegment(std::string_view path) {
  size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Reads one controller file, in dependency order: parameters, state names, then the states with
// their transitions, which name states and parameters.
class ControllerReader {
 public:
  // Keeps references to both arguments, so they must outlive the reader. Read also counts on `out`
  // having no states yet, since it matches states to entries by index.
  ControllerReader(const AssetSource& source, AnimatorController& out)
      : source_(source), out_(out), ctx_(source.display, nullptr) {}

  // False when no state could be read.
  bool Read(const Json& json) {
    // Takes only the two plain strings. The other keys are listed so that they count as known, but
    // are read below in a fixed order that does not depend on how the object yields its keys.
    anim_data::ForEachKey(json, "a controller object",
                          {"name", "parameters", "defaultState", "states", "anyState"}, ctx_,
                          [&](const std::string& key, const Json& value) {
                            // Replaces the path segment that Load put in the name beforehand.
                            if (key == "name")
                              FieldCodec<std::string>::Read(value, out_.name, ctx_);
                            if (key == "defaultState")
                              FieldCodec<std::string>::Read(value, out_.defaultState, ctx_);
                          });
    if (auto it = json.find("parameters"); it != json.end()) {
      auto place = ctx_.At("parameters");
      ForEachElement(*it, "an array of parameters", [&](const Json& p) { ReadParameter(p); });
    }
    auto states = json.find("states");
    if (states == json.end()) {
      ctx_.Error("a controller needs \"states\"");
      return false;
    }
    // An empty array is refused like a wrong type: a controller without states does not load.
    if (!states->is_array() || states->empty()) {
      auto place = ctx_.At("states");
      ctx_.Expected("an array of states", *states);
      return false;
    }
    // The entries that became states: accepted[n] belongs to out_.states[n], because TakeStateName
    // adds exactly one state each time it returns true. The pointers stay good as the JSON is not
    // changed.
    std::vector<const Json*> accepted;
    {
      auto place = ctx_.At("states");
      // First pass, names only, so that a transition can lead to a state further down the file.
      for (size_t i = 0; i < states->size(); ++i) {
        auto at = ctx_.At(i);
        if (TakeStateName((*states)[i])) accepted.push_back(&(*states)[i]);
      }
      if (out_.states.empty()) return false;
      // Second pass. It walks the original indices so that messages point at the entry's place in
      // the file. With entries 0 and 2 accepted and 1 refused, i = 1 is skipped and i = 2 fills
      // states[1] while reporting under index 2.
      for (size_t i = 0, n = 0; i < states->size(); ++i) {
        if (n == accepted.size() || accepted[n] != &(*states)[i]) continue;
        auto at = ctx_.At(i);
        // The reference into out_.states holds during the call because ReadState adds no states.
        ReadState(*accepted[n], out_.states[n]);
        ++n;
      }
    }
    if (auto it = json.find("anyState"); it != json.end()) {
      auto place = ctx_.At("anyState");
      ReadTransitions(*it, out_.anyState);
    }
    CheckDefaultState();
    return true;
  }

 private:
  template <class F>
  void ForEachElement(const Json& list, std::string_view what, F&& read) {
    if (!list.is_array()) {
      ctx_.Expected(what, list);
      return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      auto place = ctx_.At(i);
      read(list[i]);
    }
  }

  // Builds the parameter in a local and appends it only after every check, so a bad entry leaves
  // no trace in the controller.
  void ReadParameter(const Json& json) {
    AnimParameter p;
    // Made before the keys are read, so that clean() can tell afterwards whether this entry had
    // errors.
    anim_data::EntryErrors check(ctx_);
    bool typed = false;
    check.unknownKeys = anim_data::ForEachKey(
        json, "a parameter {\"name\", \"type\", \"default\"}", {"name", "type", "default"}, ctx_,
        [&](const std::string& key, const Json& value) {
          if (key == "name") {
            FieldCodec<std::string>::Read(value, p.name, ctx_);
          } else if (key == "type") {
            typed = ReadName(value, "parameter type", p.type);
          } else {
            ReadDefault(value, p);
          }
        });
    if (!check.clean()) return;
    if (p.name.empty()) return ctx_.Error("a parameter needs a \"name\"");
    if (!typed) return ctx_.Error("parameter " + Quote(p.name) + " needs a \"type\"");
    // The first parameter of a name stays; later ones are dropped.
    if (out_.FindParameter(p.name) >= 0)
      return ctx_.Error("a second parameter named " + Quote(p.name) + " (left out)");
    out_.parameters.push_back(std::move(p));
  }

  // One of an enum's names, as data writes them ("trigger", "greater").
  template <class E>
  bool ReadName(const Json& value, std::string_view what, E& out) {
    // On a value that is no string or an unknown name, `out` keeps what it had and the result is
    // false, which callers use to tell a given value from a default.
    std::string name;
    if (!FieldCodec<std::string>::Read(value, name, ctx_)) return false;
    std::optional<E> e = EnumValue<E>(name);
    if (!e) {
      ctx_.Error("unknown " + std::string(what) + " " + Quote(name) +
                 " (known: " + EnumTableOf<E>().NameList() + ")");
      return false;
    }
    out = *e;
    return true;
  }

  // Defaults are stored as floats whatever the parameter's type, so true becomes 1 and false 0;
  // anything else goes through the float codec.
  void ReadDefault(const Json& value, AnimParameter& p) {
    if (value.is_boolean()) {
      p.defaultValue = value.get<bool>() ? 1.0f : 0.0f;
    } else {
      FieldCodec<float>::Read(value, p.defaultValue, ctx_);
    }
  }

  // Adds a state with the entry's name when it has a good one.
  bool TakeStateName(const Json& json) {
    if (!json.is_object()) {
      ctx_.Expected("a state {\"name\", \"clip\", \"speed\", \"transitions\"}", json);
      return false;
    }
    auto name = json.find("name");
    if (name == json.end()) {
      ctx_.Error("a state needs a \"name\"");
      return false;
    }
    // The type test has to come first, since get_ref throws on a value that is not a string. Empty
    // names are refused because "" means "not given" for defaultState and a transition's target.
    if (!name->is_string() || name->get_ref<const std::string&>().empty()) {
      auto place = ctx_.At("name");
      ctx_.Expected("a state name", *name);
      return false;
    }
    const std::string& text = name->get_ref<const std::string&>();
    // Only states accepted so far are searched, so the first of a name wins and the later entry is
    // left out with its clip and transitions.
    if (out_.FindState(text) >= 0) {
      auto place = ctx_.At("name");
      ctx_.Error("a second state named " + Quote(text) + " (left out)");
      return false;
    }
    out_.AddState(text);
    return true;
  }

  // Fills in a state that is already in the list. An error here does not remove it: a bad clip
  // leaves it without one and a bad speed leaves it at 1, so transitions leading to it still hold.
  void ReadState(const Json& json, AnimState& state) {
    anim_data::ForEachKey(json, "a state", {"name", "clip", "speed", "transitions"}, ctx_,
                          [&](const std::string& key, const Json& value) {
                            if (key == "clip") {
                              ReadClipPath(value, state);
                            } else if (key == "speed") {
                              // Read into a local so that a failed or negative value never reaches
                              // the state. 0 is accepted.
                              float speed = 1;
                              if (!FieldCodec<float>::Read(value, speed, ctx_)) return;
                              if (speed < 0) return ctx_.Error("a state's speed is 0 or more");
                              state.speed = speed;
                            } else if (key == "transitions") {
                              ReadTransitions(value, state.transitions);
                            }
                          });
  }

  // Stores the path only once it is well formed and the clip exists; the clip itself is not loaded
  // here. An empty path is taken silently as no clip.
  void ReadClipPath(const Json& value, AnimState& state) {
    std::string path;
    if (!FieldCodec<std::string>::Read(value, path, ctx_) || path.empty()) return;
    if (std::string why = Resources::CheckPath(path); !why.empty())
      return ctx_.Error("bad clip path " + Quote(path) + ": " + why);
    if (!source_.resources.Exists<AnimationClip>(path))
      return ctx_.Error("animation clip " + Quote(path) + " not found");
    state.clipPath = std::move(path);
  }

  // Serves both a state's own list and anyState. Good entries keep their file order, which matters
  // because transitions are checked in order.
  void ReadTransitions(const Json& list, std::vector<AnimTransition>& out) {
    ForEachElement(list, "an array of transitions", [&](const Json& json) {
      AnimTransition t;
      if (ReadTransition(json, t)) out.push_back(std::move(t));
    });
  }

  // Returns false to leave out the whole transition. One bad condition is enough: its error makes
  // `check` unclean. Otherwise a transition on "Speed" and a misspelt parameter would fire on
  // "Speed" alone.
  bool ReadTransition(const Json& json, AnimTransition& t) {
    anim_data::EntryErrors check(ctx_);
    check.unknownKeys = anim_data::ForEachKey(
        json, "a transition {\"to\", \"conditions\", \"exitTime\"}",
        {"to", "conditions", "exitTime"}, ctx_, [&](const std::string& key, const Json& value) {
          if (key == "to") {
            if (FieldCodec<std::string>::Read(value, t.to, ctx_) && out_.FindState(t.to) < 0)
              ctx_.Error("no state named " + Quote(t.to));
          } else if (key == "exitTime") {
            if (!FieldCodec<float>::Read(value, t.exitTime, ctx_)) return;
            if (t.exitTime < 0) return ctx_.Error("an exit time is 0 or more");
            // Set only after a good value. The flag, not the number, says there is an exit time,
            // since 0 is a valid one.
            t.hasExitTime = true;
          } else {
            ForEachElement(value, "an array of conditions", [&](const Json& c) {
              AnimCondition condition;
              if (ReadCondition(c, condition)) t.conditions.push_back(std::move(condition));
            });
          }
        });
    if (!check.clean()) return false;
    // Reached when "to" is absent; an empty string was already reported above, as no state read
    // from data has an empty name.
    if (t.to.empty()) {
      ctx_.Error("a transition needs a \"to\" state");
      return false;
    }
    // With neither, the empty condition list would hold trivially and the transition would fire at
    // once.
    if (t.conditions.empty() && !t.hasExitTime) {
      ctx_.Error("a transition needs \"conditions\", an \"exitTime\" or both");
      return false;
    }
    return true;
  }

  bool ReadCondition(const Json& json, AnimCondition& c) {
    anim_data::EntryErrors check(ctx_);
    bool hasMode = false;
    check.unknownKeys = anim_data::ForEachKey(
        json, "a condition {\"parameter\", \"mode\", \"threshold\"}",
        {"parameter", "mode", "threshold"}, ctx_, [&](const std::string& key, const Json& value) {
          if (key == "parameter") {
            FieldCodec<std::string>::Read(value, c.parameter, ctx_);
          } else if (key == "mode") {
            hasMode = ReadName(value, "condition mode", c.mode);
          } else {
            FieldCodec<float>::Read(value, c.threshold, ctx_);
          }
        });
    if (!check.clean()) return false;
    // A missing "parameter" also ends here, because its empty name matches no parameter read from
    // data.
    int index = out_.FindParameter(c.parameter);
    if (index < 0) {
      ctx_.Error("no parameter named " + Quote(c.parameter));
      return false;
    }
    AnimParamType type = out_.parameters[index].type;
    bool onOff = type == AnimParamType::Trigger || type == AnimParamType::Bool;
    // c.mode starts as If, which suits triggers and bools, so they may omit it. Ints and floats
    // have no default comparison.
    if (!hasMode && !onOff) {
      ctx_.Error("a condition on " + std::string(EnumName(type)) + " " + Quote(c.parameter) +
                 " needs a \"mode\" (greater, less, equals, notEqual)");
      return false;
    }
    // Triggers take only "if", bools "if" or "ifNot", ints and floats only the four comparisons.
    // So "ifNot" on a trigger and "greater" on a bool are both refused.
    bool fits = type == AnimParamType::Trigger ? c.mode == AnimConditionMode::If
                : onOff ? (c.mode == AnimConditionMode::If || c.mode == AnimConditionMode::IfNot)
                        : (c.mode != AnimConditionMode::If && c.mode != AnimConditionMode::IfNot);
    if (!fits) {
      ctx_.Error("mode " + Quote(EnumName(c.mode)) + " does not apply to " +
                 std::string(EnumName(type)) + " " + Quote(c.parameter));
      return false;
    }
    return true;
  }

  // Runs after the states are read. Clearing an unknown name makes it mean the first state, as the
  // message says.
  void CheckDefaultState() {
    if (out_.defaultState.empty() || out_.FindState(out_.defaultState) >= 0) return;
    auto place = ctx_.At("defaultState");
    ctx_.Error("no state named " + Quote(out_.defaultState) + "; the first state is the default");
    out_.defaultState.clear();
  }

  const AssetSource& source_;
  AnimatorController& out_;
  ReadContext ctx_;
};

}  // namespace

// Each call adds one more condition, and all of them must hold.
AnimTransition& AnimTransition::When(std::string parameter, AnimConditionMode mode,
                                     float threshold) {
  conditions.push_back(AnimCondition{std::move(parameter), mode, threshold});
  return *this;
}

AnimTransition& AnimTransition::AtExitTime(float normalizedTime) {
  hasExitTime = true;
  exitTime = normalizedTime;
  return *this;
}

// The target is not checked, so it may name a state added later. The reference is good until the
// next AddTransition on this state, which may move the vector's elements.
AnimTransition& AnimState::AddTransition(std::string target) {
  transitions.push_back(AnimTransition{std::move(target)});
  return transitions.back();
}

AnimState& AnimatorController::AddState(std::string stateName,
                                        std::shared_ptr<const AnimationClip> clip) {
  AnimState state;
  state.name = std::move(stateName);
  state.clip = std::move(clip);
  states.push_back(std::move(state));
  return states.back();
}

AnimParameter& AnimatorController::AddParameter(std::string paramName, AnimParamType type,
                                                float defaultValue) {
  parameters.push_back(AnimParameter{std::move(paramName), type, defaultValue});
  return parameters.back();
}

AnimParameter& AnimatorController::AddTrigger(std::string paramName) {
  return AddParameter(std::move(paramName), AnimParamType::Trigger);
}

AnimTransition& AnimatorController::AddAnyStateTransition(std::string target) {
  anyState.push_back(AnimTransition{std::move(target)});
  return anyState.back();
}

int AnimatorController::FindState(std::string_view stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(std::string_view paramName) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == paramName) return static_cast<int>(i);
  return -1;
}

// An unknown name falls back to the first state: "Run" among "Idle" and "Walk" gives 0. So -1
// means there are no states.
int AnimatorController::defaultStateIndex() const {
  if (states.empty()) return -1;
  int index = defaultState.empty() ? 0 : FindState(defaultState);
  return index < 0 ? 0 : index;
}

std::string AnimatorController::Describe() const {
  return Quote(path.empty() ? name : path);
}

std::shared_ptr<AnimatorController> AssetTraits<AnimatorController>::Load(const AssetSource& source,
                                                                          std::string& error) {
  Json json;
  if (!ReadJsonObjectFile(source.file, json, error)) return nullptr;
  auto controller = std::make_shared<AnimatorController>();
  // Set before reading, so that a "name" in the file can override it.
  controller->name = LastSegment(source.path);
  ControllerReader reader(source, *controller);
  if (!reader.Read(json)) {
    // Only a summary; the reader has already reported the particular errors through its context.
    error = "no state could be read";
    return nullptr;
  }
  return controller;
}

}  // namespace ink
