#pragma once
// Display: where frames are drawn and where input comes from. The SDL window (platform/sdl) and
// the offscreen surface (platform/headless) implement it; the render system draws through
// renderer() and the program calls Present() once per frame. A display that draws triangles
// itself hands the painter a GeometrySink; the others leave drawing to SDL_RenderGeometry.
//
// Screen positions are pixels with the origin at the bottom-left corner, y up, as in Input.

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <span>

#include "platform/core/math.h"

namespace ink {

class Input;

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

// Takes the painter's batches in place of SDL_RenderGeometry. Positions are pixels with the
// origin at the top-left corner, as SDL's; colours are straight (not premultiplied) alpha.
class GeometrySink {
 public:
  virtual ~GeometrySink() = default;
  // Fills the whole frame with `color`, ignoring the clip (as SDL_RenderClear).
  virtual void Clear(SDL_Color color) = 0;
  // The triangles `indices` (three per triangle) over `vertices`, textured when `texture` is
  // set, within `clip` (null: the whole frame). `blend` is the draw blend mode of untextured
  // triangles; textured ones use the texture's own mode, as in SDL.
  virtual void DrawGeometry(SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                            std::span<const int> indices, const SDL_Rect* clip,
                            SDL_BlendMode blend) = 0;
};

class Display {
 public:
  virtual ~Display() = default;

  // Drawable size in pixels (a hi-dpi window has more pixels than window points).
  virtual PixelSize size() const = 0;
  virtual SDL_Renderer* renderer() const = 0;
  // Where the painter sends its triangles; null: SDL_RenderGeometry on renderer().
  virtual GeometrySink* geometrySink() { return nullptr; }
  // Shows the frame drawn since the last call.
  virtual void Present() = 0;
  // Hands pending window events to `input` (may be null); false once quitting was asked for.
  virtual bool PumpEvents(Input* input) = 0;

  // Called with true when the app loses focus or is minimised, false when it is back.
  void SetPauseHandler(std::function<void(bool paused)> handler) { pause_ = std::move(handler); }
  bool paused() const { return paused_; }

  // Writes the frame drawn so far (call before Present) as a PNG; false after an error line
  // naming the path.
  bool SaveScreenshot(const std::filesystem::path& path) const;
  // The colour of one pixel of the frame drawn so far; nothing outside the display.
  std::optional<Color> ReadPixel(int x, int y) const;

 protected:
  // Forwards a change of the paused state to the handler; repeats are dropped.
  void NotifyPaused(bool paused);

 private:
  std::function<void(bool)> pause_;
  bool paused_ = false;
};

}  // namespace ink
