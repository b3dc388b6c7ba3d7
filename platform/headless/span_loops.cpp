#include "platform/headless/span_loops.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define INK_X86 1
#endif

namespace ink {
namespace {

// ---- one pixel at a time -------------------------------------------------------------------

void BlendTail(uint32_t* p, int from, int n, uint32_t argb) {
  const uint32_t a = argb >> 24;
  for (int i = from; i < n; ++i) p[i] = BlendPixel(p[i], argb, a);
}

void FadeTail(uint32_t* p, int from, int n, uint32_t rgb, int32_t alpha, int32_t step) {
  for (int i = from; i < n; ++i) p[i] = BlendPixel(p[i], rgb, FadeAlpha(alpha, step, i));
}

void PlainFill(uint32_t* p, int n, uint32_t argb) {
  for (int i = 0; i < n; ++i) p[i] = argb;
}

void TexelTail(uint32_t* p, int from, int n, const uint32_t* t, uint32_t tint) {
  for (int i = from; i < n; ++i) {
    const uint32_t c = TintPixel(t[i], tint);
    p[i] = BlendPixel(p[i], c, c >> 24);
  }
}

void PlainTexels(uint32_t* p, int n, const uint32_t* t, uint32_t tint) {
  TexelTail(p, 0, n, t, tint);
}

void PlainBlend(uint32_t* p, int n, int /*room*/, uint32_t argb) {
  BlendTail(p, 0, n, argb);
}

void PlainFade(uint32_t* p, int n, int /*room*/, uint32_t rgb, int32_t alpha, int32_t step) {
  FadeTail(p, 0, n, rgb, alpha, step);
}

#if defined(INK_X86) && defined(__SSE2__)
#define INK_INLINE inline __attribute__((always_inline))

// ---- four pixels at a time -----------------------------------------------------------------
// The same sums in 16-bit lanes: each pixel's word holds (b, r) masked out and (g, a) shifted
// down; `a2` holds each pixel's alpha in both halves of its word.

INK_INLINE __m128i Over4(__m128i d, __m128i a2, __m128i rb, __m128i ag) {
  const __m128i low = _mm_set1_epi16(0xff), round = _mm_set1_epi16(128);
  const __m128i keep = _mm_sub_epi16(low, a2);
  __m128i x = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(d, low), keep), _mm_mullo_epi16(rb, a2));
  __m128i y = _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(d, 8), keep), _mm_mullo_epi16(ag, a2));
  x = _mm_add_epi16(x, round), y = _mm_add_epi16(y, round);
  x = _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
  y = _mm_srli_epi16(_mm_add_epi16(y, _mm_srli_epi16(y, 8)), 8);
  return _mm_or_si128(x, _mm_slli_epi16(y, 8));
}

INK_INLINE __m128i RedBlue4(uint32_t rgb) {
  return _mm_set1_epi32(int(rgb & 0xff00ffu));
}
INK_INLINE __m128i GreenAlpha4(uint32_t rgb) {
  return _mm_set1_epi32(int(((rgb >> 8) & 0xffu) | 0xff0000u));
}

// Alphas clamped to 0..255 from 16.16 in each 32-bit lane, each in both halves of its word.
INK_INLINE __m128i Alphas4(__m128i fixed) {
  __m128i a = _mm_packs_epi32(_mm_srai_epi32(fixed, 16), _mm_setzero_si128());
  a = _mm_min_epi16(_mm_max_epi16(a, _mm_setzero_si128()), _mm_set1_epi16(255));
  return _mm_unpacklo_epi16(a, a);
}

// Pixels [i, n) four, then two, then one at a time; `alphas(i)` gives `a2` for pixels from i on.
// Each step reads and writes its own pixels only: the neighbouring runs of thin polygons were
// often written just before, and a read that overlaps such a write has to wait for it.
template <class Alphas>
INK_INLINE void Rest4(uint32_t* p, int i, int n, __m128i rb, __m128i ag, Alphas alphas) {
  for (; i + 4 <= n; i += 4) {
    __m128i* at = reinterpret_cast<__m128i*>(p + i);
    _mm_storeu_si128(at, Over4(_mm_loadu_si128(at), alphas(i), rb, ag));
  }
  if (i + 2 <= n) {
    __m128i* at = reinterpret_cast<__m128i*>(p + i);
    _mm_storel_epi64(at, Over4(_mm_loadl_epi64(at), alphas(i), rb, ag));
    i += 2;
  }
  if (i < n)
    p[i] = uint32_t(_mm_cvtsi128_si32(Over4(_mm_cvtsi32_si128(int(p[i])), alphas(i), rb, ag)));
}

