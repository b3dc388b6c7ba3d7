// The displays: screenshots, creation failures, and SDL events turned into input.

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/painter.h"
#include "platform/render/shape_images.h"
#include "platform/render/shape_renderer.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/window_display.h"
#include "tests/platform/render/render_fixture.h"

namespace ink::test {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  // Passing nullptr as the value removes the variable for the scope. The old value is copied
  // before anything is set, because setenv may invalidate the pointer from getenv.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // Several of these in one scope are undone in reverse order, so the same name may be nested.
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // The pointer is kept and the text is not copied, so the name must outlive this object. A string
  // literal does.
  const char* name_;
  // Empty means the variable was not set, which differs from being set to an empty text: the first
  // is unset again, the second is written back.
  std::optional<std::string> old_;
};

using ScreenshotTest = RenderTest;

TEST_F(ScreenshotTest, WritesAPngOfTheFrameAndNamesThePathWhenItCannot) {
  GameObject& o = engine->CreateObject("dot");
  o.AddComponent<ShapeRenderer>().shapes.push_back(Shape::Circle(1, {0.2f, 0.4f, 0.9f, 1}));
  Frame();
  // The process number keeps test runs at the same time from writing to one another's file.
  const fs::path file =
      fs::temp_directory_path() / ("ink-shot-" + std::to_string(getpid()) + ".png");
  ASSERT_TRUE(display->SaveScreenshot(file));

  SDL_Surface* read = IMG_Load(file.c_str());
  ASSERT_TRUE(read) << IMG_GetError();
  EXPECT_EQ(read->w, kWidth);
  EXPECT_EQ(read->h, kHeight);
  // The loaded surface has whatever pixel format the file led to. Converting it gives one known
  // layout, so a pixel can be compared as a single number.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_ARGB8888, 0);
  // The pitch is in bytes and may include padding, so a quarter of it is the step from row to row.
  // Row 150, column 100 is the middle of 200 by 300 pixels.
  const uint32_t centre = static_cast<uint32_t*>(argb->pixels)[150 * (argb->pitch / 4) + 100];
  // 0.2 times 255 is 51 (0x33), 0.4 gives 102 (0x66), and 0.9 gives 229.5, which rounds up to
  // 0xE6.
  EXPECT_EQ(centre, 0xFF3366E6u);  // (0.2, 0.4, 0.9) in bytes
  const uint32_t corner = static_cast<uint32_t*>(argb->pixels)[0];
  EXPECT_EQ(corner, 0xFFE6E6CCu);  // the background
  SDL_FreeSurface(argb);
  SDL_FreeSurface(read);
  fs::remove(file);

  LogCapture log;
  EXPECT_FALSE(display->SaveScreenshot("/nonexistent-folder/shot.png"));
  EXPECT_TRUE(log.ContainsPart("screenshot /nonexistent-folder/shot.png: cannot write the file"));
}

