// UICenterOnClick: a click centres its list on the item, through a CenterOnChild above it when
// there is one (and not while that one is disabled), else by springing the scroll view above it.

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/layout.h"
#include "platform/ui/scroll_view.h"
#include "shell/ui_center_on_click.h"
#include "tests/game/game_fixture.h"

namespace inkpaw::test {
namespace {

class UICenterOnClickTest : public GameTest {
 protected:
  // A 300 x 300 view scrolling sideways over eight 100 x 100 items a cell of 150 apart.
  void SetUp() override {
    GameTest::SetUp();
    ink::GameObject& o = engine->CreateObject("View", &uiRoot->gameObject());
    view = &o.AddComponent<ink::ScrollView>();
    view->SetSize(300, 300);
    view->movement = ink::UIMovement::Horizontal;
    content = &engine->CreateObject("Content", &o);
    ink::Grid& grid = content->AddComponent<ink::Grid>();
    grid.cellWidth = 150;
    for (int i = 0; i < 8; ++i) {
      ink::GameObject& item = engine->CreateObject("Item" + std::to_string(i), content);
      item.AddComponent<ink::Widget>().SetSize(100, 100);
      item.AddComponent<UICenterOnClick>();
    }
    Frame();
    view->ResetPosition();
    Frame();
  }
  UICenterOnClick& Item(int i) {
    return *content->Find("Item" + std::to_string(i))->GetComponent<UICenterOnClick>();
  }
  float OffCentre(int i) {
    const auto* w = content->Find("Item" + std::to_string(i))->GetComponent<ink::Widget>();
    return w->screenCenter().x - view->screenCenter().x;
  }

  ink::ScrollView* view = nullptr;
  ink::GameObject* content = nullptr;
};

TEST_F(UICenterOnClickTest, AClickSpringsTheViewSoTheItemComesToItsCentre) {
  Item(4).Click();
  EXPECT_NE(OffCentre(4), 0) << "a spring, not a jump";
  Frame(90);
  EXPECT_NEAR(OffCentre(4), 0, 0.5f);
  // At the end of the frame, for lists laid out in the same frame.
  Item(2).StartCoroutine(Item(2).Click_Cor());
  Frame(90);
  EXPECT_NEAR(OffCentre(2), 0, 0.5f);
}

TEST_F(UICenterOnClickTest, ACenterOnChildAboveDoesTheCentringAndNothingWhileDisabled) {
  auto& centering = content->AddComponent<ink::CenterOnChild>();
  Frame();
  Item(5).Click();
  EXPECT_EQ(centering.centeredObject(), content->Find("Item5"));
  Frame(90);
  EXPECT_NEAR(OffCentre(5), 0, 0.5f);

  centering.SetEnabled(false);
  const float before = OffCentre(3);
  Item(3).Click();
  Frame(90);
  EXPECT_FLOAT_EQ(OffCentre(3), before);
}

}  // namespace
}  // namespace inkpaw::test
