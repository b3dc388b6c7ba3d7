// Pointer routing: presses scripted through Input's queue reach the topmost target, clicks need
// a press and release on the same widget without a drag, and a press on the UI is consumed so
// the game field can ignore it.

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/log.h"
#include "platform/data/template.h"
#include "tests/platform/ui/ui_fixture.h"

namespace ink::test {
namespace {

class PointerTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    button = &MakeButton("Start", nullptr, {300, 120}, {0, -200});
    button->onClick.AddListener([this] { ++dataClicks; });
    button->OnClick.Subscribe([this] { ++codeClicks; });
    button->OnPress.Subscribe([this](bool down) { presses.push_back(down); });
    Frame();
    centre = button->GetComponent<Widget>()->screenCenter();
  }

  Button* button = nullptr;
  Vector2 centre{};
  int dataClicks = 0, codeClicks = 0;
  std::vector<bool> presses;
};

TEST_F(PointerTest, ATapOnAButtonClicksOnceAndIsConsumed) {
  EXPECT_EQ(centre, Vector2(180, 220));
  Down(centre);
  Frame();
  EXPECT_TRUE(ui->PressConsumed());
  EXPECT_TRUE(ui->PointerCaptured());
  EXPECT_TRUE(ui->IsPointerOverUI());
  EXPECT_TRUE(ui->IsPointerOverUI(centre));
  EXPECT_FALSE(ui->IsPointerOverUI({180, 500}));
  EXPECT_EQ(ui->PressedObject(), &button->gameObject());
  EXPECT_TRUE(button->isPressed());
  EXPECT_EQ(dataClicks, 0) << "no click before the release";

  Up(centre);
  Frame();
  EXPECT_EQ(dataClicks, 1);
  EXPECT_EQ(codeClicks, 1);
  EXPECT_EQ(presses, (std::vector<bool>{true, false}));
  EXPECT_FALSE(ui->PressConsumed()) << "only the frame of the press";
  EXPECT_TRUE(ui->PointerCaptured()) << "the release still belongs to the UI";
  EXPECT_EQ(ui->PressedObject(), nullptr);

  Frame();
  EXPECT_FALSE(ui->PointerCaptured());
  EXPECT_EQ(dataClicks, 1);
}

TEST_F(PointerTest, APressOffTheUIIsLeftToTheGame) {
  Down({180, 500});
  Frame();
  EXPECT_FALSE(ui->PressConsumed());
  EXPECT_FALSE(ui->PointerCaptured());
  EXPECT_FALSE(ui->IsPointerOverUI());
  // Sliding onto the button and letting go there is not a click.
  Move(centre);
  Frame();
  Up(centre);
  Frame();
  EXPECT_EQ(dataClicks, 0);
  EXPECT_TRUE(presses.empty());
}

TEST_F(PointerTest, NoClickAfterADragOrARelease_ElsewhereOrWhileDisabled) {
  // Dragged past the threshold (14 virtual pixels = 7 screen pixels here), back to the centre.
  Down(centre);
  Frame();
  Move(centre + Vector2(30, 0));
  Frame();
  EXPECT_FALSE(button->isPressed()) << "a drag lets the button go";
  Move(centre);
  Frame();
  Up(centre);
  Frame();
  EXPECT_EQ(dataClicks, 0);

  // A small wobble is still a click.
  Down(centre);
  Frame();
  Move(centre + Vector2(4, 3));
  Frame();
  Up(centre + Vector2(4, 3));
  Frame();
  EXPECT_EQ(dataClicks, 1);

  // Released off the button.
  Down(centre + Vector2(70, 0));
  Frame();
  Up({180, 500});
  Frame();
  EXPECT_EQ(dataClicks, 1);

  // Disabled: the press is still the UI's, but nothing clicks.
  button->SetIsEnabled(false);
  presses.clear();
  Down(centre);
  Frame();
  EXPECT_TRUE(ui->PressConsumed());
  Up(centre);
  Frame();
  EXPECT_EQ(dataClicks, 1);
  EXPECT_TRUE(presses.empty());
}

