// Data: every UI component is made by name, and every field it has survives being written out
// and read back (scenes and templates build windows by these names).

#include <gtest/gtest.h>

#include "platform/data/reflect.h"
#include "platform/data/template.h"
#include "tests/platform/ui/ui_fixture.h"

namespace ink::test {
namespace {

// Checks the UI components as data: first that the type registry can look up and create them by
// name, then that one window tree comes back unchanged from a round trip. The second test sets
// fields across a small hierarchy, serializes it, wraps the result in a template, instantiates
// that under the UI root and serializes the copy for comparison. It ends by checking that a
// reference between objects was rebuilt inside the copy.
class UIDataTest : public UITest {};

TEST_F(UIDataTest, EveryUIComponentIsMadeByName) {
  for (const char* name :
       {"Widget", "Panel", "UIRoot", "Label", "UISprite", "UITexture", "Button", "ScrollView",
        "DragScrollView", "CenterOnChild", "CenterOnClick", "SpringPanel", "Grid", "Table"}) {
    SCOPED_TRACE(name);
    const TypeInfo* type = TypeRegistry::Find(name);
    // Stops the test on an unknown name, since the next line dereferences the pointer.
    ASSERT_TRUE(type);
    EXPECT_TRUE(type->creatable());
  }
  // Both names passed the loop above, so these lookups can be dereferenced without another check.
  EXPECT_TRUE(TypeRegistry::Find("Label")->IsA("Widget"));
  EXPECT_TRUE(TypeRegistry::Find("ScrollView")->IsA("Panel"));
}

TEST_F(UIDataTest, EveryFieldSurvivesACopyThroughData) {
  auto& window = Make<Panel>("Window", nullptr, {500, 700}, {10, 20});
  window.clipping = true;
  window.alpha = 0.75f;
  window.depth = 4;
  window.raycastTarget = true;
  window.pivot = {0.25f, 1};
  // The two anchors use different constructors: a plain offset of 12, and a fraction of 0.5 with
  // an offset of -3.
  window.leftAnchor = SideAnchor::At(12);
  window.topAnchor = SideAnchor::Relative(0.5f, -3);

  UISprite& sprite = Make<UISprite>("Sprite", &window.gameObject(), {120, 80});
  sprite.shape = "coin";
  sprite.spriteType = UISpriteType::Filled;
  sprite.fillDirection = UIFillDirection::Radial360;
  sprite.fillOrigin = UIFillOrigin::Top;
  sprite.SetFillAmount(0.4f);
  sprite.clockwise = false;
  sprite.flip = UIFlip::Both;
  sprite.border = {1, 2, 3, 4};
  sprite.cornerRadius = 9;
  sprite.look = UILook::Raised;
  sprite.outlineWidth = 5;
  sprite.outlineColor = {0.1f, 0.2f, 0.3f, 1};
  sprite.shadow = false;
  sprite.color = {0.5f, 0.25f, 1, 0.5f};
  // The button shares the sprite's object, so one object has to carry the data of two components.
  Button& button = sprite.gameObject().AddComponent<Button>();
  button.isEnabled = false;
  button.pressScale = 0.8f;
  button.hover = {1.2f, 1.2f, 1.2f, 1};
  button.pressed = {0.5f, 0.5f, 0.5f, 1};
  button.disabledColor = {0.3f, 0.3f, 0.3f, 1};

  Label& label = Make<Label>("Label", &window.gameObject(), {300, 60});
  label.text = "Котик";
  label.fontSize = 22;
  label.alignment = UITextAlign::Right;
  label.verticalAlignment = UITextVAlign::Bottom;
  label.overflow = UIOverflow::ClampContent;
  label.wrap = false;
  label.maxLines = 2;
  label.lineSpacing = 3;
  label.effect = UITextEffect::Shadow;
  label.effectColor = {0, 0, 1, 1};
  label.effectDistance = 4;

  UITexture& texture = Make<UITexture>("Texture", &window.gameObject(), {64, 64});
  texture.texture = "Ui/Paper";
  texture.uvRect = {0.5f, 0, 2, 2};

  ScrollView& view = Make<ScrollView>("View", &window.gameObject(), {400, 300});
  view.movement = UIMovement::Horizontal;
  view.dragEffect = UIDragEffect::Momentum;
  view.restrictWithinPanel = false;
  view.momentumAmount = 2;
  view.dampenStrength = 5;
  view.springStrength = 7;
  GameObject& content = engine->CreateObject("Content", &view.gameObject());
  // This reference points down the tree, while the item's scrollView below points up to an
  // ancestor; both have to be written as links within the window.
  view.content = &content;
  Grid& grid = content.AddComponent<Grid>();
  grid.cellWidth = 11, grid.cellHeight = 12, grid.maxPerLine = 3;
  grid.arrangement = UIArrangement::Vertical;
  grid.sorting = UISorting::Alphabetic;
  grid.hideInactive = false;
  grid.pivot = {0.5f, 0.5f};
  content.AddComponent<CenterOnChild>().springStrength = 3;
  GameObject& item = engine->CreateObject("Item", &content);
  item.AddComponent<DragScrollView>().scrollView = &view;
  item.AddComponent<CenterOnClick>();
  SpringPanel& spring = item.AddComponent<SpringPanel>();
  spring.target = {1, 2, 3};
  spring.strength = 4;
  spring.ignoreTimeScale = false;
  Table& table = item.AddComponent<Table>();
  table.columns = 2;
  table.padding = {3, 4};
  table.direction = UITableDirection::Up;

  // No Frame() runs before this, so the grid, spring and table get no frame in which to move
  // anything between setting the fields and writing them.
  const Json written = Serialize(window.gameObject());
  Template copyOf("Ui/Copy", written);
  GameObject* copy = Instantiate(*engine, copyOf, &root->gameObject());
  ASSERT_TRUE(copy);
  // The comparison has no tolerance. A field set to something other than its default, written but
  // not read back, would leave the copy at the default and make the two results differ.
  EXPECT_EQ(Serialize(*copy), written);
  // References point inside the copy.
  const auto* copiedView = copy->Find("View")->GetComponent<ScrollView>();
  EXPECT_EQ(copiedView->contentObject(), copy->Find("View/Content"));
}

}  // namespace
}  // namespace ink::test
