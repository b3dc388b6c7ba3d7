// Scrolling: drags on a scroll view (and on the buttons inside it) move the content and cancel
// the click, the bounds hold elastically and spring back, flicks coast, drag amounts place the
// content, and CenterOnChild / CenterOnClick settle on an item.

#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/ui/ui_fixture.h"

namespace ink::test {
namespace {

class ScrollTest : public UITest {
 protected:
  // A view of 600 x 400 virtual pixels (300 x 200 on screen) holding `count` items in a line,
  // each a button that drags the view.
  void Build(UIMovement movement, int count = 10) {
    view = &Make<ScrollView>("View", nullptr, {600, 400});
    view->movement = movement;
    content = &engine->CreateObject("Content", &view->gameObject());
    Grid& grid = content->AddComponent<Grid>();
    const bool vertical = movement == UIMovement::Vertical;
    grid.arrangement = vertical ? UIArrangement::Vertical : UIArrangement::Horizontal;
    grid.cellWidth = 250;
    grid.cellHeight = 150;
    for (int i = 0; i < count; ++i) {
      Button& b = MakeButton("Item" + std::to_string(i), content,
                             vertical ? Vector2(500, 130) : Vector2(200, 300));
      b.gameObject().AddComponent<DragScrollView>();
      b.OnClick.Subscribe([this, i] { clicked.push_back(i); });
    }
    Frame();  // the grid arranges its items as it starts
    view->ResetPosition();
    Frame();
  }
  Vector2 ContentAt() const { return Vector2(content->transform().localPosition()); }
  Vector2 ItemCentre(int i) const {
    return content->Find("Item" + std::to_string(i))->GetComponent<Widget>()->screenCenter();
  }
  void Settle(int frames = 90) { Frame(frames); }

