// Drawing: fill amounts cut what is drawn, images draw whole, sliced and filled, every built-in
// shape reaches the screen, shadows follow the render system's switch, and labels lay out and
// draw Cyrillic and Latin text.

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <unistd.h>

#include <filesystem>

#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/resources.h"
#include "platform/ui/font_metrics.h"
#include "tests/platform/ui/ui_fixture.h"

namespace ink::test {
namespace {

// Draws widgets with the fixture and judges them by the pixels that reach the screen, except for
// the label layout test, which calls Relayout directly and reads back lines and sizes. The drawing
// tests share a pattern: change a field, run Frame(), then sample, because a change shows only
// once it has been drawn. Widget sizes are in virtual units, two to a screen pixel, and a widget
// at offset zero is centred on pixel (180, 320), with y growing upward.
constexpr Color kRed{1, 0, 0, 1};

class DrawTest : public UITest {
 protected:
  // Pixels of a row that are not the background.
  int Inked(int y, int x0 = 0, int x1 = kWidth) const {
    // Counts whatever differs from the background by more than the tolerance, so shadows and
    // outlines count as ink too. x1 is exclusive.
    int n = 0;
    for (int x = x0; x < x1; ++x) n += !Near(Pixel(x, y), kBackground, 0.05f);
    return n;
  }
  int InkedIn(const ScreenRect& r) const {
    int n = 0;
    // Edges are truncated to whole pixels and the far ones are excluded, so a 50 x 50 rect at
    // whole coordinates visits 2500 pixels.
    for (int y = int(r.y); y < int(r.y + r.height); ++y)
      n += Inked(y, int(r.x), int(r.x + r.width));
    return n;
  }
};

TEST_F(DrawTest, AFilledBarDrawsItsFillAmountFromItsOrigin) {
  UISprite& bar = Flat("Bar", nullptr, {400, 60}, {0, 0}, kRed);  // 200 x 30 on screen
  bar.spriteType = UISpriteType::Filled;
  struct Case {
    float amount;
    UIFillOrigin origin;
    int width;
    int firstX;  // leftmost inked pixel
  };
  // The bar spans x 80 to 280. Filled to 0.3 from the right it keeps 0.3 * 200 = 60 pixels, so its
  // first red one is at 280 - 60 = 220. An empty bar has none, hence -1.
  const Case cases[] = {{1, UIFillOrigin::Left, 200, 80},
                        {0.5f, UIFillOrigin::Left, 100, 80},
                        {0.25f, UIFillOrigin::Left, 50, 80},
                        {0, UIFillOrigin::Left, 0, -1},
                        {0.3f, UIFillOrigin::Right, 60, 220}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.amount));
    bar.SetFillAmount(c.amount);
    bar.fillOrigin = c.origin;
    Frame();
    EXPECT_NEAR(Inked(320), c.width, 2);
    int first = -1;
    for (int x = 0; x < kWidth && first < 0; ++x)
      if (Near(Pixel(x, 320), kRed)) first = x;
    EXPECT_NEAR(first, c.firstX, 1);
  }
  bar.SetFillAmount(2);
  EXPECT_EQ(bar.fillAmount(), 1) << "kept to 0..1";
}

TEST_F(DrawTest, ARadialFillSweepsClockwiseFromItsOrigin) {
  UISprite& dial = Flat("Dial", nullptr, {200, 200}, {0, 0}, kRed);  // 100 x 100 on screen
  dial.shape = "circle";
  dial.spriteType = UISpriteType::Filled;
  dial.fillDirection = UIFillDirection::Radial360;
  dial.fillOrigin = UIFillOrigin::Top;
  const Vector2 c(180, 320);
  // One sample on the diagonal of each quarter. Clockwise from the top they lie at 45, 135, 225
  // and 315 degrees, well away from the quarter boundaries.
  const Vector2 topRight = c + Vector2(20, 20), bottomRight = c + Vector2(20, -20);
  const Vector2 bottomLeft = c + Vector2(-20, -20), topLeft = c + Vector2(-20, 20);
  dial.SetFillAmount(0.25f);
  Frame();
  EXPECT_TRUE(Near(Pixel(topRight), kRed));
  EXPECT_TRUE(Near(Pixel(bottomRight), kBackground));
  EXPECT_TRUE(Near(Pixel(topLeft), kBackground));
  // 0.7 of a turn is 252 degrees: past the bottom left sample at 225, short of the top left one at
  // 315.
  dial.SetFillAmount(0.7f);
  Frame();
  EXPECT_TRUE(Near(Pixel(bottomRight), kRed));
  EXPECT_TRUE(Near(Pixel(bottomLeft), kRed));
  EXPECT_TRUE(Near(Pixel(topLeft), kBackground));
  // The same 252 degrees now run the other way, so the top left is reached first and the top right
  // is the quarter left out.
  dial.clockwise = false;
  Frame();
  EXPECT_TRUE(Near(Pixel(topLeft), kRed));
  EXPECT_TRUE(Near(Pixel(topRight), kBackground));
}

