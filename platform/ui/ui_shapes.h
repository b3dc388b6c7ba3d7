#pragma once
// The built-in shapes of UISprite, drawn from vector outlines instead of images: the panel shapes
// "rounded", "circle" and "pill" (in a look, see UILook) and the icons "star", "heart",
// "coin", "lock", "play", "check", "cross", "gear" and "arrow". A shape is a stack of layers in
// the widget's own space: fills (with the widget's outline inside their edge) and strokes, in
// shades of the widget's colour. Panel shapes take a look: see UILook.
//
// Also here: cutting an outline to a fill amount (a bar filling from one side, a radial timer).

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/data/codecs.h"
#include "platform/ui/ui_style.h"
#include "platform/ui/widget.h"

namespace ink {

// Plain: a flat fill. Glossy: with a shine across its top. Raised: a glossy face on a darker
// lip (buttons). Inset: a well shaded under its top edge (progress bar tracks).
enum class UILook { Plain, Glossy, Raised, Inset };
INK_ENUM(UILook, Plain, Glossy, Raised, Inset)

enum class UIFillDirection { Horizontal, Vertical, Radial360 };
INK_ENUM(UIFillDirection, Horizontal, Vertical, Radial360)

// Where filling starts: the side a bar grows from, or where a radial fill's sweep begins.
enum class UIFillOrigin { Left, Right, Bottom, Top };
INK_ENUM(UIFillOrigin, Left, Right, Bottom, Top)

struct ShapeLayer {
  enum class Kind { Fill, Stroke };
  Kind kind = Kind::Fill;
  std::vector<Vector2> points;  // local units; a closed outline, or a stroke's line
  Color color;
  bool outline = true;  // the widget's outline (a fill's inner edge, a stroke's casing)
  std::optional<Color> outlineColor;  // instead of the widget's
  float outlineScale = 1;             // times the widget's outline width
  bool castShadow = false;
  // Panels cast a soft, wide shadow; icons, whose sharp tips a wide fade would spike, a crisp one.
  bool softShadow = true;
  float width = 0;  // of a stroke, local units
};

struct ShapeSpec {
  UIRect rect;         // the widget's rectangle
  float cornerRadius;  // "rounded"
  Color color;         // the base colour, shades are taken from it
  UILook look = UILook::Plain;
  bool pressed = false;  // a raised face sinks onto its lip
  float pixelsPerUnit = 1;
  const UIStyle* style = nullptr;
};

// How far a pressed raised face of this height sinks.
float RaisedSink(const UIStyle& style, float height);

// Appends the layers of a built-in shape, back to front; false when there is no such shape.
bool BuildShape(std::string_view name, const ShapeSpec& params, std::vector<ShapeLayer>& out);
std::span<const std::string_view> BuiltInShapeNames();

struct FillSpec {
  UIFillDirection direction = UIFillDirection::Horizontal;
  UIFillOrigin origin = UIFillOrigin::Left;
  float amount = 1;
  bool clockwise = true;  // radial
  UIRect rect;
};

// The part of a closed outline that is filled. A radial cut sweeps around the rectangle's centre
// and is exact for outlines that see all of their edge from there (rounded boxes, circles, pills).
// False when nothing is left.
bool CutToFill(std::span<const Vector2> outline, const FillSpec& fill, std::vector<Vector2>& out);

// A polygon with its corners rounded to `radius` (at most half of each side).
void RoundCorners(std::span<const Vector2> polygon, float radius, int segments,
                  std::vector<Vector2>& out);

}  // namespace ink
