// Still vector drawings drawn from kept images: the same pixels as painting them, in a quad
// instead of their triangles; what moves is painted; images go when unused or over the budget.

#include "platform/render/shape_images.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_display.h"
#include "platform/headless/surface_sink.h"
#include "platform/render/shapes.h"

namespace ink::test {
namespace {

constexpr int kWidth = 180, kHeight = 140;

using Recipe = std::function<void(ShapeDrawing&, const Vector2& at)>;
struct Case {
  std::string name;
  Recipe recipe;
  // Levels a channel may be off: a level of rounding; on a few pixels of a round cap's steep
  // fade, which the frame's rasteriser shades coarser than the image's, more.
  int most = 2;
};

std::vector<Vector2> Around(std::vector<Vector2> points, const Vector2& at) {
  for (Vector2& p : points) p += at;
  return points;
}

// The looks the game's renderers record: outlined panels with soft shadows, translucent layers
// over each other, outlined strokes with round caps, crisp icon shadows.
const std::vector<Case>& Recipes() {
  static const std::vector<Case> recipes = {
      {"outlined panel with a soft shadow",
       [](ShapeDrawing& d, const Vector2& at) {
         std::vector<Vector2> box;
         AppendRoundedRect(box, {90, 50}, 12, ArcSegments(12, 90));
         d.FillSoft(Around(box, at + Vector2(3, -5)), {0.18f, 0.13f, 0.29f, 0.23f}, 9);
         d.FillContour(Around(box, at), {{0.95f, 0.55f, 0.3f, 1}, {0.17f, 0.14f, 0.24f, 1}, 2.5f});
       }},
      {"translucent layers",
       [](ShapeDrawing& d, const Vector2& at) {
         std::vector<Vector2> disc, band;
         AppendEllipse(disc, {40, 30}, ArcSegments(40));
         AppendCapsule(band, {70, 16}, ArcSegments(8, 180));
         d.FillContour(Around(disc, at), {{0.2f, 0.6f, 0.9f, 0.6f}, {0, 0, 0, 0.8f}, 1.5f});
         d.FillContour(Around(band, at + Vector2(0, 8)), {{1, 1, 1, 0.35f}});
       }},
      {"outlined stroke",
       [](ShapeDrawing& d, const Vector2& at) {
         const std::vector<Vector2> line = {at + Vector2(-40, -20), at + Vector2(-5, 15),
                                            at + Vector2(35, -10)};
         d.Stroke(line, {9, 9, {0.1f, 0.1f, 0.1f, 1}, {0.1f, 0.1f, 0.1f, 1}, false, true});
         d.Stroke(line, {5, 5, {0.9f, 0.9f, 0.2f, 1}, {0.9f, 0.3f, 0.2f, 1}, false, true});
       },
       12},
  };
  return recipes;
}

class ShapeImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    display = HeadlessDisplay::Create(kWidth, kHeight, &error);
    ASSERT_TRUE(display) << error;
  }

  // One frame over a striped background (so blending shows), the recipe at `at`; its pixels.
  std::vector<uint32_t> Frame(ShapeImages& images, const Recipe& recipe, const Vector2& at) {
    painter.Begin(display->geometrySink(), display->size());
    painter.ResetStats();
    painter.Clear({0.9f, 0.9f, 0.8f, 1});
    for (int x = 0; x < kWidth; x += 20)
      painter.FillContour(std::vector<Vector2>{{float(x), 0},
                                               {float(x + 10), 0},
                                               {float(x + 10), float(kHeight)},
                                               {float(x), float(kHeight)}},
                          {{0.3f, 0.5f, 0.4f, 1}});
    ShapeDrawing& drawing = images.Start();
    recipe(drawing, at);
    images.Draw(painter, drawing);
    painter.End();
    display->surfaceSink()->EndFrame();
    SDL_Surface* s = display->surface();
    std::vector<uint32_t> out;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        out.push_back(static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x]);
    return out;
  }

  std::unique_ptr<HeadlessDisplay> display;
  Painter painter;
};

// The largest difference of a colour channel between two frames, and how many pixels differ.
std::pair<int, int> Difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int most = 0, pixels = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    int here = 0;
    for (int shift = 0; shift < 32; shift += 8)
      here = std::max(here, std::abs(int((a[i] >> shift) & 0xff) - int((b[i] >> shift) & 0xff)));
    most = std::max(most, here);
    pixels += here > 0;
  }
  return {most, pixels};
}

