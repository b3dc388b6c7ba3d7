// Layout: the root's fit to the screen, widget rectangles, anchors that follow a resized parent,
// alpha down the tree, drawing order by depth and panel, and Grid / Table placement, kept as
// children come and go.

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/data/template.h"
#include "tests/platform/ui/ui_fixture.h"

namespace ink::test {
namespace {

// Builds small widget trees under the fixture's root and compares the computed rectangles, alpha,
// draw order and cell positions with values worked out by hand. Results are read only after
// something has triggered layout: ui->Layout() for geometry and order alone, Frame() where pixels
// or automatic rearrangement matter, or a container's own Reposition(). UI space has its origin at
// the screen centre with y up. Unless a test sets another size, the screen is 360 x 640 showing
// 720 x 1280 units, so one screen pixel covers two units.
class LayoutTest : public UITest {};

void ExpectRect(const ScreenRect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 0.01f);
  EXPECT_NEAR(r.y, y, 0.01f);
  EXPECT_NEAR(r.width, w, 0.01f);
  EXPECT_NEAR(r.height, h, 0.01f);
}

// Fit takes the smaller of width / 720 and height / 1280, so the whole 720 x 1280 design stays
// visible and the other axis gains room. For 1080 x 2400 the ratios are 1.5 and 1.875; 1.5 wins
// and the height becomes 2400 / 1.5 = 1600. FixedHeight takes 1.875 on the same screen and leaves
// a width of only 576.
TEST_F(LayoutTest, TheRootFitsThePortraitScreenByItsScalingMode) {
  struct Case {
    PixelSize screen;
    UIScaling scaling;
    float scale, width, height;
  };
  const Case cases[] = {
      {{360, 640}, UIScaling::Fit, 0.5f, 720, 1280},
      {{1080, 2400}, UIScaling::Fit, 1.5f, 720, 1600},  // a tall phone: the height grows
      {{800, 640}, UIScaling::Fit, 0.5f, 1600, 1280},   // a wide window: the width grows
      {{1080, 2400}, UIScaling::FixedHeight, 2400.0f / 1280, 1080 / (2400.0f / 1280), 1280},
      {{1080, 2400}, UIScaling::FixedWidth, 1.5f, 720, 1600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height));
    // The same root serves each case, so both scaling and screen size are set again before the
    // layout that reads them.
    root->scaling = c.scaling;
    ui->SetScreenSize(c.screen);
    ui->Layout();
    EXPECT_NEAR(root->pixelScale(), c.scale, 1e-4f);
    EXPECT_NEAR(root->width, c.width, 0.01f);
    EXPECT_NEAR(root->height, c.height, 0.01f);
    // Whatever the scale, the UI origin lands in the middle of the screen.
    EXPECT_EQ(root->ToScreen({0, 0}), Vector2(c.screen.width / 2.0f, c.screen.height / 2.0f));
  }
}

TEST_F(LayoutTest, AWidgetsRectangleFollowsPivotPositionAndParentScale) {
  Widget& panel = Make("Panel", nullptr, {400, 300}, {100, -200});
  panel.transform().SetLocalScale({2, 2, 1});
  Widget& box = Make("Box", &panel.gameObject(), {40, 20}, {10, 0});
  box.pivot = {0, 1};  // top left at the origin
  ui->Layout();
  // UI space: the box's top left is 100 + 2 * 10 across, -200 up; it is 80 x 40 there.
  const auto world = box.worldCorners();
  // Corners run counter-clockwise from the bottom left: 0 bottom left, 1 bottom right, 2 top
  // right, 3 top left.
  EXPECT_EQ(world[3], Vector2(120, -200));
  EXPECT_EQ(world[1], Vector2(200, -240));
  // On screen at half scale around the centre (180, 320).
  ExpectRect(box.screenRect(), 240, 200, 40, 20);
  // Local coordinates start at the pivot, here the top left corner. That corner is at (120, -200)
  // in UI space, which on screen is 180 + 120 / 2 = 240 and 320 - 200 / 2 = 220.
  EXPECT_EQ(box.ScreenToLocal({240, 220}).value(), Vector2(0, 0));
}

