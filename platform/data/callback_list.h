#pragma once
// CallbackList: what a component calls when something happens (a button press, a lift arriving),
// bound in data as an ordered list of calls, plus listeners added in code.
//
// In data:
//   "onArrived": [{"target": "Doors/Left", "component": "QW_Door", "method": "Open", "arg": 3}]
// "target" is a reference path like any other (see codecs.h), "arg" is optional (true/false, an
// int, a float or a string). Reading checks that the component type and the method exist and
// take the argument given; a bad entry is reported and left out.
//
// Invoke() runs the bound calls in order, then the listeners in the order added. A call whose
// object is gone is skipped silently; one whose object lacks the component or whose component
// lacks the method writes one error line naming the object, the component and the method.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/data/codecs.h"

namespace ink {

struct CallbackEntry {
  Ref<GameObject> target;
  std::string component;  // a reflected type name
  std::string method;     // a reflected method of that type
  MethodArg arg;
};

class CallbackList {
 public:
  void AddEntry(CallbackEntry entry) { entries_.push_back(std::move(entry)); }
  const std::vector<CallbackEntry>& entries() const { return entries_; }
  void ClearEntries() { entries_.clear(); }

  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  // Safe when a call destroys the component that owns this list or changes the list: it runs
  // what was bound when Invoke began.
  void Invoke() const;
  // The same, each bound call given `arg` in place of its own (calls that take a value are bound
  // with one of its kind, e.g. "arg": 0 for an int the caller supplies).
  void InvokeWith(const MethodArg& arg) const;

 private:
  std::vector<CallbackEntry> entries_;
  std::vector<std::function<void()>> listeners_;
};

template <>
struct FieldCodec<CallbackList> {
  static bool Read(const Json& j, CallbackList& out, ReadContext& ctx);
  static Json Write(const CallbackList& list, WriteContext& ctx);
};

}  // namespace ink
