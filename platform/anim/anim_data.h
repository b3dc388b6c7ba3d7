#pragma once
// Shared by the clip and controller readers: the file of an asset as a JSON object, and reading
// the keys of one object with an error for each unknown key.
//
// An entry (a channel, a state, a transition) is left out when one of its values is bad:
//   EntryErrors check(ctx);
//   check.unknownKeys = ForEachKey(json, ...);
//   if (!check.clean()) return false;

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/data/codecs.h"
#include "platform/data/resources.h"

namespace ink::anim_data {

// Calls `read` for each key of `object` that is one of `known`, with `ctx` at that key's place,
// and reports the others. Returns how many unknown keys were reported (a typo in a key does not
// make the entry bad), or -1, with an error, when `object` is not an object (`what` names it
// then: "a state {\"name\", \"clip\", ...}").
int ForEachKey(const Json& object, std::string_view what,
               std::initializer_list<std::string_view> known, ReadContext& ctx,
               const std::function<void(const std::string& key, const Json& value)>& read);

// Counts the errors reported for one entry since it was made, unknown keys aside.
struct EntryErrors {
  explicit EntryErrors(const ReadContext& ctx) : ctx(ctx), start(ctx.errorCount()) {}
  bool clean() const { return unknownKeys >= 0 && ctx.errorCount() - start == unknownKeys; }

  const ReadContext& ctx;
  int start;
  int unknownKeys = 0;
};

}  // namespace ink::anim_data
