// Text: Cyrillic and Latin glyphs reach the screen, anchors place the box, and the cache keeps
// labels drawn every frame from being rasterised again.

#include <gtest/gtest.h>

#include <functional>

#include "platform/core/log.h"
#include "platform/render/text.h"
#include "tests/platform/render/render_fixture.h"

namespace ink::test {
namespace {

// Draws whatever the test hands it, after the cameras.
class LambdaOverlay : public Overlay {
 public:
  std::function<void(RenderSystem&)> draw;
  void DrawOverlay(RenderSystem& render, Painter&) override {
    if (draw) draw(render);
  }
};

struct Box {
  int left = 1 << 30, bottom = 1 << 30, right = -1, top = -1;
  int count = 0;
};

class TextTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    render->AddOverlay(overlay);
  }
  void TearDown() override {
    render->RemoveOverlay(overlay);
    RenderTest::TearDown();
  }
  // The pixels that differ from the background.
  Box Inked() const {
    Box b;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (!ColorNear(Pixel(x, y), kBackground, 0.1f)) {
          b.left = std::min(b.left, x), b.right = std::max(b.right, x);
          b.bottom = std::min(b.bottom, y), b.top = std::max(b.top, y);
          ++b.count;
        }
    return b;
  }

  LambdaOverlay overlay;
};

TEST_F(TextTest, CyrillicAndLatinTextRenderGlyphs) {
  for (const char* text : {"Привет, мир", "Hello, world"}) {
    SCOPED_TRACE(text);
    overlay.draw = [&](RenderSystem& r) {
      r.DrawText(text, {100, 150}, 24, {0.1f, 0.1f, 0.2f, 1}, TextAnchor::Center);
    };
    Frame();
    const Box inked = Inked();
    EXPECT_GT(inked.count, 150);
    EXPECT_GT(inked.right - inked.left, 80) << "a word's width, not one box";
  }
  // Missing glyphs would come out as the same empty boxes for any Cyrillic word.
  EXPECT_NE(render->text().Measure("мир", 24), render->text().Measure("жжж", 24));
}

TEST_F(TextTest, TheAnchorPointOfTheBoxSitsAtThePosition) {
  const Vector2 size = render->text().Measure("Hello", 30);
  struct Case {
    TextAnchor anchor;
    Vector2 boxCentre;
  };
  const Vector2 at{100, 150};
  const Case cases[] = {
      {TextAnchor::Center, at},
      {TextAnchor::BottomLeft, at + size * 0.5f},
      {TextAnchor::TopRight, at - size * 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.anchor));
    overlay.draw = [&](RenderSystem& r) { r.DrawText("Hello", at, 30, {0, 0, 0, 1}, c.anchor); };
    Frame();
    const Box inked = Inked();
    // The glyphs sit inside the line box: within a fifth of it from its centre.
    EXPECT_NEAR((inked.left + inked.right) / 2.0f, c.boxCentre.x, size.x * 0.2f);
    EXPECT_NEAR((inked.bottom + inked.top) / 2.0f, c.boxCentre.y, size.y * 0.2f);
  }
}

TEST_F(TextTest, ALabelDrawnEveryFrameIsRasterisedOnceInAnyColour) {
  int frame = 0;
  overlay.draw = [&](RenderSystem& r) {
    const Color c = frame++ % 2 ? Color(1, 0, 0, 1) : Color(0, 0, 1, 1);
    r.DrawText("Уровень 3", {10, 10}, 20, c);
  };
  Frame(5);
  EXPECT_EQ(render->text().stats().rasterised, 1);
  EXPECT_EQ(render->text().stats().reused, 4);
}

TEST_F(TextTest, TheCacheForgetsTheLeastRecentlyUsedText) {
  TextDrawer text(display->nativeRenderer(), std::string(TextDrawer::kDefaultFont), 2);
  text.Measure("one", 20);
  text.Measure("two", 20);
  text.Measure("one", 20);    // "two" is now the oldest
  text.Measure("three", 20);  // and goes
  EXPECT_EQ(text.cachedTexts(), 2u);
  EXPECT_EQ(text.stats().rasterised, 3);
  text.Measure("one", 20);
  EXPECT_EQ(text.stats().rasterised, 3);
  text.Measure("two", 20);
  EXPECT_EQ(text.stats().rasterised, 4);
  text.Measure("two", 21);  // another size is another text
  EXPECT_EQ(text.stats().rasterised, 5);
}

// Many texts through a small cache: each is found again while it is among the most recent, and
// rasterised again once it has gone (the index keeps finding texts as others leave it).
TEST_F(TextTest, ACacheOfChangingTextsKeepsTheMostRecentOnes) {
  constexpr int kCapacity = 5;
  TextDrawer text(display->nativeRenderer(), std::string(TextDrawer::kDefaultFont), kCapacity);
  for (int i = 0; i < 200; ++i) {
    text.Measure(std::to_string(i * 7919 % 97), 20);  // a text gone from the cache 97 texts ago
    const int expected = i + 1;
    EXPECT_EQ(text.stats().rasterised, expected) << i;
    // The last few are still cached, in any order of asking.
    for (int back = std::min(i, kCapacity - 1); back >= 0; --back)
      text.Measure(std::to_string((i - back) * 7919 % 97), 20);
    EXPECT_EQ(text.stats().rasterised, expected) << i;
  }
  EXPECT_EQ(text.cachedTexts(), size_t(kCapacity));
}

TEST_F(TextTest, AMissingFontIsReportedOnceAndTextIsInvisible) {
  LogCapture log;
  TextDrawer text(display->nativeRenderer(), "/nonexistent/Font.ttf");
  EXPECT_EQ(text.Measure("abc", 20), Vector2(0, 0));
  EXPECT_EQ(text.Measure("abc", 30), Vector2(0, 0));
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.ContainsPart("font /nonexistent/Font.ttf: "));
}

}  // namespace
}  // namespace ink::test
