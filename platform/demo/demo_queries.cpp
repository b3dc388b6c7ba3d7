/*
 * Each frame, a physics query at the object's position decides the points and colour of a
 * LineRenderer, and the reflected fields let templates set the query up.
 */
#include "platform/demo/demo_queries.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/data/reflect.h"
#include "platform/physics/physics.h"
#include "platform/render/line_renderer.h"

namespace ink {

void DemoRaycast::LateUpdate() {
  auto* physics = engine().GetSystem<Physics2D>();
  LineRenderer* line = rayLine.get();
  // Normalizing a zero direction would give NaN; returning here leaves the line as last drawn.
  if (!physics || !line || glm::length(direction) < 1e-6f) return;
  Vector3 from = transform().position();
  Vector2 dir = glm::normalize(direction);
  RaycastHit2D hit = physics->Raycast(Vector2(from), dir, length);
  // Direction (3, 4) and length 10 from the origin give a miss end of (6, 8).
  Vector2 end = hit ? hit.point : Vector2(from) + dir * length;
  line->positions = {from, Vector3(end, from.z)};
  line->startColor = line->endColor = hit ? hitColor : missColor;
}

void DemoOverlap::LateUpdate() {
  auto* physics = engine().GetSystem<Physics2D>();
  LineRenderer* line = circleLine.get();
  if (!physics || !line) return;
  Vector3 c = transform().position();
  hits = physics->OverlapCircleNonAlloc(Vector2(c), radius, found_);
  // The minimum of 8 also keeps zero or negative counts out of resize and the division.
  int n = segments < 8 ? 8 : segments;
  line->positions.resize(n);
  for (int i = 0; i < n; ++i) {
    float a = 6.2831853f * i / n;
    line->positions[i] = {c.x + radius * std::cos(a), c.y + radius * std::sin(a), c.z};
  }
  // With 40 segments the last point is at 351 degrees, so looping draws the closing edge.
  line->loop = true;
  line->startColor = line->endColor = hits > 0 ? hitColor : missColor;
}

INK_REFLECT(DemoRaycast) {
  type.Field("direction", &DemoRaycast::direction);
  type.Field("length", &DemoRaycast::length);
  type.Field("rayLine", &DemoRaycast::rayLine);
  type.Field("hitColor", &DemoRaycast::hitColor);
  type.Field("missColor", &DemoRaycast::missColor);
}

// `hits` is left out, being a query result.
INK_REFLECT(DemoOverlap) {
  type.Field("radius", &DemoOverlap::radius);
  type.Field("segments", &DemoOverlap::segments);
  type.Field("circleLine", &DemoOverlap::circleLine);
  type.Field("hitColor", &DemoOverlap::hitColor);
  type.Field("missColor", &DemoOverlap::missColor);
}

}  // namespace ink
