// Object templates read from outside: the input is a template file, which may nest the templates
// of fuzz/data with overrides, add components and children, and wire references and callbacks.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ink::fuzz::World world;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ink::DataErrors errors;
  auto parsed = ink::Template::Parse(text, "Fuzz/Input", &errors);
  if (!parsed) return 0;
  ink::InstantiateOptions options;
  options.errors = &errors;
  ink::GameObject* root = ink::Instantiate(world.engine(), *parsed, nullptr, options);
  // A live copy goes through the same field readers as the file.
  ink::GameObject* copy = root ? ink::Instantiate(world.engine(), *root) : nullptr;
  world.Exercise({root, copy});
  return 0;
}
