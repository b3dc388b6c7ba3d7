#include "platform/data/settings.h"

#include <fstream>
#include <sstream>

namespace ink {
namespace {

// Line and column of a byte offset, for parse errors.
std::string Where(const std::string& text, size_t offset) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + " column " + std::to_string(col);
}

}  // namespace

bool Settings::Load(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = file.string() + ": cannot be read";
    return false;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  std::string text = buf.str();
  try {
    nlohmann::json parsed = nlohmann::json::parse(text);
    if (!parsed.is_object()) {
      if (error) *error = file.string() + ": expected a JSON object at the top";
      return false;
    }
    root_ = std::move(parsed);
  } catch (const nlohmann::json::parse_error& e) {
    if (error)
      *error = file.string() + ": " + Where(text, e.byte ? e.byte - 1 : 0) + ": not valid JSON";
    return false;
  }
  return true;
}

bool Settings::Override(std::string_view key, std::string_view text, std::string* error) {
  if (key.empty()) {
    if (error) *error = "setting key is empty";
    return false;
  }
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
    if (node->is_null()) *node = nlohmann::json::object();
    start = dot + 1;
  }
}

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
  return v && v->is_number() ? v->get<int>() : def;
}

double Settings::GetDouble(std::string_view key, double def) const {
  const auto* v = Find(key);
  return v && v->is_number() ? v->get<double>() : def;
}

bool Settings::GetBool(std::string_view key, bool def) const {
  const auto* v = Find(key);
  return v && v->is_boolean() ? v->get<bool>() : def;
}

}  // namespace ink
