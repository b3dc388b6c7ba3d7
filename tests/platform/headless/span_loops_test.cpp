// The rasterizer's row loops: every wide set fills and blends exactly as the plain one, whatever
// the run's length, the room after it, the colour, the alpha ramp (steep, negative, past 0..255)
// and the texels.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/span_loops.h"

namespace ink::test {
namespace {

struct Rng {
  uint32_t state = 12345;
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state ^ (state >> 16);
  }
  int Range(int lo, int hi) { return lo + int(Next() % uint32_t(hi - lo + 1)); }
};

std::vector<const SpanLoops*> WideLoops() {
  std::vector<const SpanLoops*> wide;
  for (const SpanLoops* loops : {SpanLoops::Sse2(), SpanLoops::Avx2()})
    if (loops) wide.push_back(loops);
  return wide;
}

// A row of random pixels.
struct Row {
  std::vector<uint32_t> pixels;
  explicit Row(Rng& rng, int size) : pixels(size_t(size)) {
    for (uint32_t& p : pixels) p = rng.Next();
  }
};

TEST(SpanLoopsTest, TheBestLoopsAreOneOfTheSets) {
  const SpanLoops& best = SpanLoops::Best();
  EXPECT_TRUE(&best == &SpanLoops::Plain() || &best == SpanLoops::Sse2() ||
              &best == SpanLoops::Avx2())
      << best.name;
  if (SpanLoops::Avx2()) {
    EXPECT_EQ(&best, SpanLoops::Avx2());
  }
}

TEST(SpanLoopsTest, WideLoopsBlendAsThePlainOnes) {
  const std::vector<const SpanLoops*> wide = WideLoops();
  if (wide.empty()) GTEST_SKIP() << "no wide loops on this processor";
  Rng rng;
  const SpanLoops& plain = SpanLoops::Plain();
  // Alpha starts and steps (16.16): a ramp inside 0..255, one running out of it both ways, a
  // steep one, a flat one at each end, and one that wraps round 32 bits.
  const int32_t ramps[][2] = {{10 << 16, 3 << 15},
                              {300 << 16, -(20 << 16)},
                              {-(5 << 16), 9 << 16},
                              {-(1 << 30), 1 << 24},
                              {0, 0},
                              {255 << 16, 0},
                              {0x7fff0000, 1 << 24}};
  for (const SpanLoops* loops : wide) {
    for (int n = 0; n <= 41; ++n) {
      for (int slack : {0, 3, 8, 20}) {
        const int offset = rng.Range(0, 5), size = offset + n + slack;
        const uint32_t argb = rng.Next();
        const std::string what = std::string(loops->name) + " n=" + std::to_string(n) +
                                 " room=" + std::to_string(n + slack);
        Row a(rng, size);
        Row b = a;
        plain.blend(a.pixels.data() + offset, n, n + slack, argb);
        loops->blend(b.pixels.data() + offset, n, n + slack, argb);
        ASSERT_EQ(a.pixels, b.pixels) << "blend " << what << std::hex << " argb " << argb;
        Row e(rng, size);
        Row f = e;
        plain.fill(e.pixels.data() + offset, n, argb);
        loops->fill(f.pixels.data() + offset, n, argb);
        ASSERT_EQ(e.pixels, f.pixels) << "fill " << what;
        // Texels: random, some clear, some opaque, tinted by a random colour.
        Row texels(rng, n);
        for (uint32_t& t : texels.pixels) {
          const int kind = rng.Range(0, 3);
          if (kind == 0) t &= 0x00ffffffu;
          if (kind == 1) t |= 0xff000000u;
        }
        Row g(rng, size);
        Row h = g;
        plain.texels(g.pixels.data() + offset, n, texels.pixels.data(), argb);
        loops->texels(h.pixels.data() + offset, n, texels.pixels.data(), argb);
        ASSERT_EQ(g.pixels, h.pixels) << "texels " << what << std::hex << " tint " << argb;
        for (const auto& ramp : ramps) {
          Row c(rng, size);
          Row d = c;
          plain.fade(c.pixels.data() + offset, n, n + slack, argb, ramp[0], ramp[1]);
          loops->fade(d.pixels.data() + offset, n, n + slack, argb, ramp[0], ramp[1]);
          ASSERT_EQ(c.pixels, d.pixels)
              << "fade " << what << " from " << ramp[0] << " step " << ramp[1];
        }
      }
    }
  }
}

// What the formula gives at the ends and in between, and that pixels past the run stay.
TEST(SpanLoopsTest, AlphaZeroKeepsAPixelAndFullAlphaWritesTheColour) {
  for (const SpanLoops* loops : {&SpanLoops::Plain(), SpanLoops::Sse2(), SpanLoops::Avx2()}) {
    if (!loops) continue;
    std::vector<uint32_t> row(16, 0x80402010u);
    // Alphas 0, 255 (clamped from 300) and 128, then pixels past the run.
    loops->fade(row.data(), 1, 16, 0x00ff8000u, 0, 0);
    loops->fade(row.data() + 1, 1, 15, 0x00ff8000u, 300 << 16, 0);
    loops->fade(row.data() + 2, 1, 14, 0x00ff8000u, 128 << 16, 0);
    EXPECT_EQ(row[0], 0x80402010u) << loops->name;
    EXPECT_EQ(row[1], 0xffff8000u) << loops->name;
    // (255 * 128 + 64 * 127 + 128) / 255 and so on, alpha 128 + 128 * 127 / 255.
    EXPECT_EQ(row[2], 0xc0a05008u) << loops->name;
    for (size_t i = 3; i < row.size(); ++i) EXPECT_EQ(row[i], 0x80402010u) << loops->name;
  }
}

}  // namespace
}  // namespace ink::test