// The 16.16 alphas of four pixels from pixel i of a fade.
struct FadeLanes4 {
  uint32_t alpha, step;
  __m128i offsets;
  FadeLanes4(int32_t a, int32_t s)
      : alpha(uint32_t(a)),
        step(uint32_t(s)),
        offsets(_mm_set_epi32(int(3 * step), int(2 * step), int(step), 0)) {}
  INK_INLINE __m128i operator()(int i) const {
    return Alphas4(_mm_add_epi32(_mm_set1_epi32(int(alpha + uint32_t(i) * step)), offsets));
  }
};

// Pixels [0, n) four at a time, the last step whole when there is room (its pixels past n kept
// as they were), else Rest4.
template <class Alphas>
INK_INLINE void Run4(uint32_t* p, int n, int room, __m128i rb, __m128i ag, Alphas alphas) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i* at = reinterpret_cast<__m128i*>(p + i);
    _mm_storeu_si128(at, Over4(_mm_loadu_si128(at), alphas(i), rb, ag));
  }
  if (i == n) return;
  if (i + 4 > room) {
    Rest4(p, i, n, rb, ag, alphas);
    return;
  }
  __m128i* at = reinterpret_cast<__m128i*>(p + i);
  const __m128i d = _mm_loadu_si128(at);
  const __m128i keep = _mm_cmpgt_epi32(_mm_set_epi32(3, 2, 1, 0), _mm_set1_epi32(n - i - 1));
  const __m128i out = Over4(d, alphas(i), rb, ag);
  _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, out)));
}

// Runs of four or more end with a step that overlaps the one before.
void Sse2Fill(uint32_t* p, int n, uint32_t argb) {
  if (n < 4) {
    PlainFill(p, n, argb);
    return;
  }
  const __m128i v = _mm_set1_epi32(int(argb));
  int i = 0;
  for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
  if (i < n) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + n - 4), v);
}

void Sse2Blend(uint32_t* p, int n, int room, uint32_t argb) {
  const __m128i a2 = _mm_set1_epi16(short(argb >> 24));
  Run4(p, n, room, RedBlue4(argb), GreenAlpha4(argb), [&](int) { return a2; });
}

void Sse2Fade(uint32_t* p, int n, int room, uint32_t rgb, int32_t alpha, int32_t step) {
  Run4(p, n, room, RedBlue4(rgb), GreenAlpha4(rgb), FadeLanes4(alpha, step));
}

// Texels work in 16-bit lanes, a pixel's four channels (b, g, r, a) side by side.
INK_INLINE __m128i Div255(__m128i x) {
  x = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Two texels (t) tinted and blended over two pixels (d), all as 16-bit lanes.
INK_INLINE __m128i TintOver(__m128i t, __m128i d, __m128i tint) {
  const __m128i c = Div255(_mm_mullo_epi16(t, tint));
  const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xff), 0xff);
  const __m128i s = _mm_or_si128(c, _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0));  // alpha: 255
  const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), a);
  return Div255(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, keep)));
}

// Whether none of four texels shows (most of a text's are clear).
INK_INLINE bool Clear4(__m128i t) {
  const __m128i alpha = _mm_and_si128(t, _mm_set1_epi32(int(0xff000000u)));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xffff;
}

