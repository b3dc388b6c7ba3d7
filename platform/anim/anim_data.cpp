/*
 * Walks the keys of one JSON object, passing known keys to the caller's reader and reporting the
 * others.
 */
#include "platform/anim/anim_data.h"

namespace ink::anim_data {

int ForEachKey(const Json& object, std::string_view what,
               std::initializer_list<std::string_view> known, ReadContext& ctx,
               const std::function<void(const std::string& key, const Json& value)>& read) {
  if (!object.is_object()) {
    ctx.Expected(what, object);
    return -1;
  }
  int unknown = 0;
  for (const auto& [key, value] : object.items()) {
    // Lives until the end of this pass, so errors reported here or inside read are placed at this
    // key.
    auto place = ctx.At(key);
    bool isKnown = false;
    for (std::string_view k : known) isKnown = isKnown || k == key;
    if (!isKnown) {
      std::string list;
      for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
      ctx.Error("unknown key " + Quote(key) + " (known: " + list + ")");
      // Counted so that EntryErrors can subtract these errors from the total.
      ++unknown;
      continue;
    }
    read(key, value);
  }
  return unknown;
}

}  // namespace ink::anim_data
