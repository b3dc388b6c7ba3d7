#pragma once
// WindowDisplay: a resizable, hi-dpi aware SDL window with an accelerated, vsynced renderer
// (software when no accelerated one can be made), which draws the painter's batches through a
// RendererSink. PumpEvents turns window events into Input events and app pause/resume
// notifications.

#include <memory>
#include <string>

#include "platform/render/display.h"
#include "platform/sdl/renderer_sink.h"
#include "platform/sdl/sdl_events.h"

namespace ink {

class SdlLibrary;

class WindowDisplay : public Display {
 public:
  // Portrait 9:16 by default. Null with a one-line reason when no window can be opened, e.g.
  // "no display: set DISPLAY or run with --headless". Unless SDL_VIDEODRIVER names a driver, a
  // window nobody could see counts as none: SDL picking "offscreen" or "dummy", or, on an
  // X11/Wayland desktop, no X11 or Wayland display to reach.
  static std::unique_ptr<WindowDisplay> Create(int width = 540, int height = 960,
                                               const std::string& title = "Inkpaw",
                                               std::string* error = nullptr);
  ~WindowDisplay() override;

  PixelSize size() const override;
  GeometrySink& geometrySink() override { return *sink_; }
  NativeRenderer* nativeRenderer() const override;
  void Present() override { SDL_RenderPresent(renderer_); }
  bool PumpEvents(Input* input) override;

  SDL_Renderer* renderer() const { return renderer_; }
  SDL_Window* window() const { return window_; }
  bool accelerated() const { return accelerated_; }

 private:
  WindowDisplay() = default;
  WindowMetrics Metrics() const;

  std::unique_ptr<SdlLibrary> sdl_;  // first in, last out
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<RendererSink> sink_;
  bool accelerated_ = false;
  SdlEventTranslator translator_;
};

}  // namespace ink
