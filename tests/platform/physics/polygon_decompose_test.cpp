/*
 * Checks that an outline is split into convex, counterclockwise pieces of 3 to 8 corners which
 * together have the outline's area. The helpers above the tests measure signed area and convexity
 * and build larger outlines, so the splitter is judged by properties of its result and not by one
 * exact split. Outlines that cannot be split must give a reason and no pieces, while a crossing
 * outline is flagged and split all the same.
 */
#include "platform/physics/polygon_decompose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ink {
namespace {

// The shoelace sum, positive for counterclockwise corners and negative for clockwise ones. The
// modulo closes the outline from the last corner to the first. The unit square sums to 2 and gives
// 1.
double Area(const std::vector<Vector2>& v) {
  double a = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const Vector2 &p = v[i], &q = v[(i + 1) % v.size()];
    a += double(p.x) * q.y - double(q.x) * p.y;
  }
  return a / 2;
}

// Takes the cross product of each pair of successive edges, where a negative one is a right turn.
// The small tolerance lets straight runs and rounding pass.
bool ConvexCounterClockwise(const std::vector<Vector2>& v) {
  for (size_t i = 0; i < v.size(); ++i) {
    Vector2 a = v[i], b = v[(i + 1) % v.size()], c = v[(i + 2) % v.size()];
    if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) < -1e-6f) return false;
  }
  return true;
}

std::vector<Vector2> Circle(int n, float r) {
  std::vector<Vector2> v;
  for (int i = 0; i < n; ++i)
    v.emplace_back(r * std::cos(i * 6.2831853f / n), r * std::sin(i * 6.2831853f / n));
  return v;
}

// A comb: many teeth, each a reflex notch, like a jagged drawn line.
std::vector<Vector2> Comb(int teeth) {
  // Twenty teeth give 43 points: two along the bottom, two for each tooth and one to close the
  // left side.
  std::vector<Vector2> v{{0, 0}, {float(teeth), 0}};
  for (int t = teeth; t > 0; --t) {
    v.emplace_back(t, 2);
    v.emplace_back(t - 0.5f, 1);
  }
  v.emplace_back(0, 2);
  return v;
}

TEST(PolygonDecompose, PiecesAreConvexSmallAndCoverTheOutline) {
  struct Case {
    std::string name;
    std::vector<Vector2> outline;
    // An upper limit, so a better split still passes. The 24-gon takes 22 triangles and a piece of
    // 8 corners holds 6 of them, so 4 pieces are needed.
    size_t maxPieces;
  } cases[] = {
      {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1},
      {"square clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 1},
      {"square with extra points", {{0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}}, 1},
      {"L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 2},
      {"arrow", {{0, 0}, {2, 1}, {0, 2}, {0.5f, 1}}, 2},
      {"24-gon", Circle(24, 3), 4},
      {"comb", Comb(20), 40},
  };
  for (const Case& c : cases) {
    ConvexDecomposition d = DecomposeConvex(c.outline);
    ASSERT_TRUE(d.error.empty()) << c.name << ": " << d.error;
    EXPECT_FALSE(d.selfIntersecting) << c.name;
    EXPECT_LE(d.pieces.size(), c.maxPieces) << c.name;
    double total = 0;
    for (const auto& piece : d.pieces) {
      EXPECT_GE(piece.size(), 3u) << c.name;
      EXPECT_LE(piece.size(), 8u) << c.name;
      EXPECT_TRUE(ConvexCounterClockwise(piece)) << c.name;
      EXPECT_GT(Area(piece), 0) << c.name;
      total += Area(piece);
    }
    // A gap makes the sum too small and an overlap makes it too large. The outline's area is
    // negative in the clockwise case, hence the absolute value, and the tolerance grows with the
    // area.
    EXPECT_NEAR(total, std::abs(Area(c.outline)), 1e-4 * std::abs(Area(c.outline))) << c.name;
  }
}

TEST(PolygonDecompose, DegenerateOutlinesSayWhy) {
  struct Case {
    std::vector<Vector2> outline;
    // Counts and indexes refer to the points as given, counted from 0. Four points in a row are
    // distinct but still make no corners.
    std::string error;
  } cases[] = {
      {{{0, 0}, {1, 0}}, "needs at least 3 points, has 2"},
      {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, "has fewer than 3 distinct corners"},
      {{{1, 1}, {1, 1}, {1, 1}}, "has fewer than 3 distinct corners"},
      {{{0, 0}, {NAN, 0}, {1, 1}}, "point 1 is not a finite number"},
  };
  for (const Case& c : cases) {
    ConvexDecomposition d = DecomposeConvex(c.outline);
    EXPECT_EQ(d.error, c.error);
    EXPECT_TRUE(d.pieces.empty());
  }
}

TEST(PolygonDecompose, CrossingOutlineIsFlaggedButStillSplit) {
  // The first and third edges cross at (0.75, 0.75). The two loops turn opposite ways, so their
  // areas of 3.375 and 0.375 partly cancel in a signed sum, and no total is compared here.
  ConvexDecomposition d = DecomposeConvex({{0, 0}, {3, 3}, {3, 0}, {0, 1}});  // a bow tie
  EXPECT_TRUE(d.error.empty()) << d.error;
  EXPECT_TRUE(d.selfIntersecting);
  for (const auto& piece : d.pieces) EXPECT_TRUE(ConvexCounterClockwise(piece));
}

}  // namespace
}  // namespace ink