// Covers three cases: both sides of an axis anchored stretch the widget, one side anchored moves
// it at its own size, and relative anchors measure from a fraction of the parent's width or
// height.
TEST_F(LayoutTest, AnchorsStretchAndPinWidgetsAndFollowTheParentWhenItResizes) {
  Widget& window = Make("Window", nullptr, {600, 800});
  Widget& fill = Make("Fill", &window.gameObject(), {1, 1});
  // At() offsets count from the parent's matching edge, positive to the right or up, so insets on
  // the right and top are negative. In the 600 x 800 window Fill spans -280 to 280 across and -300
  // to 360 up, replacing its initial 1 x 1 size.
  fill.leftAnchor = SideAnchor::At(20);
  fill.rightAnchor = SideAnchor::At(-20);
  fill.bottomAnchor = SideAnchor::At(100);
  fill.topAnchor = SideAnchor::At(-40);
  Widget& close = Make("Close", &window.gameObject(), {80, 80});
  close.rightAnchor = SideAnchor::At(-10);
  close.topAnchor = SideAnchor::At(-10);
  Widget& middle = Make("Middle", &window.gameObject(), {100, 50});
  // Both sides are measured from the parent's middle, so the width stays 50 + 50 = 100 however
  // wide the window gets.
  middle.leftAnchor = SideAnchor::Relative(0.5f, -50);
  middle.rightAnchor = SideAnchor::Relative(0.5f, 50);
  middle.bottomAnchor = SideAnchor::Relative(0, 0);

  // The second size is narrower but taller, so an anchor that followed the wrong axis or kept
  // stale values would show up.
  for (const Vector2 size : {Vector2(600, 800), Vector2(500, 1000)}) {
    SCOPED_TRACE(size.x);
    window.SetSize(size.x, size.y);
    ui->Layout();
    const Vector2 h = size * 0.5f;
    EXPECT_EQ(fill.worldCorners()[0], Vector2(-h.x + 20, -h.y + 100));
    EXPECT_EQ(fill.worldCorners()[2], Vector2(h.x - 20, h.y - 40));
    EXPECT_EQ(close.worldCorners()[2], Vector2(h.x - 10, h.y - 10));
    EXPECT_EQ(close.size(), Vector2(80, 80)) << "one side anchored keeps the size";
    EXPECT_EQ(middle.worldCorners()[0], Vector2(-50, -h.y));
    EXPECT_EQ(middle.size(), Vector2(100, 50));
  }
}

TEST_F(LayoutTest, AnchorsReadFromDataInEachForm) {
  auto tmpl = Template::Parse(R"({"name": "W", "components": [{"type": "UISprite",
      "leftAnchor": 12, "rightAnchor": {"relative": 0.5, "offset": -4}, "topAnchor": null}]})",
                              "Ui/Anchors");
  ASSERT_TRUE(tmpl);
  // A bare number means an offset from the widget's own side, an object gives fraction and offset,
  // and null leaves the side unanchored.
  GameObject* o = Instantiate(*engine, *tmpl, &root->gameObject());
  ASSERT_TRUE(o);
  const auto* s = o->GetComponent<UISprite>();
  EXPECT_EQ(s->leftAnchor, SideAnchor::At(12));
  EXPECT_EQ(s->rightAnchor, SideAnchor::Relative(0.5f, -4));
  EXPECT_FALSE(s->topAnchor.enabled);

  LogCapture log;
  DataErrors errors;
  auto bad = Template::Parse(
      R"({"name": "B", "components": [{"type": "Widget", "topAnchor": "top"}]})", "Ui/Bad");
  InstantiateOptions options;
  options.errors = &errors;
  // A value of the wrong type doesn't stop instantiation: the object is still made, and the single
  // error names both the file and the field.
  ASSERT_TRUE(Instantiate(*engine, *bad, nullptr, options));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors.Texts()[0].find("Ui/Bad.json"), std::string::npos) << errors.Texts()[0];
  EXPECT_NE(errors.Texts()[0].find("topAnchor"), std::string::npos) << errors.Texts()[0];
}

TEST_F(LayoutTest, AlphaMultipliesDownTheTreeAndShowsInThePixels) {
  auto& panel = Make<Panel>("Panel", nullptr, {400, 400});
  // Each widget's final alpha is its own times its parent's: 0.5 for the panel, 0.5 * 0.5 = 0.25
  // for the box, and 0.25 * 1 for Inner.
  panel.alpha = 0.5f;
  UISprite& box = Flat("Box", &panel.gameObject(), {200, 200}, {0, 0}, {1, 0, 0, 1});
  box.alpha = 0.5f;
  Widget& inner = Make("Inner", &box.gameObject(), {10, 10});
  Frame();
  EXPECT_FLOAT_EQ(panel.finalAlpha(), 0.5f);
  EXPECT_FLOAT_EQ(box.finalAlpha(), 0.25f);
  EXPECT_FLOAT_EQ(inner.finalAlpha(), 0.25f) << "children take the product";
  const Color seen = Pixel(180, 320);
  // At 0.25 the red box covers a quarter of the background colour. The tolerance of 4 / 255 allows
  // for rounding to 8-bit channels.
  const Color expected = Lerp(kBackground, {1, 0, 0, 1}, 0.25f);
  EXPECT_TRUE(Near(seen, expected, 4.0f / 255));

  // The colour's own alpha is the widget's alone.
  box.color.a = 0.5f;
  Frame();
  // The pixel drops to 0.25 * 0.5 = 0.125 coverage while Inner keeps 0.25, because colour alpha
  // isn't passed to children.
  EXPECT_FLOAT_EQ(inner.finalAlpha(), 0.25f);
  EXPECT_TRUE(Near(Pixel(180, 320), Lerp(kBackground, {1, 0, 0, 1}, 0.125f), 4.0f / 255));
}

