// The headless display's rasterizer against SDL's software renderer: the same triangles drawn
// both ways give the same pixels; shared edges blend once; bad input draws nothing. Fans walked
// as one polygon, pixels left out under opaque fills and the row loops change no pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/raster.h"
#include "platform/headless/span_loops.h"
#include "platform/headless/surface_sink.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "platform/render/shape_renderer.h"

namespace ink::test {
namespace {

constexpr int kSize = 48;
constexpr SDL_Color kBackground{200, 210, 180, 255};
constexpr uint32_t kBackgroundArgb = 0xffc8d2b4u;

SDL_Vertex V(float x, float y, SDL_Color c, float u = 0, float v = 0) {
  return {{x, y}, c, {u, v}};
}

uint32_t Argb(SDL_Color c) {
  return uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

uint32_t PixelOf(SDL_Surface* s, int x, int y) {
  return static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
}

int ChannelDifference(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 32; shift += 8)
    most = std::max(most, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
  return most;
}

// A 4x4 image: opaque red, green, blue and half-transparent white quarters.
SDL_Surface* MakeImage() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ABGR8888);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const SDL_Color c = y < 2
                              ? (x < 2 ? SDL_Color{255, 0, 0, 255} : SDL_Color{0, 255, 0, 255})
                              : (x < 2 ? SDL_Color{0, 0, 255, 255} : SDL_Color{255, 255, 255, 128});
      static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] =
          SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
    }
  return s;
}

// One headless display of each kind, cleared alike.
class RasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    sdl = HeadlessDisplay::Create(kSize, kSize, &error, HeadlessDisplay::Drawing::Sdl);
    ASSERT_TRUE(sdl) << error;
    ours = HeadlessDisplay::Create(kSize, kSize, &error);
    ASSERT_TRUE(ours) << error;
    ASSERT_EQ(sdl->surfaceSink(), nullptr);
    ASSERT_NE(ours->surfaceSink(), nullptr);
    SDL_SetRenderDrawColor(sdl->renderer(), kBackground.r, kBackground.g, kBackground.b, 255);
    SDL_RenderClear(sdl->renderer());
    ours->surfaceSink()->Clear(kBackground);
  }
  void TearDown() override {
    for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
  }

  // The same image as a texture of each display: {SDL's, ours}.
  std::pair<SDL_Texture*, SDL_Texture*> Textures(SDL_Surface* image, SDL_BlendMode mode,
                                                 SDL_ScaleMode scale = SDL_ScaleModeNearest) {
    SDL_Texture* a = SDL_CreateTextureFromSurface(sdl->renderer(), image);
    SDL_Texture* b = SDL_CreateTextureFromSurface(ours->renderer(), image);
    for (SDL_Texture* t : {a, b}) {
      SDL_SetTextureBlendMode(t, mode);
      SDL_SetTextureScaleMode(t, scale);
    }
    textures.push_back(a);
    textures.push_back(b);
    return {a, b};
  }

  void Draw(const std::vector<SDL_Vertex>& v, const std::vector<int>& indices, SDL_BlendMode blend,
            const std::optional<SDL_Rect>& clip = std::nullopt,
            std::pair<SDL_Texture*, SDL_Texture*> texture = {}) {
    SDL_Renderer* r = sdl->renderer();
    SDL_RenderSetClipRect(r, clip ? &*clip : nullptr);
    SDL_SetRenderDrawBlendMode(r, blend);
    SDL_RenderGeometry(r, texture.first, v.data(), int(v.size()), indices.data(),
                       int(indices.size()));
    SDL_RenderFlush(r);
    ours->surfaceSink()->DrawGeometry(texture.second, v, indices, clip ? &*clip : nullptr, blend);
  }

  // The largest channel difference between the two frames and where it is.
  ::testing::AssertionResult FramesAlike(int tolerance) const {
    int worst = 0, wx = 0, wy = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const int d =
            ChannelDifference(PixelOf(sdl->surface(), x, y), PixelOf(ours->surface(), x, y));
        if (d > worst) worst = d, wx = x, wy = y;
      }
    if (worst <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << wx << ", " << wy << ") is " << std::hex
           << PixelOf(ours->surface(), wx, wy) << ", SDL's " << PixelOf(sdl->surface(), wx, wy)
           << std::dec << ": " << worst << " apart";
  }

  std::unique_ptr<HeadlessDisplay> sdl, ours;
  std::vector<SDL_Texture*> textures;
};

// Corners on whole pixels, with no edge through a pixel's centre: both rasterizers must then
// cover exactly the same pixels.
struct Case {
  const char* name;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  std::optional<SDL_Rect> clip;
  bool textured = false;
  SDL_BlendMode textureBlend = SDL_BLENDMODE_BLEND;
  SDL_ScaleMode scale = SDL_ScaleModeNearest;
};

