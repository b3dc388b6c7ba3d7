/*
 * Sets up drawing into memory. Create builds SDL, surface, renderer and sink in that order, each
 * resting on the ones before, and the destructor takes them down in reverse. Present ends a frame
 * for whichever sink was chosen.
 */
#include "platform/headless/headless_display.h"

#include "platform/headless/surface_sink.h"
#include "platform/sdl/renderer_sink.h"
#include "platform/sdl/sdl_library.h"
#include "platform/sdl/sdl_native.h"

namespace ink {

std::unique_ptr<HeadlessDisplay> HeadlessDisplay::Create(int width, int height, std::string* error,
                                                         Drawing drawing) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "headless display: " + why;
    return nullptr;
  };
  if (width <= 0 || height <= 0)
    return fail("size " + std::to_string(width) + "x" + std::to_string(height) +
                " is not positive");
  std::string why;
  // Owned from here on, so a failed step below frees what was already made; the destructor skips
  // null parts.
  std::unique_ptr<HeadlessDisplay> d(new HeadlessDisplay());
  d->sdl_ = SdlLibrary::Start(0, &why);
  if (!d->sdl_) return fail(why);
  d->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!d->surface_) return fail(SDL_GetError());
  d->renderer_ = SDL_CreateSoftwareRenderer(d->surface_);
  if (!d->renderer_) return fail(SDL_GetError());
  if (drawing == Drawing::Rasterizer) {
    auto sink = std::make_unique<SurfaceSink>(d->renderer_, d->surface_);
    // Taken before the move empties `sink`; sink_ keeps the object alive.
    d->surfaceSink_ = sink.get();
    d->sink_ = std::move(sink);
  } else {
    d->sink_ = std::make_unique<RendererSink>(d->renderer_);
  }
  return d;
}

HeadlessDisplay::~HeadlessDisplay() {
  sink_.reset();  // before the renderer its texture copies came from
  // SDL itself is still up here: sdl_ is destroyed only after this body.
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

NativeRenderer* HeadlessDisplay::nativeRenderer() const {
  return FromSdl(renderer_);
}

void HeadlessDisplay::Present() {
  // SDL may queue draw calls; this writes them to the surface.
  SDL_RenderFlush(renderer_);
  if (surfaceSink_) surfaceSink_->EndFrame();
}

bool HeadlessDisplay::PumpEvents(Input* /*input*/) {
  return true;
}

}  // namespace ink
