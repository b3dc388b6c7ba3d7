#pragma once
// A small float RGBA canvas for the art generator: shapes are signed distance functions in pixel
// units, filled with a one-pixel anti-aliased edge and blended over what is there. Saved as PNG.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace artgen {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};

// "#RRGGBB" or "#RRGGBBAA".
Rgba Hex(const char* text);
Rgba Mix(const Rgba& a, const Rgba& b, float t);
Rgba WithAlpha(Rgba c, float a);

// Distance to a shape's edge at a pixel centre: negative inside, positive outside.
using Sdf = std::function<float(float x, float y)>;

Sdf Circle(float cx, float cy, float radius);
Sdf Ellipse(float cx, float cy, float rx, float ry);
Sdf RoundedBox(float cx, float cy, float halfW, float halfH, float radius);
Sdf Union(std::vector<Sdf> parts);
Sdf Offset(Sdf shape, float dx, float dy);
// Everything below the curve y = top(x) (y grows downwards, so "below" is y > top(x)).
Sdf Below(std::function<float(float)> top);

// A deterministic random number source (the same seed gives the same art on every machine).
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed ? seed : 1) {}
  float Next();  // [0, 1)
  float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

 private:
  uint32_t state_;
};

class Canvas {
 public:
  Canvas(int width, int height, Rgba clear = {0, 0, 0, 0});

  int width() const { return width_; }
  int height() const { return height_; }

  // Top to bottom, from `top` to `bottom`.
  void VerticalGradient(const Rgba& top, const Rgba& bottom);
  // Fills the shape; `softness` widens the edge fade (pixels) for blurry shapes and shadows.
  void Fill(const Sdf& shape, const Rgba& color, float softness = 1);
  // A band of `width` pixels centred on the shape's edge.
  void Stroke(const Sdf& shape, float width, const Rgba& color);

  // False, with `error`, when the file cannot be written.
  bool SavePng(const std::string& file, std::string& error) const;

 private:
  void Blend(int x, int y, const Rgba& color, float coverage);

  int width_, height_;
  std::vector<Rgba> pixels_;
};

}  // namespace artgen