const SDL_Color kRed{230, 40, 30, 255}, kGreen{20, 200, 60, 255}, kBlue{30, 50, 220, 255};
const SDL_Color kHalfBlue{30, 50, 220, 128}, kClear{30, 50, 220, 0};
const SDL_Color kWhite{255, 255, 255, 255}, kTint{255, 128, 64, 200};

std::vector<Case> Cases() {
  const std::vector<SDL_Vertex> quad{V(6, 6, kWhite, 0, 0), V(38, 6, kWhite, 1, 0),
                                     V(38, 38, kWhite, 1, 1), V(6, 38, kWhite, 0, 1)};
  auto tinted = [&](SDL_Color c) {
    std::vector<SDL_Vertex> v = quad;
    for (SDL_Vertex& p : v) p.color = c;
    return v;
  };
  const std::vector<int> two{0, 1, 2, 0, 2, 3};
  return {
      {"FlatOpaque", {V(3, 2, kRed), V(40, 9, kRed), V(11, 43, kRed)}, {0, 1, 2}},
      {"FlatCopy",
       {V(3, 2, kHalfBlue), V(40, 9, kHalfBlue), V(11, 43, kHalfBlue)},
       {0, 1, 2},
       SDL_BLENDMODE_NONE},
      {"Gradient", {V(3, 2, kRed), V(40, 9, kGreen), V(11, 43, kBlue)}, {0, 1, 2}},
      {"GradientCopy",
       {V(3, 2, kRed), V(40, 9, kHalfBlue), V(11, 43, kClear)},
       {0, 1, 2},
       SDL_BLENDMODE_NONE},
      {"HalfAlpha", {V(3, 2, kHalfBlue), V(40, 9, kHalfBlue), V(11, 43, kHalfBlue)}, {0, 1, 2}},
      {"AlphaFade", {V(3, 2, kBlue), V(40, 9, kHalfBlue), V(11, 43, kClear)}, {0, 1, 2}},
      {"EitherWinding", {V(3, 2, kHalfBlue), V(11, 43, kHalfBlue), V(40, 9, kHalfBlue)}, {0, 1, 2}},
      {"Clipped",
       {V(3, 2, kGreen), V(40, 9, kRed), V(11, 43, kBlue)},
       {0, 1, 2},
       SDL_BLENDMODE_BLEND,
       SDL_Rect{10, 5, 17, 20}},
      {"ClippedAway",
       {V(3, 2, kGreen), V(40, 9, kRed), V(11, 43, kBlue)},
       {0, 1, 2},
       SDL_BLENDMODE_BLEND,
       SDL_Rect{0, 0, 0, 0}},
      {"OffTheEdge", {V(-20, -7, kHalfBlue), V(70, 9, kRed), V(11, 63, kGreen)}, {0, 1, 2}},
      // A band as the painter makes them: one plane of colours, drawn as a single polygon.
      {"FadingBand",
       {V(4, 6, kBlue), V(40, 6, kBlue), V(38, 30, kClear), V(6, 30, kClear)},
       {0, 1, 2, 0, 2, 3}},
      // Colours off one plane: two triangles after all.
      {"BentQuad",
       {V(4, 2, kRed), V(40, 9, kGreen), V(38, 41, kBlue), V(6, 37, kHalfBlue)},
       {0, 1, 2, 0, 2, 3}},
      {"TexturedQuad", quad, two, SDL_BLENDMODE_BLEND, std::nullopt, true},
      {"TexturedTinted", tinted(kTint), two, SDL_BLENDMODE_BLEND, std::nullopt, true},
      // SDL stretches an upright textured rectangle as an image, smoothly when asked.
      {"TexturedSmooth", tinted(kTint), two, SDL_BLENDMODE_BLEND, std::nullopt, true,
       SDL_BLENDMODE_BLEND, SDL_ScaleModeLinear},
      {"TexturedOpaqueMode", tinted(kTint), two, SDL_BLENDMODE_BLEND, std::nullopt, true,
       SDL_BLENDMODE_NONE},
      {"TexturedAddedBySdl", tinted(kTint), two, SDL_BLENDMODE_BLEND, std::nullopt, true,
       SDL_BLENDMODE_ADD},
  };
}

class RasterCaseTest : public RasterTest, public ::testing::WithParamInterface<Case> {};

TEST_P(RasterCaseTest, DrawsWhatSdlsSoftwareRendererDraws) {
  const Case& c = GetParam();
  std::pair<SDL_Texture*, SDL_Texture*> texture;
  if (c.textured) {
    SDL_Surface* image = MakeImage();
    texture = Textures(image, c.textureBlend, c.scale);
    SDL_FreeSurface(image);
  }
  Draw(c.vertices, c.indices, c.blend, c.clip, texture);
  // SDL's blend divides by 256 where we divide by 255, so it may come out a little darker.
  EXPECT_TRUE(FramesAlike(4));
  // Something was drawn, unless nothing should be.
  const bool blank = c.clip && c.clip->w == 0;
  EXPECT_EQ(blank, PixelOf(ours->surface(), 20, 20) == kBackgroundArgb);
}

