#include "platform/sdl/window_display.h"

#include <cstdlib>
#include <string_view>

#include "platform/core/log.h"
#include "platform/sdl/sdl_library.h"
#include "platform/sdl/sdl_native.h"

namespace ink {
namespace {

constexpr std::string_view kNoDisplay = "no display: set DISPLAY or run with --headless";

// The video driver the environment names (SDL_VIDEODRIVER), or "" when it leaves SDL to pick.
std::string_view NamedDriver() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver ? driver : "";
}

bool EnvSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Whether there may be a desktop to show a window on. Where the desktop is X11 or Wayland the
// environment tells; elsewhere SDL's pick decides.
bool DisplayMayBeReachable() {
#if defined(__unix__) && !defined(__APPLE__) && !defined(__ANDROID__)
  return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
#else
  return true;
#endif
}

// Whether windows of the driver SDL picked can be seen: offscreen and dummy windows cannot, and
// where the desktop is X11 or Wayland only their own drivers reach it.
bool ShowsWindows(const char* picked) {
  const std::string_view driver = picked ? picked : "";
  if (driver == "offscreen" || driver == "dummy") return false;
#if defined(__unix__) && !defined(__APPLE__) && !defined(__ANDROID__)
  return driver == "x11" || driver == "wayland";
#else
  return true;
#endif
}

}  // namespace

std::unique_ptr<WindowDisplay> WindowDisplay::Create(int width, int height,
                                                     const std::string& title, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return nullptr;
  };
  if (width <= 0 || height <= 0)
    return fail("window size " + std::to_string(width) + "x" + std::to_string(height) +
                " is not positive");
  // Touches stay touches and the mouse stays a mouse: neither is copied as the other.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");

  // A driver named in SDL_VIDEODRIVER is used as it is (the tests name "dummy"). Left to pick
  // for itself, SDL may settle on one with no screen and open a window nobody sees: refuse that.
  const bool named = !NamedDriver().empty();
  if (!named && !DisplayMayBeReachable()) return fail(std::string(kNoDisplay));
  std::unique_ptr<WindowDisplay> d(new WindowDisplay());
  std::string why;
  d->sdl_ = SdlLibrary::Start(SDL_INIT_VIDEO | SDL_INIT_EVENTS, &why);
  if (!d->sdl_ && named)
    return fail("no display (" + why + "): set DISPLAY or run with --headless");
  if (!d->sdl_) return fail(std::string(kNoDisplay));
  if (!named && !ShowsWindows(SDL_GetCurrentVideoDriver())) return fail(std::string(kNoDisplay));

  d->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!d->window_)
    return fail(std::string("no window (") + SDL_GetError() + "): run with --headless");

  d->renderer_ =
      SDL_CreateRenderer(d->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  d->accelerated_ = d->renderer_ != nullptr;
  if (!d->renderer_) {
    Log::Warning(std::string("no accelerated renderer (") + SDL_GetError() +
                 "): drawing in software");
    d->renderer_ = SDL_CreateRenderer(d->window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!d->renderer_) return fail(std::string("no renderer: ") + SDL_GetError());
  d->sink_ = std::make_unique<RendererSink>(d->renderer_);
  return d;
}

WindowDisplay::~WindowDisplay() {
  sink_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

NativeRenderer* WindowDisplay::nativeRenderer() const {
  return FromSdl(renderer_);
}

PixelSize WindowDisplay::size() const {
  PixelSize px;
  SDL_GetRendererOutputSize(renderer_, &px.width, &px.height);
  return px;
}

WindowMetrics WindowDisplay::Metrics() const {
  WindowMetrics m;
  SDL_GetWindowSize(window_, &m.windowWidth, &m.windowHeight);
  PixelSize px = size();
  m.pixelWidth = px.width;
  m.pixelHeight = px.height;
  return m;
}

bool WindowDisplay::PumpEvents(Input* input) {
  bool running = true;
  const WindowMetrics metrics = Metrics();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    AppEvent app = translator_.Translate(e, metrics);
    switch (app.kind) {
      case AppEvent::Kind::Pointer:
        if (input) input->Queue(app.pointer);
        break;
      case AppEvent::Kind::Key:
        if (input) input->Queue(app.key);
        break;
      case AppEvent::Kind::Quit:
        running = false;
        break;
      case AppEvent::Kind::Pause:
        NotifyPaused(true);
        break;
      case AppEvent::Kind::Resume:
        NotifyPaused(false);
        break;
      case AppEvent::Kind::None:
        break;
    }
  }
  return running;
}

}  // namespace ink
