/*
 * Reads and writes anchors in data, works out where a widget's rectangle lies, and fits it to its
 * parent. Geometry starts from localRect, given by width, height and pivot; UIMatrixOf carries it
 * up the object chain to the root's space, and ScreenMatrix adds the root's mapping to pixels.
 * ApplyAnchors goes the other way, from the parent's rectangle to a local position and size, so a
 * parent has to be fitted before its children. Matrices are worked out on each call from the
 * transforms as they stand.
 */
#include "platform/ui/widget.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/data/reflect.h"
#include "platform/ui/panel.h"

namespace ink {
namespace {

constexpr std::string_view kAnchorShape =
    "an anchor: null, an offset, or {\"relative\": 0..1, \"offset\": pixels}";

// A missing key is no error: the result is true and `out` keeps the caller's default. A value that
// is not a number fails.
bool ReadNumber(const Json& j, std::string_view key, float& out, ReadContext& ctx) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  auto place = ctx.At(key);
  if (!it->is_number()) {
    ctx.Expected("a number", *it);
    return false;
  }
  out = it->get<float>();
  return true;
}

// Where one axis of a widget goes when anchored: its low and high edges in the parent's space.
// Returns false when neither side is anchored.
bool AnchorAxis(const SideAnchor& low, const SideAnchor& high, float parentMin, float parentMax,
                float pivot, float& position, float& size) {
  if (!low.enabled && !high.enabled) return false;
  auto edge = [&](const SideAnchor& a, float sameSide) {
    return parentMin + (parentMax - parentMin) * a.relative.value_or(sameSide) + a.offset;
  };
  if (low.enabled && high.enabled) {
    const float lo = edge(low, 0), hi = edge(high, 1);
    // Edges that cross give size 0, not a negative one. With a parent from -200 to 200, offsets 10
    // and -10 and pivot 0.5, lo is -190, hi is 190, the size 380 and the position 0.
    size = std::max(0.0f, hi - lo);
    position = lo + pivot * size;
  } else if (low.enabled) {
    position = edge(low, 0) + pivot * size;
  } else {
    position = edge(high, 1) - (1 - pivot) * size;
  }
  return true;
}

}  // namespace

// ---- anchors in data ---------------------------------------------------------------------

bool FieldCodec<SideAnchor>::Read(const Json& j, SideAnchor& out, ReadContext& ctx) {
  if (j.is_null() || (j.is_boolean() && !j.get<bool>())) {
    out = {};
    return true;
  }
  if (j.is_boolean()) {
    out = SideAnchor::At(0);
    return true;
  }
  if (j.is_number()) {
    out = SideAnchor::At(j.get<float>());
    return true;
  }
  if (!j.is_object()) {
    ctx.Expected(kAnchorShape, j);
    return false;
  }
  // Filled as a local copy, so a bad member leaves `out` as it was.
  SideAnchor read = SideAnchor::At(0);
  float relative = 0;
  if (!ReadNumber(j, "offset", read.offset, ctx) || !ReadNumber(j, "relative", relative, ctx))
    return false;
  // Stays unset unless given, since unset means 0 on a low side and 1 on a high side; storing the
  // default 0 would tie a right or top anchor to the opposite edge.
  if (j.contains("relative")) read.relative = relative;
  out = read;
  return true;
}

Json FieldCodec<SideAnchor>::Write(const SideAnchor& a, WriteContext&) {
  if (!a.enabled) return nullptr;
  if (!a.relative) return FloatToJson(a.offset);
  return Json{{"relative", FloatToJson(*a.relative)}, {"offset", FloatToJson(a.offset)}};
}

// ---- spaces ------------------------------------------------------------------------------

glm::mat4 UIMatrixOf(const GameObject& object) {
  // Parents multiply from the left, so a point goes through the object's own matrix first. The
  // walk stops at the object holding the UIRoot and leaves that object's matrix out.
  glm::mat4 m(1);
  for (const GameObject* o = &object; o; o = o->parent()) {
    if (o->GetComponent<UIRoot>()) break;
    m = o->transform().localMatrix() * m;
  }
  return m;
}

glm::mat4 RelativeMatrix(const GameObject& from, const GameObject& space) {
  return glm::inverse(UIMatrixOf(space)) * UIMatrixOf(from);
}

