#pragma once
// Panel: a group of widgets that draws nothing itself. Everything under it draws at the panel's
// place in the order (see widget.h), multiplied by its `alpha`; with `clipping` on, what it holds
// is cut to the panel's own rectangle and takes no pointer outside it. Its own rectangle is under
// all it holds, for the pointer too (a scroll view's drag area). A disabled panel hides all of it.
//
// UIRoot: the panel at the top of a widget tree. It maps a portrait virtual screen of
// `manualWidth` x `manualHeight` virtual pixels onto the display: with `Fit` the whole virtual
// screen fits (the longer side of the display grows the root), `FixedHeight` / `FixedWidth` keep
// that side at its virtual size. The root's own size is the display in virtual pixels, its centre
// is the middle of the screen, and its own Transform is not used.

#include <glm/mat4x4.hpp>

#include "platform/render/display.h"
#include "platform/ui/widget.h"

namespace ink {

class Panel : public Widget {
  INK_COMPONENT(Panel, Widget)

 public:
  bool clipping = false;
};

enum class UIScaling { Fit, FixedHeight, FixedWidth };
INK_ENUM(UIScaling, Fit, FixedHeight, FixedWidth)

class UIRoot : public Panel {
  INK_COMPONENT(UIRoot, Panel)

 public:
  float manualWidth = 720;
  float manualHeight = 1280;
  UIScaling scaling = UIScaling::Fit;

  // Screen pixels per virtual pixel, and the screen it was last fitted to.
  float pixelScale() const { return scale_; }
  PixelSize screen() const { return screen_; }
  // Fits the root to a screen: its scale, and its size in virtual pixels.
  void Fit(PixelSize screen);

  // UI space (virtual pixels, (0, 0) the screen centre) to screen pixels and back.
  glm::mat4 UIToScreen() const;
  Vector2 ToScreen(const Vector2& ui) const;
  Vector2 ToUI(const Vector2& screen) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  float scale_ = 1;
  PixelSize screen_{720, 1280};
};

}  // namespace ink