INSTANTIATE_TEST_SUITE_P(Cases, RasterCaseTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// SDL's software renderer shifts a clipped texture (2.26), so this compares with our own
// unclipped drawing instead.
TEST_F(RasterTest, AClipCutsATexturedQuadWithoutMovingTheTexture) {
  SDL_Surface* image = MakeImage();
  SDL_Texture* texture = Textures(image, SDL_BLENDMODE_BLEND).second;
  SDL_FreeSurface(image);
  std::vector<SDL_Vertex> quad{V(6, 6, kTint, 0, 0), V(38, 6, kTint, 1, 0), V(38, 38, kTint, 1, 1),
                               V(6, 38, kTint, 0, 1)};
  const std::vector<int> two{0, 1, 2, 0, 2, 3};
  const SDL_Rect clip{0, 20, 30, 30};
  SurfaceSink& sink = *ours->surfaceSink();
  sink.DrawGeometry(texture, quad, two, &clip, SDL_BLENDMODE_BLEND);
  std::vector<uint32_t> clipped(size_t(kSize) * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) clipped[size_t(y * kSize + x)] = PixelOf(ours->surface(), x, y);
  sink.Clear(kBackground);
  sink.DrawGeometry(texture, quad, two, nullptr, SDL_BLENDMODE_BLEND);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const bool inside = x < 30 && y >= 20;
      ASSERT_EQ(clipped[size_t(y * kSize + x)],
                inside ? PixelOf(ours->surface(), x, y) : kBackgroundArgb)
          << x << ", " << y;
    }
  EXPECT_EQ(clipped[size_t(20 * kSize + 10)], 0xfff32d27u);  // red texel, tinted, blended
}

// Two triangles over one edge through pixel centres, and a mesh of triangles with corners
// anywhere inside pixels: every covered pixel is blended exactly once.
TEST_F(RasterTest, TrianglesSharingEdgesBlendEachPixelOnce) {
  SurfaceSink& sink = *ours->surfaceSink();
  sink.DrawGeometry(nullptr,
                    std::vector{V(4, 4, kHalfBlue), V(20, 4, kHalfBlue), V(20, 20, kHalfBlue),
                                V(4, 20, kHalfBlue)},
                    std::vector{0, 1, 2, 0, 2, 3}, nullptr, SDL_BLENDMODE_BLEND);
  // A jittered grid from (24, 2) to (46, 46), split into triangles both ways.
  std::vector<SDL_Vertex> mesh;
  std::vector<int> indices;
  constexpr int kCells = 7;
  uint32_t seed = 7;
  auto jitter = [&] {
    seed = seed * 1664525u + 1013904223u;
    return (float(seed >> 8) / float(1u << 24) - 0.5f) * 1.9f;
  };
  for (int j = 0; j <= kCells; ++j)
    for (int i = 0; i <= kCells; ++i) {
      const bool border = i == 0 || j == 0 || i == kCells || j == kCells;
      mesh.push_back(V(24 + 3.1f * float(i) + (border ? 0 : jitter()),
                       2 + 6.2f * float(j) + (border ? 0 : jitter()), kHalfBlue));
    }
  for (int j = 0; j < kCells; ++j)
    for (int i = 0; i < kCells; ++i) {
      const int a = j * (kCells + 1) + i, b = a + 1, c = a + kCells + 1, d = c + 1;
      if ((i + j) % 2) {
        indices.insert(indices.end(), {a, b, d, a, d, c});
      } else {
        indices.insert(indices.end(), {a, b, c, b, d, c});
      }
    }
  sink.DrawGeometry(nullptr, mesh, indices, nullptr, SDL_BLENDMODE_BLEND);

  // The one blend SDL makes of the same colour, drawn on the SDL display as a square.
  Draw({V(0, 0, kHalfBlue), V(2, 0, kHalfBlue), V(2, 2, kHalfBlue), V(0, 2, kHalfBlue)},
       {0, 1, 2, 0, 2, 3}, SDL_BLENDMODE_BLEND);
  const uint32_t once = PixelOf(sdl->surface(), 1, 1);
  const uint32_t background = kBackgroundArgb;
  auto expect = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        ASSERT_LE(ChannelDifference(PixelOf(ours->surface(), x, y), once), 1)
            << "pixel " << x << ", " << y << " is " << std::hex << PixelOf(ours->surface(), x, y)
            << ", background " << background;
  };
  expect(4, 4, 20, 20);
  expect(24, 2, 45, 45);  // the mesh spans 24..45.7 by 2..45.4
  EXPECT_EQ(PixelOf(ours->surface(), 21, 10), background);
  EXPECT_EQ(PixelOf(ours->surface(), 23, 10), background);
}

