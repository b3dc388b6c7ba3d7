#pragma once
// The built-in look of the UI: chunky rounded shapes with a thin dark outline, a soft drop shadow
// and bold text. Per-widget fields (outline width and colour, corner radius, look) default to the
// constants here; the UISystem's UIStyle holds what is shared by every widget.

#include "platform/core/math.h"

namespace ink {

namespace ui_colors {
// A deep violet ink: outlines, dark text, text outlines.
inline constexpr Color kInk{0.17f, 0.13f, 0.27f, 1};
inline constexpr Color kCream{1.0f, 0.97f, 0.9f, 1};
inline constexpr Color kGreen{0.36f, 0.8f, 0.27f, 1};
inline constexpr Color kBlue{0.25f, 0.62f, 0.98f, 1};
inline constexpr Color kOrange{1.0f, 0.62f, 0.16f, 1};
inline constexpr Color kPink{0.98f, 0.4f, 0.56f, 1};
inline constexpr Color kGold{1.0f, 0.78f, 0.2f, 1};
inline constexpr Color kPurple{0.55f, 0.38f, 0.9f, 1};
}  // namespace ui_colors

// Defaults of the per-widget fields, in virtual pixels.
inline constexpr float kDefaultOutlineWidth = 3;
inline constexpr float kDefaultCornerRadius = 26;

// Shared by all widgets; the UISystem owns one.
struct UIStyle {
  // The drop shadow under shapes, drawn when the render system's shadows are on.
  Vector2 shadowOffset{0, -7};  // virtual pixels
  float shadowSoftness = 14;    // virtual pixels over which its edge fades
  Color shadowColor{0.16f, 0.1f, 0.28f, 0.32f};
  // Raised shapes: a darker lip under the face, and a glossy band across its top.
  float lipDepth = 9;           // virtual pixels, at most a fifth of the height
  float lipShade = 0.7f;        // the lip's colour, as a fraction of the face's
  float highlightAlpha = 0.3f;  // white over the upper part of the face
};

// Colour helpers for deriving shades of one base colour.
inline Color Shade(const Color& c, float factor) {
  return {c.r * factor, c.g * factor, c.b * factor, c.a};
}
inline Color Lighten(const Color& c, float amount) {
  return {c.r + (1 - c.r) * amount, c.g + (1 - c.g) * amount, c.b + (1 - c.b) * amount, c.a};
}
inline Color WithAlpha(const Color& c, float a) {
  return {c.r, c.g, c.b, a};
}
// Towards grey by `amount` (0: unchanged, 1: grey of the same lightness).
inline Color Desaturate(const Color& c, float amount) {
  const float grey = c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
  return {c.r + (grey - c.r) * amount, c.g + (grey - c.g) * amount, c.b + (grey - c.b) * amount,
          c.a};
}

}  // namespace ink
