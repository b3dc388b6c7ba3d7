// The small UI components scenes use: popups and click switches, copies of state from one object
// to another, depth shifting, platform objects, notes, and texture frame animations.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/transform.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_sprite.h"
#include "shell/copy_state.h"
#include "shell/depth_helper.h"
#include "shell/popups.h"
#include "shell/scene_notes.h"
#include "shell/texture_animation.h"
#include "tests/shell/shell_fixture.h"

namespace inkpaw::test {
namespace {

// Puts each small component on a bare object in the headless engine, sets its public fields and
// checks the effect on the objects it points at. Some effects come at once, from a click, a wake
// or a disable, while others need a stepped frame, so where Frame() stands in a test is part of
// what it checks. TextureAnimationTest builds on the same fixture but times its changes in steps
// of 10 ms.
class SmallUITest : public ShellTest {
 protected:
  ink::GameObject& Make(const std::string& name, ink::GameObject* parent = nullptr) {
    return engine->CreateObject(name, parent);
  }
};

TEST_F(SmallUITest, PopupsAndClickSwitches) {
  ink::GameObject& popup = Make("Popup");
  auto& window = popup.AddComponent<PupupWindow>();
  Frame();
  EXPECT_FALSE(popup.activeSelf());  // hidden on its first frame
  window.OpenWindow();
  EXPECT_TRUE(popup.activeSelf());

  auto& close = Make("Close").AddComponent<ClosePopup>();
  close.popup = &popup;
  close.OnUIClick();
  EXPECT_FALSE(popup.activeSelf());

  ink::GameObject& a = Make("A");
  ink::GameObject& gone = Make("Gone");
  auto& flip = Make("Flip").AddComponent<SwitchActiveOnClick>();
  // The list mixes an active object, a hidden one, one destroyed before the click and an empty
  // reference; the click must pass over the last two and flip the others.
  flip.objects = {ink::Ref<ink::GameObject>(&a),
                  ink::Ref<ink::GameObject>(&popup),
                  ink::Ref<ink::GameObject>(&gone),
                  {}};
  engine->DestroyImmediate(gone);
  flip.OnUIClick();
  EXPECT_FALSE(a.activeSelf());
  EXPECT_TRUE(popup.activeSelf());
}

TEST_F(SmallUITest, CopiesOfActiveTextAndColour) {
  ink::GameObject& source = Make("Source");
  ink::GameObject& copy = Make("Copy");
  auto& active = source.AddComponent<CopyActive>();
  active.copyObject = &copy;
  copy.SetActive(false);
  Frame();
  EXPECT_TRUE(copy.activeSelf());  // its first frame
  // No frame follows: the copy is switched off within this call, by the component being disabled.
  source.SetActive(false);
  EXPECT_FALSE(copy.activeSelf());  // as it was disabled

  auto& from = Make("From").AddComponent<ink::Label>();
  auto& to = Make("To").AddComponent<ink::Label>();
  auto& label = Make("Labels").AddComponent<CopyLabel>();
  label.labelFrom = &from;
  label.labelTo = &to;
  from.text = "7 уровень";
  Frame();
  EXPECT_EQ(to.text, "7 уровень");

  auto& renderer = Make("Renderer").AddComponent<ink::SpriteRenderer>();
  auto& sprite = Make("Sprite").AddComponent<ink::UISprite>();
  auto& colour = Make("Colours").AddComponent<CopyColor>();
  colour.spriteRenderer = &renderer;
  colour.uiSprite = &sprite;
  renderer.color = ink::Color(1, 0.5f, 0.25f, 0.8f);
  Frame();
  EXPECT_EQ(sprite.color, renderer.color);
  // The red channels differ by 0.000005, whose square is 2.5e-11, so the copy is skipped and the
  // sprite keeps its slightly different red.
  sprite.color.r -= 5e-6f;  // a squared distance below 1e-10 is the same colour
  Frame();
  EXPECT_NE(sprite.color, renderer.color);
}

TEST_F(SmallUITest, CopyTransformCopiesWhatItsFlagsName) {
  ink::GameObject& parent = Make("Parent");
  // The offset makes world and local positions differ: world x 1 under a parent at 10 is local x
  // -9.
  parent.transform().SetPosition({10, 0, 0});
  ink::GameObject& from = Make("From");
  from.transform().SetPosition({1, 2, 3});
  from.transform().SetEulerAngles({0, 0, 45});
  from.transform().SetLocalScale({2, 2, 2});
  ink::GameObject& to = Make("To", &parent);
  auto& copy = to.AddComponent<CopyTransform>();  // targetTo: its own object
  copy.targetFrom = &from;
  copy.isCopy_global_position = true;
  Frame();
  EXPECT_EQ(to.transform().position(), ink::Vector3(1, 2, 3));
  EXPECT_EQ(to.transform().localPosition(), ink::Vector3(-9, 2, 3));
  EXPECT_EQ(to.transform().localScale(), ink::Vector3(1, 1, 1));
  EXPECT_NEAR(to.transform().eulerAngles().z, 0, 1e-4f);

  // From has no parent, so its local position is (1, 2, 3) as well; copied as a local position it
  // puts To at world x 11.
  copy.isCopy_global_position = false;
  copy.isCopy_local_position = true;
  copy.isCopy_global_rotation = true;
  copy.isCopy_local_scale = true;
  Frame();
  EXPECT_EQ(to.transform().localPosition(), ink::Vector3(1, 2, 3));
  EXPECT_NEAR(to.transform().eulerAngles().z, 45, 1e-3f);
  EXPECT_EQ(to.transform().localScale(), ink::Vector3(2, 2, 2));
}

TEST_F(SmallUITest, DepthHelperShiftsWidgetsAndRenderersInactiveOnesToo) {
  ink::GameObject& root = Make("Window");
  const int depths[] = {3, 5, 8};
  std::vector<ink::Widget*> widgets;
  for (int d : depths) {
    auto& w = Make("W" + std::to_string(d), &root).AddComponent<ink::Widget>();
    w.depth = d;
    widgets.push_back(&w);
  }
  widgets[2]->gameObject().SetActive(false);
  auto& helper = root.AddComponent<DepthHelper>();
  // The lowest depth, 3, has to become 10, so each widget moves by 7 and the gaps stay: 5 becomes
  // 12 and 8 becomes 15, the inactive widget included.
  helper.SetMinDepth(10);
  EXPECT_EQ(widgets[0]->depth, 10);
  EXPECT_EQ(widgets[1]->depth, 12);
  EXPECT_EQ(widgets[2]->depth, 15);
  EXPECT_EQ(helper.curMin, 10);
  EXPECT_EQ(helper.curMax, 15);

  auto& empty = Make("Empty").AddComponent<DepthHelper>();
  // With nothing to measure the starting values stay, leaving the minimum above the maximum.
  empty.CalculateMinMax();
  EXPECT_EQ(empty.curMin, 9999);
  EXPECT_EQ(empty.curMax, -1);

  auto& renderer = Make("Sprite", &root).AddComponent<ink::SpriteRenderer>();
  renderer.sortingOrder = -2;
  DepthHelper& fresh = Make("Fresh").AddComponent<DepthHelper>();
  renderer.gameObject().SetParent(&fresh.gameObject());
  // AddDepth needs no CalculateMinMax before it: the renderer goes from -2 to 2, and the minimum
  // follows.
  fresh.AddDepth(4);
  EXPECT_EQ(renderer.sortingOrder, 2);
  EXPECT_EQ(fresh.curMin, 2);
}

TEST_F(SmallUITest, PlatformObjectsAndNotes) {
  ink::GameObject& android = Make("Android");
  android.SetActive(false);
  ink::GameObject& ios = Make("iOS");
  // Staged so that both lists are filled before the wake, which switches the objects without a
  // frame. The headless engine counts as Android here.
  ink::GameObject& holder = engine->CreateStaged("Holder");
  auto& platform = holder.AddComponent<PlatformObjectsActiavtor>();
  platform.onlyAndroid = {ink::Ref<ink::GameObject>(&android)};
  platform.onlyIOS = {ink::Ref<ink::GameObject>(&ios)};
  auto& note = holder.AddComponent<Comment>();
  note.SetColor_Red();
  EXPECT_EQ(note.color, ink::Color(1, 0, 0, 1));
  holder.SetParent(nullptr);
  EXPECT_TRUE(android.activeSelf());
  EXPECT_FALSE(ios.activeSelf());
  Frame();
  EXPECT_EQ(holder.GetComponent<Comment>(), nullptr);  // gone once the game runs
}

class TextureAnimationTest : public SmallUITest {
 protected:
  UITextureAnimation& Make4(bool loop, int framerate) {
    ink::GameObject& o = Make("Animation");
    texture = &o.AddComponent<ink::UITexture>();
    auto& a = o.AddComponent<UITextureAnimation>();
    a.frames = {"F0", "F1", "F2", "F3"};
    a.loop = loop;
    a.framerate = framerate;
    return a;
  }
  // Steps of 10 ms; the texture each time it changes, with the time it changed.
  std::vector<std::pair<std::string, int>> Run(int milliseconds) {
    std::vector<std::pair<std::string, int>> seen;
    for (int ms = 10; ms <= milliseconds; ms += 10) {
      // Finer than the fixture's 33 ms frame, which could not time changes 50 ms apart to within
      // 10 ms.
      engine->Step(0.01);
      if (seen.empty() || seen.back().first != texture->texture)
        seen.emplace_back(texture->texture, ms);
    }
    return seen;
  }
  ink::UITexture* texture = nullptr;
};

TEST_F(TextureAnimationTest, OnceThroughFourFramesThenItStopsOnTheLast) {
  UITextureAnimation& a = Make4(false, 20);
  // At 20 frames a second the four textures take 200 ms; in the rest of the 400 ms a wrap back to
  // F0 would show as a fifth entry.
  auto seen = Run(400);
  ASSERT_EQ(seen.size(), 4u);
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].first, "F" + std::to_string(i));
    if (i > 0) {
      EXPECT_NEAR(seen[i].second - seen[i - 1].second, 50, 10) << seen[i].first;
    }
  }
  EXPECT_FALSE(a.isPlaying());
  EXPECT_EQ(a.frameIndex, 3);
  // Shows F0 at once, without a step, though the index was left at 3.
  a.Play();  // played again from the first frame
  EXPECT_EQ(texture->texture, "F0");
  EXPECT_TRUE(a.isPlaying());
}

TEST_F(TextureAnimationTest, LoopsBackwardsHoldsAtZeroAndNeedsATexture) {
  UITextureAnimation& a = Make4(true, -20);
  // A negative rate counts down, so from 3 the order is 3, 2, 1, 0 and then round to 3. Four
  // changes at 50 ms take about 200 of the 260 ms.
  a.frameIndex = 3;
  auto seen = Run(260);
  std::vector<std::string> order;
  for (auto& [t, ms] : seen) order.push_back(t);
  EXPECT_EQ(order, (std::vector<std::string>{"F3", "F2", "F1", "F0", "F3"}));

  // A rate of zero holds the texture but does not count as stopped; Pause is what ends playing.
  a.framerate = 0;
  Run(200);
  EXPECT_EQ(texture->texture, "F3");
  EXPECT_TRUE(a.isPlaying());
  a.Pause();
  EXPECT_FALSE(a.isPlaying());

  auto& bare = Make("Bare").AddComponent<UITextureAnimation>();
  bare.frames = {"F0"};
  Frame();
  EXPECT_FALSE(bare.isPlaying());  // no texture widget to play on
}

}  // namespace
}  // namespace inkpaw::test