// Depth is compared only between siblings; each subtree is finished before the next sibling
// starts. A negative depth puts a child behind a plain widget parent, but not behind a Panel.
TEST_F(LayoutTest, WidgetsDrawByDepthAmongSiblingsWithTheirChildrenOverThem) {
  auto& low = Make<Panel>("Low", nullptr, {100, 100});
  low.depth = 1;
  auto& high = Make<Panel>("High", nullptr, {100, 100});
  high.depth = 5;
  Widget& highBack = Make("HighBack", &high.gameObject(), {10, 10});
  // Negative, yet still drawn after High, since a panel comes before its contents.
  highBack.depth = -3;
  Widget& lowTop = Make("LowTop", &low.gameObject(), {10, 10});
  lowTop.depth = 100;  // high among its siblings, still under everything in High
  Widget& card = Make("Card", &low.gameObject(), {10, 10});
  card.depth = 2;
  Widget& caption = Make("Caption", &card.gameObject(), {10, 10});  // over its parent
  Widget& glow = Make("Glow", &card.gameObject(), {10, 10});
  glow.depth = -1;  // behind its parent
  Widget& lowBack = Make("LowBack", &low.gameObject(), {10, 10});
  Widget& loose = Make("Loose", nullptr, {10, 10});
  // Lies between the depths of Low (1) and High (5), so it is drawn after all of Low's subtree,
  // LowTop's 100 included.
  loose.depth = 3;
  Widget& hidden = Make("Hidden", &low.gameObject(), {10, 10});
  hidden.SetEnabled(false);
  Widget& asleep = Make("Asleep", &high.gameObject(), {10, 10});
  asleep.gameObject().SetActive(false);
  ui->Layout();
  // Back to front. Hidden is missing because its widget is disabled, and Asleep because its object
  // is inactive.
  const std::vector<Widget*> expected = {root,     &low,    &lowBack, &glow, &card,
                                         &caption, &lowTop, &loose,   &high, &highBack};
  EXPECT_EQ(ui->DrawOrder(), expected);

  // A disabled panel hides everything in it.
  high.SetEnabled(false);
  ui->Layout();
  const std::vector<Widget*> withoutHigh = {root,  &low,     &lowBack, &glow,
                                            &card, &caption, &lowTop,  &loose};
  EXPECT_EQ(ui->DrawOrder(), withoutHigh);
}

