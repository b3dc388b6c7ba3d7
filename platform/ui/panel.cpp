/*
 * Fits a UI root to the display and converts points between virtual pixels and screen pixels. Fit
 * sets the scale and screen that the conversions use, so it must run again when the screen
 * changes. A root is known to the UISystem only between OnEnable and OnDisable.
 */
#include "platform/ui/panel.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/data/reflect.h"
#include "platform/ui/ui_system.h"

namespace ink {

void UIRoot::Fit(PixelSize screen) {
  screen_ = screen;
  const float w = manualWidth > 0 ? manualWidth : 720;
  const float h = manualHeight > 0 ? manualHeight : 1280;
  // At least 1 pixel, so that scale_ does not become 0 and can be divided by.
  const float sw = float(std::max(screen.width, 1)), sh = float(std::max(screen.height, 1));
  switch (scaling) {
    case UIScaling::Fit:
      // The smaller ratio wins: a 1080 x 2400 screen for 720 x 1280 gives min(1.5, 1.875) = 1.5,
      // and so a root 720 wide and 1600 high.
      scale_ = std::min(sw / w, sh / h);
      break;
    case UIScaling::FixedHeight:
      scale_ = sh / h;
      break;
    case UIScaling::FixedWidth:
      scale_ = sw / w;
      break;
  }
  pivot = {0.5f, 0.5f};
  width = sw / scale_;
  height = sh / scale_;
}

glm::mat4 UIRoot::UIToScreen() const {
  const glm::mat4 centre = glm::translate(
      glm::mat4(1), Vector3(float(screen_.width) * 0.5f, float(screen_.height) * 0.5f, 0));
  return glm::scale(centre, Vector3(scale_, scale_, 1));
}

Vector2 UIRoot::ToScreen(const Vector2& ui) const {
  return Vector2(float(screen_.width), float(screen_.height)) * 0.5f + ui * scale_;
}

Vector2 UIRoot::ToUI(const Vector2& screen) const {
  return (screen - Vector2(float(screen_.width), float(screen_.height)) * 0.5f) / scale_;
}

void UIRoot::OnEnable() {
  if (UISystem* ui = engine().GetSystem<UISystem>()) ui->Add(*this);
}

void UIRoot::OnDisable() {
  if (UISystem* ui = engine().GetSystem<UISystem>()) ui->Remove(*this);
}

INK_REFLECT(Panel) {
  type.Field("clipping", &Panel::clipping);
}

INK_REFLECT(UIRoot) {
  type.Field("manualWidth", &UIRoot::manualWidth);
  type.Field("manualHeight", &UIRoot::manualHeight);
  type.Field("scaling", &UIRoot::scaling);
}

}  // namespace ink
