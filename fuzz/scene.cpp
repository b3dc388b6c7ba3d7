// Scene files read from outside: the input is a scene file ({"objects": [...]}) whose roots may be
// nodes or instances of the templates of fuzz/data, with references across roots.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_world.h"
#include "platform/data/json_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ink::fuzz::World world;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ink::Json scene;
  ink::DataError error;
  if (!ink::ParseJson(text, "Scenes/Fuzz.json", scene, error)) return 0;
  ink::DataErrors errors;
  world.Exercise(ink::InstantiateScene(world.engine(), scene, "Scenes/Fuzz.json", &errors));
  return 0;
}
