// What the renderers put on screen, read back pixel by pixel from the headless display.

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>

#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/ribbon_renderer.h"
#include "platform/render/shape_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "tests/platform/render/render_fixture.h"

namespace ink::test {
namespace {

namespace fs = std::filesystem;

constexpr Color kRed{0.9f, 0.2f, 0.2f, 1};
constexpr Color kBlue{0.2f, 0.3f, 0.9f, 1};
constexpr Color kGreen{0.2f, 0.8f, 0.3f, 1};

class DrawingTest : public RenderTest {
 protected:
  // Adds an object with one box shape. The object belongs to the engine, so the returned reference
  // holds until the object is destroyed. The default box reaches 1 from its centre on each side,
  // which the sample points in the tests rely on.
  ShapeRenderer& Box(const std::string& name, const Vector3& at, const Color& fill,
                     int sortingOrder = 0, const Vector2& size = {2, 2}) {
    GameObject& o = engine->CreateObject(name);
    o.transform().SetPosition(at);
    auto& r = o.AddComponent<ShapeRenderer>();
    r.shapes.push_back(Shape::Box(size, 0.2f, fill));
    r.sortingOrder = sortingOrder;
    return r;
  }
};

TEST_F(DrawingTest, AShapeFillsItsCentreWithItsColourAndTheOutlineRunsInsideItsEdge) {
  ShapeRenderer& box = Box("box", {0, 0, 0}, kRed);
  box.shapes[0].Outline(kBlue, 0.2f);
  Frame();
  EXPECT_TRUE(ColorNear(PixelAt({0, 0, 0}), kRed));
  // The outline covers x from 0.8 to 1, so this sample is in its middle, away from the smoothed
  // edges.
  EXPECT_TRUE(ColorNear(PixelAt({0.9f, 0, 0}), kBlue)) << "0.1 inside the right edge";
  EXPECT_TRUE(ColorNear(PixelAt({1.2f, 0.5f, 0}), kBackground)) << "outside, above the shadow";
  EXPECT_TRUE(ColorNear(Pixel(2, 2), kBackground));
  EXPECT_TRUE(box.isVisible());
}

TEST_F(DrawingTest, ShapesOfEveryKindDrawTheirFill) {
  GameObject& o = engine->CreateObject("shapes");
  auto& r = o.AddComponent<ShapeRenderer>();
  r.shapes.push_back(Shape::Circle(0.5f, kRed).At({-2, 3}));
  r.shapes.push_back(Shape::Ellipse({1.5f, 0.8f}, kRed).At({1.5f, 3}, 30));
  r.shapes.push_back(Shape::Capsule({0.6f, 1.6f}, kRed).At({-2, 0}));
  // An L: concave, so it needs more than a fan.
  r.shapes.push_back(
      Shape::Polygon({{0, 0}, {1.5f, 0}, {1.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 1.5f}, {0, 1.5f}}, kRed)
          .At({0.5f, -0.5f}));
  r.shapes.push_back(Shape::Line({{-2, -3}, {2, -3}}, 0.3f, kRed));
  r.shapes.push_back(Shape::Arc(1, 0, 180, 0.3f, kRed).At({0, -4.5f}));
  Frame();
  // One point for each shape, and two for the L. The L is moved by (0.5, -0.5), so (0.75, 0.75) is
  // (0.25, 1.25) in its upright and (1.7, -0.3) is (1.2, 0.2) in its foot. The arc has radius 1
  // about (0, -4.5) and its top passes through (0, -3.5).
  const Vector3 inside[] = {{-2, 3, 0},       {1.5f, 3, 0}, {-2, 0.6f, 0}, {0.75f, 0.75f, 0},
                            {1.7f, -0.3f, 0}, {0, -3, 0},   {0, -3.5f, 0}};
  for (const Vector3& p : inside) EXPECT_TRUE(ColorNear(PixelAt(p), kRed)) << p.x << ", " << p.y;
  // The notch of the L stays empty.
  EXPECT_TRUE(ColorNear(PixelAt({1.5f, 0.7f, 0}), kBackground));
}

TEST_F(DrawingTest, FarRenderersDrawFirstThenBySortingOrderThenByCreation) {
  struct Case {
    const char* what;
    float depthA, depthB;
    int orderA, orderB;
    Color onTop;
  };
  // The camera looks along +z from z -10, so a larger depth is farther away.
  const Case cases[] = {
      {"nearer wins over a higher order", 2, 0, 10, 0, kBlue},
      {"nearer wins, the other way round", 0, 2, 0, 10, kRed},
      {"same depth: higher order on top", 0, 0, 5, 1, kRed},
      {"same depth and order: created later on top", 0, 0, 0, 0, kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShapeRenderer& a = Box("a", {0, 0, c.depthA}, kRed, c.orderA);
    ShapeRenderer& b = Box("b", {0.5f, 0, c.depthB}, kBlue, c.orderB);
    Frame();
    // The red box covers x from -1 to 1 and the blue one from -0.5 to 1.5, so x 0.3 lies in both
    // and shows whichever was drawn last.
    EXPECT_TRUE(ColorNear(PixelAt({0.3f, 0, 0}), c.onTop));
    // Both boxes go before the next case, or they would still be drawn under or over its own pair.
    engine->DestroyImmediate(a.gameObject());
    engine->DestroyImmediate(b.gameObject());
  }
}

TEST_F(DrawingTest, ShadowsSwitchOnAndOffAndFollowTheLight) {
  Box("box", {0, 0, 0}, kRed);
  // The box ends at x 1, so a sample at 1.04 catches the narrow strip of shadow that shows beside
  // it.
  const Vector3 belowRight{1.04f, -0.5f, 0};  // in the shadow, just past the right edge
  render->SetShadows(false);
  Frame();
  EXPECT_TRUE(ColorNear(PixelAt(belowRight), kBackground));

  render->SetShadows(true);
  Frame();
  const Color shaded = PixelAt(belowRight);
  // The shadow is faint, so the tolerance is tight here: a wider one could take it for background.
  EXPECT_FALSE(ColorNear(shaded, kBackground, 0.02f));
  EXPECT_LT(shaded.r, kBackground.r);

  // A light pointing left throws the shadow to the left.
  GameObject& sun = engine->CreateObject("sun");
  Light& light = sun.AddComponent<Light>();
  // The light's forward axis points left and into the scene. The scene had no light until now, and
  // the shadow fell to the right all the same.
  sun.transform().SetRotation(LookRotation({-1, 0, 1}));
  Frame();
  EXPECT_TRUE(ColorNear(PixelAt(belowRight), kBackground));
  EXPECT_LT(PixelAt({-1.04f, 0, 0}).r, kBackground.r);

  light.shadows = false;  // a scene whose lights cast none has no drop shadows
  Frame();
  EXPECT_TRUE(ColorNear(PixelAt({-1.04f, 0, 0}), kBackground));
}

TEST_F(DrawingTest, AMaterialInstanceChangesOnlyItsOwnRenderer) {
  // Both renderers hold this one material, so a change made to it by mistake would show up on the
  // left box.
  auto shared = std::make_shared<Material>();
  shared->SetColor("_Color", {1, 1, 1, 1});
  ShapeRenderer& left = Box("left", {-1.5f, 0, 0}, kGreen, 0, {1, 1});
  ShapeRenderer& right = Box("right", {1.5f, 0, 0}, kGreen, 0, {1, 1});
  left.SetSharedMaterial(shared);
  right.SetSharedMaterial(shared);

  Material& own = right.materialInstance();
  // The material's colour multiplies the fill: green (0.2, 0.8, 0.3) times red (1, 0, 0) leaves
  // (0.2, 0, 0).
  own.SetColor("_Color", {1, 0, 0, 1});
  EXPECT_EQ(&right.materialInstance(), &own) << "made once";
  EXPECT_TRUE(right.hasMaterialInstance());
  EXPECT_EQ(shared->color(), Color(1, 1, 1, 1));
  EXPECT_EQ(left.material(), shared.get());
  // The renderer still answers with the shared material while it draws with its own instance.
  EXPECT_EQ(right.sharedMaterial(), shared);

  Frame();
  EXPECT_TRUE(ColorNear(PixelAt({-1.5f, 0, 0}), kGreen));
  EXPECT_TRUE(ColorNear(PixelAt({1.5f, 0, 0}), {kGreen.r, 0, 0, 1}));

  // Setting a shared material drops the instance, even when it is the material the instance was
  // made from.
  right.SetSharedMaterial(shared);  // back to the shared one
  EXPECT_FALSE(right.hasMaterialInstance());
  Frame();
  EXPECT_TRUE(ColorNear(PixelAt({1.5f, 0, 0}), kGreen));
}

TEST_F(DrawingTest, APaintedShapeTakesItsFillFromTheMaterialWhenTheMaterialHasThatColour) {
  ShapeRenderer& painted = Box("painted", {-1.5f, 0, 0}, kGreen, 0, {1, 1});
  ShapeRenderer& plain = Box("plain", {1.5f, 0, 0}, kGreen, 0, {1, 1});
  // Names the material colour that the shape takes in place of its own fill.
  painted.shapes[0].paint = "_Fur";
  plain.shapes[0].paint = "_Stripe";
  Frame();
  EXPECT_TRUE(ColorNear(PixelAt({-1.5f, 0, 0}), kGreen)) << "no material: its own fill";

  auto skin = std::make_shared<Material>();
  skin->SetColor("_Fur", kBlue);
  painted.SetSharedMaterial(skin);
  plain.SetSharedMaterial(skin);
  Frame();
  // The colour replaces the fill and does not tint it: green times blue would be a dark (0.04,
  // 0.24, 0.27).
  EXPECT_TRUE(ColorNear(PixelAt({-1.5f, 0, 0}), kBlue));
  EXPECT_TRUE(ColorNear(PixelAt({1.5f, 0, 0}), kGreen)) << "the material has no _Stripe";
}

TEST_F(DrawingTest, CamerasDrawByDepthAndSkipLayersOutsideTheirMask) {
  ShapeRenderer& box = Box("box", {0, 0, 0}, kRed);
  Camera& overlay = MakeCamera("overlay", {0, 0, -10});
  // A higher depth than the first camera's, so this one draws second, over the first one's
  // picture.
  overlay.depth = 1;
  // Leaves the colours already on screen in place. A solid colour would wipe out the first
  // camera's drawing, as the second half of the test shows.
  overlay.clearFlags = CameraClearFlags::DepthOnly;
  overlay.cullingMask = 1u << 5;  // UI only
  GameObject& badge = engine->CreateObject("badge");
  badge.SetLayer(5);
  badge.transform().SetPosition({0, 3, 0});
  auto& badgeShape = badge.AddComponent<ShapeRenderer>();
  badgeShape.shapes.push_back(Shape::Circle(0.5f, kBlue));
  // The two masks are complements, so neither object is drawn by both cameras.
  camera->cullingMask = ~(1u << 5);
  Frame();
  EXPECT_TRUE(ColorNear(PixelAt({0, 0, 0}), kRed)) << "the first camera's drawing is kept";
  EXPECT_TRUE(ColorNear(PixelAt({0, 3, 0}), kBlue));
  EXPECT_EQ(render->lastFrame().cameras, 2);
  // The box counts once for the first camera and the badge once for the overlay.
  EXPECT_EQ(render->lastFrame().renderersDrawn, 2);

  overlay.clearFlags = CameraClearFlags::SolidColor;
  overlay.backgroundColor = kGreen;
  Frame();
  EXPECT_TRUE(ColorNear(PixelAt({0, 0, 0}), kGreen)) << "cleared by the later camera";
  // Visible means that some camera drew it in the frame, not that its pixels are still there at
  // the end.
  EXPECT_TRUE(box.isVisible()) << "drawn by the first camera all the same";

  // At this distance the view reaches less than 4 to either side, so 50 is far outside it.
  box.transform().SetPosition({50, 0, 0});
  Frame();
  EXPECT_FALSE(box.isVisible()) << "off screen";
}

TEST_F(DrawingTest, ALineBlendsFromItsStartColourToItsEndColour) {
  GameObject& o = engine->CreateObject("line");
  auto& line = o.AddComponent<LineRenderer>();
  line.positions = {{-3, 0, 0}, {3, 0, 0}};
  line.startWidth = line.endWidth = 0.4f;
  line.startColor = {1, 0, 0, 1};
  line.endColor = {0, 0, 1, 1};
  Frame();
  EXPECT_TRUE(ColorNear(PixelAt({-2.95f, 0, 0}), {1, 0, 0, 1}, 0.03f));
  EXPECT_TRUE(ColorNear(PixelAt({0, 0, 0}), {0.5f, 0, 0.5f, 1}, 0.03f));
  // The line reaches 0.2 to each side of its middle.
  EXPECT_TRUE(ColorNear(PixelAt({0, 0.4f, 0}), kBackground));

  LogCapture log;
  // There are two positions, so index 2 is the first one past the end. The call reports that in
  // the log.
  line.SetPosition(2, {0, 0, 0});
  EXPECT_TRUE(log.ContainsPart("LineRenderer.SetPosition on line: index 2 is out of range"));
}

// A halo under the line, a core over its middle; pulsing, the line is full width at its peaks
// (here at x -3, -1, 1, 3) and narrower half way between them.
TEST_F(DrawingTest, AGlowingLineHasAHaloACoreAndPulsesAlongItsLength) {
  auto& line = engine->CreateObject("beam").AddComponent<LineRenderer>();
  line.positions = {{-3, 0, 0}, {3, 0, 0}};
  line.startWidth = line.endWidth = 0.4f;
  line.startColor = line.endColor = {1, 0, 0, 1};
  line.glowColor = {0, 0, 1, 0.5f};
  line.glowWidth = 1;
  line.coreColor = {1, 1, 1, 1};
  line.coreWidth = 0.1f;
  line.pulseLength = 2;
  // Without speed the peaks stay where they are, so the picture does not depend on the time of the
  // frame.
  line.pulseSpeed = 0;
  // Between peaks the line loses half its width and reaches only 0.1 from the middle, so the
  // sample at y 0.15 is in the line at x -1 and outside it at x 0.
  line.pulseDepth = 0.5f;
  Frame();
  // The glow colour's alpha is 0.5, so the halo is half blue and half background.
  const Color halo = Lerp(kBackground, Color(0, 0, 1, 1), 0.5f);
  struct Case {
    Vector3 at;
    Color expected;
    const char* what;
  };
  for (const Case& c :
       {Case{{-1, 0, 0}, {1, 1, 1, 1}, "the core"},
        Case{{-1, 0.15f, 0}, {1, 0, 0, 1}, "the line at a peak"},
        Case{{0, 0.15f, 0}, halo, "past the line where it narrows"},
        Case{{-1, 0.35f, 0}, halo, "the halo"}, Case{{-1, 0.6f, 0}, kBackground, "past the halo"}})
    EXPECT_TRUE(ColorNear(PixelAt(c.at), c.expected, 0.04f)) << c.what;
}

// A 4x4 image in quarters: red, green at the top; blue, white below. (SDL's software renderer
// samples 2x2 textures wrongly, so the quarters are 2x2 texels each.)
class SpriteTest : public DrawingTest {
 protected:
  // The base class goes first because it makes the engine the sprite is added to. The image is
  // written to disk, so the tests also cover loading it.
  void SetUp() override {
    DrawingTest::SetUp();
    dir = fs::temp_directory_path() / ("ink-sprite-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    // Row 0 is the top of the image. Rows are 4 pixels apart with no padding, since 4 pixels of 4
    // bytes already fill whole words.
    auto* px = static_cast<uint32_t*>(s->pixels);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        px[y * 4 + x] =
            y < 2 ? (x < 2 ? 0xFFFF0000 : 0xFF00FF00) : (x < 2 ? 0xFF0000FF : 0xFFFFFFFF);
    IMG_SavePNG(s, (dir / "quad.png").c_str());
    SDL_FreeSurface(s);
    sprite = std::make_shared<Sprite>();
    sprite->imageFile = dir / "quad.png";
    sprite->imageWidth = sprite->imageHeight = 4;
    sprite->rect = {0, 0, 4, 4};
    sprite->pixelsPerUnit = 1;  // 4 x 4 world units
    GameObject& o = engine->CreateObject("sprite");
    renderer = &o.AddComponent<SpriteRenderer>();
    renderer->sprite = sprite;
    // A shadow would darken the background next to the sprite and disturb samples taken there.
    renderer->castShadows = false;
  }
  // The engine is taken down before the image folder is deleted, so nothing is drawn from the
  // folder after it is gone.
  void TearDown() override {
    DrawingTest::TearDown();
    fs::remove_all(dir);
  }

  fs::path dir;
  std::shared_ptr<Sprite> sprite;
  // Owned by its object in the engine, so it is valid only from SetUp to TearDown.
  SpriteRenderer* renderer = nullptr;
};

TEST_F(SpriteTest, TheImageIsDrawnUprightAndFlips) {
  EXPECT_EQ(renderer->size(), Vector2(4, 4));
  Frame();
  // The image spans -2 to 2 at one unit a texel, so 1.5 is the middle of an outer texel, clear of
  // the blending between neighbours.
  EXPECT_TRUE(ColorNear(PixelAt({-1.5f, 1.5f, 0}), {1, 0, 0, 1}, 0.05f)) << "top left";
  EXPECT_TRUE(ColorNear(PixelAt({1.5f, 1.5f, 0}), {0, 1, 0, 1}, 0.05f)) << "top right";
  EXPECT_TRUE(ColorNear(PixelAt({-1.5f, -1.5f, 0}), {0, 0, 1, 1}, 0.05f)) << "bottom left";
  renderer->flipX = true;
  renderer->color = {1, 1, 1, 1};
  Frame();
  EXPECT_TRUE(ColorNear(PixelAt({-1.5f, 1.5f, 0}), {0, 1, 0, 1}, 0.05f));
}

TEST_F(SpriteTest, TheMaterialsMainTextureScaleRepeatsTheImage) {
  TextureSlot& slot = renderer->materialInstance().textures["_MainTex"];
  slot.scale = {2, 1};  // twice across
  Frame();
  // Four columns now, each a world unit wide: red, green, red, green along the top.
  EXPECT_TRUE(ColorNear(PixelAt({-1.5f, 1.5f, 0}), {1, 0, 0, 1}, 0.05f));
  EXPECT_TRUE(ColorNear(PixelAt({-0.5f, 1.5f, 0}), {0, 1, 0, 1}, 0.05f));
  EXPECT_TRUE(ColorNear(PixelAt({0.5f, 1.5f, 0}), {1, 0, 0, 1}, 0.05f));
  EXPECT_TRUE(ColorNear(PixelAt({1.5f, 1.5f, 0}), {0, 1, 0, 1}, 0.05f));

  slot.scale = {1, 1};
  // Offsets are in whole images: 0.5 of 4 texels is 2, one colour column. What leaves on one side
  // comes back on the other, so red ends up on the right.
  slot.offset = {0.5f, 0};  // shifted by one column: green first
  Frame();
  EXPECT_TRUE(ColorNear(PixelAt({-1.5f, 1.5f, 0}), {0, 1, 0, 1}, 0.05f));
  EXPECT_TRUE(ColorNear(PixelAt({1.5f, 1.5f, 0}), {1, 0, 0, 1}, 0.05f));
}

TEST_F(SpriteTest, AMissingImageIsReportedOnceAndDrawsNothing) {
  sprite->imageFile = dir / "missing.png";
  LogCapture log;
  // Three frames and a single log line: the failed load is remembered and not reported with each
  // frame.
  Frame(3);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.ContainsPart("texture " + (dir / "missing.png").string() + ": cannot be read"));
  EXPECT_TRUE(ColorNear(PixelAt({0, 0, 0}), kBackground));
}

TEST_F(SpriteTest, AMaterialTextureIsFoundThroughTheResourcesAndABadPathIsReported) {
  // With this folder as the root, the texture name quad leads to quad.png in it.
  ResourcesOf(*engine).SetRoot(dir);
  GameObject& o = engine->CreateObject("rope");
  auto& line = o.AddComponent<LineRenderer>();
  line.positions = {{-3, -3, 0}, {3, -3, 0}};
  // The line covers y from -3.5 to -2.5, clear of the fixture's sprite, which ends at -2. Samples
  // at -3.3 and -2.7 fall in the lower and the upper half of the image.
  line.startWidth = line.endWidth = 1;
  line.materialInstance().textures["_MainTex"].texture = "quad";
  Frame();
  // Stretched once along the line, the image's top row on the line's left (upper) side.
  EXPECT_TRUE(ColorNear(PixelAt({2, -3.3f, 0}), {1, 1, 1, 1}, 0.05f));
  EXPECT_TRUE(ColorNear(PixelAt({-2, -2.7f, 0}), {1, 0, 0, 1}, 0.05f));

  LogCapture log;
  // This path leads out of the resource root. It is refused with a message, and only once in the
  // two frames.
  line.materialInstance().textures["_MainTex"].texture = "../quad";
  Frame(2);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.ContainsPart("texture ../quad: ")) << log.Texts().front();
}

// A stroke's ribbon of half-transparent white, pieces laid as the draw controller lays them: each
// from the newer point back to the older one, overlapping its neighbours a little.
class RibbonTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    // The inherited sprite would cover the middle of the view, where the strokes are drawn.
    renderer->SetEnabled(false);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* px = static_cast<uint32_t*>(s->pixels);
    // White at alpha 0x80, about one half. Half-transparent pixels make a second layer visible: it
    // lightens the picture once more.
    for (int i = 0; i < 16; ++i) px[i] = 0x80FFFFFF;
    IMG_SavePNG(s, (dir / "chalk.png").c_str());
    SDL_FreeSurface(s);
    chalk = std::make_shared<Sprite>();
    chalk->imageFile = dir / "chalk.png";
    chalk->imageWidth = chalk->imageHeight = 4;
    chalk->rect = {0, 0, 4, 4};
    ribbon = &engine->CreateObject("stroke").AddComponent<RibbonRenderer>();
    ribbon->sprite = chalk;
    ribbon->width = 0.6f;
    ribbon->castShadows = false;
  }
  // Successive points must differ, because a zero step cannot be normalized. A single point adds
  // no piece.
  void Stroke(std::initializer_list<Vector2> points, float overlap = 0.05f) {
    const std::vector<Vector2> p(points);
    for (size_t i = 1; i < p.size(); ++i) {
      // Points back along the stroke, so subtracting it lengthens the newer end and adding it
      // lengthens the older one. From (-3, 0) to (-1.5, 0) with an overlap of 0.05, the piece runs
      // from -1.45 to -3.05.
      const Vector2 along = glm::normalize(p[i - 1] - p[i]) * overlap;
      ribbon->AddPiece(p[i] - along, p[i - 1] + along, {1, 1, 1, 1});
    }
  }
  // The background with half of white over it.
  static Color HalfWhite() {
    // One layer lifts the background's blue from 0.8 to 0.9, and a second would lift it to 0.95.
    // That step is larger than the tolerance of 0.03 used in the tests, so double blending is
    // caught.
    return {(kBackground.r + 1) / 2, (kBackground.g + 1) / 2, (kBackground.b + 1) / 2, 1};
  }

