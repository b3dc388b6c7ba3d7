// A whole shop window built from the toolkit, drawn at phone size: a top bar with coins and a
// settings button, a title ribbon, Russian and English text, a progress bar, a scrolling grid of
// twelve skins and three buttons. It checks the window works as a player would use it; with
// INK_UI_SAMPLE=<file.png> set it also saves what it drew, for looking at.

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/platform/ui/ui_fixture.h"

namespace ink::test {
namespace {

using namespace ui_colors;

// Assembles a complete shop screen from sprites, labels, buttons, a panel and a scrolling grid,
// then taps and drags it through the real pointer path. SetUp picks the screen size, opens the
// engine, builds the tree and runs two frames, so layout has settled before the test reads
// positions. Build works in 720 x 1280 units at either size, and the test multiplies its offsets
// by the root's pixel scale to match. The environment variable's value both selects the larger
// screen and names the picture to save.
class SampleWindowTest : public UITest {
 protected:
  void SetUp() override {
    // Phone size when saving a picture to look at, half of it otherwise (it is quicker).
    shot_ = std::getenv("INK_UI_SAMPLE");
    if (shot_) {
      Open(720, 1280);
    } else {
      Open(360, 640);
    }
    // Open has to come first, since it provides the camera and root used from here on.
    engine->FindObjectOfType<Camera>()->backgroundColor = {0.42f, 0.72f, 0.95f, 1};
    Build();
    Frame(2);
  }

  // Returns the sprite by reference so that callers can chain a depth or corner radius onto the
  // call.
  UISprite& Shape(const std::string& name, GameObject* parent, const std::string& shape,
                  Vector2 size, Vector2 at, const Color& color, UILook look = UILook::Plain) {
    UISprite& s = Make<UISprite>(name, parent, size, at);
    s.shape = shape;
    s.color = color;
    s.look = look;
    return s;
  }
  Label& Text(const std::string& name, GameObject* parent, const std::string& text, float size,
              Vector2 box, Vector2 at, const Color& color, bool outlined = false) {
    Label& l = Make<Label>(name, parent, box, at);
    l.text = text;
    l.fontSize = size;
    l.color = color;
    if (outlined) {
      l.effect = UITextEffect::Outline;
      // The outline grows with the text: 7% of the font size, so 2.8 units at size 40.
      l.effectDistance = size * 0.07f;
    }
    return l;
  }
  // The face carries the Button, while icon and caption are plain children that let presses
  // through to it.
  Button& BigButton(const std::string& name, GameObject* parent, const std::string& caption,
                    const std::string& icon, Vector2 size, Vector2 at, const Color& color) {
    UISprite& face = Shape(name, parent, "pill", size, at, color, UILook::Raised);
    Button& b = face.gameObject().AddComponent<Button>();
    const float lip = 5;  // labels sit on the face, above the lip
    const float iconSize = size.y * 0.5f;
    // Leaves 30 units before the icon, 10 between icon and caption and 20 after the caption. For
    // the 460 x 136 Play button the icon is 68 wide and the caption gets 460 - 68 - 60 = 332.
    const float captionWidth = size.x - iconSize - 60;
    // The icon's centre is the left edge plus 30 plus half the icon: -230 + 30 + 34 = -166 for
    // Play.
    Shape(name + "Icon", &face.gameObject(), icon, {iconSize, iconSize},
          {-size.x * 0.5f + 30 + iconSize * 0.5f, lip}, kCream)
        .depth = 1;
    Text(name + "Caption", &face.gameObject(), caption, size.y * 0.4f, {captionWidth, size.y},
         {(iconSize + 20) * 0.5f, lip}, {1, 1, 1, 1}, true)
        .depth = 2;
    return b;
  }

