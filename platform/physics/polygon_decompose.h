#pragma once
// Splits a polygon outline into convex pieces of at most `maxVertices` corners, as the physics
// needs them: the outline is cleaned (repeated and collinear points dropped), triangulated by ear
// clipping, and neighbouring triangles are merged back while the result stays convex and small.

#include <string>
#include <vector>

#include "platform/core/math.h"

namespace ink {

struct ConvexDecomposition {
  std::vector<std::vector<Vector2>> pieces;  // each counter-clockwise
  std::string error;                         // why there are no pieces; empty when there are
  bool selfIntersecting = false;             // the outline crosses itself: pieces may overlap
};

// Either winding is accepted. O(n^2) in the number of points.
ConvexDecomposition DecomposeConvex(const std::vector<Vector2>& outline, int maxVertices = 8);

}  // namespace ink
