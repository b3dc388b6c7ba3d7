/*
 * Holds one tree of JSON settings and looks values up by dotted keys. Load replaces the whole tree
 * and Override changes single values in it, so overrides must be applied after loading to last.
 * The typed getters go through Find and fall back to the caller's default when the value is absent
 * or of another type.
 */
#include "platform/data/settings.h"

#include <climits>
#include <fstream>
#include <sstream>

#include "platform/data/json_util.h"

namespace ink {

bool Settings::Load(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = file.string() + ": cannot be read";
    return false;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  const std::string text = buf.str();
  nlohmann::json parsed;
  DataError parseError;
  if (!ParseJson(text, file.string(), parsed, parseError)) {
    if (error) *error = parseError.text();
    return false;
  }
  if (!parsed.is_object()) {
    if (error) *error = file.string() + ": expected a JSON object at the top";
    return false;
  }
  // The tree is replaced only after the file has passed each check, so a failed load keeps the
  // earlier settings.
  root_ = std::move(parsed);
  return true;
}

bool Settings::Override(std::string_view key, std::string_view text, std::string* error) {
  if (key.empty()) {
    if (error) *error = "setting key is empty";
    return false;
  }
  // Parsing without exceptions yields a discarded value for text that is not JSON. So 5 becomes a
  // number and true a boolean, while abc is kept as a string.
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) value = std::string(text);
  nlohmann::json* node = &root_;
  size_t start = 0;
  while (true) {
    size_t dot = key.find('.', start);
    std::string part(key.substr(start, dot == std::string_view::npos ? key.npos : dot - start));
    if (part.empty() || !node->is_object()) {
      if (error) *error = "setting \"" + std::string(key) + "\" is not a valid key";
      return false;
    }
    if (dot == std::string_view::npos) {
      (*node)[part] = std::move(value);
      return true;
    }
    node = &(*node)[part];
    // Indexing a missing key inserts null, which is turned into an object here so the walk can go
    // on. An existing null on the way is replaced too.
    if (node->is_null()) *node = nlohmann::json::object();
    start = dot + 1;
  }
}

// Walks one object per key part and returns null as soon as a part is missing or its parent is not
// an object. The pointer goes into root_, so a later Load or Override can invalidate it.
const nlohmann::json* Settings::Find(std::string_view key) const {
  const nlohmann::json* node = &root_;
  size_t start = 0;
  while (node) {
    size_t dot = key.find('.', start);
    std::string part(key.substr(start, dot == std::string_view::npos ? key.npos : dot - start));
    if (!node->is_object()) return nullptr;
    auto it = node->find(part);
    if (it == node->end()) return nullptr;
    node = &*it;
    if (dot == std::string_view::npos) return node;
    start = dot + 1;
  }
  return nullptr;
}

std::string Settings::GetString(std::string_view key, std::string_view def) const {
  const auto* v = Find(key);
  return v && v->is_string() ? v->get<std::string>() : std::string(def);
}

int Settings::GetInt(std::string_view key, int def) const {
  const auto* v = Find(key);
  if (!v || !v->is_number()) return def;
  // A number no int can hold reads as the default, like a value of the wrong type.
  const double d = v->get<double>();
  // Tested before the cast, since casting an out of range double to int is undefined. Fractions
  // are cut towards zero: 2.9 gives 2, and 2147483647.5 still fits as 2147483647.
  return d > INT_MIN - 1.0 && d < INT_MAX + 1.0 ? static_cast<int>(d) : def;
}

double Settings::GetDouble(std::string_view key, double def) const {
  const auto* v = Find(key);
  return v && v->is_number() ? v->get<double>() : def;
}

// Numbers are not converted: a setting of 1 gives the default.
bool Settings::GetBool(std::string_view key, bool def) const {
  const auto* v = Find(key);
  return v && v->is_boolean() ? v->get<bool>() : def;
}

}  // namespace ink