TEST(DisplayTest, CreationFailsWithAOneLineReason) {
  std::string error;
  EXPECT_FALSE(HeadlessDisplay::Create(0, 100, &error));
  EXPECT_EQ(error, "headless display: size 0x100 is not positive");

  // A driver that needs a display is named while neither kind of display is, so opening the window
  // has to fail on any machine.
  ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  ScopedEnv x("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  EXPECT_FALSE(WindowDisplay::Create(540, 960, "test", &error));
  EXPECT_NE(error.find("no display"), std::string::npos) << error;
  EXPECT_NE(error.find("set DISPLAY or run with --headless"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

TEST(DisplayTest, AWindowNobodyCouldSeeIsRefusedUnlessTheEnvironmentAsksForIt) {
  constexpr std::string_view kNoDisplay = "no display: set DISPLAY or run with --headless";
  // SDL lets this environment variable win over a hint of the same name, so it must be unset for
  // the hints below to count.
  ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
  std::string error;
  {
    // The inner scope puts both variables back before the outer pair below saves and replaces
    // them.
    ScopedEnv x("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    EXPECT_FALSE(WindowDisplay::Create(540, 960, "test", &error));
    EXPECT_EQ(error, kNoDisplay);
  }
  // Displays that are named but not there; SDL left to pick (nullptr) or settling on a driver
  // without a screen (set as a hint, not by the environment).
  ScopedEnv x("DISPLAY", ":4711");
  ScopedEnv wayland("WAYLAND_DISPLAY", "ink-no-such-display");
  // The cast gives the list one element type. A bare nullptr among string literals would keep the
  // loop from compiling.
  for (const char* picked : {static_cast<const char*>(nullptr), "offscreen", "dummy"}) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, picked);
    // Cleared so that a pass cannot succeed on the message left by the one before.
    error.clear();
    EXPECT_FALSE(WindowDisplay::Create(540, 960, "test", &error)) << (picked ? picked : "any");
    EXPECT_EQ(error, kNoDisplay) << (picked ? picked : "any");
  }
  // Hints hold for the whole process, so the last one would otherwise carry over to the tests that
  // follow.
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

// A window on SDL's dummy video driver: real events through SDL's queue.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    window = WindowDisplay::Create(270, 480, "test", &error);
    ASSERT_TRUE(window) << error;
  }
  // SDL copies the event into its queue, so a caller may change its variable and push it again.
  void Push(SDL_Event e) { SDL_PushEvent(&e); }
  // The fields not set here stay zero. That includes the mouse's number, so the event does not
  // look like a mouse made from a touch.
  static SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
  }

  // Declared before the window, so the driver is chosen before SetUp opens one, and the variable
  // is put back only after the window is gone.
  ScopedEnv driver{"SDL_VIDEODRIVER", "dummy"};
  std::unique_ptr<WindowDisplay> window;
  Input input;
};

TEST_F(WindowTest, MousePressesBecomeThePrimaryPointerFromTheBottomLeft) {
  EXPECT_EQ(window->size(), (PixelSize{270, 480}));
  Push(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 0));
  Push(MouseButton(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_BUTTON_RIGHT));  // not the game's button
  // Pumping moves SDL's events into the input, and BeginFrame then makes them the state of the
  // frame. The checks need both calls, in this order.
  EXPECT_TRUE(window->PumpEvents(&input));
  input.BeginFrame();
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  // SDL counts rows from the top: row 0 of 480 becomes 479. The right button's press at (50, 50)
  // came later and would have moved this position had it been passed on.
  EXPECT_EQ(input.mousePosition(), Vector2(10, 479));
  Push(MouseButton(SDL_MOUSEBUTTONUP, 20, 479));
  window->PumpEvents(&input);
  input.BeginFrame();
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  EXPECT_EQ(input.mousePosition(), Vector2(20, 0));
}

TEST_F(WindowTest, KeysFocusAndQuitReachTheirListeners) {
  std::vector<bool> pauses;
  window->SetPauseHandler([&](bool paused) { pauses.push_back(paused); });
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_SPACE;
  Push(key);
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(focus);
  focus.window.event = SDL_WINDOWEVENT_MINIMIZED;  // still paused: said once
  Push(focus);
  EXPECT_TRUE(window->PumpEvents(&input));
  input.BeginFrame();
  EXPECT_TRUE(input.GetKeyDown("space"));
  EXPECT_EQ(pauses, std::vector<bool>{true});

  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  Push(focus);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  // Quit makes the pump return false, but the focus event queued before it is still handled, as
  // the second entry in the list shows.
  EXPECT_FALSE(window->PumpEvents(&input));
  EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
}

// The window's renderer paints still drawings as they come (its graphics card is not slowed by
// many small pieces): no image is kept, and the picture stays the same from frame to frame.
TEST_F(WindowTest, StillDrawingsArePaintedAndKeepNoImage) {
  SDL_Renderer* renderer = reinterpret_cast<SDL_Renderer*>(window->nativeRenderer());
  ASSERT_TRUE(renderer);
  ShapeImages images(window->nativeRenderer());
  Painter painter;
  // Draws one whole frame and returns its pixels. They are read before Present, since the contents
  // of the back buffer are not defined after it.
  auto frame = [&] {
    const PixelSize size = window->size();
    painter.Begin(window->geometrySink(), size);
    painter.Clear({0.9f, 0.9f, 0.8f, 1});
    ShapeDrawing& drawing = images.Start();
    const std::vector<Vector2> box{
        {60.3f, 80.4f}, {200.3f, 80.4f}, {200.3f, 170.4f}, {60.3f, 170.4f}};
    drawing.FillSoft(box, {0, 0, 0, 0.3f}, 8);
    drawing.FillContour(box, {{0.4f, 0.7f, 0.9f, 1}, {0.1f, 0.1f, 0.2f, 1}, 3});
    images.Draw(painter, drawing);
    painter.End();
    std::vector<uint32_t> pixels(size_t(size.width) * size_t(size.height));
    EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                   size.width * 4),
              0)
        << SDL_GetError();
    window->Present();
    return pixels;
  };
  const std::vector<uint32_t> first = frame();
  frame();
  // Comparing inside EXPECT_TRUE keeps a failure from printing 129600 pixels twice. The frame
  // compared with the first is the third one, so anything kept from the second would have had its
  // chance to show.
  EXPECT_TRUE(frame() == first);
  EXPECT_EQ(images.stats().made, 0);
  // One drawing in each of the three frames, counted as painted directly.
  EXPECT_EQ(images.stats().direct, 3);
  // The box's middle is near (130, 125) counted from the bottom left, while the pixels start at
  // the top, hence row 480 - 125 = 355. The first pixel is plain background.
  EXPECT_NE(first[size_t(480 - 125) * 270 + 130], first[0]) << "the box was drawn";
}

