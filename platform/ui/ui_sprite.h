#pragma once
// UISprite: an image or a built-in shape, tinted by the widget's colour.
//   - `sprite` (a Sprite resource) draws that image; without one, `shape` names a built-in
//     vector shape (see ui_shapes.h: "rounded", "circle", "pill", "star", "heart", "coin",
//     "lock", "play", "check", "cross", "gear", "arrow"), drawn with a thin `outlineColor`
//     outline, a soft drop shadow (`shadow`, when the render system's shadows are on) and a
//     `look`: Plain, Glossy (a shine across the top), Raised (a glossy face on a darker lip,
//     for buttons) or Inset (a shaded well, for progress bar tracks).
//   - `spriteType` Simple draws it whole; Sliced (images) keeps the `border` (image pixels: left,
//     bottom, right, top) unstretched; Filled draws `fillAmount` (0..1) of it, growing from
//     `fillOrigin` along `fillDirection`, or sweeping around the centre for Radial360
//     (`clockwise`).
//   - `flip` mirrors it.
//
// UITexture: a whole texture by resource path, with a `uvRect` (x, y, width, height in texture
// coordinates, v up; a range past 0..1 repeats the image).

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/tint_target.h"
#include "platform/data/assets.h"
#include "platform/ui/ui_shapes.h"
#include "platform/ui/widget.h"

namespace ink {

enum class UISpriteType { Simple, Sliced, Filled };
INK_ENUM(UISpriteType, Simple, Sliced, Filled)

enum class UIFlip { None, Horizontally, Vertically, Both };
INK_ENUM(UIFlip, None, Horizontally, Vertically, Both)

class UISprite : public Widget, public FillTarget {
  INK_COMPONENT(UISprite, Widget)

 public:
  std::shared_ptr<const Sprite> sprite;
  std::string shape = "rounded";
  UISpriteType spriteType = UISpriteType::Simple;  // "spriteType" in data
  UIFillDirection fillDirection = UIFillDirection::Horizontal;
  UIFillOrigin fillOrigin = UIFillOrigin::Left;
  bool clockwise = true;
  UIFlip flip = UIFlip::None;
  Vector4 border{0, 0, 0, 0};
  float cornerRadius = kDefaultCornerRadius;
  UILook look = UILook::Plain;
  float outlineWidth = kDefaultOutlineWidth;
  Color outlineColor = ui_colors::kInk;
  bool shadow = true;

  // FillTarget: 0..1.
  float fillAmount() const override { return fillAmount_; }
  void SetFillAmount(float amount) override;

  void Draw(UIDrawContext& context) override;
  Vector2 ChildOffset(const UIStyle& style) const override;

 private:
  void DrawShape(UIDrawContext& context);
  void DrawImage(UIDrawContext& context);
  void DrawLayers(UIDrawContext& context);
  bool flipX() const { return flip == UIFlip::Horizontally || flip == UIFlip::Both; }
  bool flipY() const { return flip == UIFlip::Vertically || flip == UIFlip::Both; }
  FillSpec fillSpec() const;

  float fillAmount_ = 1;
  std::string reportedShape_;  // an unknown shape is reported once
  std::vector<ShapeLayer> layers_;
  std::vector<Vector2> cut_;
  // What layers_ were built from: a sprite that did not change is not rebuilt (no allocations
  // in a steady frame).
  struct ShapeKey {
    std::string shape;
    Vector2 rectMin{0, 0}, rectMax{0, 0};
    float cornerRadius = 0, pixelsPerUnit = 0, fillAmount = 0;
    Color color;
    UILook look = UILook::Plain;
    bool pressed = false, clockwise = true;
    const UIStyle* style = nullptr;
    UIFlip flip = UIFlip::None;
    UISpriteType spriteType = UISpriteType::Simple;
    UIFillDirection fillDirection = UIFillDirection::Horizontal;
    UIFillOrigin fillOrigin = UIFillOrigin::Left;
    bool operator==(const ShapeKey&) const = default;
  };
  ShapeKey built_;
  bool haveBuilt_ = false;
};

class UITexture : public Widget {
  INK_COMPONENT(UITexture, Widget)

 public:
  std::string texture;  // resource path of an image
  Vector4 uvRect{0, 0, 1, 1};

  void Draw(UIDrawContext& context) override;
};

}  // namespace ink
