/*
 * Starts SDL before SDL_ttf and yields an object only when both are up; the destructor undoes them
 * in reverse.
 */
#include "platform/sdl/sdl_library.h"

#include <SDL.h>
#include <SDL_ttf.h>

namespace ink {

std::unique_ptr<SdlLibrary> SdlLibrary::Start(uint32_t subsystems, std::string* error) {
  if (subsystems != 0 && SDL_InitSubSystem(subsystems) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  if (TTF_Init() != 0) {
    if (error) *error = std::string("font library: ") + TTF_GetError();
    // No object exists yet whose destructor could do this, so the subsystems are released here.
    if (subsystems != 0) SDL_QuitSubSystem(subsystems);
    return nullptr;
  }
  return std::unique_ptr<SdlLibrary>(new SdlLibrary(subsystems));
}

SdlLibrary::~SdlLibrary() {
  TTF_Quit();
  if (subsystems_ != 0) SDL_QuitSubSystem(subsystems_);
}

}  // namespace ink
