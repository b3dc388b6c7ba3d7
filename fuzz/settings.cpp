// Settings: the input is a settings file, then, after a line "----", one --set KEY=VALUE a line.
// Every key named is read as each type.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The process id in the name keeps fuzzers running side by side from overwriting each other's
  // file.
  static const std::filesystem::path file =
      std::filesystem::path("/dev/shm") /
      ("inkpaw-fuzz-settings-" + std::to_string(::getpid()) + ".json");
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Without a separator, split is npos, so substr(0, split) writes the whole input as the file and
  // no overrides follow.
  const size_t split = input.find("\n----\n");
  // The stream is a temporary, closed at the end of this statement, so the data is on file before
  // Load opens it.
  std::ofstream(file, std::ios::binary) << input.substr(0, split);

  ink::Settings settings;
  std::string error;
  if (!settings.Load(file, &error) && error.empty()) std::abort();  // a refused file says why

  std::vector<std::string> keys = {"window.width", "ads.rewardedUnit", "device.language", ""};
  if (split != std::string_view::npos) {
    // The separator is six characters long, counting both newlines.
    std::string_view rest = input.substr(split + 6);
    while (!rest.empty()) {
      const size_t end = rest.find('\n');
      const std::string_view line = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      const size_t eq = line.find('=');
      const std::string_view key = line.substr(0, eq);
      // A line without '=' is a key with an empty value; "a=b=c" gives key "a" and value "b=c".
      const std::string_view value = eq == std::string_view::npos ? "" : line.substr(eq + 1);
      if (!settings.Override(key, value, &error) && error.empty()) std::abort();
      keys.emplace_back(key);
    }
  }
  for (const std::string& key : keys) {
    (void)settings.GetString(key);
    (void)settings.GetInt(key);
    (void)settings.GetDouble(key);
    (void)settings.GetBool(key);
  }
  return 0;
}
