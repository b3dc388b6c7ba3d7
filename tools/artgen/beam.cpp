// The laser beam: 128 x 32 pixels, repeating left to right. Across it (top to bottom) a wide red
// glow, a hot orange band and a near-white core; along it, brighter pulses every 32 pixels, so
// a tiled beam seems to crackle. A segment's material tiles it by the segment's length.

#include <algorithm>
#include <cmath>

#include "tools/artgen/art.h"

namespace {

constexpr int kWidth = 128, kHeight = 32;
constexpr float kPi = 3.14159265f;

// 1 on the centre line, falling to 0 at `half` pixels from it.
float Across(float y, float half) {
  const float d = std::abs(y - kHeight / 2.0f) / half;
  return std::clamp(1 - d * d, 0.0f, 1.0f);
}

template <class F>
void Paint(artgen::Canvas& canvas, const artgen::Rgba& color, F coverage) {
  canvas.Fill([&](float x, float y) { return 0.5f - coverage(x, y); }, color, 1);
}

}  // namespace

namespace artgen {

void DrawLaserBeam(Canvas& canvas) {
  // Pulses repeat 4 times over the width, so the texture tiles seamlessly.
  auto pulse = [](float x) { return 0.5f + 0.5f * std::cos(2 * kPi * x * 4 / kWidth); };
  Paint(canvas, Hex("#E2303A"), [](float, float y) { return Across(y, 16) * 0.55f; });
  Paint(canvas, Hex("#FF5A3C"),
        [&](float x, float y) { return Across(y, 9 + 2 * pulse(x)) * 0.9f; });
  Paint(canvas, Hex("#FFD2B8"),
        [&](float x, float y) { return Across(y, 3.5f + 1.5f * pulse(x)); });
  Paint(canvas, Hex("#FFFFFF"), [&](float x, float y) { return Across(y, 2) * pulse(x); });
}

}  // namespace artgen
