/*
 * Runs a list of calls bound by data (target object, component type, method name, argument) and
 * then the listeners added in code. Reading checks each call against the type registry and
 * converts its argument to what the method takes, so wrong names show up at load. Invoking still
 * looks the component up on the object each time and logs an error if the call can't be made, then
 * goes on with the next.
 */
#include "platform/data/callback_list.h"

#include "platform/core/log.h"
#include "platform/data/reflect.h"

namespace ink {

void CallbackList::Invoke() const {
  // The empty argument has index 0, which tells InvokeWith to leave each call's own argument in
  // place.
  InvokeWith(std::monostate{});
}

void CallbackList::InvokeWith(const MethodArg& given) const {
  // Copies: a call may destroy this list's owner or rebind the list.
  std::vector<CallbackEntry> entries = entries_;
  // A given argument replaces the bound ones in the copies only, so the list keeps its own for the
  // next call.
  if (given.index() != 0)
    for (CallbackEntry& e : entries) e.arg = given;
  std::vector<std::function<void()>> listeners = listeners_;
  for (const CallbackEntry& e : entries) {
    // Looked up when the entry's turn comes, not in advance, because an earlier call may have
    // changed the scene.
    GameObject* target = e.target.get();
    if (!target) continue;
    // Built before the call because the method may destroy the target, and the error message below
    // still needs its path.
    std::string label =
        "callback " + e.component + "." + e.method + " on \"" + target->Path() + "\"";
    Component* c = FindComponent(*target, e.component);
    if (!c) {
      Log::Error(label + ": the object has no " + e.component);
      continue;
    }
    std::string why;
    if (!CallMethod(*c, e.method, e.arg, &why)) Log::Error(label + ": " + why);
  }
  // Calling an empty std::function would throw, so empty ones are skipped.
  for (const auto& fn : listeners)
    if (fn) fn();
}

namespace {

// Reads one bound call; false (with errors reported) leaves it out.
bool ReadEntry(const Json& j, CallbackEntry& entry, ReadContext& ctx) {
  if (!j.is_object()) {
    ctx.Expected("a call {\"target\", \"component\", \"method\", \"arg\"}", j);
    return false;
  }
  bool ok = true;
  for (const auto& [key, value] : j.items()) {
    auto place = ctx.At(key);
    if (key == "target") {
      // The read comes before && so that later keys are still read and reported after one has
      // failed.
      ok = FieldCodec<Ref<GameObject>>::Read(value, entry.target, ctx) && ok;
    } else if (key == "component") {
      ok = FieldCodec<std::string>::Read(value, entry.component, ctx) && ok;
    } else if (key == "method") {
      ok = FieldCodec<std::string>::Read(value, entry.method, ctx) && ok;
    } else if (key == "arg") {
      ok = FieldCodec<MethodArg>::Read(value, entry.arg, ctx) && ok;
    } else {
      ctx.Error("unknown key \"" + key + "\" (expected target, component, method, arg)");
      ok = false;
    }
  }
  if (!ok) return false;
  // A missing "target" is accepted, while a call without a component or method name is left out.
  for (const char* required : {"component", "method"}) {
    if (!j.contains(required)) {
      ctx.Error(std::string("missing \"") + required + "\"");
      ok = false;
    }
  }
  if (!ok) return false;

  const TypeInfo* type = TypeRegistry::Find(entry.component);
  if (!type) {
    auto place = ctx.At("component");
    ctx.Error("unknown component type \"" + entry.component + "\"");
    return false;
  }
  const MethodInfo* method = type->FindMethod(entry.method);
  if (!method) {
    auto place = ctx.At("method");
    ctx.Error(entry.component + " has no method \"" + entry.method + "\"");
    return false;
  }
  // Conversion needs the method's declared kind, so it waits until the type and method are found.
  if (!ConvertArg(entry.arg, method->arg)) {
    // With no "arg" in the data, the error is placed at "method", the key that asks for one.
    auto place = ctx.At(j.contains("arg") ? "arg" : "method");
    ctx.Error(entry.component + "." + entry.method + " takes " +
              std::string(DescribeArgKind(method->arg)) + ", got " +
              std::string(DescribeArg(entry.arg)));
    return false;
  }
  return true;
}

}  // namespace

bool FieldCodec<CallbackList>::Read(const Json& j, CallbackList& out, ReadContext& ctx) {
  if (!j.is_array()) {
    ctx.Expected("a list of calls", j);
    return false;
  }
  CallbackList read;
  for (size_t i = 0; i < j.size(); ++i) {
    auto place = ctx.At(i);
    CallbackEntry entry;
    // A bad call is reported and dropped; the good ones around it still load in their order.
    if (ReadEntry(j[i], entry, ctx)) read.AddEntry(std::move(entry));
  }
  // Listeners added in code stay; the bound calls are replaced.
  out.ClearEntries();
  for (const CallbackEntry& e : read.entries()) out.AddEntry(e);
  return true;
}

Json FieldCodec<CallbackList>::Write(const CallbackList& list, WriteContext& ctx) {
  Json out = Json::array();
  for (const CallbackEntry& e : list.entries()) {
    Json call = {{"target", FieldCodec<Ref<GameObject>>::Write(e.target, ctx)},
                 {"component", e.component},
                 {"method", e.method}};
    // An empty argument is left out of the output.
    if (e.arg.index() != 0) call["arg"] = FieldCodec<MethodArg>::Write(e.arg, ctx);
    out.push_back(std::move(call));
  }
  return out;
}

}  // namespace ink
