/*
 * Turns shape sizes into points added at the end of the caller's vector, without clearing what it
 * holds. ArcSegments picks a segment count from the size in pixels, and the Append functions take
 * such counts and place points around the origin. The edge from last point back to first is left
 * to whoever draws a closed outline.
 */
#include "platform/render/shapes.h"

#include <algorithm>
#include <cmath>

namespace ink {
namespace {

// A quarter circle around `centre`, from `fromDegrees` on, `steps` segments.
void Corner(std::vector<Vector2>& out, const Vector2& centre, float radius, float fromDegrees,
            int steps) {
  // Both ends are included, giving steps + 1 points; `steps` must be at least 1 because it
  // divides.
  for (int k = 0; k <= steps; ++k) {
    const float a = (fromDegrees + 90.0f * float(k) / float(steps)) * kDeg2Rad;
    out.emplace_back(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
  }
}

}  // namespace

int ArcSegments(float radiusPixels, float degrees) {
  constexpr float kTolerance = 0.35f;  // pixels between the arc and its chords
  const float r = std::max(radiusPixels, 1.0f);
  // A chord spanning angle s strays r * (1 - cos(s / 2)) from its arc; this solves for s. At 100
  // pixels s is about 0.167 radians, so a full circle takes 38 segments.
  const float step = 2.0f * std::acos(std::max(0.0f, 1.0f - kTolerance / r));
  const float turns = std::abs(degrees) * kDeg2Rad;
  return std::clamp(int(std::ceil(turns / std::max(step, 0.05f))), 3, 256);
}

void AppendRoundedRect(std::vector<Vector2>& out, const Vector2& size, float radius,
                       int segmentsPerCorner) {
  const Vector2 h = glm::abs(size) * 0.5f;
  // No corner may pass the middle of the shorter side: size {2, 1} with radius 0.8 gets 0.5.
  const float r = std::clamp(radius, 0.0f, std::min(h.x, h.y));
  if (r <= 0 || segmentsPerCorner < 1) {
    out.insert(out.end(), {{h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}, {-h.x, -h.y}});
    return;
  }
  Corner(out, {h.x - r, -h.y + r}, r, -90, segmentsPerCorner);
  Corner(out, {h.x - r, h.y - r}, r, 0, segmentsPerCorner);
  Corner(out, {-h.x + r, h.y - r}, r, 90, segmentsPerCorner);
  Corner(out, {-h.x + r, -h.y + r}, r, 180, segmentsPerCorner);
}

void AppendEllipse(std::vector<Vector2>& out, const Vector2& radii, int segments) {
  segments = std::max(segments, 3);
  for (int k = 0; k < segments; ++k) {
    const float a = 2.0f * float(M_PI) * float(k) / float(segments);
    out.emplace_back(radii.x * std::cos(a), radii.y * std::sin(a));
  }
}

void AppendCapsule(std::vector<Vector2>& out, const Vector2& size, int segmentsPerEnd) {
  const Vector2 h = glm::abs(size) * 0.5f;
  // Each end is two quarters, so an odd count rounds down: 5 gives 2 per quarter, 4 per end.
  const int quarter = std::max(1, segmentsPerEnd / 2);
  if (h.x >= h.y) {  // lying: round left and right ends
    const float r = h.y;
    Corner(out, {h.x - r, 0}, r, -90, quarter);
    Corner(out, {h.x - r, 0}, r, 0, quarter);
    Corner(out, {-h.x + r, 0}, r, 90, quarter);
    Corner(out, {-h.x + r, 0}, r, 180, quarter);
  } else {  // standing: round top and bottom
    const float r = h.x;
    // The bottom end is split between the first and last calls to keep the walk counter-clockwise.
    Corner(out, {0, -h.y + r}, r, -90, quarter);
    Corner(out, {0, h.y - r}, r, 0, quarter);
    Corner(out, {0, h.y - r}, r, 90, quarter);
    Corner(out, {0, -h.y + r}, r, 180, quarter);
  }
}

void AppendArc(std::vector<Vector2>& out, float radius, float startDegrees, float endDegrees,
               int segments) {
  segments = std::max(segments, 1);
  // Includes both ends, so there are segments + 1 points; an end angle below the start runs
  // clockwise.
  for (int k = 0; k <= segments; ++k) {
    const float a =
        (startDegrees + (endDegrees - startDegrees) * float(k) / float(segments)) * kDeg2Rad;
    out.emplace_back(radius * std::cos(a), radius * std::sin(a));
  }
}

}  // namespace ink
