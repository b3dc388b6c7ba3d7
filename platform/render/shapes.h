#pragma once
// Outlines of the vector shapes, as points in local units around the origin, counter-clockwise.
// Renderers pick the number of segments from the shape's size on screen (ArcSegments).

#include <vector>

#include "platform/core/math.h"

namespace ink {

// Segments for an arc of `degrees` on a circle `radiusPixels` big so that it stays within a
// quarter pixel of round.
int ArcSegments(float radiusPixels, float degrees = 360);

void AppendRoundedRect(std::vector<Vector2>& out, const Vector2& size, float radius,
                       int segmentsPerCorner);
void AppendEllipse(std::vector<Vector2>& out, const Vector2& radii, int segments);
// A rectangle whose short sides are half circles.
void AppendCapsule(std::vector<Vector2>& out, const Vector2& size, int segmentsPerEnd);
// An open arc from `startDegrees` to `endDegrees` (counter-clockwise from +x).
void AppendArc(std::vector<Vector2>& out, float radius, float startDegrees, float endDegrees,
               int segments);

}  // namespace ink