TEST_F(RasterTest, BrokenTrianglesDrawNothing) {
  const float nan = std::nanf("");
  const std::vector<SDL_Vertex> v{V(2, 2, kRed),   V(40, 2, kRed),   V(2, 40, kRed),
                                  V(nan, 5, kRed), V(3e9f, 5, kRed), V(10, 10, kRed),
                                  V(10, 10, kRed)};
  const std::vector<int> indices{0, 1, 9, -1, 1, 2, 3, 1, 2, 4, 1, 2, 5, 6, 0, 5, 5, 5, 0, 1};
  ours->surfaceSink()->DrawGeometry(nullptr, v, indices, nullptr, SDL_BLENDMODE_BLEND);
  Rasterizer nowhere;  // no target
  nowhere.DrawTriangles(v, std::vector{0, 1, 2}, nullptr, Rasterizer::Mode::Copy);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      ASSERT_EQ(PixelOf(ours->surface(), x, y), PixelOf(sdl->surface(), x, y)) << x << ", " << y;
}

// The painter's quads are drawn whole; one with a broken corner keeps its good triangle.
TEST_F(RasterTest, AQuadWithABrokenCornerStillDrawsItsGoodTriangle) {
  std::vector<uint32_t> alone(size_t(kSize) * kSize, 0), quad = alone;
  const std::vector<SDL_Vertex> v{V(4, 2, kRed), V(40, 9, kGreen), V(38, 41, kBlue),
                                  V(std::nanf(""), 37, kRed)};
  Rasterizer({alone.data(), kSize, kSize, kSize})
      .DrawTriangles(v, std::vector{0, 1, 2}, nullptr, Rasterizer::Mode::Blend);
  Rasterizer({quad.data(), kSize, kSize, kSize})
      .DrawTriangles(v, std::vector{0, 1, 2, 0, 2, 3}, nullptr, Rasterizer::Mode::Blend);
  EXPECT_NE(alone[size_t(20 * kSize + 30)], 0u);
  EXPECT_EQ(alone, quad);
}

// ---- fans, covers and row loops: one batch against its triangles one at a time -------------

// A target of its own, cleared to a colour, for comparing two ways of drawing.
struct Canvas {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kSize) * kSize, 0xff5a7896u);
  Rasterizer raster{{pixels.data(), kSize, kSize, kSize}};

  void Batch(const std::vector<SDL_Vertex>& v, const std::vector<int>& indices) {
    raster.DrawTriangles(v, indices, nullptr, Rasterizer::Mode::Blend);
  }
  // Each triangle in a call of its own: no fans, nothing left out under later polygons.
  void OneByOne(const std::vector<SDL_Vertex>& v, const std::vector<int>& indices) {
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
      raster.DrawTriangles(v, std::vector{indices[i], indices[i + 1], indices[i + 2]}, nullptr,
                           Rasterizer::Mode::Blend);
  }
};

int MostApart(const Canvas& a, const Canvas& b) {
  int most = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i)
    most = std::max(most, ChannelDifference(a.pixels[i], b.pixels[i]));
  return most;
}

// A fan over `corners` from the first one: (0, 1, 2), (0, 2, 3)...
std::vector<int> Fan(int first, int corners) {
  std::vector<int> indices;
  for (int k = 1; k + 1 < corners; ++k)
    indices.insert(indices.end(), {first, first + k, first + k + 1});
  return indices;
}

std::vector<SDL_Vertex> Ring(float cx, float cy, float r, int corners, SDL_Color c, int every = 1) {
  std::vector<SDL_Vertex> v;
  for (int k = 0; k < corners; ++k) {
    const float a = 2 * float(M_PI) * float((k * every) % corners) / float(corners);
    v.push_back(V(cx + r * std::cos(a), cy + r * std::sin(a), c));
  }
  return v;
}

