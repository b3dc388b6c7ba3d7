#pragma once
// HeadlessDisplay: an offscreen surface drawn by SDL's software renderer. No window and no video
// driver are needed (it runs with SDL_VIDEODRIVER=dummy and no X server); events come from an
// input script elsewhere, so PumpEvents only reports "keep running".

#include <memory>
#include <string>

#include "platform/render/display.h"

namespace ink {

class SdlLibrary;

class HeadlessDisplay : public Display {
 public:
  // Null with a one-line reason when the size is not positive or SDL cannot start.
  static std::unique_ptr<HeadlessDisplay> Create(int width, int height,
                                                 std::string* error = nullptr);
  ~HeadlessDisplay() override;

  PixelSize size() const override { return {surface_->w, surface_->h}; }
  SDL_Renderer* renderer() const override { return renderer_; }
  void Present() override;
  bool PumpEvents(Input* input) override;

  // The frame itself, for tests that read many pixels.
  SDL_Surface* surface() const { return surface_; }

 private:
  HeadlessDisplay() = default;

  std::unique_ptr<SdlLibrary> sdl_;  // first in, last out
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

}  // namespace ink
