// The painter's soft shadows: a dense outline's shadow is drawn from a coarser one, within a few
// levels of alpha of the full one and with fewer triangles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_display.h"
#include "platform/render/painter.h"
#include "platform/render/shapes.h"

namespace ink::test {
namespace {

constexpr int kSize = 160;

struct Shot {
  std::vector<int> alpha;  // how much of the black shadow each pixel took, 0..255
  int triangles = 0;
};

// A shadow of `contour` in black with `alpha`, over white.
Shot DrawShadow(HeadlessDisplay& display, const std::vector<Vector2>& contour, float alpha) {
  Painter painter;
  painter.Begin(display.renderer(), display.size(), display.geometrySink());
  painter.Clear({1, 1, 1, 1});
  painter.FillSoft(contour, {0, 0, 0, alpha}, 18);
  painter.Flush();
  Shot shot;
  shot.triangles = painter.stats().triangles;
  SDL_Surface* s = display.surface();
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const uint32_t argb = static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
      shot.alpha.push_back(255 - int(argb & 0xff));
    }
  return shot;
}

TEST(PainterShadowTest, ADenseOutlineCastsTheSameShadowWithFewerTriangles) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string error;
  auto display = HeadlessDisplay::Create(kSize, kSize, &error);
  ASSERT_TRUE(display) << error;
  std::vector<Vector2> contour;
  AppendRoundedRect(contour, {100, 80}, 20, 6);
  for (Vector2& p : contour) p += Vector2(kSize / 2, kSize / 2);

  // Opaque, the fade is steep enough in alpha that no point may go; faint, every other one of
  // the corners' points goes.
  const Shot full = DrawShadow(*display, contour, 1.0f);
  const float faint = 58.0f / 255;
  const Shot coarse = DrawShadow(*display, contour, faint);
  EXPECT_LT(coarse.triangles, full.triangles * 3 / 4);
  int worst = 0, at = 0, shaded = 0;
  for (size_t i = 0; i < full.alpha.size(); ++i) {
    const int d = int(std::lround(std::abs(coarse.alpha[i] - full.alpha[i] * faint)));
    if (d > worst) worst = d, at = int(i);
    shaded += coarse.alpha[i] > 0;
  }
  EXPECT_GT(shaded, 100 * 80);
  EXPECT_LE(worst, 5) << "at (" << at % kSize << ", " << at / kSize << ")";
}

}  // namespace
}  // namespace ink::test