// A convex fan is walked as one polygon; one that is not (a star going round twice, a concave
// outline) as its triangles. Either way the pixels are the triangles'.
TEST(RasterFanTest, AFanCoversExactlyItsTrianglesPixels) {
  const std::vector<std::pair<const char*, std::vector<SDL_Vertex>>> fans{
      {"convex", Ring(23.3f, 24.1f, 19.6f, 13, kHalfBlue)},
      {"star", Ring(24, 24, 20, 5, kHalfBlue, 2)},
      {"concave",
       {V(4, 4, kHalfBlue), V(40, 6, kHalfBlue), V(20, 18, kHalfBlue), V(42, 40, kHalfBlue),
        V(6, 42, kHalfBlue)}},
      {"straight corners",
       {V(4, 4, kHalfBlue), V(24, 4, kHalfBlue), V(44, 4, kHalfBlue), V(44, 44, kHalfBlue),
        V(4, 44, kHalfBlue)}},
      {"repeated corners",
       {V(4, 4, kHalfBlue), V(4, 4, kHalfBlue), V(44, 6, kHalfBlue), V(44, 6, kHalfBlue),
        V(44, 6, kHalfBlue), V(40, 44, kHalfBlue), V(40, 44, kHalfBlue), V(6, 42, kHalfBlue),
        V(6, 42, kHalfBlue)}},
  };
  for (const auto& [name, v] : fans) {
    Canvas fan, triangles;
    fan.Batch(v, Fan(0, int(v.size())));
    triangles.OneByOne(v, Fan(0, int(v.size())));
    EXPECT_EQ(fan.pixels, triangles.pixels) << name;
    EXPECT_NE(fan.pixels[size_t(24 * kSize + 24)], 0xff5a7896u) << name;
  }
}

// Alpha spread over a fan: one plane for the polygon, within a step of each triangle's own.
TEST(RasterFanTest, AFadingFanShadesAsItsTriangles) {
  std::vector<SDL_Vertex> v = Ring(24, 24, 20, 16, kBlue);
  for (SDL_Vertex& p : v)
    p.color.a = Uint8(std::lround(std::clamp(255 * (p.position.x - 2) / 44, 0.0f, 255.0f)));
  Canvas fan, triangles;
  fan.Batch(v, Fan(0, int(v.size())));
  triangles.OneByOne(v, Fan(0, int(v.size())));
  EXPECT_LE(MostApart(fan, triangles), 1);
}

// A soft shadow (a fading band round a translucent middle) under an opaque shape in one batch:
// what the shape covers is left out of the shadow, and the picture is the same.
TEST(RasterFanTest, PixelsUnderALaterOpaqueFillAreLeftOutWithTheSamePicture) {
  const SDL_Color shade{40, 30, 70, 60}, clear{40, 30, 70, 0};
  std::vector<SDL_Vertex> v = Ring(27, 27, 9, 12, shade);  // the shadow's middle
  const std::vector<SDL_Vertex> edge = Ring(27, 27, 17, 12, clear);
  v.insert(v.end(), edge.begin(), edge.end());
  std::vector<int> indices;
  for (int k = 0; k < 12; ++k) {  // the band, quad by quad, then the middle
    const int j = (k + 1) % 12;
    indices.insert(indices.end(), {k, j, 12 + j, k, 12 + j, 12 + k});
  }
  const std::vector<int> middle = Fan(0, 12);
  indices.insert(indices.end(), middle.begin(), middle.end());
  const std::vector<SDL_Vertex> shape = Ring(21.5f, 21, 14, 10, kRed);  // opaque, up and left
  const int first = int(v.size());
  v.insert(v.end(), shape.begin(), shape.end());
  const std::vector<int> fill = Fan(first, int(shape.size()));
  indices.insert(indices.end(), fill.begin(), fill.end());
  // A translucent band over the shape's edge after it: not left out of anything.
  indices.insert(indices.end(), {12, 13, first + 3});

  Canvas batch, triangles;
  batch.Batch(v, indices);
  triangles.OneByOne(v, indices);
  EXPECT_LE(MostApart(batch, triangles), 1) << "planes of whole quads against their halves";
  Canvas quads;  // the same batch cut before the shape: no cover
  quads.Batch(v, std::vector(indices.begin(), indices.begin() + 6 * 12 + 3 * 10));
  quads.Batch(v, std::vector(indices.begin() + 6 * 12 + 3 * 10, indices.end()));
  EXPECT_EQ(batch.pixels, quads.pixels);
  EXPECT_EQ(batch.pixels[size_t(21 * kSize + 21)], Argb(kRed));
}

// Every kind of polygon the rasterizer fills, drawn with the plain row loops and with the widest:
// the same pixels.
TEST(RasterFanTest, ThePlainAndTheWideRowLoopsDrawTheSamePixels) {
  uint32_t seed = 99;
  auto random = [&](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
  };
  auto color = [&](bool opaque) {
    return SDL_Color{Uint8(random(0, 255)), Uint8(random(0, 255)), Uint8(random(0, 255)),
                     Uint8(opaque ? 255 : random(0, 255))};
  };
  std::vector<SDL_Vertex> v;
  std::vector<int> indices;
  for (int k = 0; k < 60; ++k) {
    const int first = int(v.size());
    const SDL_Color c = color(k % 3 == 0);
    const float cx = random(-4, 52), cy = random(-4, 52), r = random(2, 24);
    std::vector<SDL_Vertex> ring = Ring(cx, cy, r, 4 + k % 9, c);
    for (SDL_Vertex& p : ring) {
      if (k % 4 == 1) p.color.a = Uint8(random(0, 255));  // a fade
      if (k % 4 == 2) p.color = color(false);             // shaded
    }
    v.insert(v.end(), ring.begin(), ring.end());
    const std::vector<int> fan = Fan(first, int(ring.size()));
    indices.insert(indices.end(), fan.begin(), fan.end());
  }
  Canvas plain, best;
  plain.raster.SetSpanLoops(SpanLoops::Plain());
  plain.Batch(v, indices);
  best.Batch(v, indices);
  EXPECT_EQ(plain.pixels, best.pixels) << SpanLoops::Best().name;
}