TEST_F(ShapeImagesTest, AStillDrawingIsDrawnFromItsImageWithTheSamePixels) {
  for (const auto& [name, recipe, most] : Recipes()) {
    SCOPED_TRACE(name);
    ShapeImages images(display->nativeRenderer());
    const Vector2 at(88.37f, 66.61f);  // off the pixel grid
    const std::vector<uint32_t> painted = Frame(images, recipe, at);
    const int paintedTriangles = painter.stats().triangles;
    EXPECT_EQ(images.size(), 0u);  // first met: painted as it is

    const std::vector<uint32_t> fromImage = Frame(images, recipe, at);
    EXPECT_EQ(images.stats().made, 1);
    EXPECT_EQ(images.size(), 1u);
    EXPECT_LT(painter.stats().triangles, paintedTriangles);
    const auto [off, pixels] = Difference(painted, fromImage);
    EXPECT_LE(off, most) << pixels << " pixels differ";

    // Kept: the next frame draws the same image again.
    EXPECT_EQ(Difference(fromImage, Frame(images, recipe, at)).first, 0);
    EXPECT_EQ(images.stats().made, 1);
    EXPECT_EQ(images.stats().drawn, 2);

    // Moved by whole pixels: the same image, at its new place.
    const Vector2 moved = at + Vector2(-30, 20);
    const std::vector<uint32_t> shifted = Frame(images, recipe, moved);
    EXPECT_EQ(images.stats().made, 1);
    ShapeImages fresh(display->nativeRenderer());
    EXPECT_LE(Difference(shifted, Frame(fresh, recipe, moved)).first, most);
  }
}

TEST_F(ShapeImagesTest, WhatMovesIsPaintedAndUnusedImagesGo) {
  const Recipe& recipe = Recipes()[0].recipe;
  ShapeImages images(display->nativeRenderer());
  for (int frame = 0; frame < 5; ++frame) Frame(images, recipe, {60 + 0.3f * float(frame), 60});
  EXPECT_EQ(images.stats().made, 0);
  EXPECT_EQ(images.stats().direct, 5);

  Frame(images, recipe, {60, 60});
  Frame(images, recipe, {60, 60});
  ASSERT_EQ(images.size(), 1u);
  // Another drawing for a while: the first image is dropped once it has gone unused long enough.
  const Recipe& other = Recipes()[2].recipe;
  for (uint64_t frame = 0; frame <= ShapeImages::kKeepFrames + 1; ++frame)
    Frame(images, other, {90, 70});
  EXPECT_EQ(images.size(), 1u);  // the other drawing's
  EXPECT_EQ(images.stats().made, 2);
}

TEST_F(ShapeImagesTest, TheImagesStayWithinTheirBudget) {
  // Room for about two of the panel's images: a third still drawing goes in place of the oldest.
  const int64_t budget = 2 * 110 * 80 * 4;
  ShapeImages images(display->nativeRenderer(), budget);
  const Recipe& recipe = Recipes()[0].recipe;
  for (int k = 0; k < 4; ++k) {
    const Vector2 at(60 + 0.25f * float(k), 60);
    Frame(images, recipe, at);
    Frame(images, recipe, at);
    EXPECT_LE(images.bytes(), budget);
  }
  EXPECT_EQ(images.stats().made, 4);
  EXPECT_LE(images.size(), 2u);

  // Three still drawings in every frame, their order turning from frame to frame, and room for two:
  // once two are kept the third is painted, and no image is made or dropped.
  ShapeImages crowded(display->nativeRenderer(), budget);
  for (int frame = 0; frame < 8; ++frame) {
    painter.Begin(display->geometrySink(), display->size());
    painter.Clear({0.9f, 0.9f, 0.8f, 1});
    for (int i = 0; i < 3; ++i) {
      const int k = (i + frame) % 3;
      ShapeDrawing& drawing = crowded.Start();
      recipe(drawing, {60 + 0.25f * float(k), 60});
      crowded.Draw(painter, drawing);
    }
    painter.End();
    display->surfaceSink()->EndFrame();
  }
  EXPECT_EQ(crowded.stats().made, 2);
  EXPECT_EQ(crowded.size(), 2u);

  // Without a renderer nothing is kept and everything is painted.
  ShapeImages none(nullptr);
  Frame(none, recipe, {60, 60});
  Frame(none, recipe, {60, 60});
  EXPECT_EQ(none.size(), 0u);
  EXPECT_EQ(none.stats().direct, 2);
}

}  // namespace
}  // namespace ink::test
