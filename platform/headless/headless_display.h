#pragma once
// HeadlessDisplay: an offscreen ARGB8888 surface. The painter's triangles go to the surface
// through a SurfaceSink (our own rasterizer, many times faster than SDL's software renderer);
// SDL's software renderer over the same surface makes the textures and reads the pixels back, and
// can do all the drawing instead, through a RendererSink (Drawing::Sdl, to compare). No window and
// no video driver are needed (it runs with SDL_VIDEODRIVER=dummy and no X server); events come from
// an input script elsewhere, so PumpEvents only reports "keep running".

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/render/display.h"

namespace ink {

class SdlLibrary;
class SurfaceSink;

class HeadlessDisplay : public Display {
 public:
  enum class Drawing { Rasterizer, Sdl };

  // Null with a one-line reason when the size is not positive or SDL cannot start.
  static std::unique_ptr<HeadlessDisplay> Create(int width, int height,
                                                 std::string* error = nullptr,
                                                 Drawing drawing = Drawing::Rasterizer);
  ~HeadlessDisplay() override;

  PixelSize size() const override { return {surface_->w, surface_->h}; }
  GeometrySink& geometrySink() override { return *sink_; }
  NativeRenderer* nativeRenderer() const override;
  void Present() override;
  bool PumpEvents(Input* input) override;

  // SDL's software renderer over the surface.
  SDL_Renderer* renderer() const { return renderer_; }
  // Our rasterizer's sink; null when SDL draws.
  SurfaceSink* surfaceSink() const { return surfaceSink_; }
  // The frame itself, for tests that read many pixels.
  SDL_Surface* surface() const { return surface_; }

 private:
  HeadlessDisplay() = default;

  std::unique_ptr<SdlLibrary> sdl_;  // first in, last out
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<GeometrySink> sink_;
  SurfaceSink* surfaceSink_ = nullptr;  // sink_, when our rasterizer draws
};

}  // namespace ink
