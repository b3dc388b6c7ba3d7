// The first move the hint hand reads out of a solution script.

#include <gtest/gtest.h>

#include <string>

#include "game/flow/hint_hand.h"

namespace {

using inkpaw::QW_FirstMove;

// One row of the table: a script and the move expected from it. When found is false the test
// returns early, so the fields after it are only fillers.
struct Case {
  const char* name;
  const char* script;
  bool found;
  QW_FirstMove::Kind kind;
  size_t points;
  float x, y;  // the first point
};

// World points stand for themselves; the object "Level1/Pin" is at (1, 2); nothing else places.
std::optional<ink::Vector2> Place(const ink::ScriptPoint& p) {
  using Kind = ink::ScriptPoint::Kind;
  if (p.kind == Kind::World) return ink::Vector2(p.value.x, p.value.y);
  if (p.kind == Kind::Object && p.name == "Level1/Pin") return ink::Vector2(1, 2);
  // An empty result tells FromScript that the point has no place; the "Gone" objects in the
  // scripts end up here.
  return std::nullopt;
}

class FirstMoveTest : public ::testing::TestWithParam<Case> {};

TEST_P(FirstMoveTest, ReadsTheFirstPointerAction) {
  const Case& c = GetParam();
  std::string error;
  std::optional<ink::InputScript> script = ink::InputScript::Parse(c.script, "s.jsonl", &error);
  ASSERT_TRUE(script) << error;
  // Emptied after parsing, so the text checked below can only come from FromScript.
  error.clear();
  std::optional<QW_FirstMove> move = QW_FirstMove::FromScript(*script, Place, &error);
  ASSERT_EQ(move.has_value(), c.found) << error;
  if (!move) {
    // A refusal must name the script it came from, which is the name given to Parse above.
    EXPECT_NE(error.find("s.jsonl"), std::string::npos) << error;
    return;
  }
  EXPECT_EQ(move->kind, c.kind);
  EXPECT_EQ(move->points.size(), c.points);
  EXPECT_FLOAT_EQ(move->points.front().x, c.x);
  EXPECT_FLOAT_EQ(move->points.front().y, c.y);
}

using K = QW_FirstMove::Kind;
// The first case has a key before the press and a second stroke after the release; neither may add
// to its three points. A press that moves just 0.05 units stays a tap at the point of the press.
// In the move-before-press case the object cannot be placed, so it also shows that a skipped
// action does not make the search fail.
INSTANTIATE_TEST_SUITE_P(
    Scripts, FirstMoveTest,
    ::testing::Values(
        Case{"StrokeUpToItsRelease",
             R"({"t":0.1,"key":"space"}
{"t":0.5,"down":{"world":[0,0]}}
{"t":0.6,"move":{"world":[0.5,0]}}
{"t":0.7,"up":{"world":[1,0]}}
{"t":1.0,"down":{"world":[5,5]}}
{"t":1.1,"up":{"world":[6,5]}})",
             true, K::Stroke, 3, 0, 0},
        Case{"PressThatHardlyMovesIsATap",
             R"({"t":0.5,"down":{"world":[1,1]}}
{"t":0.6,"up":{"world":[1.05,1]}})",
             true, K::Tap, 1, 1, 1},
        Case{"TapOnANamedPiece", R"({"t":1,"tap":{"object":"Level1/Pin"}})", true, K::Tap, 1, 1, 2},
        Case{"DragIsAStraightStroke",
             R"({"t":1,"drag":{"from":{"world":[0,1]},"to":{"world":[2,1]}}})", true, K::Stroke, 2,
             0, 1},
        Case{"MoveBeforeAnyPressIsPassedOver",
             R"({"t":0.2,"move":{"object":"Gone"}}
{"t":1,"tap":{"world":[3,4]}})",
             true, K::Tap, 1, 3, 4},
        Case{"OnlyKeys", R"({"t":1,"key":"escape"})", false, K::Tap, 0, 0, 0},
        Case{"FirstMoveCannotBePlaced", R"({"t":1,"tap":{"object":"Level1/Gone"}})", false, K::Tap,
             0, 0, 0},
        Case{"PressNeverReleased", R"({"t":1,"down":{"world":[0,0]}})", false, K::Tap, 0, 0, 0}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The legs are 1 and 3 units long, so halfway by length is (1, 1), while halfway by point index
// would be the corner (1, 0).
TEST(FirstMovePath, PointAtWalksTheLengthOfThePath) {
  QW_FirstMove move;
  move.kind = K::Stroke;
  move.points = {{0, 0}, {1, 0}, {1, 3}};
  EXPECT_FLOAT_EQ(move.Length(), 4);
  EXPECT_FLOAT_EQ(move.PointAt(0.5f).y, 1);  // two units along: one past the corner
  EXPECT_FLOAT_EQ(move.PointAt(0.5f).x, 1);
  EXPECT_FLOAT_EQ(move.PointAt(2).y, 3);  // clamped to the end
}

}  // namespace