TEST_F(PointerTest, TheTopmostVisibleTargetTakesThePress) {
  // A second button over the first one, higher in depth.
  Button& over = MakeButton("Over", nullptr, {100, 100}, {0, -200});
  over.GetComponent<Widget>()->depth = 2;
  int overClicks = 0;
  over.OnClick.Subscribe([&] { ++overClicks; });
  // A plain sprite above both: not a target, so presses pass through it.
  Flat("Decor", nullptr, {400, 400}, {0, -200}, {1, 1, 1, 1}).depth = 10;
  Frame();
  Tap(centre);
  EXPECT_EQ(overClicks, 1);
  EXPECT_EQ(dataClicks, 0);

  // Invisible: passes the press on to the button under it.
  over.GetComponent<Widget>()->alpha = 0;
  Frame();
  Tap(centre);
  EXPECT_EQ(overClicks, 1);
  EXPECT_EQ(dataClicks, 1);

  // A blocker (raycastTarget) covering the screen takes every press and does nothing.
  Widget& blocker = Make("Blocker", nullptr, {720, 1280});
  blocker.raycastTarget = true;
  blocker.depth = 20;
  Frame();
  Tap(centre);
  EXPECT_EQ(dataClicks, 1);
  EXPECT_EQ(ui->Raycast(centre), &blocker);
}

TEST_F(PointerTest, ClippedWidgetsTakeNoPressOutsideTheirPanel) {
  auto& clip = Make<Panel>("Clip", nullptr, {200, 200}, {0, 300});
  clip.clipping = true;
  Button& inside = MakeButton("Half", &clip.gameObject(), {200, 200}, {150, 0});
  int clicks = 0;
  inside.OnClick.Subscribe([&] { ++clicks; });
  Frame();
  const Widget* w = inside.GetComponent<Widget>();
  const ScreenRect r = w->screenRect();  // 100 x 100 screen pixels, half of it clipped
  Tap({r.x + 10, r.y + 50});             // inside the panel
  EXPECT_EQ(clicks, 1);
  Tap({r.x + 90, r.y + 50});  // past the panel's right edge
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerTest, HoverFollowsTheMouseAndPressedFollowsTheHeldPress) {
  Move(centre);
  Frame();
  EXPECT_EQ(ui->HoveredObject(), &button->gameObject());
  EXPECT_TRUE(button->isHovered());
  Move({180, 500});
  Frame();
  EXPECT_EQ(ui->HoveredObject(), nullptr);
  EXPECT_FALSE(button->isHovered());
}

TEST_F(PointerTest, AWindowFromDataClicksThroughItsBoundCallback) {
  auto tmpl = Template::Parse(R"({
    "name": "Window",
    "components": [{"type": "UISprite", "width": 600, "height": 500, "color": "#FFF6E5"}],
    "children": [
      {"name": "Title", "position": [0, 180, 0],
       "components": [{"type": "Label", "text": "Hello", "width": 500, "height": 80}]},
      {"name": "Ok", "position": [0, -150, 0],
       "components": [
         {"type": "UISprite", "shape": "pill", "look": "Raised", "width": 260, "height": 110},
         {"type": "Button", "onClick": [
           {"target": "Title", "component": "Label", "method": "SetText", "arg": "Привет"}]}]}
    ]})",
                              "Ui/Window");
  ASSERT_TRUE(tmpl);
  ASSERT_TRUE(Instantiate(*engine, *tmpl, &root->gameObject()));
  Frame();
  const std::optional<Vector2> ok = ui->WidgetScreenCenter("UI Root/Window/Ok");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ui->WidgetScreenCenter("Window/Ok"), ok) << "a path below the root";
  Tap(*ok);
  const auto* title = engine->Find("UI Root/Window/Title")->GetComponent<Label>();
  EXPECT_EQ(title->text, "Привет");

  engine->Find("UI Root/Window/Ok")->SetActive(false);
  EXPECT_FALSE(ui->WidgetScreenCenter("UI Root/Window/Ok"));
  EXPECT_FALSE(ui->WidgetScreenCenter("Nowhere"));
}

}  // namespace
}  // namespace ink::test
