// The painter's soft shadows: a dense outline's shadow is drawn from a coarser one, within a few
// levels of alpha of the full one and with fewer triangles; a fade deeper than the corners are
// round blends no pixel twice.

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
Shot DrawShadow(HeadlessDisplay& display, const std::vector<Vector2>& contour, float alpha,
                float softness = 18) {
  Painter painter;
  painter.Begin(display.geometrySink(), display.size());
  painter.Clear({1, 1, 1, 1});
  painter.FillSoft(contour, {0, 0, 0, alpha}, softness);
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

// Pushed in by half the fade, corners rounder than that folded over and their pixels took the
// shadow twice: thin dark lines along the edges. No pixel may be darker than the middle.
TEST(PainterShadowTest, AFadeDeeperThanTheCornersBlendsNoPixelTwice) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string error;
  auto display = HeadlessDisplay::Create(kSize, kSize, &error);
  ASSERT_TRUE(display) << error;
  for (const float turn : {0.0f, 0.1f, 0.7f}) {
    std::vector<Vector2> contour;
    AppendRoundedRect(contour, {130, 40}, 3, 4);
    for (Vector2& p : contour)
      p = Vector2(kSize / 2, kSize / 2) + Vector2(p.x * std::cos(turn) - p.y * std::sin(turn),
                                                  p.x * std::sin(turn) + p.y * std::cos(turn));
    const Shot shot = DrawShadow(*display, contour, 58.0f / 255, 16);
    const int middle = shot.alpha[size_t(kSize / 2 * kSize + kSize / 2)];
    EXPECT_GT(middle, 50) << turn;
    int darkest = 0, at = 0;
    for (size_t i = 0; i < shot.alpha.size(); ++i)
      if (shot.alpha[i] > darkest) darkest = shot.alpha[i], at = int(i);
    EXPECT_LE(darkest, middle + 1)
        << "turn " << turn << " at (" << at % kSize << ", " << at / kSize << ")";
  }
}

}  // namespace
}  // namespace ink::test
