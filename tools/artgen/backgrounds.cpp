/*
 * Paints a level background from back to front: sky, then paper dots and bubbles or a sun, then
 * clouds, then two rows of hills. Each layer blends over what is already there, so the order of
 * calls is the order of depth. One Random, seeded from the style, is passed by reference through
 * the layers; the same style gives the same picture, and an extra draw in one layer shifts all the
 * later ones.
 */
#include <cmath>
#include <numbers>
#include <vector>

#include "tools/artgen/art.h"

namespace artgen {
namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;

// A gentle skyline: a sum of a few slow sine waves around `base`.
std::function<float(float)> HillLine(float base, float amplitude, Random& random) {
  struct Wave {
    float length, phase, weight;
  };
  std::vector<Wave> waves;
  // Later waves are shorter and weaker: amplitude 22 gives weights 22, 11 and 7.3, so the line
  // stays within about 40 pixels of `base`. Braces evaluate left to right, which fixes the order
  // of the random draws.
  for (int i = 0; i < 3; ++i)
    waves.push_back(
        {random.Range(180, 420) / float(i + 1), random.Range(0, kTau), amplitude / float(i + 1)});
  return [base, waves](float x) {
    float y = base;
    for (const Wave& w : waves) y += w.weight * std::sin(x / w.length * kTau + w.phase);
    return y;
  };
}

// A cloud: a flat-bottomed cluster of circles.
Sdf Cloud(float cx, float cy, float size) {
  // The flat bottom comes from the box and both side circles ending at cy + 0.7 * size; the middle
  // circle stops at 0.6.
  return Union({Circle(cx - size * 0.9f, cy + size * 0.15f, size * 0.55f),
                Circle(cx, cy - size * 0.2f, size * 0.8f),
                Circle(cx + size * 0.85f, cy + size * 0.1f, size * 0.6f),
                RoundedBox(cx, cy + size * 0.35f, size * 1.4f, size * 0.35f, size * 0.35f)});
}

void DrawClouds(Canvas& canvas, Random& random) {
  const float w = float(canvas.width());
  const float rows[] = {0.12f, 0.27f, 0.42f};
  for (float row : rows) {
    const float size = random.Range(18, 30);
    // A cloud reaches 1.45 * size to each side, so this margin keeps it on the canvas: at width
    // 360 and size 30, x runs from 45 to 315.
    const float x = random.Range(size * 1.5f, w - size * 1.5f);
    const float y = row * float(canvas.height()) + random.Range(-20, 20);
    canvas.Fill(Offset(Cloud(x, y, size), 0, size * 0.25f), Hex("#7A6A9A22"), 6);
    canvas.Fill(Cloud(x, y, size), Hex("#FFFFFFC8"), 1.5f);
  }
}

void DrawSun(Canvas& canvas, const Rgba& accent, Random& random) {
  const float x = random.Range(0.15f, 0.85f) * float(canvas.width());
  const float y = random.Range(0.07f, 0.16f) * float(canvas.height());
  // Softness 30 fades the glow from radius 45 out to 75, well clear of the disc drawn over it.
  canvas.Fill(Circle(x, y, 60), WithAlpha(accent, 0.18f), 30);
  canvas.Fill(Circle(x, y, 34), WithAlpha(accent, 0.85f), 1.5f);
}

// Faint dots on a square grid, like the squared paper one doodles on.
void DrawPaperDots(Canvas& canvas) {
  const float step = 24;
  for (float y = step * 0.5f; y < float(canvas.height()); y += step)
    for (float x = step * 0.5f; x < float(canvas.width()); x += step)
      canvas.Fill(Circle(x, y, 1.6f), Hex("#5A4A7A1C"));
}

void DrawBubbles(Canvas& canvas, const Rgba& accent, Random& random) {
  for (int i = 0; i < 6; ++i) {
    const float x = random.Range(0, float(canvas.width()));
    const float y = random.Range(0.1f, 0.6f) * float(canvas.height());
    const float r = random.Range(8, 22);
    canvas.Fill(Circle(x, y, r), WithAlpha(accent, 0.22f), 2);
  }
}

void DrawHills(Canvas& canvas, const BackgroundStyle& style, Random& random) {
  const float h = float(canvas.height());
  const Rgba back = Hex(style.hillBack), front = Hex(style.hillFront);
  // y grows downwards, so the larger base puts the near row lower: 525 against 461 at height 640.
  auto far = HillLine(h * 0.72f, 22, random);
  auto near = HillLine(h * 0.82f, 16, random);
  canvas.Fill(Below(far), back, 1.5f);
  // A soft shade along the front row's top edge keeps the two rows apart.
  canvas.Fill(Offset(Below(near), 0, -6), Hex("#4A3A6A18"), 10);
  canvas.Fill(Below(near), front, 1.5f);
  // A lighter rim on the front hills, as if lit from above.
  canvas.Stroke(Offset(Below(near), 0, 3), 3, Hex("#FFFFFF40"));
}

}  // namespace

void DrawBackground(Canvas& canvas, const BackgroundStyle& style) {
  Random random(style.seed);
  canvas.VerticalGradient(Hex(style.skyTop), Hex(style.skyBottom));
  if (style.dottedPaper) DrawPaperDots(canvas);
  const Rgba accent = Hex(style.accent);
  // The branches draw different amounts of random numbers, so flipping dottedPaper also moves the
  // clouds and hills of the same seed.
  if (style.dottedPaper) {
    DrawBubbles(canvas, accent, random);
  } else {
    DrawSun(canvas, accent, random);
  }
  DrawClouds(canvas, random);
  DrawHills(canvas, style, random);
}

}  // namespace artgen