TEST_F(DrawTest, ImageSpritesDrawWholeSlicedAndFilled) {
  // A 20 x 20 image: a 4-pixel green border round a blue middle.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("inkpaw-ui-draw-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "Ui");
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 20, 20, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(s);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 255, 0, 255));
  SDL_Rect middle{4, 4, 12, 12};
  SDL_FillRect(s, &middle, SDL_MapRGBA(s->format, 0, 0, 255, 255));
  ASSERT_EQ(IMG_SavePNG(s, (dir / "Ui" / "Frame.png").string().c_str()), 0);
  SDL_FreeSurface(s);
  // Must come before the Load below, which finds "Ui/Frame" as Ui/Frame.png under this folder.
  EngineData::Of(*engine).SetResources(std::make_unique<Resources>(dir));

  UISprite& image = Make<UISprite>("Image", nullptr, {200, 200});  // 100 x 100 on screen
  image.sprite = ResourcesOf(*engine).Load<Sprite>("Ui/Frame");
  ASSERT_TRUE(image.sprite);
  const Color green{0, 1, 0, 1}, blue{0, 0, 1, 1};
  Frame();
  // Stretched: the border is a fifth of the width.
  EXPECT_TRUE(Near(Pixel(180 - 45, 320), green));
  EXPECT_TRUE(Near(Pixel(180 - 10, 320), blue));

  image.spriteType = UISpriteType::Sliced;
  image.border = {4, 4, 4, 4};
  Frame();
  // Sliced: the border stays 4 virtual (2 screen) pixels.
  EXPECT_TRUE(Near(Pixel(180 - 50, 320), green));
  EXPECT_TRUE(Near(Pixel(180 - 40, 320), blue));

  image.spriteType = UISpriteType::Filled;
  image.fillDirection = UIFillDirection::Vertical;
  image.SetFillAmount(0.5f);
  Frame();
  // A vertical fill of one half keeps the lower half here: y 310 is drawn and 340 is not.
  EXPECT_TRUE(Near(Pixel(180, 320 - 10), blue));
  EXPECT_TRUE(Near(Pixel(180, 320 + 20), kBackground));

  image.fillDirection = UIFillDirection::Radial360;
  image.fillOrigin = UIFillOrigin::Top;
  image.SetFillAmount(0.25f);
  Frame();
  EXPECT_TRUE(Near(Pixel(180 + 20, 320 + 20), blue));
  EXPECT_TRUE(Near(Pixel(180 - 20, 320 + 20), kBackground));

  // In a clipping panel that keeps only the left half, a radial fill stays cut too.
  auto& clip = Make<Panel>("Clip", nullptr, {200, 400}, {-100, 0});
  clip.clipping = true;
  // The panel covers x 80 to 180. The image must stay centred on 180 after the move, so that the
  // panel's right edge cuts it in half.
  image.gameObject().SetParent(&clip.gameObject(), true);
  image.SetFillAmount(0.9f);
  Frame();
  // 0.9 of a turn is 324 degrees, just past this sample at 315. The next sample, at 135, lies
  // within the fill too, so only the panel's clipping can leave it as background.
  EXPECT_TRUE(Near(Pixel(180 - 20, 320 + 20), blue));
  EXPECT_TRUE(Near(Pixel(180 + 20, 320 - 20), kBackground));
  std::filesystem::remove_all(dir);
}

TEST_F(DrawTest, EveryBuiltInShapeDrawsAndAnUnknownOneIsReportedOnce) {
  for (std::string_view name : BuiltInShapeNames()) {
    SCOPED_TRACE(std::string(name));
    UISprite& s = Make<UISprite>(std::string(name), nullptr, {160, 160});
    s.shape = std::string(name);
    s.color = ui_colors::kGold;
    Frame();
    EXPECT_GT(InkedIn(s.screenRect()), 800);  // of 6400 pixels
    // Removed at once, so the next shape's count cannot include this one's ink.
    engine->DestroyImmediate(s.gameObject());
  }
  LogCapture log;
  UISprite& odd = Make<UISprite>("Odd", nullptr, {100, 100});
  odd.shape = "hexagon";
  // Several frames, so that a message repeated on every draw would raise the count above one.
  Frame(3);
  EXPECT_EQ(log.Count("UISprite on \"UI Root/Odd\": no built-in shape \"hexagon\" (drawn as "
                      "\"rounded\")"),
            1);
  EXPECT_GT(InkedIn(odd.screenRect()), 2000);
}