  void Build() {
    GameObject* top = &root->gameObject();
    // Backdrop: soft bubbles behind everything.
    for (int i = 0; i < 7; ++i) {
      // The bubbles step diagonally from the top left to the bottom right, cycling through
      // diameters of 160, 230 and 300.
      UISprite& bubble =
          Shape("Bubble" + std::to_string(i), top, "circle", Vector2(160 + 70 * (i % 3)),
                Vector2(-330 + 115 * i, 520 - 190 * i), Color(1, 1, 1, 0.16f));
      bubble.outlineWidth = 0;
      bubble.shadow = false;
      bubble.depth = -10;
    }

    // Top bar: coins and settings.
    UISprite& coins =
        Shape("Coins", top, "pill", {250, 72}, {-190, 585}, {0.12f, 0.1f, 0.25f, 0.55f});
    coins.outlineWidth = 0;
    coins.shadow = false;
    // The anchor decides the height, not the 585 above: on a 1280-high root the pill's top is at
    // 640 - 24 = 616 and its centre at 580. On taller screens the bar stays by the top edge.
    coins.topAnchor = SideAnchor::At(-24);
    Shape("CoinIcon", &coins.gameObject(), "coin", {86, 86}, {-100, 0}, kGold).depth = 1;
    Text("CoinCount", &coins.gameObject(), "1 250", 40, {150, 60}, {25, 0}, {1, 1, 1, 1}, true)
        .depth = 2;
    UISprite& hearts =
        Shape("Lives", top, "pill", {170, 72}, {80, 585}, {0.12f, 0.1f, 0.25f, 0.55f});
    hearts.outlineWidth = 0;
    hearts.shadow = false;
    hearts.topAnchor = SideAnchor::At(-24);
    Shape("HeartIcon", &hearts.gameObject(), "heart", {70, 64}, {-48, 2}, kPink).depth = 1;
    Text("LifeCount", &hearts.gameObject(), "5", 40, {70, 60}, {30, 0}, {1, 1, 1, 1}, true).depth =
        2;
    UISprite& settings =
        Shape("Settings", top, "circle", {96, 96}, {290, 585}, kPurple, UILook::Raised);
    settings.topAnchor = SideAnchor::At(-14);
    settings.gameObject().AddComponent<Button>();
    Shape("Gear", &settings.gameObject(), "gear", {56, 56}, {0, 4}, kCream).depth = 1;

    // The window.
    auto& window = Make<Panel>("Window", top, {630, 1030}, {0, -50});
    // Puts the whole window over the bubbles and the top bar, whatever depths its own children
    // use, because those are compared only inside the panel.
    window.depth = 10;
    GameObject* w = &window.gameObject();
    UISprite& body = Shape("Body", w, "rounded", {630, 1030}, {0, 0}, kCream);
    body.cornerRadius = 48;
    body.outlineWidth = 4;
    Shape("Inner", w, "rounded", {590, 500}, {0, 20}, {0.93f, 0.87f, 0.76f, 1}, UILook::Inset)
        .cornerRadius = 34;

    // The window is 1030 high, so y = 515 is its top edge and the ribbon straddles it.
    UISprite& ribbon = Shape("Ribbon", w, "pill", {430, 112}, {0, 515}, kOrange, UILook::Raised);
    ribbon.depth = 5;
    Text("Title", &ribbon.gameObject(), "Skin Shop", 58, {380, 90}, {0, 5}, {1, 1, 1, 1}, true)
        .depth = 1;
    UISprite& close = Shape("Close", w, "circle", {88, 88}, {292, 500}, kPink, UILook::Raised);
    close.depth = 6;
    close.gameObject().AddComponent<Button>();
    Shape("Cross", &close.gameObject(), "cross", {50, 50}, {0, 4}, kCream).depth = 1;

    Text("Russian", w, "Выбери нового котика!", 42, {560, 60}, {0, 412}, kInk);
    Text("English", w, "Pick a new look for your cat", 28, {560, 40}, {0, 364},
         {0.38f, 0.32f, 0.48f, 1});

    // Progress towards the next free skin.
    UISprite& track =
        Shape("Track", w, "pill", {470, 50}, {25, 305}, {0.8f, 0.72f, 0.6f, 1}, UILook::Inset);
    UISprite& fill =
        Shape("Fill", &track.gameObject(), "pill", {470, 50}, {0, 0}, kGreen, UILook::Glossy);
    fill.spriteType = UISpriteType::Filled;
    // Matches the caption: 13 / 20 = 0.65.
    fill.SetFillAmount(0.65f);
    fill.shadow = false;
    fill.depth = 1;
    Text("Progress", &track.gameObject(), "13 / 20", 30, {200, 44}, {0, 1}, {1, 1, 1, 1}, true)
        .depth = 2;
    Shape("Gift", w, "star", {78, 76}, {-255, 307}, kGold).depth = 3;

    // The grid of skins.
    auto& view = Make<ScrollView>("Skins", w, {576, 484}, {0, 20});
    // Above the window's body and inner frame at depth 0, below the ribbon at 5 and the close
    // button at 6.
    view.depth = 2;
    GameObject& content = engine->CreateObject("Content", &view.gameObject());
    Grid& grid = content.AddComponent<Grid>();
    // Three columns of 186 take 558 of the view's 576 units, and the 168-wide cards leave gaps of
    // 18. Four rows reach 3 * 206 + 188 = 806 units against a view height of 484, so there is
    // something to scroll.
    grid.cellWidth = 186;
    grid.cellHeight = 206;
    grid.maxPerLine = 3;
    // Centres the columns on the content object and keeps the first row at its origin, with
    // further rows below.
    grid.pivot = {0.5f, 1};
    const char* icons[] = {"star", "heart", "coin", "lock"};
    const Color skins[] = {kOrange, kPink, kBlue, kGreen, kPurple, kGold};
    for (int i = 0; i < 12; ++i) {
      UISprite& card = Shape("Skin" + std::to_string(i), &content, "rounded", {168, 188}, {0, 0},
                             i == 4 ? Color(0.85f, 0.96f, 0.78f, 1) : Color(1, 1, 1, 1));
      card.cornerRadius = 28;
      card.gameObject().AddComponent<Button>();
      // A card takes the press that would otherwise reach the view, so it needs this to hand drags
      // on; a drag also cancels the card's click.
      card.gameObject().AddComponent<DragScrollView>();
      // Every fourth card, 3, 7 and 11, is locked and greyed.
      const bool locked = i % 4 == 3;
      Shape("Cat", &card.gameObject(), locked ? "lock" : icons[i % 4], {96, 96}, {0, 26},
            locked ? Color(0.62f, 0.6f, 0.72f, 1) : skins[i % 6])
          .depth = 1;
      // One card stands for a skin already owned: it gets a green tint and a check mark instead of
      // a price. The others cost 100 * (i + 1), from 100 to 1200.
      if (i == 4) {
        Shape("Owned", &card.gameObject(), "check", {56, 56}, {0, -58}, kGreen).depth = 1;
      } else {
        Shape("Price", &card.gameObject(), "coin", {40, 40}, {-38, -58}, kGold).depth = 1;
        Text("Cost", &card.gameObject(), std::to_string(100 * (i + 1)), 30, {90, 40}, {22, -58},
             kInk)
            .depth = 1;
      }
    }

    // Buttons.
    play = &BigButton("Play", w, "ИГРАТЬ", "play", {460, 136}, {0, -318}, kGreen);
    BigButton("Daily", w, "Daily", "star", {276, 112}, {-147, -450}, kBlue);
    BigButton("Shop", w, "Shop", "heart", {276, 112}, {147, -450}, kPink);
  }