  std::shared_ptr<Sprite> chalk;
  RibbonRenderer* ribbon = nullptr;
};

TEST_F(RibbonTest, PiecesThatFollowOneAnotherShareTheirEdgeWithNoPixelBlendedTwice) {
  // The bends at (-0.5, 0) and (0.5, 0.4) are about 22 degrees each. The default overlap would
  // show as lighter bars at the joints if the pieces were simply laid over one another.
  Stroke({{-3, 0}, {-1.5f, 0}, {-0.5f, 0}, {0.5f, 0.4f}, {2, 0.4f}});
  Frame();
  // Along the middle, across every joint (straight ones and gentle bends): one layer.
  for (const Vector3 at : {Vector3(-2.5f, 0, 0), Vector3(-1.5f, 0, 0), Vector3(-0.5f, 0, 0),
                           Vector3(0.5f, 0.4f, 0), Vector3(1.5f, 0.4f, 0)})
    EXPECT_TRUE(ColorNear(PixelAt(at), HalfWhite(), 0.03f)) << at.x;
}

TEST_F(RibbonTest, TheOuterSideOfABendIsFilledByTheMitre) {
  // Without overlap the pieces just touch at the bend, so nothing but the mitre can cover the
  // wedge outside it. Along the second piece the sample projects to about -0.09, which is before
  // its start.
  Stroke({{-2, 0}, {0, 0}, {1, 1.19f}}, 0);  // a 50 degree turn to the left
  Frame();
  // Past the first piece's end and before the second's start, below the bend.
  EXPECT_TRUE(ColorNear(PixelAt({0.1f, -0.2f, 0}), HalfWhite(), 0.03f));
}

TEST_F(RibbonTest, ASharpBendKeepsItsPiecesApartEachCutSquare) {
  // The stroke turns by about 146 degrees. A mitre there would reach about 1 from the bend for a
  // half width of 0.3, and the first sample lies in the area it would fill.
  Stroke({{-2, 0}, {0, 0}, {-1.5f, 1}}, 0);
  Frame();
  // Past the bend's point the pieces' square ends leave the outside open: no mitre reaching out.
  EXPECT_TRUE(ColorNear(PixelAt({0.35f, -0.1f, 0}), kBackground, 0.03f));
  // The second piece passes more than 0.5 away from this point, beyond its half width of 0.3, so
  // one layer is expected.
  EXPECT_TRUE(ColorNear(PixelAt({-1, 0, 0}), HalfWhite(), 0.03f));
}

}  // namespace
}  // namespace ink::test
