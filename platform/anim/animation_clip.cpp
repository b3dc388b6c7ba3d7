/*
 * Builds animation clips from JSON files and offers the calls that add channels and events in
 * code. Load reads the file and passes it to ReadAnimationClip, which sends the channel and event
 * arrays through ReadList to a reader for one entry. An entry with a bad value is reported through
 * the shared ReadContext and left out, while the rest of the clip is kept. Events reach the clip
 * through AddEvent, which keeps them in time order, and a clip without a usable length ends at its
 * last key or event.
 */
#include "platform/anim/animation_clip.h"

#include <algorithm>

#include "platform/anim/anim_data.h"
#include "platform/data/reflect.h"

namespace ink {
namespace {

struct PropertyName {
  AnimProperty property;
  std::string_view name;
};

// Serves both directions of the lookup and the list in error messages. A property without a row
// here has an empty name and cannot be read from a file.
constexpr PropertyName kPropertyNames[] = {
    {AnimProperty::PositionX, "localPosition.x"},
    {AnimProperty::PositionY, "localPosition.y"},
    {AnimProperty::PositionZ, "localPosition.z"},
    {AnimProperty::EulerX, "localEulerAngles.x"},
    {AnimProperty::EulerY, "localEulerAngles.y"},
    {AnimProperty::EulerZ, "localEulerAngles.z"},
    {AnimProperty::ScaleX, "localScale.x"},
    {AnimProperty::ScaleY, "localScale.y"},
    {AnimProperty::ScaleZ, "localScale.z"},
    {AnimProperty::Active, "active"},
    {AnimProperty::ColorR, "color.r"},
    {AnimProperty::ColorG, "color.g"},
    {AnimProperty::ColorB, "color.b"},
    {AnimProperty::ColorA, "color.a"},
};

// Gives "walk" for "hero/walk", the whole text when there is no slash, and an empty string after a
// trailing slash.
std::string LastSegment(std::string_view path) {
  size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A path of "." is stored as an empty path, so both spellings mean the same to later code.
bool ReadChildPath(const Json& value, std::string& out, ReadContext& ctx) {
  if (!FieldCodec<std::string>::Read(value, out, ctx)) return false;
  if (out == ".") out.clear();
  return true;
}

bool ReadChannel(const Json& json, AnimChannel& channel, ReadContext& ctx) {
  anim_data::EntryErrors check(ctx);
  bool hasProperty = false, hasCurve = false;
  check.unknownKeys = anim_data::ForEachKey(
      json, "a channel {\"path\", \"property\", \"curve\"}", {"path", "property", "curve"}, ctx,
      [&](const std::string& key, const Json& value) {
        if (key == "path") {
          ReadChildPath(value, channel.path, ctx);
        } else if (key == "property") {
          std::string name;
          if (!FieldCodec<std::string>::Read(value, name, ctx)) return;
          // hasProperty is set only after the name is recognised, so an unknown name leaves the
          // channel unusable.
          if (!ParseAnimProperty(name, channel.property)) {
            ctx.Error("unknown property " + Quote(name) + " (known: " + AnimPropertyNames() + ")");
            return;
          }
          hasProperty = true;
        } else if (FieldCodec<Curve>::Read(value, channel.curve, ctx)) {
          hasCurve = !channel.curve.empty();
          if (!hasCurve) ctx.Error("a curve needs at least one key");
        }
      });
  // Leaving here after a bad value avoids a second message that calls the same key missing. A
  // channel whose only error is an unknown key passes, since one error less one unknown key is 0.
  if (!check.clean()) return false;
  if (!hasProperty) ctx.Error("a channel needs a \"property\"");
  if (!hasCurve) ctx.Error("a channel needs a \"curve\"");
  return hasProperty && hasCurve;
}

// Checks that some component could take the call: the named type has the method and takes the
// argument, or, without a type, at least one registered type has a method of that name.
bool CheckEventCall(const AnimEvent& event, ReadContext& ctx) {
  if (!event.component.empty()) {
    const TypeInfo* type = TypeRegistry::Find(event.component);
    if (!type) {
      ctx.Error("unknown component type " + Quote(event.component));
      return false;
    }
    const MethodInfo* method = type->FindMethod(event.method);
    if (!method) {
      ctx.Error(event.component + " has no method " + Quote(event.method));
      return false;
    }
    if (!ConvertArg(event.arg, method->arg)) {
      ctx.Error(event.component + "." + event.method + " takes " +
                std::string(DescribeArgKind(method->arg)) + ", not " +
                std::string(DescribeArg(event.arg)));
      return false;
    }
    return true;
  }
  // Without a type, one match by name is enough, and the argument is not compared with what the
  // method takes.
  for (const std::string& name : TypeRegistry::Names())
    if (TypeRegistry::Find(name)->FindMethod(event.method)) return true;
  ctx.Error("no component type has a method " + Quote(event.method));
  return false;
}

bool ReadEvent(const Json& json, AnimEvent& event, ReadContext& ctx) {
  anim_data::EntryErrors check(ctx);
  bool hasTime = false;
  check.unknownKeys = anim_data::ForEachKey(
      json, "an event {\"time\", \"method\", \"arg\", \"component\"}",
      {"time", "method", "arg", "component"}, ctx, [&](const std::string& key, const Json& value) {
        if (key == "time") {
          hasTime = FieldCodec<float>::Read(value, event.time, ctx);
          // hasTime stays true for a negative time, but the error makes the entry unclean, so it
          // is dropped with this one message.
          if (hasTime && event.time < 0) ctx.Error("an event's time is 0 or more");
        } else if (key == "method") {
          FieldCodec<std::string>::Read(value, event.method, ctx);
        } else if (key == "arg") {
          FieldCodec<MethodArg>::Read(value, event.arg, ctx);
        } else {
          FieldCodec<std::string>::Read(value, event.component, ctx);
        }
      });
  if (!check.clean()) return false;
  if (!hasTime) ctx.Error("an event needs a \"time\"");
  if (event.method.empty()) ctx.Error("an event needs a \"method\"");
  // The call is checked only after all keys are read, because it needs method, argument and
  // component together and they may come in any order.
  return hasTime && !event.method.empty() && CheckEventCall(event, ctx);
}

// Appends the entries that readOne accepts, in file order: of three entries with a bad second one,
// the first and third are kept. A value that is not an array adds nothing and gives one error.
template <class T>
void ReadList(const Json& value, std::string_view what, std::vector<T>& out, ReadContext& ctx,
              bool (*readOne)(const Json&, T&, ReadContext&)) {
  if (!value.is_array()) {
    ctx.Expected(what, value);
    return;
  }
  for (size_t i = 0; i < value.size(); ++i) {
    // Puts the entry's index into the place of each error reported while it is read.
    auto place = ctx.At(i);
    T item;
    if (readOne(value[i], item, ctx)) out.push_back(std::move(item));
  }
}

}  // namespace

std::string_view AnimPropertyName(AnimProperty property) {
  for (const auto& p : kPropertyNames)
    if (p.property == property) return p.name;
  return "";
}

// Leaves out unchanged when the name is unknown.
bool ParseAnimProperty(std::string_view name, AnimProperty& out) {
  for (const auto& p : kPropertyNames) {
    if (p.name == name) {
      out = p.property;
      return true;
    }
  }
  return false;
}

std::string AnimPropertyNames() {
  std::string out;
  for (const auto& p : kPropertyNames) out += (out.empty() ? "" : ", ") + std::string(p.name);
  return out;
}

// The returned reference points into the channels vector, so adding another channel can make it
// invalid.
AnimChannel& AnimationClip::AddChannel(std::string childPath, AnimProperty property, Curve curve) {
  channels.push_back(AnimChannel{std::move(childPath), property, std::move(curve)});
  return channels.back();
}

AnimEvent& AnimationClip::AddEvent(float time, std::string method, MethodArg arg,
                                   std::string component) {
  // Finds the first event later than the new one, so events with equal times keep the order in
  // which they were added: a new event at 1 among 0, 1, 1, 2 goes in just before the 2. The search
  // needs the list to be in time order already. The returned reference can become invalid with the
  // next insertion.
  auto at = std::upper_bound(events.begin(), events.end(), time,
                             [](float t, const AnimEvent& e) { return t < e.time; });
  return *events.insert(at,
                        AnimEvent{time, std::move(method), std::move(arg), std::move(component)});
}

// Takes the latest time among the last key of each curve and all events: curves ending at 0.5 and
// 0.8 with an event at 1.2 give 1.2. A clip with neither gives 0. Only the last key of a curve is
// read, which relies on its keys being in time order.
float AnimationClip::EndOfKeys() const {
  float end = 0;
  for (const AnimChannel& c : channels)
    if (!c.curve.empty()) end = std::max(end, c.curve.keys().back().time);
  for (const AnimEvent& e : events) end = std::max(end, e.time);
  return end;
}

std::string AnimationClip::Describe() const {
  return Quote(path.empty() ? name : path);
}

void ReadAnimationClip(const Json& json, AnimationClip& clip, ReadContext& ctx) {
  bool hasLength = false;
  // Events are collected here in file order and go through AddEvent afterwards, so the file need
  // not list them by time.
  std::vector<AnimEvent> events;
  anim_data::ForEachKey(
      json, "a clip object", {"name", "length", "loop", "channels", "events"}, ctx,
      [&](const std::string& key, const Json& value) {
        if (key == "name") {
          FieldCodec<std::string>::Read(value, clip.name, ctx);
        } else if (key == "length") {
          // Read into a local first, so a negative length does not reach the clip, and hasLength
          // stays false.
          float length = 0;
          if (!FieldCodec<float>::Read(value, length, ctx)) return;
          if (length < 0) {
            ctx.Error("a clip's length is 0 or more, not " + DescribeJson(value));
            return;
          }
          clip.length = length;
          hasLength = true;
        } else if (key == "loop") {
          FieldCodec<bool>::Read(value, clip.loop, ctx);
        } else if (key == "channels") {
          ReadList<AnimChannel>(value, "an array of channels", clip.channels, ctx, &ReadChannel);
        } else {
          ReadList<AnimEvent>(value, "an array of events", events, ctx, &ReadEvent);
        }
      });
  for (AnimEvent& e : events)
    clip.AddEvent(e.time, std::move(e.method), std::move(e.arg), std::move(e.component));
  // Must come after the events are added, because an event later than all curve keys extends the
  // clip.
  if (!hasLength) clip.length = clip.EndOfKeys();
}

std::shared_ptr<AnimationClip> AssetTraits<AnimationClip>::Load(const AssetSource& source,
                                                                std::string& error) {
  Json json;
  // Only a file that cannot be read as a JSON object makes the load fail; errors found inside it
  // go to the context, and the clip is still returned.
  if (!ReadJsonObjectFile(source.file, json, error)) return nullptr;
  auto clip = std::make_shared<AnimationClip>();
  // Set before the JSON is read, so a "name" key in the file replaces it.
  clip->name = LastSegment(source.path);
  ReadContext ctx(source.display, nullptr);
  ReadAnimationClip(json, *clip, ctx);
  return clip;
}

}  // namespace ink
