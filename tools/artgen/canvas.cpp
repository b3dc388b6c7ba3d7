/*
 * Draws shapes in memory as functions that give a point's signed distance to an edge, negative
 * inside, in pixels with y growing downwards. The shape makers return such functions and can be
 * nested; Fill and Stroke sample one at each pixel's centre, turn the distance into coverage and
 * pass it to Blend. Pixels stay floats with straight alpha until SavePng rounds them to bytes.
 */
#include "tools/artgen/canvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace artgen {
namespace {

float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

float HexByte(const char* p) {
  return float(HexDigit(p[0]) * 16 + HexDigit(p[1])) / 255.0f;
}

uint8_t ToByte(float v) {
  // Clamped first, since a value above 1 would wrap in the cast: 1.2 gives 306, which becomes 50.
  return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f));
}

}  // namespace

Rgba Hex(const char* text) {
  if (*text == '#') ++text;
  const size_t n = std::strlen(text);
  Rgba c;
  // Fewer than six digits leave the default colour. "#FFFFFF40" gets alpha 1 here, then 64 / 255
  // below.
  if (n >= 6) c = {HexByte(text), HexByte(text + 2), HexByte(text + 4), 1};
  if (n >= 8) c.a = HexByte(text + 6);
  return c;
}

Rgba Mix(const Rgba& a, const Rgba& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

Rgba WithAlpha(Rgba c, float a) {
  c.a = a;
  return c;
}

Sdf Circle(float cx, float cy, float radius) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}

Sdf Ellipse(float cx, float cy, float rx, float ry) {
  // Scaled circle distance: exact enough for soft pastel blobs.
  return [=](float x, float y) {
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    // Along the longer axis this comes out short: with radii 20 and 10, a point 10 pixels beyond
    // the long end gives 5, so soft edges are wider there.
    return (std::hypot(dx, dy) - 1) * std::min(rx, ry);
  };
}

Sdf RoundedBox(float cx, float cy, float halfW, float halfH, float radius) {
  return [=](float x, float y) {
    // Measured from an inner box whose corners are the centres of the rounding, so radius must not
    // exceed either half size. With halves 10 and 5 and radius 2, a point 13 to the right has qx 5
    // and qy -3, giving 5 - 2 = 3.
    const float qx = std::abs(x - cx) - (halfW - radius);
    const float qy = std::abs(y - cy) - (halfH - radius);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
  };
}

Sdf Union(std::vector<Sdf> parts) {
  return [parts = std::move(parts)](float x, float y) {
    // An empty list stays this far from everything and so paints nothing.
    float d = 1e9f;
    for (const Sdf& p : parts) d = std::min(d, p(x, y));
    return d;
  };
}

Sdf Offset(Sdf shape, float dx, float dy) {
  return [shape = std::move(shape), dx, dy](float x, float y) { return shape(x - dx, y - dy); };
}

Sdf Below(std::function<float(float)> top) {
  return [top = std::move(top)](float x, float y) {
    // The vertical distance over the slope's length: the true distance for gentle curves.
    const float t = top(x);
    const float slope = (top(x + 0.5f) - top(x - 0.5f));
    return (t - y) / std::sqrt(1 + slope * slope);
  };
}

float Random::Next() {
  // xorshift32
  state_ ^= state_ << 13;
  // The state must not be 0: shifts and xors of 0 give 0 on every call.
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
  return float(state_ >> 8) / float(1u << 24);
}

Canvas::Canvas(int width, int height, Rgba clear)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height), clear) {}

void Canvas::VerticalGradient(const Rgba& top, const Rgba& bottom) {
  for (int y = 0; y < height_; ++y) {
    // Smoothstep keeps the ends calm and the middle soft.
    float t = (float(y) + 0.5f) / float(height_);
    t = t * t * (3 - 2 * t);
    const Rgba c = Mix(top, bottom, t);
    // Overwrites without blending, so a gradient has to come before the shapes.
    for (int x = 0; x < width_; ++x) pixels_[size_t(y) * size_t(width_) + size_t(x)] = c;
  }
}

void Canvas::Blend(int x, int y, const Rgba& color, float coverage) {
  const float a = color.a * coverage;
  if (a <= 0) return;
  Rgba& d = pixels_[size_t(y) * size_t(width_) + size_t(x)];
  const float outA = a + d.a * (1 - a);
  if (outA <= 0) return;
  // Dividing by outA keeps the stored colour unmultiplied: half-covered white on a clear pixel
  // stays white at alpha 0.5, with no dark fringe.
  auto channel = [&](float src, float dst) { return (src * a + dst * d.a * (1 - a)) / outA; };
  d = {channel(color.r, d.r), channel(color.g, d.g), channel(color.b, d.b), outA};
}

void Canvas::Fill(const Sdf& shape, const Rgba& color, float softness) {
  // At least one pixel, which smooths hard edges and avoids dividing by 0. With softness 6,
  // coverage falls from 1 at d = -3 to 0 at d = 3.
  const float edge = std::max(softness, 1.0f);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const float d = shape(float(x) + 0.5f, float(y) + 0.5f);
      Blend(x, y, color, Clamp01(0.5f - d / edge));
    }
}

void Canvas::Stroke(const Sdf& shape, float width, const Rgba& color) {
  const float half = width * 0.5f;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const float d = std::abs(shape(float(x) + 0.5f, float(y) + 0.5f)) - half;
      Blend(x, y, color, Clamp01(0.5f - d));
    }
}

bool Canvas::SavePng(const std::string& file, std::string& error) const {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    error = SDL_GetError();
    return false;
  }
  auto* rows = static_cast<uint8_t*>(surface->pixels);
  for (int y = 0; y < height_; ++y) {
    // The pitch is in bytes and may exceed 4 * width, so rows are not assumed to be packed.
    uint8_t* row = rows + size_t(y) * size_t(surface->pitch);
    for (int x = 0; x < width_; ++x) {
      const Rgba& c = pixels_[size_t(y) * size_t(width_) + size_t(x)];
      row[4 * x + 0] = ToByte(c.r);
      row[4 * x + 1] = ToByte(c.g);
      row[4 * x + 2] = ToByte(c.b);
      row[4 * x + 3] = ToByte(c.a);
    }
  }
  const bool ok = IMG_SavePNG(surface, file.c_str()) == 0;
  // Read before the surface is freed, as later library calls may replace the message.
  if (!ok) error = IMG_GetError();
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace artgen