INK_INLINE int Texels4(uint32_t* p, int i, int n, const uint32_t* t, uint32_t tint) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i tint16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(tint)), zero);
  for (; i + 4 <= n; i += 4) {
    const __m128i tv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
    if (Clear4(tv)) continue;
    __m128i* at = reinterpret_cast<__m128i*>(p + i);
    const __m128i d = _mm_loadu_si128(at);
    const __m128i lo = TintOver(_mm_unpacklo_epi8(tv, zero), _mm_unpacklo_epi8(d, zero), tint16);
    const __m128i hi = TintOver(_mm_unpackhi_epi8(tv, zero), _mm_unpackhi_epi8(d, zero), tint16);
    _mm_storeu_si128(at, _mm_packus_epi16(lo, hi));
  }
  return i;
}

void Sse2Texels(uint32_t* p, int n, const uint32_t* t, uint32_t tint) {
  TexelTail(p, Texels4(p, 0, n, t, tint), n, t, tint);
}

const SpanLoops kSse2{Sse2Fill, Sse2Blend, Sse2Fade, Sse2Texels, "sse2"};

#if defined(__GNUC__)
#define INK_AVX2 __attribute__((target("avx2")))

// ---- eight pixels at a time ----------------------------------------------------------------
// Whole steps of eight, the last one with its pixels past n kept as they were when there is
// room, else the four-at-a-time rest. Plain code after wide code pays for the upper halves left
// set: each loop clears them before it returns.

INK_AVX2 inline __m256i Over8(__m256i d, __m256i a2, __m256i rb, __m256i ag) {
  const __m256i low = _mm256_set1_epi16(0xff), round = _mm256_set1_epi16(128);
  const __m256i keep = _mm256_sub_epi16(low, a2);
  __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(d, low), keep),
                               _mm256_mullo_epi16(rb, a2));
  __m256i y = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(d, 8), keep),
                               _mm256_mullo_epi16(ag, a2));
  x = _mm256_add_epi16(x, round), y = _mm256_add_epi16(y, round);
  x = _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
  y = _mm256_srli_epi16(_mm256_add_epi16(y, _mm256_srli_epi16(y, 8)), 8);
  return _mm256_or_si256(x, _mm256_slli_epi16(y, 8));
}

// The last, partial step of eight at `at`: pixels from `count` on are kept as they were.
INK_AVX2 inline void Last8(__m256i* at, int count, __m256i d, __m256i out) {
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i keep = _mm256_cmpgt_epi32(lanes, _mm256_set1_epi32(count - 1));
  _mm256_storeu_si256(at, _mm256_blendv_epi8(out, d, keep));
}

INK_AVX2 void Avx2Fill(uint32_t* p, int n, uint32_t argb) {
  if (n < 8) {
    Sse2Fill(p, n, argb);
    return;
  }
  const __m256i v = _mm256_set1_epi32(int(argb));
  int i = 0;
  for (; i + 8 <= n; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), v);
  if (i < n) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + n - 8), v);
  _mm256_zeroupper();
}

INK_AVX2 void Avx2Blend(uint32_t* p, int n, int room, uint32_t argb) {
  int i = 0;
  if (room >= 8) {
    const __m256i rb = _mm256_set1_epi32(int(argb & 0xff00ffu));
    const __m256i ag = _mm256_set1_epi32(int(((argb >> 8) & 0xffu) | 0xff0000u));
    const __m256i a2 = _mm256_set1_epi16(short(argb >> 24));
    for (; i + 8 <= n; i += 8) {
      __m256i* at = reinterpret_cast<__m256i*>(p + i);
      _mm256_storeu_si256(at, Over8(_mm256_loadu_si256(at), a2, rb, ag));
    }
    if (i < n && i + 8 <= room) {
      __m256i* at = reinterpret_cast<__m256i*>(p + i);
      const __m256i d = _mm256_loadu_si256(at);
      Last8(at, n - i, d, Over8(d, a2, rb, ag));
      i = n;
    }
  }
  if (i < n) {
    const __m128i a2 = _mm_set1_epi16(short(argb >> 24));
    Rest4(p, i, n, RedBlue4(argb), GreenAlpha4(argb), [&](int) { return a2; });
  }
  _mm256_zeroupper();
}

