// The chalk of a drawn stroke's segment: a soft-edged band with a thin dark rim (ChalkBody) and
// darker dust specks over it (ChalkGrain), and the two with the dark outline under them as one
// picture (ChalkStroke). All are 100 x 100 pixels, so they measure 1 x 1 world unit at the default
// 100 pixels per unit, and repeat seamlessly left to right. White but for the outline, so the
// segment's colour preset tints them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/artgen/art.h"

namespace {

constexpr int kSize = 100;
constexpr float kPi = 3.14159265f;

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
float Rand(int x, int y, uint32_t seed) {
  return float(Hash(uint32_t(x), uint32_t(y), seed) & 0xFFFF) / 65535.0f;
}

// Smooth noise that repeats every `period` pixels along x.
float Noise(float x, float y, int period, float cell, uint32_t seed) {
  const float fx = x / cell, fy = y / cell;
  const int cells = int(float(period) / cell);
  const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
  const float tx = fx - float(x0), ty = fy - float(y0);
  auto at = [&](int cx, int cy) { return Rand(((cx % cells) + cells) % cells, cy, seed); };
  auto s = [](float t) { return t * t * (3 - 2 * t); };
  const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return (a + (b - a) * s(tx)) + ((c + (d - c) * s(tx)) - (a + (b - a) * s(tx))) * s(ty);
}

// Fills the pixels with `color` at a per-pixel coverage.
template <class F>
void Paint(artgen::Canvas& canvas, const artgen::Rgba& color, F coverage) {
  canvas.Fill([&](float x, float y) { return 0.5f - coverage(x, y); }, color, 1);
}

float Band(float y, float top, float bottom, float soft) {
  const float in = std::min(y - top, bottom - y);
  return std::clamp(in / soft + 0.5f, 0.0f, 1.0f);
}

// Rows `top` to `bottom` of the canvas stand for the 100 rows of a chalk texture.
struct ChalkBand {
  float top = 0, bottom = 100;
  float Y(float row) const { return top + (bottom - top) * row / kSize; }
  float Row(float y) const { return (y - top) * kSize / (bottom - top); }
  float scale() const { return (bottom - top) / kSize; }
};

// Rows at each long edge of the body's picture that nothing covers (its rim starts below them).
constexpr float kClearRows = 5;

// The outline ribbon's colour: the body's picture multiplied by it.
const artgen::Rgba kChalkOutline{0.17f, 0.13f, 0.27f, 1};

artgen::Rgba Times(const artgen::Rgba& a, const artgen::Rgba& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

void DrawChalkBodyBand(artgen::Canvas& canvas, const ChalkBand& band, const artgen::Rgba& tint) {
  // The rim: a thin dark line along both long edges, slightly wavy.
  Paint(canvas, Times(artgen::Hex("#2B2145"), tint), [&](float x, float y) {
    const float row = band.Row(y);
    const float wobble = (Noise(x, 0, kSize, 12.5f, 3) - 0.5f) * 3;
    return Band(row, 8 + wobble, 92 - wobble, 3) * 0.85f;
  });
  // The chalk: a lighter band with streaks along the stroke and a dusty edge.
  Paint(canvas, Times(artgen::Hex("#FFFFFF"), tint), [&](float x, float y) {
    const float row = band.Row(y);
    const float edge = (Noise(x, row, kSize, 10, 7) - 0.5f) * 6;
    const float body = Band(row, 17 + edge, 83 - edge, 5);
    const float streak = 0.88f + 0.12f * Noise(x, row * 4, kSize, 25, 11);
    return body * streak;
  });
}

void DrawChalkGrainBand(artgen::Canvas& canvas, const ChalkBand& band) {
  // Darker specks where the paper shows through the chalk.
  for (int i = 0; i < 28; ++i) {
    const float cx = Rand(i, 1, 19) * kSize, cy = 22 + Rand(i, 2, 19) * 56;
    const float r = 1.0f + Rand(i, 3, 19) * 2.0f;
    const float stretch = 1.5f + Rand(i, 4, 19) * 2;
    for (float shift : {-float(kSize), 0.0f, float(kSize)})
      canvas.Fill(artgen::Ellipse(cx + shift, band.Y(cy), r * stretch, r * band.scale()),
                  artgen::Hex("#6E688070"), 2 * band.scale());
  }
}

}  // namespace

namespace artgen {

void DrawChalkBody(Canvas& canvas) {
  DrawChalkBodyBand(canvas, {0, 100}, {1, 1, 1, 1});
}

void DrawChalkGrain(Canvas& canvas) {
  DrawChalkGrainBand(canvas, {0, 100});
}

void DrawChalkStroke(Canvas& canvas) {
  // The stroke's width holds three bands: the outline (the body in the outline's colour) full
  // width, the body over the middle 0.17 of 0.24, the grain over the middle 0.12. The body's
  // picture is clear in its first and last kClearRows rows, which are left out: the picture is
  // the outline's rows kClearRows to 100 - kClearRows, so a stroke draws no clear pixels.
  constexpr float kOutline = 0.24f, kBody = 0.17f, kGrain = 0.12f;
  const float scale = kSize / (kSize - 2 * kClearRows);
  const ChalkBand outline{-kClearRows * scale, kSize + kClearRows * scale};
  auto middle = [&](float part) {
    const float side = (1 - part) * 0.5f * kSize;
    return ChalkBand{outline.Y(side), outline.Y(kSize - side)};
  };
  DrawChalkBodyBand(canvas, outline, kChalkOutline);
  DrawChalkBodyBand(canvas, middle(kBody / kOutline), {1, 1, 1, 1});
  DrawChalkGrainBand(canvas, middle(kGrain / kOutline));
}

}  // namespace artgen