// Smooth sampling clamps to the image: where the texture coordinates run past its edges, the
// pixels are its edge texels exactly, on every side and whatever pixel of a pair they are (the
// image held in storage of its own size, so a read past it shows under the sanitizer).
TEST(RasterSmoothTest, SamplingPastTheImagesEdgesTakesItsEdgeTexels) {
  constexpr int kWide = 3, kHigh = 2;
  const std::vector<uint32_t> texels{0xffff0000u, 0xff00ff00u, 0xff0000ffu,
                                     0xffffff00u, 0xff00ffffu, 0xffff00ffu};
  constexpr float kFrom = 4, kTo = 44, kUvFrom = -1, kUvTo = 2;  // corners, their coordinates
  const std::vector<SDL_Vertex> quad{
      V(kFrom, kFrom, kWhite, kUvFrom, kUvFrom), V(kTo, kFrom, kWhite, kUvTo, kUvFrom),
      V(kTo, kTo, kWhite, kUvTo, kUvTo), V(kFrom, kTo, kWhite, kUvFrom, kUvTo)};
  // Blended (an image not known to be opaque) and copied.
  for (const bool opaque : {false, true}) {
    const ArgbView image{texels.data(), kWide, kHigh, kWide, opaque, 0};
    Canvas canvas;
    canvas.raster.DrawTriangles(quad, std::vector{0, 1, 2, 0, 2, 3}, &image,
                                opaque ? Rasterizer::Mode::Copy : Rasterizer::Mode::Blend,
                                Rasterizer::Filter::Linear);
    // Texel coordinates at a pixel's centre, and the texel a clamp settles on (-1: in between).
    auto texel = [&](int pixel, int size) {
      const float t =
          (kUvFrom + (kUvTo - kUvFrom) * (float(pixel) + 0.5f - kFrom) / (kTo - kFrom)) *
          float(size);
      return t < 0.25f ? 0 : t > float(size) - 0.25f ? size - 1 : -1;
    };
    int checked = 0;
    for (int y = int(kFrom); y < int(kTo); ++y)
      for (int x = int(kFrom); x < int(kTo); ++x) {
        const int tx = texel(x, kWide), ty = texel(y, kHigh);
        if (tx < 0 || ty < 0) continue;
        ++checked;
        ASSERT_EQ(canvas.pixels[size_t(y * kSize + x)], texels[size_t(ty * kWide + tx)])
            << "pixel (" << x << ", " << y << ")" << (opaque ? ", copied" : ", blended");
      }
    EXPECT_GT(checked, 4 * 30);  // each corner's clamped block
  }
}

// SDL may hand a new texture the address of a destroyed one; its own pixels must be drawn.
TEST_F(RasterTest, ANewTextureDrawsItsOwnPixelsAndCopiesOfUnusedOnesAreDropped) {
  SDL_Renderer* r = ours->renderer();
  auto solid = [&](SDL_Color c) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    SDL_FreeSurface(s);
    return t;
  };
  const std::vector<SDL_Vertex> quad{V(0, 0, kWhite, 0, 0), V(8, 0, kWhite, 1, 0),
                                     V(8, 8, kWhite, 1, 1), V(0, 8, kWhite, 0, 1)};
  const std::vector<int> two{0, 1, 2, 0, 2, 3};
  SurfaceSink& sink = *ours->surfaceSink();
  std::vector<SDL_Texture*> seen;
  bool reused = false;
  for (int k = 0; k < 6; ++k) {
    const SDL_Color c = k % 2 ? kRed : kGreen;
    SDL_Texture* t = solid(c);
    reused = reused || std::find(seen.begin(), seen.end(), t) != seen.end();
    seen.push_back(t);
    sink.DrawGeometry(t, quad, two, nullptr, SDL_BLENDMODE_BLEND);
    EXPECT_EQ(PixelOf(ours->surface(), 4, 4), 0xff000000u | c.r << 16 | c.g << 8 | c.b) << k;
    SDL_DestroyTexture(t);
  }
  if (!reused) GTEST_LOG_(INFO) << "no texture address was reused this run";
  const TextureCopies& copies = static_cast<SurfaceSink&>(sink).textures();
  EXPECT_GE(copies.size(), 1u);

  for (uint64_t k = 0; k <= TextureCopies::kKeepFrames; ++k) ours->Present();
  EXPECT_EQ(copies.size(), 0u);
  SDL_Texture* last = solid(kBlue);
  sink.DrawGeometry(last, quad, two, nullptr, SDL_BLENDMODE_BLEND);
  EXPECT_EQ(PixelOf(ours->surface(), 4, 4), 0xff1e32dcu);
  SDL_DestroyTexture(last);
}

