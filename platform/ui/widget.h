#pragma once
// Widget: the base of everything the UI draws. A widget is a rectangle of `width` x `height`
// virtual pixels around its object's Transform, placed by `pivot` (the point of the rectangle at
// the object's origin: (0, 0) bottom left, (0.5, 0.5) the centre, (1, 1) top right).
//
// Placement: a UI object's Transform local position is in virtual pixels relative to its parent
// object; the UIRoot's centre is the middle of the screen. Rotation and scale of the transforms
// apply to what is drawn (text is drawn upright).
//
// Anchors tie a side of the widget to its parent widget's rectangle: `relative` picks a point
// along the parent's span (0 its left or bottom edge, 1 its right or top edge; unset: the same
// side as the anchored one) and `offset` (virtual pixels) is added. With both sides of an axis
// anchored the widget is stretched; with one, it is moved and keeps its size. Anchors are applied
// on every layout pass, so they follow the parent when it resizes.
//
// Drawing order follows the tree: an object's widgets draw first, then its children, which are
// ordered among their siblings by `depth` (lower first, ties in sibling order); a child with a
// negative depth draws behind its parent. So a window at depth 10 covers all of a sibling window
// at depth 5, whatever the depths inside them. Presses go to the last drawn target.
//
// Alpha: `alpha` multiplies down the tree (a widget and everything under it), `color.a` only the
// widget itself. A disabled widget is not drawn and takes no pointer (a disabled Panel hides all
// it holds); an inactive object hides its whole subtree.

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/anim/tint_target.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/data/codecs.h"
#include "platform/render/painter.h"
#include "platform/ui/ui_style.h"

namespace ink {

class TextDrawer;
class TextureCache;
class UIRoot;
class UISystem;

// An axis-aligned rectangle by its corners.
struct UIRect {
  Vector2 min{0, 0};
  Vector2 max{0, 0};
  Vector2 size() const { return max - min; }
  Vector2 center() const { return (min + max) * 0.5f; }
  bool Contains(const Vector2& p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
  void Encapsulate(const Vector2& p) { min = glm::min(min, p), max = glm::max(max, p); }
};

// One side's anchor; see above. In data: null (none), a number (the offset from the same side
// of the parent) or {"relative": 0.5, "offset": -20}.
struct SideAnchor {
  bool enabled = false;
  std::optional<float> relative;
  float offset = 0;

  static SideAnchor At(float offset) { return {true, std::nullopt, offset}; }
  static SideAnchor Relative(float relative, float offset = 0) { return {true, relative, offset}; }
  bool operator==(const SideAnchor&) const = default;
};

template <>
struct FieldCodec<SideAnchor> {
  static bool Read(const Json& j, SideAnchor& out, ReadContext& ctx);
  static Json Write(const SideAnchor& a, WriteContext&);
};

// What a widget draws with, for one widget in one frame.
struct UIDrawContext {
  Painter& painter;
  TextDrawer& text;
  TextureCache& textures;
  const UIStyle& style;
  bool shadows;                    // drop shadows are on this frame
  glm::mat4 toScreen;              // the widget's local space to screen pixels
  float pixelsPerUnit;             // screen pixels per local unit (mean of the two axes)
  float rootScale;                 // screen pixels per virtual pixel of the root
  Color color;                     // the widget's colour with its state tint and final alpha
  float alpha;                     // the final alpha alone
  std::optional<ScreenRect> clip;  // the panel's clip in force; a widget narrowing it restores it
  std::vector<Vector2>& points;    // scratch

  Vector2 ToScreen(const Vector2& local) const {
    const glm::vec4 s = toScreen * glm::vec4(local.x, local.y, 0, 1);
    return {s.x, s.y};
  }
};

// Pointer notifications, for components on an object under the pointer. Any component that is
// one makes its object's widget a target of presses.
// Order of one press: Press(true) -> [DragStart -> Drag... -> DragEnd] -> Press(false) -> Click,
// where Click comes only when the pointer was released over the same object without a drag.
class UIPointerHandler {
 public:
  virtual ~UIPointerHandler() = default;
  virtual void OnUIHover(bool /*over*/) {}
  virtual void OnUIPress(bool /*down*/) {}
  virtual void OnUIClick() {}
  virtual void OnUIDragStart() {}
  virtual void OnUIDrag(const Vector2& /*screenDelta*/) {}  // screen pixels
  virtual void OnUIDragEnd() {}
};

class Widget : public Component, public TintTarget {
  INK_COMPONENT(Widget, Component)