TEST_F(DrawTest, ShapesCastASoftShadowWhileShadowsAreOn) {
  UISprite& box = Make<UISprite>("Box", nullptr, {200, 200});
  // Without an outline, the darker pixel below the box can come only from its shadow.
  box.outlineWidth = 0;
  const Vector2 below(180, 320 - 50 - 2);  // just under the box's bottom edge
  Frame();
  const Color shadowed = Pixel(below);
  // Compares the sum of the channels, since a soft shadow has no exact colour to expect; it only
  // has to be darker by 0.05 in total.
  EXPECT_LT(shadowed.r + shadowed.g + shadowed.b,
            kBackground.r + kBackground.g + kBackground.b - 0.05f);
  render->SetShadows(false);
  Frame();
  EXPECT_TRUE(Near(Pixel(below), kBackground));
  // The outline is drawn inside the edge, in ink.
  box.outlineWidth = 6;
  Frame();
  // The outline is 6 virtual units, 3 pixels, wide. The top edge is at y 370, so 368 lies within
  // it.
  EXPECT_TRUE(Near(Pixel(180, 320 + 48), ui_colors::kInk, 0.03f));
}

TEST_F(DrawTest, LabelsLayOutByOverflow) {
  FontMetrics& fonts = ui->fonts();
  const std::string longText = "Съешь же ещё этих мягких французских булок, да выпей чаю";
  Label& label = Make<Label>("Text", nullptr, {300, 100});
  label.text = longText;
  label.fontSize = 40;

  label.overflow = UIOverflow::ShrinkContent;
  label.Relayout(fonts);
  EXPECT_LT(label.drawnFontSize(), 40);
  EXPECT_GT(label.lines().size(), 1u) << "wrapped before it shrank";
  // Half a unit of slack allows for rounding in the shrunken font size.
  EXPECT_LE(label.textSize().x, 300.5f);
  EXPECT_LE(label.textSize().y, 100.5f);

  label.overflow = UIOverflow::ResizeHeight;
  label.Relayout(fonts);
  EXPECT_EQ(label.drawnFontSize(), 40);
  EXPECT_EQ(label.width, 300);
  EXPECT_GT(label.height, 100);
  for (const std::string& line : label.lines()) EXPECT_LE(fonts.LineWidth(line, 40), 300) << line;

  label.overflow = UIOverflow::ClampContent;
  // ResizeHeight has just changed the label's height, so the box is set back before clamping to
  // it.
  label.SetSize(300, 100);
  label.Relayout(fonts);
  // Only whole lines count: with a line height of 48, for example, 100 / 48 gives 2.
  EXPECT_EQ(label.lines().size(), size_t(100 / fonts.LineHeight(40)));

  label.overflow = UIOverflow::ResizeFreely;
  label.SetText("Play\nИграть!");
  label.Relayout(fonts);
  EXPECT_EQ(label.lines(), (std::vector<std::string>{"Play", "Играть!"}));
  // The width follows the widest line and the height counts both, the line break in the text being
  // the only split.
  EXPECT_FLOAT_EQ(label.width, fonts.LineWidth("Играть!", 40));
  EXPECT_FLOAT_EQ(label.height, 2 * fonts.LineHeight(40));

  label.overflow = UIOverflow::ResizeHeight;
  label.maxLines = 1;
  // The height of 10 is no limit under ResizeHeight, so the single line left comes from maxLines.
  label.SetSize(200, 10);
  label.SetText("Wordwithoutanyspacesatallinit");
  label.Relayout(fonts);
  ASSERT_EQ(label.lines().size(), 1u) << "a long word breaks, and maxLines cuts";
  EXPECT_LE(fonts.LineWidth(label.lines()[0], 40), 200);
}

TEST_F(DrawTest, CyrillicAndLatinLabelsRenderGlyphsInTheirBox) {
  Label& label = Make<Label>("Text", nullptr, {600, 100});
  label.fontSize = 48;
  label.color = {1, 1, 1, 1};
  label.overflow = UIOverflow::ClampContent;
  for (const char* text : {"Монетки и котики", "Coins and kittens"}) {
    SCOPED_TRACE(text);
    label.SetText(text);
    Frame();
    EXPECT_GT(InkedIn(label.screenRect()), 600);
    // The label covers about y 295 to 345, so rows 0 to 199 lie far below it.
    EXPECT_EQ(InkedIn({0, 0, float(kWidth), 200}), 0) << "nothing drawn outside the box";
  }
  // An outline effect adds ink round the same glyphs.
  const int plain = InkedIn(label.screenRect());
  label.effect = UITextEffect::Outline;
  Frame();
  EXPECT_GT(InkedIn(label.screenRect()), plain * 1.3);
}

}  // namespace
}  // namespace ink::test