// A frame of the engine's own drawing (rotated outlined boxes with drop shadows, a disc, a line
// and text) made by each display: SDL puts corners on whole pixels where we keep fractions, so
// edges may differ by a pixel's coverage, but the picture must be the same.
TEST(RasterSceneTest, AFrameOfShapesShadowsAndTextLooksLikeSdls) {
  class Label : public Overlay {
    void DrawOverlay(RenderSystem& r, Painter&) override {
      r.DrawText("Уровень 12", {12, 20}, 22, Color::FromHex(0x2B2640FF));
    }
  };
  auto draw = [](HeadlessDisplay::Drawing drawing) {
    std::string error;
    auto display = HeadlessDisplay::Create(200, 240, &error, drawing);
    EXPECT_TRUE(display) << error;
    if (!display) return std::vector<uint32_t>();
    auto engine = std::make_unique<Engine>();
    RenderSystem& render = engine->AddSystem<RenderSystem>(*engine, *display);
    GameObject& eye = engine->CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    eye.transform().SetPosition({0, 0, -10});
    eye.AddComponent<Camera>().backgroundColor = Color::FromHex(0xEAF4F4FF);
    for (int i = 0; i < 6; ++i) {
      GameObject& o = engine->CreateObject("box");
      o.transform().SetPosition({-2.0f + 0.8f * float(i), 1.5f - 0.7f * float(i), 0});
      o.transform().SetEulerAngles({0, 0, 17.0f * float(i)});
      auto& shapes = o.AddComponent<ShapeRenderer>().shapes;
      shapes.push_back(
          Shape::Box({1.2f, 0.8f}, 0.15f, Color(0.9f, 0.6f, 0.3f + 0.1f * float(i), 1)).Outline());
    }
    engine->CreateObject("disc").AddComponent<ShapeRenderer>().shapes.push_back(
        Shape::Circle(0.6f, {0.2f, 0.5f, 0.9f, 0.8f}));
    Label label;
    render.AddOverlay(label);
    engine->Step(1.0 / 30);
    render.RemoveOverlay(label);
    SDL_Surface* s = display->surface();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) pixels.push_back(PixelOf(s, x, y));
    engine.reset();  // before the display it draws on
    return pixels;
  };
  const std::vector<uint32_t> theirs = draw(HeadlessDisplay::Drawing::Sdl);
  const std::vector<uint32_t> ours = draw(HeadlessDisplay::Drawing::Rasterizer);
  ASSERT_EQ(theirs.size(), ours.size());
  double total = 0;
  int far = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    const int d = ChannelDifference(ours[i], theirs[i]);
    total += d;
    far += d > 64;
  }
  EXPECT_LT(total / double(ours.size()), 4.0);
  EXPECT_LT(far, int(ours.size() / 40)) << "pixels far apart";
}

}  // namespace
}  // namespace ink::test

// ---- opaque images: copied, and kept when drawn over a large upright rectangle ---------------

namespace ink::test {
namespace {

// A 16 x 16 opaque image of stripes and a gradient, or translucent when `alpha` is below 255.
std::vector<uint32_t> StripedImage(uint32_t alpha = 255) {
  std::vector<uint32_t> texels(16 * 16);
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x)
      texels[y * 16 + x] =
          alpha << 24 | (x * 16) << 16 | ((x + y) % 2 ? 0xc0u : 0x20u) << 8 | y * 16;
  return texels;
}

struct BigCanvas {
  static constexpr int kSide = 128;
  std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kSide) * kSide, 0xff5a7896u);
  Rasterizer raster{{pixels.data(), kSide, kSide, kSide}};

  // The image stretched over (x0, y0)..(x1, y1), bilinear, tinted `tint`.
  void Stretch(const ArgbView& image, float x0, float y0, float x1, float y1,
               SDL_Color tint = {255, 255, 255, 255}) {
    const std::vector v{V(x0, y0, tint, 0, 0), V(x1, y0, tint, 1, 0), V(x1, y1, tint, 1, 1),
                        V(x0, y1, tint, 0, 1)};
    raster.DrawTriangles(v, std::vector{0, 1, 2, 0, 2, 3}, &image, Rasterizer::Mode::Blend,
                         Rasterizer::Filter::Linear);
  }
};

