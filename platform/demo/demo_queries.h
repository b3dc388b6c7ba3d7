#pragma once
// The engine's demo scene: shows a ray cast and an overlap query each frame as lines.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ink {

class Collider2D;
class LineRenderer;

// Casts a ray from this object's position along `direction`; the line on `rayLine` runs from
// the origin to the first hit (or the full length), red when it hits.
class DemoRaycast : public Component {
  INK_COMPONENT(DemoRaycast, Component)
 public:
  Vector2 direction{1, 0};
  float length = 10;
  Ref<LineRenderer> rayLine;
  Color hitColor{0.9f, 0.2f, 0.25f, 1};
  Color missColor{0.4f, 0.45f, 0.55f, 1};

  void LateUpdate() override;
};

// Tests a circle around this object; its outline on `circleLine` turns `hitColor` while any
// collider overlaps it, and `hits` counts them.
class DemoOverlap : public Component {
  INK_COMPONENT(DemoOverlap, Component)
 public:
  float radius = 1;
  int segments = 40;
  Ref<LineRenderer> circleLine;
  Color hitColor{0.95f, 0.55f, 0.1f, 1};
  Color missColor{0.4f, 0.45f, 0.55f, 1};
  int hits = 0;

  void LateUpdate() override;

 private:
  std::vector<Collider2D*> found_;  // kept from frame to frame
};

}  // namespace ink