INK_AVX2 void Avx2Fade(uint32_t* p, int n, int room, uint32_t rgb, int32_t alpha, int32_t step) {
  int i = 0;
  if (room >= 8) {
    const __m256i rb = _mm256_set1_epi32(int(rgb & 0xff00ffu));
    const __m256i ag = _mm256_set1_epi32(int(((rgb >> 8) & 0xffu) | 0xff0000u));
    const uint32_t s = uint32_t(step);
    __m256i value = _mm256_add_epi32(
        _mm256_set1_epi32(alpha),
        _mm256_mullo_epi32(_mm256_set1_epi32(int(s)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    const __m256i step8 = _mm256_set1_epi32(int(8 * s));
    const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi32(255);
    auto alphas = [&]() INK_AVX2 {
      const __m256i k = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(value, 16), zero), top);
      return _mm256_or_si256(k, _mm256_slli_epi32(k, 16));
    };
    for (; i + 8 <= n; i += 8, value = _mm256_add_epi32(value, step8)) {
      __m256i* at = reinterpret_cast<__m256i*>(p + i);
      _mm256_storeu_si256(at, Over8(_mm256_loadu_si256(at), alphas(), rb, ag));
    }
    if (i < n && i + 8 <= room) {
      __m256i* at = reinterpret_cast<__m256i*>(p + i);
      const __m256i d = _mm256_loadu_si256(at);
      Last8(at, n - i, d, Over8(d, alphas(), rb, ag));
      i = n;
    }
  }
  if (i < n) Rest4(p, i, n, RedBlue4(rgb), GreenAlpha4(rgb), FadeLanes4(alpha, step));
  _mm256_zeroupper();
}

INK_AVX2 inline __m256i Div255x8(__m256i x) {
  x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

// As TintOver, four pixels at a time.
INK_AVX2 inline __m256i TintOver8(__m256i t, __m256i d, __m256i tint) {
  const __m256i c = Div255x8(_mm256_mullo_epi16(t, tint));
  const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(c, 0xff), 0xff);
  const __m256i s = _mm256_or_si256(c, _mm256_set1_epi64x(int64_t(255) << 48));  // alpha: 255
  const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
  return Div255x8(_mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, keep)));
}

INK_AVX2 void Avx2Texels(uint32_t* p, int n, const uint32_t* t, uint32_t tint) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i tint16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(tint)), zero);
  const __m256i alphaMask = _mm256_set1_epi32(int(0xff000000u));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i tv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i));
    if (_mm256_testz_si256(tv, alphaMask)) continue;  // clear: the pixels stay
    __m256i* at = reinterpret_cast<__m256i*>(p + i);
    const __m256i d = _mm256_loadu_si256(at);
    const __m256i lo =
        TintOver8(_mm256_unpacklo_epi8(tv, zero), _mm256_unpacklo_epi8(d, zero), tint16);
    const __m256i hi =
        TintOver8(_mm256_unpackhi_epi8(tv, zero), _mm256_unpackhi_epi8(d, zero), tint16);
    _mm256_storeu_si256(at, _mm256_packus_epi16(lo, hi));
  }
  _mm256_zeroupper();
  TexelTail(p, Texels4(p, i, n, t, tint), n, t, tint);
}

const SpanLoops kAvx2{Avx2Fill, Avx2Blend, Avx2Fade, Avx2Texels, "avx2"};
#define INK_HAS_AVX2 1

#endif
#endif

const SpanLoops kPlain{PlainFill, PlainBlend, PlainFade, PlainTexels, "plain"};

}  // namespace

const SpanLoops& SpanLoops::Plain() {
  return kPlain;
}

const SpanLoops* SpanLoops::Sse2() {
#if defined(INK_X86) && defined(__SSE2__)
  return &kSse2;
#else
  return nullptr;
#endif
}

const SpanLoops* SpanLoops::Avx2() {
#if defined(INK_HAS_AVX2)
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
  }();
  return has ? &kAvx2 : nullptr;
#else
  return nullptr;
#endif
}

const SpanLoops& SpanLoops::Best() {
  if (const SpanLoops* wide = Avx2()) return *wide;
  if (const SpanLoops* sse = Sse2()) return *sse;
  return kPlain;
}

}  // namespace ink
