// The frame rules of Input: the mouse as one finger, extra fingers, deferred releases, keys.

#include "platform/input/input.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"

namespace ink {
namespace {

class InputTest : public ::testing::Test {
 protected:
  void Down(Vector2 p, int finger = 0) { input.Queue({PointerAction::Down, finger, p}); }
  void Move(Vector2 p, int finger = 0) { input.Queue({PointerAction::Move, finger, p}); }
  void Up(Vector2 p, int finger = 0) { input.Queue({PointerAction::Up, finger, p}); }
  void Key(const std::string& key, bool down) { input.Queue(KeyEvent{key, down}); }
  void Frame() { input.BeginFrame(); }

  // The mouse-button state of this frame as (held, down, up).
  std::tuple<bool, bool, bool> Button() const {
    return {input.GetMouseButton(0), input.GetMouseButtonDown(0), input.GetMouseButtonUp(0)};
  }

  Input input;
};

TEST_F(InputTest, MouseIsOneFingerFromPressToRelease) {
  Down({10, 20});
  Frame();
  EXPECT_EQ(Button(), std::make_tuple(true, true, false));
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.mousePosition(), Vector2(10, 20));

  Frame();  // held, nothing new
  EXPECT_EQ(Button(), std::make_tuple(true, false, false));
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);

  Move({15, 20});
  Move({18, 24});  // two moves in one frame: one Moved touch with the whole delta
  Frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input.GetTouch(0).position, Vector2(18, 24));
  EXPECT_EQ(input.GetTouch(0).deltaPosition, Vector2(8, 4));

  Up({18, 24});
  Frame();  // the release is reported with the touch still there, Ended
  EXPECT_EQ(Button(), std::make_tuple(false, false, true));
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);

  Frame();  // then it is gone
  EXPECT_EQ(Button(), std::make_tuple(false, false, false));
  EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTest, PressAndReleaseInOneFrameAreBothSeen) {
  Down({5, 5});
  Up({7, 5});
  Frame();
  EXPECT_EQ(Button(), std::make_tuple(true, true, false));
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);

  Frame();
  EXPECT_EQ(Button(), std::make_tuple(false, false, true));
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input.mousePosition(), Vector2(7, 5));

  Frame();
  EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTest, DoubleTapQueuedAtOnceTakesOneFramePerChange) {
  // down, up, down, up in one go: each press and release still gets its own frame.
  for (int i = 0; i < 2; ++i) {
    Down({1, 1});
    Up({1, 1});
  }
  std::vector<std::tuple<bool, bool, bool>> seen;
  for (int i = 0; i < 5; ++i) {
    Frame();
    seen.push_back(Button());
  }
  using T = std::tuple<bool, bool, bool>;
  EXPECT_EQ(seen, (std::vector<T>{T{true, true, false}, T{false, false, true}, T{true, true, false},
                                  T{false, false, true}, T{false, false, false}}));
}

TEST_F(InputTest, ReleaseAndPressInOneFrameArePressedAgainNextFrame) {
  Down({1, 1});
  Frame();
  Up({1, 1});
  Down({2, 2});
  Frame();
  EXPECT_EQ(Button(), std::make_tuple(false, false, true));
  Frame();
  EXPECT_EQ(Button(), std::make_tuple(true, true, false));
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.GetTouch(0).position, Vector2(2, 2));
}

TEST_F(InputTest, ExtraFingersAreTouchesButNotTheMouseButton) {
  Down({1, 1}, 1);
  Frame();
  EXPECT_EQ(Button(), std::make_tuple(false, false, false));
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 1);

  Down({2, 2});  // the primary pointer joins: two touches, in the order they went down
  Move({3, 3}, 1);
  Frame();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).fingerId, 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input.GetTouch(1).fingerId, 0);
  EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Began);
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_EQ(input.mousePosition(), Vector2(2, 2));  // only the primary pointer moves the mouse

  Up({3, 3}, 1);
  Frame();
  Frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);
  EXPECT_TRUE(input.GetMouseButton(0));
}

TEST_F(InputTest, EventsThatChangeNothingAreDropped) {
  Up({4, 4});       // a release without a press
  Move({6, 6});     // a hover: moves the mouse only
  Move({1, 1}, 2);  // a finger that is not down
  Frame();
  EXPECT_EQ(Button(), std::make_tuple(false, false, false));
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_EQ(input.mousePosition(), Vector2(6, 6));
  EXPECT_EQ(input.appliedPointerEvents(),
            (std::vector<PointerEvent>{{PointerAction::Move, 0, {6, 6}}}));

  Down({6, 6});
  Frame();
  Down({9, 9});  // pressed again while held: a move, not a second press
  Frame();
  EXPECT_EQ(Button(), std::make_tuple(true, false, false));
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input.appliedPointerEvents(),
            (std::vector<PointerEvent>{{PointerAction::Move, 0, {9, 9}}}));
}

TEST_F(InputTest, AppliedEventsShowDeferredOnesInTheFrameTheyApply) {
  Down({1, 1});
  Up({2, 2});
  Frame();
  EXPECT_EQ(input.appliedPointerEvents(),
            (std::vector<PointerEvent>{{PointerAction::Down, 0, {1, 1}}}));
  Frame();
  EXPECT_EQ(input.appliedPointerEvents(),
            (std::vector<PointerEvent>{{PointerAction::Up, 0, {2, 2}}}));
  Frame();
  EXPECT_TRUE(input.appliedPointerEvents().empty());
}

TEST_F(InputTest, GetTouchOutOfRangeLogsAndGivesAnEmptyTouch) {
  LogCapture log;
  Frame();
  Touch t = input.GetTouch(0);
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "Input.GetTouch: index 0 is out of range (touchCount 0)"));
}

TEST_F(InputTest, KeyDownOnlyInTheFrameOfThePress) {
  Key("Escape", true);
  Frame();
  EXPECT_TRUE(input.GetKeyDown("escape"));  // names match without regard to case
  EXPECT_TRUE(input.GetKey("ESCAPE"));
  EXPECT_TRUE(input.anyKeyDown());

  Key("escape", true);  // a repeat while held
  Frame();
  EXPECT_FALSE(input.GetKeyDown("escape"));
  EXPECT_TRUE(input.GetKey("escape"));
  EXPECT_FALSE(input.anyKeyDown());

  Key("escape", false);
  Frame();
  EXPECT_TRUE(input.GetKeyUp("escape"));
  EXPECT_FALSE(input.GetKey("escape"));
  Frame();
  EXPECT_FALSE(input.GetKeyUp("escape"));
}

TEST_F(InputTest, KeyPressAndReleaseInOneFrameAreBothSeen) {
  Key("space", true);
  Key("space", false);
  Key("a", true);  // another key behind the deferred release waits with it
  Frame();
  EXPECT_TRUE(input.GetKeyDown("space"));
  EXPECT_FALSE(input.GetKeyUp("space"));
  EXPECT_FALSE(input.GetKey("a"));
  Frame();
  EXPECT_TRUE(input.GetKeyUp("space"));
  EXPECT_FALSE(input.GetKey("space"));
  EXPECT_TRUE(input.GetKeyDown("a"));
}

}  // namespace
}  // namespace ink