// An opaque image drawn again just so gives the same pixels as its first draw did, whatever was
// under it (it is written over, not blended); a new image (another id) or another tint is drawn
// anew, and a translucent image still blends with what is under it. Every result is the one a
// rasterizer that kept nothing draws.
TEST(RasterKeptImages, DrawnAgainGiveTheSamePixelsAsDrawnAnew) {
  std::vector<uint32_t> texels = StripedImage();
  const ArgbView image{texels.data(), 16, 16, 16, true, 1};
  auto fresh = [&](const ArgbView& view, SDL_Color tint, uint32_t under) {
    BigCanvas c;
    std::fill(c.pixels.begin(), c.pixels.end(), under);
    c.Stretch(view, 4.3f, 2.6f, 121.7f, 119.2f, tint);
    return c.pixels;
  };
  // The pixels the rectangle covers.
  auto inside = [](const std::vector<uint32_t>& pixels) {
    std::vector<uint32_t> out;
    for (int y = 3; y < 119; ++y)
      for (int x = 5; x < 121; ++x) out.push_back(pixels[size_t(y * BigCanvas::kSide + x)]);
    return out;
  };
  const SDL_Color white{255, 255, 255, 255}, tinted{200, 180, 255, 255};
  BigCanvas kept;
  kept.Stretch(image, 4.3f, 2.6f, 121.7f, 119.2f);
  const std::vector<uint32_t> first = kept.pixels;
  EXPECT_EQ(first, fresh(image, white, 0xff5a7896u));
  EXPECT_EQ(inside(first), inside(fresh(image, white, 0xff000000u)));  // none of what was under
  std::fill(kept.pixels.begin(), kept.pixels.end(), 0xff00ff00u);
  kept.Stretch(image, 4.3f, 2.6f, 121.7f, 119.2f);
  EXPECT_EQ(kept.pixels, fresh(image, white, 0xff00ff00u));

  texels[5 * 16 + 7] = 0xffffffffu;
  const ArgbView changed{texels.data(), 16, 16, 16, true, 2};
  kept.Stretch(changed, 4.3f, 2.6f, 121.7f, 119.2f);
  EXPECT_EQ(kept.pixels, fresh(changed, white, 0xff00ff00u));
  EXPECT_NE(kept.pixels, first);
  kept.Stretch(changed, 4.3f, 2.6f, 121.7f, 119.2f, tinted);
  EXPECT_EQ(kept.pixels, fresh(changed, tinted, 0xff00ff00u));

  std::vector<uint32_t> clearTexels = StripedImage(128);
  const ArgbView translucent{clearTexels.data(), 16, 16, 16, false, 3};
  for (int i = 0; i < 2; ++i) {
    std::fill(kept.pixels.begin(), kept.pixels.end(), i ? 0xff102030u : 0xffa0b0c0u);
    kept.Stretch(translucent, 4.3f, 2.6f, 121.7f, 119.2f);
    EXPECT_EQ(kept.pixels, fresh(translucent, white, i ? 0xff102030u : 0xffa0b0c0u)) << i;
  }
}

// A clear put off is left out under a kept image that covers the whole target, and done under
// anything else, or at Finish when nothing is drawn.
TEST(RasterKeptImages, AClearPutOffIsDoneUnlessAnImageCoversTheTarget) {
  std::vector<uint32_t> texels = StripedImage();
  const ArgbView image{texels.data(), 16, 16, 16, true, 1};
  constexpr int kSide = BigCanvas::kSide;
  BigCanvas c;
  c.Stretch(image, -3, -3, kSide + 3, kSide + 3);
  const std::vector<uint32_t> covered = c.pixels;
  c.raster.ClearLater({255, 0, 0, 255});
  c.Stretch(image, -3, -3, kSide + 3, kSide + 3);  // kept: pasted over everything
  c.raster.Finish();
  EXPECT_EQ(c.pixels, covered);

  c.raster.ClearLater({255, 0, 0, 255});
  c.Stretch(image, 10, 10, 90, 90);
  EXPECT_EQ(c.pixels[0], 0xffff0000u);
  EXPECT_EQ(c.pixels[size_t(kSide * kSide - 1)], 0xffff0000u);
  EXPECT_NE(c.pixels[size_t(50 * kSide + 50)], 0xffff0000u);

  c.raster.ClearLater({0, 0, 255, 255});
  EXPECT_EQ(c.pixels[0], 0xffff0000u);  // not yet
  c.raster.Finish();
  EXPECT_TRUE(
      std::all_of(c.pixels.begin(), c.pixels.end(), [](uint32_t p) { return p == 0xff0000ffu; }));
}

}  // namespace
}  // namespace ink::test