 public:
  float width = 100;
  float height = 100;
  Vector2 pivot{0.5f, 0.5f};
  int depth = 0;
  Color color{1, 1, 1, 1};
  float alpha = 1;
  // Takes presses even without a pointer handler (a blocker behind a window, a backdrop).
  bool raycastTarget = false;
  SideAnchor leftAnchor, rightAnchor, bottomAnchor, topAnchor;

  Vector2 size() const { return {width, height}; }
  void SetSize(float w, float h) { width = w, height = h; }
  bool anchored() const {
    return leftAnchor.enabled || rightAnchor.enabled || bottomAnchor.enabled || topAnchor.enabled;
  }

  // The rectangle in the widget's own space (around its object's origin).
  UIRect localRect() const;
  // Corners bottom-left, bottom-right, top-right, top-left in the widget's own space.
  std::array<Vector2, 4> localCorners() const;
  // The same in UI space: the root's virtual pixels, (0, 0) at the centre of the screen.
  std::array<Vector2, 4> worldCorners() const;
  // The same in screen pixels (origin bottom left, y up), and their bounding box.
  std::array<Vector2, 4> screenCorners() const;
  ScreenRect screenRect() const;
  Vector2 screenCenter() const;
  // A screen point in the widget's own space; nothing when the widget is scaled to nothing.
  std::optional<Vector2> ScreenToLocal(const Vector2& screen) const;

  // The widget's own space to UI space, and to screen pixels, from the transforms as they are.
  glm::mat4 UIMatrix() const;
  glm::mat4 ScreenMatrix() const;
  // The root this widget is drawn under, or nullptr.
  UIRoot* root() const;

  // The alpha it was last drawn with: its own times its ancestors'.
  float finalAlpha() const { return finalAlpha_; }

  // Set by a Button: a multiplier over the colour (values above 1 brighten), greying (0..1), and
  // whether it shows pressed (raised shapes sink onto their lip).
  void SetStateTint(const Color& tint, float grey = 0) { stateTint_ = tint, stateGrey_ = grey; }
  void SetPressedLook(bool pressed) { pressedLook_ = pressed; }
  bool pressedLook() const { return pressedLook_; }
  // The colour the widget draws with before its final alpha: colour, state tint and greying.
  Color drawColor() const;

  // TintTarget: the colour's red, green and blue, with `alpha` (so a fade takes the children).
  Color tint() const override { return {color.r, color.g, color.b, alpha}; }
  void SetTint(const Color& c) override;

  // Called by the UISystem on each layout pass, parents first.
  void ApplyAnchors(const Widget* parent);
  virtual void UpdateLayout(UISystem& /*system*/) {}
  // Where the children are drawn from, relative to where they are placed (a pressed raised
  // button carries its caption down with its face).
  virtual Vector2 ChildOffset(const UIStyle& /*style*/) const { return {0, 0}; }
  // Draws the widget; a plain Widget draws nothing.
  virtual void Draw(UIDrawContext& /*context*/) {}

 private:
  friend class UISystem;

  float finalAlpha_ = 1;
  Color stateTint_{1, 1, 1, 1};
  float stateGrey_ = 0;
  bool pressedLook_ = false;
};

// An object's own space to UI space (the root's virtual pixels); the whole chain up to the top
// when it is under no root.
glm::mat4 UIMatrixOf(const GameObject& object);
// A matrix from the local space of `from` to that of `space` (both under the same root).
glm::mat4 RelativeMatrix(const GameObject& from, const GameObject& space);
// The bounding box of every active, enabled widget under `object` (itself included), in the
// space of `space`. Nothing when there is none.
std::optional<UIRect> WidgetBounds(const GameObject& object, const GameObject& space);

}  // namespace ink
