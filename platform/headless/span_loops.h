#pragma once
// SpanLoops: the rasterizer's innermost loops, which blend one row of pixels. Each set gives the
// same pixels as the plain one, bit for bit; the wider ones (SSE2, AVX2) are picked at run time
// from what the processor has.
//
// A channel blends as (src * a + dst * (255 - a) + 128) / 255 rounded, and alpha blends the same
// way with 255 for its source, which gives a + dst alpha * (255 - a) / 255. Alpha 0 leaves the
// pixel as it is and alpha 255 writes the colour, opaque.

#include <cstdint>

namespace ink {

// Each loop is handed `room` (at least n): how many pixels from `pixels` on it may read and write
// back unchanged (the rest of the row), so that a wide loop can end a run with one whole step
// whose last pixels are left as they were.
struct SpanLoops {
  // `argb` written as it is over `n` pixels.
  void (*fill)(uint32_t* pixels, int n, uint32_t argb);
  // `argb`, with its own alpha, over `n` pixels.
  void (*blend)(uint32_t* pixels, int n, int room, uint32_t argb);
  // The colour of `rgb` (its alpha byte ignored) over `n` pixels with an alpha that steps along
  // the run in 16.16 fixed point: pixel i takes alpha (alpha + i * step) >> 16 (in 32-bit
  // arithmetic that wraps), clamped to 0..255.
  void (*fade)(uint32_t* pixels, int n, int room, uint32_t rgb, int32_t alpha, int32_t step);
  // `n` texels, each tinted by `tint` (TintPixel), blended with their own alpha over `n`
  // pixels (images drawn texel for pixel, text).
  void (*texels)(uint32_t* pixels, int n, const uint32_t* texels, uint32_t tint);
  const char* name;

  static const SpanLoops& Plain();
  // Null where the build or the processor has no such instructions.
  static const SpanLoops* Sse2();
  static const SpanLoops* Avx2();
  // The widest the processor runs.
  static const SpanLoops& Best();
};

// One pixel as every loop does it: `rgb` (its alpha byte ignored) with alpha `a` over `dst`, two
// channels at a time in the 16-bit halves of a word, (b, r) and (g, a). No half can carry into
// the other, as dst * (255 - a) + src * a + 128 stays below 65536.
inline uint32_t BlendPixel(uint32_t dst, uint32_t rgb, uint32_t a) {
  const uint32_t keep = 255 - a;
  uint32_t x = (dst & 0xff00ffu) * keep + (rgb & 0xff00ffu) * a + 0x800080u;
  uint32_t y = ((dst >> 8) & 0xff00ffu) * keep + (((rgb >> 8) & 0xffu) | 0xff0000u) * a + 0x800080u;
  x = ((x + ((x >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
  y = (y + ((y >> 8) & 0xff00ffu)) & 0xff00ff00u;
  return x | y;
}

// A texel times a tint, channel by channel: (t * c + 128) / 255 rounded, as x + x / 256 does it
// for such products.
inline uint32_t TintPixel(uint32_t texel, uint32_t tint) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t x = ((texel >> shift) & 0xffu) * ((tint >> shift) & 0xffu) + 128;
    out |= ((x + (x >> 8)) >> 8) << shift;
  }
  return out;
}

// The alpha of pixel `i` of a fade.
inline uint32_t FadeAlpha(int32_t alpha, int32_t step, int i) {
  const int32_t v = int32_t(uint32_t(alpha) + uint32_t(i) * uint32_t(step));
  const int32_t a = v >> 16;
  return uint32_t(a < 0 ? 0 : a > 255 ? 255 : a);
}

}  // namespace ink
