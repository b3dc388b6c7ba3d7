// Input scripts (and the level solutions written in the same form): the input is a script file.
// A script that parses has every event in file order with a time or a frame.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/log.h"
#include "platform/input/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (ink::Log::SetStderrEnabled(false), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto script = ink::InputScript::Parse(text, "fuzz.jsonl", &error);
  if (!script) {
    if (error.empty()) std::abort();  // a refused script says why
    return 0;
  }
  int line = 0;
  for (const ink::ScriptEvent& event : script->events()) {
    if (event.line < line || (!event.time && !event.frame)) std::abort();
    line = event.line;
  }
  return 0;
}
