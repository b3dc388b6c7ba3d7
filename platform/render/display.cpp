/*
 * Passes pause changes on to a handler and reads pixels back from the frame through SDL. Both
 * reads first run the frame drawer, if one is set, so that drawing put off until now is on the
 * frame before its pixels are copied.
 */
#include "platform/render/display.h"

#include <SDL.h>
#include <SDL_image.h>

#include <memory>

#include "platform/core/log.h"

namespace ink {
namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The back ends' renderers are SDL's.
SDL_Renderer* SdlRenderer(NativeRenderer* renderer) {
  return reinterpret_cast<SDL_Renderer*>(renderer);
}

}  // namespace

void Display::NotifyPaused(bool paused) {
  if (paused == paused_) return;
  // Stored before the call, so the handler already sees the new value in paused().
  paused_ = paused;
  if (pause_) pause_(paused);
}

bool Display::SaveScreenshot(const std::filesystem::path& path) const {
  auto fail = [&](const char* what) {
    Log::Error("screenshot " + path.string() + ": " + what + ": " + SDL_GetError());
    return false;
  };
  DrawPutOffFrame();
  const PixelSize px = size();
  SDL_Renderer* r = SdlRenderer(nativeRenderer());
  if (!r || px.width <= 0 || px.height <= 0) return fail("no frame to read");
  // The surface has the same pixel format as the read below asks for, so the copied bytes need no
  // conversion.
  SurfacePtr shot(
      SDL_CreateRGBSurfaceWithFormat(0, px.width, px.height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!shot) return fail("cannot allocate the image");
  if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) != 0)
    return fail("cannot read the frame");
  if (IMG_SavePNG(shot.get(), path.string().c_str()) != 0) return fail("cannot write the file");
  return true;
}

std::optional<Color> Display::ReadPixel(int x, int y) const {
  DrawPutOffFrame();
  const PixelSize px = size();
  SDL_Renderer* r = SdlRenderer(nativeRenderer());
  if (!r || x < 0 || y < 0 || x >= px.width || y >= px.height) return std::nullopt;
  // SDL counts rows from the top, y counts from the bottom: at height 960, y = 0 reads row 959.
  SDL_Rect one{x, px.height - 1 - y, 1, 1};
  uint32_t argb = 0;
  if (SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &argb, 4) != 0) return std::nullopt;
  // A pixel of 0xFF800000 becomes red 128 / 255, about 0.5, with alpha 1.
  return Color(((argb >> 16) & 0xff) / 255.0f, ((argb >> 8) & 0xff) / 255.0f,
               (argb & 0xff) / 255.0f, ((argb >> 24) & 0xff) / 255.0f);
}

}  // namespace ink