TEST(EventTranslatorTest, KeyNames) {
  // The Back key shares its name with Escape, so the game handles both alike. A key without a name
  // gives an empty text.
  const std::pair<SDL_Keycode, std::string_view> cases[] = {
      {SDLK_ESCAPE, "escape"},
      {SDLK_SPACE, "space"},
      {SDLK_RETURN, "return"},
      {SDLK_BACKSPACE, "backspace"},
      {SDLK_a, "a"},
      {SDLK_z, "z"},
      {SDLK_0, "0"},
      {SDLK_9, "9"},
      {SDLK_LEFT, "left"},
      {SDLK_RIGHT, "right"},
      {SDLK_UP, "up"},
      {SDLK_DOWN, "down"},
      {SDLK_AC_BACK, "escape"},
      {SDLK_F1, ""},
  };
  for (auto [key, name] : cases) EXPECT_EQ(KeyName(key), name) << key;
}

TEST(EventTranslatorTest, FingersTakeTheLowestFreeNumberAndTouchMiceAreIgnored) {
  // The translator remembers which fingers are down, so one is used for the whole test and the
  // order of the events matters.
  SdlEventTranslator t;
  const WindowMetrics m{100, 200, 200, 400};  // hi-dpi: two pixels a point
  auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return t.Translate(e, m);
  };
  AppEvent first = finger(SDL_FINGERDOWN, 77, 0.25f, 0.25f);
  ASSERT_EQ(first.kind, AppEvent::Kind::Pointer);
  EXPECT_EQ(first.pointer.finger, 0);
  // Finger positions run from 0 to 1 from the top left: 0.25 of 200 pixels is 50, and 0.75 of 400
  // is 300 from the bottom.
  EXPECT_EQ(first.pointer.position, Vector2(50, 300));
  EXPECT_EQ(finger(SDL_FINGERDOWN, 78, 0.5f, 0.5f).pointer.finger, 1);
  AppEvent up = finger(SDL_FINGERUP, 77, 0.5f, 0.5f);
  EXPECT_EQ(up.pointer.action, PointerAction::Up);
  EXPECT_EQ(up.pointer.finger, 0);
  // The finger with id 78 still holds number 1, so the new one takes the gap below it.
  EXPECT_EQ(finger(SDL_FINGERDOWN, 79, 0.5f, 0.5f).pointer.finger, 0) << "0 is free again";
  EXPECT_EQ(finger(SDL_FINGERMOTION, 12345, 0.5f, 0.5f).kind, AppEvent::Kind::None)
      << "a finger that is not down";

  SDL_Event mouse{};
  mouse.type = SDL_MOUSEBUTTONDOWN;
  // SDL can also report a touch as a mouse event under this number. Passing those on would count
  // one finger twice.
  mouse.button.which = SDL_TOUCH_MOUSEID;
  mouse.button.button = SDL_BUTTON_LEFT;
  EXPECT_EQ(t.Translate(mouse, m).kind, AppEvent::Kind::None);
  mouse.button.which = 0;
  mouse.button.x = 10;
  mouse.button.y = 199;
  AppEvent click = t.Translate(mouse, m);
  // The row is flipped in points, 200 - 1 - 199 = 0, and the column is doubled to pixels.
  EXPECT_EQ(click.pointer.position, Vector2(20, 0));
}

}  // namespace
}  // namespace ink::test
