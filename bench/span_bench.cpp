// The rasterizer's row loops on their own: a fading run (a soft shadow's edge) and a flat blend
// (its middle) of `n` pixels, for each set of loops the processor runs. The runs step along a
// frame-sized buffer so that the pixels are not all in the first cache level.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/headless/span_loops.h"

namespace ink {
namespace {

const SpanLoops* LoopsOf(int64_t which) {
  switch (which) {
    case 0:
      return &SpanLoops::Plain();
    case 1:
      return SpanLoops::Sse2();
    default:
      return SpanLoops::Avx2();
  }
}

template <bool kFade>
void BM_SpanLoops(benchmark::State& state) {
  const SpanLoops* loops = LoopsOf(state.range(0));
  if (!loops) {
    state.SkipWithError("not on this processor");
    return;
  }
  const int n = int(state.range(1));
  constexpr int kWidth = 720, kHeight = 1280;
  std::vector<uint32_t> frame(size_t(kWidth) * kHeight, 0xffeaf4f4u);
  size_t at = 0;
  for (auto _ : state) {
    uint32_t* p = frame.data() + at;
    if constexpr (kFade) {
      loops->fade(p, n, n + 8, 0x2e224au, 58 << 16, -(3 << 16));
    } else {
      loops->blend(p, n, n + 8, 0x3a2e224au);
    }
    benchmark::DoNotOptimize(p);
    at = (at + kWidth + 3) % (frame.size() - size_t(n) - 8);
  }
  state.SetLabel(loops->name);
  state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_SpanLoops<true>)
    ->Name("BM_SpanLoops/fade")
    ->ArgsProduct({{0, 1, 2}, {2, 7, 18, 80}})
    ->ArgNames({"loops", "n"});
BENCHMARK(BM_SpanLoops<false>)
    ->Name("BM_SpanLoops/blend")
    ->ArgsProduct({{0, 1, 2}, {2, 7, 18, 80}})
    ->ArgNames({"loops", "n"});

}  // namespace
}  // namespace ink