std::optional<UIRect> WidgetBounds(const GameObject& object, const GameObject& space) {
  std::optional<UIRect> bounds;
  const glm::mat4 toSpace = glm::inverse(UIMatrixOf(space));
  for (const Widget* w : object.GetComponentsInChildren<Widget>()) {
    if (!w->enabled() || dynamic_cast<const UIRoot*>(w)) continue;
    const glm::mat4 m = toSpace * w->UIMatrix();
    for (const Vector2& c : w->localCorners()) {
      const glm::vec4 p = m * glm::vec4(c, 0, 1);
      // Seeded from the first corner found; starting from an empty rectangle would pull (0, 0)
      // into the bounds.
      if (!bounds) bounds = UIRect{{p.x, p.y}, {p.x, p.y}};
      bounds->Encapsulate({p.x, p.y});
    }
  }
  return bounds;
}

// ---- widget ------------------------------------------------------------------------------

UIRect Widget::localRect() const {
  const Vector2 s(width, height);
  return {-pivot * s, (Vector2(1) - pivot) * s};
}

std::array<Vector2, 4> Widget::localCorners() const {
  const UIRect r = localRect();
  return {r.min, Vector2(r.max.x, r.min.y), r.max, Vector2(r.min.x, r.max.y)};
}

glm::mat4 Widget::UIMatrix() const {
  return UIMatrixOf(gameObject());
}

UIRoot* Widget::root() const {
  return gameObject().GetComponentInParent<UIRoot>(true);
}

glm::mat4 Widget::ScreenMatrix() const {
  const UIRoot* r = root();
  return r ? r->UIToScreen() * UIMatrix() : UIMatrix();
}

std::array<Vector2, 4> Widget::worldCorners() const {
  std::array<Vector2, 4> out = localCorners();
  const glm::mat4 m = UIMatrix();
  for (Vector2& c : out) c = Vector2(m * glm::vec4(c, 0, 1));
  return out;
}

std::array<Vector2, 4> Widget::screenCorners() const {
  std::array<Vector2, 4> out = localCorners();
  const glm::mat4 m = ScreenMatrix();
  for (Vector2& c : out) c = Vector2(m * glm::vec4(c, 0, 1));
  return out;
}

ScreenRect Widget::screenRect() const {
  const auto c = screenCorners();
  Vector2 lo = c[0], hi = c[0];
  for (const Vector2& p : c) lo = glm::min(lo, p), hi = glm::max(hi, p);
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vector2 Widget::screenCenter() const {
  return Vector2(ScreenMatrix() * glm::vec4(localRect().center(), 0, 1));
}

std::optional<Vector2> Widget::ScreenToLocal(const Vector2& screen) const {
  const glm::mat4 m = ScreenMatrix();
  // The 2x2 part holds the x and y axes, and its determinant is the factor by which areas scale.
  // Near zero the widget is flattened and no inverse exists.
  if (std::abs(glm::determinant(glm::mat2(m))) < 1e-12f) return std::nullopt;
  return Vector2(glm::inverse(m) * glm::vec4(screen, 0, 1));
}

Color Widget::drawColor() const {
  Color c = MultiplyColor(color, stateTint_);
  if (stateGrey_ > 0) c = Desaturate(c, stateGrey_);
  return c;
}

// The tint's alpha goes to `alpha`, which the children inherit; `color.a` is left alone.
void Widget::SetTint(const Color& c) {
  color.r = c.r, color.g = c.g, color.b = c.b;
  alpha = c.a;
}

void Widget::ApplyAnchors(const Widget* parent) {
  if (!parent || !anchored()) return;
  const UIRect pr = parent->localRect();
  // Starts from the present position, because AnchorAxis leaves its outputs untouched on an axis
  // with no anchor: a widget tied only left and right keeps its y and height.
  Vector3 p = transform().localPosition();
  AnchorAxis(leftAnchor, rightAnchor, pr.min.x, pr.max.x, pivot.x, p.x, width);
  AnchorAxis(bottomAnchor, topAnchor, pr.min.y, pr.max.y, pivot.y, p.y, height);
  transform().SetLocalPosition(p);
}

INK_REFLECT(Widget) {
  type.Field("width", &Widget::width);
  type.Field("height", &Widget::height);
  type.Field("pivot", &Widget::pivot);
  type.Field("depth", &Widget::depth);
  type.Field("color", &Widget::color);
  type.Field("alpha", &Widget::alpha);
  type.Field("raycastTarget", &Widget::raycastTarget);
  type.Field("leftAnchor", &Widget::leftAnchor);
  type.Field("rightAnchor", &Widget::rightAnchor);
  type.Field("bottomAnchor", &Widget::bottomAnchor);
  type.Field("topAnchor", &Widget::topAnchor);
}

}  // namespace ink