  Button* play = nullptr;
  // Null when the variable is unset; then no picture is written.
  const char* shot_ = nullptr;
};

TEST_F(SampleWindowTest, TheShopWindowDrawsAndItsButtonsWork) {
  // Starts from the top of the list, so the later drag upwards has the full range ahead of it.
  engine->FindObjectsOfType<ScrollView>()[0]->ResetPosition();
  Frame();
  int plays = 0;
  play->OnClick.Subscribe([&] { ++plays; });
  // Taken in screen pixels after layout, so it already includes the window's offset and the scale.
  const Vector2 playAt = play->GetComponent<Widget>()->screenCenter();
  // The button's face is green under its caption's left end.
  EXPECT_GT(Pixel(playAt + Vector2(150, 20) * root->pixelScale()).g, 0.6f);
  Tap(playAt);
  EXPECT_EQ(plays, 1);
  // The grid scrolls and keeps its cards inside the view.
  ScrollView* skins = engine->FindObjectsOfType<ScrollView>()[0];
  // With the list at its top, the view's centre falls on the middle card of the second row, so the
  // drag begins on a button and goes through its DragScrollView.
  const Vector2 from = skins->screenCenter();
  // 200 units become 100 screen pixels at half size and 200 at full size, well past the drag
  // threshold in both.
  DragPointer(from, from + Vector2(0, 200) * root->pixelScale(), 6);
  Frame(30);
  EXPECT_GT(skins->contentObject()->transform().localPosition().y, 100);

  // Brings the first row back to the top before a picture is saved.
  skins->ResetPosition();
  Frame(2);
  if (shot_) {
    EXPECT_TRUE(display->SaveScreenshot(shot_));
  }
}

}  // namespace
}  // namespace ink::test