// Cells are 100 x 50 and lines advance to the right and downwards, so later rows have a smaller y.
// The pivot then shifts the whole block relative to the grid's object.
TEST_F(LayoutTest, GridPlacesChildrenInCells) {
  struct Case {
    const char* what;
    UIArrangement arrangement;
    // Cells in a line before it wraps: a row when horizontal, a column when vertical. Zero means
    // no wrapping.
    int maxPerLine;
    Vector2 pivot;
    std::vector<Vector2> expected;  // children A..E in order
  };
  // In the centred case five children fill three columns and two rows, so cell centres span 200 x
  // 50. Half of that moves the first cell to (-100, 25), and the short last row stays
  // left-aligned.
  const Case cases[] = {
      {"rows of three",
       UIArrangement::Horizontal,
       3,
       {0, 1},
       {{0, 0}, {100, 0}, {200, 0}, {0, -50}, {100, -50}}},
      {"columns of two",
       UIArrangement::Vertical,
       2,
       {0, 1},
       {{0, 0}, {0, -50}, {100, 0}, {100, -50}, {200, 0}}},
      {"one row",
       UIArrangement::Horizontal,
       0,
       {0, 1},
       {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}}},
      {"centred",
       UIArrangement::Horizontal,
       3,
       {0.5f, 0.5f},
       {{-100, 25}, {0, 25}, {100, 25}, {-100, -25}, {0, -25}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject& list = engine->CreateObject(c.what, &root->gameObject());
    // Out of name order, with an inactive child that takes no cell.
    for (const char* name : {"C", "A", "Skip", "E", "B", "D"})
      engine->CreateObject(name, &list).SetActive(std::string(name) != "Skip");
    Grid& grid = list.AddComponent<Grid>();
    grid.cellWidth = 100;
    grid.cellHeight = 50;
    grid.arrangement = c.arrangement;
    grid.maxPerLine = c.maxPerLine;
    grid.pivot = c.pivot;
    // Without sorting by name the shuffled creation order could decide the cells, and the expected
    // positions below are listed for A to E.
    grid.sorting = UISorting::Alphabetic;
    grid.Reposition();
    for (int i = 0; i < 5; ++i) {
      const std::string name(1, char('A' + i));
      EXPECT_EQ(Vector2(list.Find(name)->transform().localPosition()), c.expected[size_t(i)])
          << name;
    }
  }
}

// No Reposition() call appears here: the containers must notice changes to their children
// themselves during Frame().
TEST_F(LayoutTest, AGridAndATableLayOutAgainWhenAChildIsShownHiddenAddedOrRemoved) {
  GameObject& row = engine->CreateObject("Row", &root->gameObject());
  for (const char* name : {"A", "B", "C"}) Make(name, &row, {40, 40});
  Grid& grid = row.AddComponent<Grid>();
  grid.cellWidth = 100;
  grid.pivot = {0.5f, 0.5f};  // centred: each change moves every cell
  GameObject& column = engine->CreateObject("Column", &root->gameObject());
  for (const char* name : {"A", "B", "C"}) Make(name, &column, {40, 40});
  Table& table = column.AddComponent<Table>();
  table.columns = 1;
  // Inactive children are filtered out because they hold no cell, and their old positions would
  // spoil the comparison.
  auto xs = [&] {
    std::vector<float> out;
    for (const auto& child : row.children())
      if (child->activeSelf()) out.push_back(child->transform().localPosition().x);
    return out;
  };
  auto ys = [&] {
    std::vector<float> out;
    for (const auto& child : column.children())
      if (child->activeSelf()) out.push_back(child->transform().localPosition().y);
    return out;
  };
  // Three cells 100 apart centre on zero as -100, 0, 100. In the table each row is 40 high and the
  // widgets are centred on their objects, hence -20, -60, -100.
  Frame();
  EXPECT_EQ(xs(), (std::vector<float>{-100, 0, 100}));
  EXPECT_EQ(ys(), (std::vector<float>{-20, -60, -100}));

  row.Find("B")->SetActive(false);
  column.Find("A")->SetActive(false);
  Frame();
  // With two cells left the row recentres to -50 and 50, and the column closes up from the top.
  EXPECT_EQ(xs(), (std::vector<float>{-50, 50}));
  EXPECT_EQ(ys(), (std::vector<float>{-20, -60}));

  Make("D", &row, {40, 40});
  engine->DestroyImmediate(*column.Find("C"));
  Frame();
  // A, C and D fill the row again, while only B is left in the column.
  EXPECT_EQ(xs(), (std::vector<float>{-100, 0, 100}));
  EXPECT_EQ(ys(), (std::vector<float>{-20}));

  // Nothing changed: a child moved by hand stays where it was put.
  row.Find("A")->transform().SetLocalPosition({7, 0, 0});
  Frame();
  // Layout runs on a change of children, not every frame; otherwise A would have been put back at
  // -100.
  EXPECT_EQ(xs().front(), 7);
}

// A column is as wide as its widest child and a row as high as its tallest, plus padding on both
// sides: the first column takes 140 + 2 * 5 = 150, the first row 80 + 2 * 10 = 100.
TEST_F(LayoutTest, TableSizesColumnsAndRowsToTheirLargestChild) {
  GameObject& table = engine->CreateObject("Table", &root->gameObject());
  // 2 columns; sizes in (width, height), each widget centred on its object.
  const Vector2 sizes[] = {{100, 40}, {60, 80}, {140, 20}, {20, 20}};
  for (int i = 0; i < 4; ++i) Make("Cell" + std::to_string(i), &table, sizes[i]);
  Table& t = table.AddComponent<Table>();
  t.columns = 2;
  t.padding = {5, 10};
  t.Reposition();
  // Column widths 140 and 60, row heights 80 and 20, each padded 5 across and 10 up and down.
  auto topLeft = [&](int i) {
    const Widget* w = table.Find("Cell" + std::to_string(i))->GetComponent<Widget>();
    return Vector2(w->worldCorners()[3]);
  };
  // Children sit at the top left of their cell instead of being centred: Cell0 is narrower than
  // its column but still starts at the padding.
  EXPECT_EQ(topLeft(0), Vector2(5, -10));
  EXPECT_EQ(topLeft(1), Vector2(150 + 5, -10));
  EXPECT_EQ(topLeft(2), Vector2(5, -100 - 10));
  EXPECT_EQ(topLeft(3), Vector2(155, -110));

  // Rows now stack upwards from the origin, so the first one rests on the bottom padding and its
  // bottom left corner is the one to check.
  t.direction = UITableDirection::Up;
  t.Reposition();
  const Widget* first = table.Find("Cell0")->GetComponent<Widget>();
  EXPECT_EQ(Vector2(first->worldCorners()[0]), Vector2(5, 10)) << "bottom left going up";
}

}  // namespace
}  // namespace ink::test
