#pragma once
// Display: where frames are drawn and where input comes from. The SDL window (platform/sdl) and
// the offscreen surface (platform/headless) implement it; the render system's painter hands its
// triangles to geometrySink() and the program calls Present() once per frame. Textures are made
// for nativeRenderer().
//
// Screen positions are pixels with the origin at the bottom-left corner, y up, as in Input.

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/core/math.h"
#include "platform/render/geometry_sink.h"

namespace ink {

class Input;

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

class Display {
 public:
  virtual ~Display() = default;

  // Drawable size in pixels (a hi-dpi window has more pixels than window points).
  virtual PixelSize size() const = 0;
  // Where the painter sends its triangles.
  virtual GeometrySink& geometrySink() = 0;
  // What the texture and text caches make their textures with.
  virtual NativeRenderer* nativeRenderer() const = 0;
  // Shows the frame drawn since the last call.
  virtual void Present() = 0;
  // Hands pending window events to `input` (may be null); false once quitting was asked for.
  virtual bool PumpEvents(Input* input) = 0;

  // Called with true when the app loses focus or is minimised, false when it is back.
  void SetPauseHandler(std::function<void(bool paused)> handler) { pause_ = std::move(handler); }
  bool paused() const { return paused_; }

  // A frame whose drawing was put off until its pixels are used (see
  // RenderSystem::SetDrawOnDemand) is drawn by `draw`, which the reads below call first. Empty:
  // every frame is drawn as it is made.
  void SetFrameDrawer(std::function<void()> draw) { drawer_ = std::move(draw); }

  // Writes the frame drawn so far (call before Present) as a PNG; false after an error line
  // naming the path.
  bool SaveScreenshot(const std::filesystem::path& path) const;
  // The colour of one pixel of the frame drawn so far; nothing outside the display.
  std::optional<Color> ReadPixel(int x, int y) const;

 protected:
  // Forwards a change of the paused state to the handler; repeats are dropped.
  void NotifyPaused(bool paused);

 private:
  void DrawPutOffFrame() const {
    if (drawer_) drawer_();
  }

  std::function<void(bool)> pause_;
  std::function<void()> drawer_;
  bool paused_ = false;
};

}  // namespace ink
