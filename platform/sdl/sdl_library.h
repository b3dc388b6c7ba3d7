#pragma once
// SdlLibrary: the one owner of SDL's start and stop for a display. It starts the SDL subsystems
// asked for and the font library, and stops them again when it dies. Both are reference counted
// by SDL, so a window and a headless display may each hold one.

#include <cstdint>
#include <memory>
#include <string>

namespace ink {

class SdlLibrary {
 public:
  // `subsystems` are SDL_INIT_* flags (0 for none: software drawing needs no video driver).
  // Null with a one-line reason when SDL cannot start.
  static std::unique_ptr<SdlLibrary> Start(uint32_t subsystems, std::string* error);
  ~SdlLibrary();
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;

 private:
  explicit SdlLibrary(uint32_t subsystems) : subsystems_(subsystems) {}
  uint32_t subsystems_;
};

}  // namespace ink
