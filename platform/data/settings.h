#pragma once
// Deployment and program settings: the JSON object of assets/settings.json, with values that the
// command line may override ("--set ads.rewardedUnit=abc"). Keys are dotted paths.

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ink {

class Settings {
 public:
  // Reads the file; false with a message naming the file and the place when it cannot be read.
  bool Load(const std::filesystem::path& file, std::string* error);
  // Overrides one value; the text is read as JSON when it parses, else as a string.
  // False (with a message) when the key is empty or walks through a non-object.
  bool Override(std::string_view key, std::string_view text, std::string* error);

  const nlohmann::json* Find(std::string_view key) const;
  std::string GetString(std::string_view key, std::string_view def = "") const;
  int GetInt(std::string_view key, int def = 0) const;
  double GetDouble(std::string_view key, double def = 0) const;
  bool GetBool(std::string_view key, bool def = false) const;
  const nlohmann::json& root() const { return root_; }

 private:
  nlohmann::json root_ = nlohmann::json::object();
};

}  // namespace ink
