#pragma once
// AnimationClip: keyed channels over time for an object and its children, and events at times.
// Clips are data (<path>.anim.json, loaded through Resources) and can be built in code.
//
//   {"name": "Walk", "length": 1, "loop": true,
//    "channels": [
//      {"path": "Body/Arm", "property": "localEulerAngles.z", "curve": [[0, 0], [0.5, 30], [1,
//      0]]},
//      {"property": "color.a", "curve": [[0, 1], [1, 0.5]]},
//      {"path": "Dust", "property": "active", "curve": [[0, 0], [0.5, 1]]}],
//    "events": [{"time": 0.5, "method": "Footstep", "arg": 1, "component": "Hero"}]}
//
// "path" is from the animated object ("" or missing: the object itself). The properties are
// localPosition.x/y/z, localEulerAngles.x/y/z, localScale.x/y/z, active, and color.r/g/b/a
// (through the object's TintTarget, see tint_target.h). "active" steps: the object is active
// while the value of the last key at or before the time is above 0.5. "length" defaults to the
// time of the last key or event. An event calls a reflected method (see reflect.h) on the
// animated object's component of type "component", or, without one, on its first component that
// has the method.
//
// A bad channel or event is reported ("<file>: <where>: <what>") and left out; the clip still
// loads. A file that does not parse, or is not an object, does not load.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/codecs.h"
#include "platform/data/curve.h"
#include "platform/data/resources.h"

namespace ink {

enum class AnimProperty {
  PositionX,
  PositionY,
  PositionZ,
  EulerX,
  EulerY,
  EulerZ,
  ScaleX,
  ScaleY,
  ScaleZ,
  Active,
  ColorR,
  ColorG,
  ColorB,
  ColorA,
};

// "localPosition.x", ...; the name data uses.
std::string_view AnimPropertyName(AnimProperty property);
// False when the name is not a property.
bool ParseAnimProperty(std::string_view name, AnimProperty& out);
// Every property name, for messages: "localPosition.x, localPosition.y, ...".
std::string AnimPropertyNames();

struct AnimChannel {
  std::string path;  // from the animated object; "" for the object itself
  AnimProperty property = AnimProperty::PositionX;
  Curve curve;
};

struct AnimEvent {
  float time = 0;
  std::string method;     // a reflected method
  MethodArg arg;          // none, bool, int, float or string
  std::string component;  // a reflected type name; "" for the first component with the method
};

struct AnimationClip {
  std::string path;  // resource path it was loaded from; "" for a clip built in code
  std::string name;
  float length = 0;  // seconds
  bool loop = false;
  std::vector<AnimChannel> channels;
  std::vector<AnimEvent> events;  // kept in time order by AddEvent

  AnimChannel& AddChannel(std::string childPath, AnimProperty property, Curve curve);
  AnimEvent& AddEvent(float time, std::string method, MethodArg arg = {},
                      std::string component = "");
  // The time of the last key or event.
  float EndOfKeys() const;
  // "Anim/Hero/Walk" or, for a clip built in code, its name.
  std::string Describe() const;
};

// Reads a clip from data; `ctx` reports bad channels and events, which are left out.
void ReadAnimationClip(const Json& json, AnimationClip& clip, ReadContext& ctx);

template <>
struct AssetTraits<AnimationClip> {
  static constexpr std::string_view kKind = "animation clip";
  static constexpr std::array<std::string_view, 1> kExtensions = {".anim.json"};
  static std::shared_ptr<AnimationClip> Load(const AssetSource& source, std::string& error);
};

}  // namespace ink