  ScrollView* view = nullptr;
  GameObject* content = nullptr;
  std::vector<int> clicked;
};

TEST_F(ScrollTest, ResetPositionPutsTheContentsTopAtTheViewsTop) {
  Build(UIMovement::Vertical);
  // Items are 130 high, the first centred on the content's origin; the view's top is at 200.
  EXPECT_EQ(ContentAt(), Vector2(0, 200 - 65));
  const UIRect bounds = view->ContentBounds().value();
  EXPECT_FLOAT_EQ(bounds.max.y, 200);
  EXPECT_FLOAT_EQ(bounds.size().y, 9 * 150 + 130);
  EXPECT_EQ(view->ConstrainOffset(), Vector2(0, 0));
}

TEST_F(ScrollTest, DraggingAnItemMovesTheContentAndCancelsItsClick) {
  Build(UIMovement::Vertical);
  const Vector2 start = ContentAt();
  const Vector2 from = ItemCentre(0);
  Down(from);
  Frame();
  for (int i = 1; i <= 5; ++i) {
    Move(from + Vector2(3, 12.0f * float(i)));  // up and a little sideways
    Frame();
  }
  EXPECT_TRUE(view->isDragging());
  EXPECT_TRUE(ui->dragging());
  // 60 screen pixels up, less the 7 of the threshold; two virtual pixels to one on screen.
  const Vector2 moved = ContentAt() - start;
  EXPECT_NEAR(moved.y, (60 - 7) * 2, 3);
  EXPECT_EQ(moved.x, 0) << "vertical only";
  Up(from + Vector2(3, 60));
  Frame();
  EXPECT_FALSE(view->isDragging());
  EXPECT_TRUE(clicked.empty()) << "a drag is not a click";

  // A plain tap on an item still clicks it.
  Settle();
  view->ResetPosition();
  Tap(ItemCentre(1));
  EXPECT_EQ(clicked, std::vector<int>{1});
}

TEST_F(ScrollTest, ItemsScrolledOutOfTheViewTakeNoPress) {
  Build(UIMovement::Vertical);
  const Vector2 hidden = ItemCentre(5);  // far below the view's bottom edge
  ASSERT_LT(hidden.y, view->screenRect().y);
  Tap(hidden);
  EXPECT_TRUE(clicked.empty());
  EXPECT_FALSE(ui->IsPointerOverUI(hidden));
}

TEST_F(ScrollTest, PullingPastAnEdgeGivesWayHalfAndSpringsBack) {
  Build(UIMovement::Vertical);
  const Vector2 start = ContentAt();
  const Vector2 from = ItemCentre(0);
  Down(from);
  Frame();
  for (int i = 1; i <= 5; ++i) {
    Move(from - Vector2(0, 20.0f * float(i)));  // down: past the top edge
    Frame();
  }
  const float pulled = start.y - ContentAt().y;
  EXPECT_GT(pulled, 20);
  EXPECT_LT(pulled, (100 - 7) * 2 * 0.75f) << "held back past the edge";
  Up(from - Vector2(0, 100));
  Settle();
  EXPECT_NEAR(ContentAt().y, start.y, 0.5f);
}

TEST_F(ScrollTest, AFlickCoastsOnAndStops) {
  Build(UIMovement::Vertical, 30);
  const Vector2 from = ItemCentre(0);
  Down(from);
  Frame();
  for (int i = 1; i <= 3; ++i) {
    Move(from + Vector2(0, 25.0f * float(i)));
    Frame();
  }
  Up(from + Vector2(0, 75));
  Frame();
  const float released = ContentAt().y;
  EXPECT_GT(view->velocity().y, 100);
  Frame(5);
  EXPECT_GT(ContentAt().y, released + 20) << "momentum carries it on";
  Settle(120);
  EXPECT_EQ(view->velocity(), Vector2(0, 0));
  const float rest = ContentAt().y;
  Frame(10);
  EXPECT_EQ(ContentAt().y, rest);
}

TEST_F(ScrollTest, DragAmountPlacesTheContentInItsRange) {
  Build(UIMovement::Vertical);
  const float range = (9 * 150 + 130) - 400;
  struct Case {
    float amount;
    float top;  // the content's top edge in the view
  };
  for (const Case c : {Case{1, 200 + range}, Case{0.5f, 200 + range * 0.5f}, Case{0, 200}}) {
    SCOPED_TRACE(c.amount);
    view->SetDragAmount(0.3f, c.amount);  // x is ignored by a vertical view
    EXPECT_FLOAT_EQ(view->ContentBounds()->max.y, c.top);
    EXPECT_EQ(ContentAt().x, 0);
  }
  view->SetDragAmount(0, 1);
  view->ResetPosition();
  EXPECT_FLOAT_EQ(view->ContentBounds()->max.y, 200);
}

TEST_F(ScrollTest, CenterOnChildSettlesOnTheNearestItemAfterADrag) {
  Build(UIMovement::Horizontal);
  CenterOnChild& centering = content->AddComponent<CenterOnChild>();
  std::vector<GameObject*> centred;
  centering.OnCenter.Subscribe([&](GameObject* o) { centred.push_back(o); });
  int dataCalls = 0;
  centering.onCenter.AddListener([&] { ++dataCalls; });
  // Items sit 250 virtual (125 screen) pixels apart and Item2 starts 300 right of the centre:
  // a drag of 160 screen pixels left leaves it 20 short of it, nearer than any other.
  const Vector2 from = ItemCentre(1);
  DragPointer(from, from - Vector2(7 + 160, 0), 8);
  ASSERT_EQ(centred.size(), 1u);
  EXPECT_EQ(centred[0]->name(), "Item2");
  EXPECT_EQ(centering.centeredObject(), centred[0]);
  EXPECT_EQ(dataCalls, 1);
  Settle();
  EXPECT_NEAR(ItemCentre(2).x, view->screenCenter().x, 0.5f);
  EXPECT_TRUE(clicked.empty());

  // From code, and by clicking an item that centres itself.
  centering.CenterOn(*content->Find("Item4"));
  Settle();
  EXPECT_NEAR(ItemCentre(4).x, view->screenCenter().x, 0.5f);
  content->Find("Item3")->AddComponent<CenterOnClick>();
  Tap(ItemCentre(3));
  Settle();
  EXPECT_NEAR(ItemCentre(3).x, view->screenCenter().x, 0.5f);
  EXPECT_EQ(centering.centeredObject()->name(), "Item3");
  EXPECT_EQ(clicked, std::vector<int>{3});
}

TEST_F(ScrollTest, SpringingToAnItemBringsItToTheCentreNoFartherThanTheBoundsAllow) {
  Build(UIMovement::Vertical);
  view->SpringToCentre(*content->Find("Item5"), 6);
  Settle();
  EXPECT_NEAR(ItemCentre(5).y, view->screenCenter().y, 0.5f);
  EXPECT_EQ(view->ConstrainOffset(), Vector2(0, 0));
  // The first item cannot come to the centre without pulling the content off the view's top.
  view->SpringToCentre(*content->Find("Item0"), 6);
  Settle();
  EXPECT_FLOAT_EQ(view->ContentBounds()->max.y, 200);
  EXPECT_EQ(ContentAt(), Vector2(0, 200 - 65));
}

TEST_F(ScrollTest, SpringPanelEasesToItsTargetAndTellsWhenItArrives) {
  GameObject& o = engine->CreateObject("Moving", &root->gameObject());
  int finished = 0;
  SpringPanel& spring = SpringPanel::Begin(o, {100, -50, 0}, 12);
  spring.OnFinished.Subscribe([&] { ++finished; });
  Frame(3);
  const Vector3 partway = o.transform().localPosition();
  EXPECT_GT(partway.x, 10);
  EXPECT_LT(partway.x, 100);
  Settle();
  EXPECT_EQ(o.transform().localPosition(), Vector3(100, -50, 0));
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(spring.running());
  engine->time().SetTimeScale(0);  // menus move while the game is paused
  SpringPanel::Begin(o, {0, 0, 0}, 12);
  Settle();
  EXPECT_EQ(o.transform().localPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(finished, 2);
}

}  // namespace
}  // namespace ink::test
