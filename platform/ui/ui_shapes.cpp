/*
 * Turns a shape name and a ShapeSpec into a back-to-front stack of ShapeLayers, and cuts or rounds
 * plain point outlines. BuildShape picks a builder by name; each builder sizes its outlines from
 * the spec's rectangle, places them with y upwards and wraps them with Fill or Stroke. Panel
 * shapes go through BuildBase, which varies the stack by look, while icons have one fixed drawing
 * each. CutToFill and RoundCorners serve callers and the builders alike: the inset look shades
 * itself with cuts, and most icons round their corners. There is no mutable shared state, so calls
 * do not depend on one another.
 */
#include "platform/ui/ui_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/render/shapes.h"

namespace ink {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2 * kPi;

// Positive when `b` lies counter-clockwise of `a`. CutRadial relies on this sign for the outline's
// direction, RayHit on the ratio of two such products.
float Cross(const Vector2& a, const Vector2& b) {
  return a.x * b.y - a.y * b.x;
}

// Moves every point in the vector, so call it only while the vector holds a single freshly built
// outline.
void Offset(std::vector<Vector2>& points, const Vector2& by) {
  for (Vector2& p : points) p += by;
}

// ---- outlines ----------------------------------------------------------------------------

std::vector<Vector2> RoundedBox(const Vector2& centre, const Vector2& size, float radius,
                                float ppu) {
  std::vector<Vector2> out;
  // A radius over half the shorter side would make opposite corners overlap: 30 on a 100 by 40 box
  // becomes 20.
  radius = std::clamp(radius, 0.0f, std::min(size.x, size.y) * 0.5f);
  // The radius is given in pixels here, so the smoothness follows the size on screen and not the
  // local units.
  AppendRoundedRect(out, size, radius, ArcSegments(radius * ppu, 90));
  Offset(out, centre);
  return out;
}

std::vector<Vector2> Ellipse(const Vector2& centre, const Vector2& radii, float ppu) {
  std::vector<Vector2> out;
  // The longer radius sets the segment count, so a flat ellipse stays smooth along its wide side.
  AppendEllipse(out, radii, ArcSegments(std::max(radii.x, radii.y) * ppu));
  Offset(out, centre);
  return out;
}

std::vector<Vector2> Pill(const Vector2& centre, const Vector2& size, float ppu) {
  std::vector<Vector2> out;
  AppendCapsule(out, size, ArcSegments(std::min(size.x, size.y) * 0.5f * ppu, 180));
  Offset(out, centre);
  return out;
}

// Ten points, 36 degrees apart and counter-clockwise from the top, alternate between tip and
// notch: k = 0 is the tip at 90 degrees, k = 1 a notch at 126.
std::vector<Vector2> StarPoints(const Vector2& centre, float outer, float inner) {
  std::vector<Vector2> out;
  for (int k = 0; k < 10; ++k) {
    const float a = kPi * 0.5f + float(k) * kPi / 5;
    const float r = (k % 2 == 0) ? outer : inner;
    out.push_back(centre + Vector2(std::cos(a), std::sin(a)) * r);
  }
  return out;
}

std::vector<Vector2> Rounded(const std::vector<Vector2>& polygon, float radius, float ppu) {
  std::vector<Vector2> out;
  // Small corners need few segments: a radius of 6 at 2 pixels per unit gives 6, a radius of 1 at
  // 1 pixel gives 0 and is raised to 2.
  RoundCorners(polygon, radius, std::clamp(int(radius * ppu * 0.5f), 2, 8), out);
  return out;
}

// The panel outline of a base shape at a size.
std::vector<Vector2> BaseOutline(std::string_view name, const Vector2& centre, const Vector2& size,
                                 float radius, float ppu) {
  // Every name other than these two gets the rounded box, and only there does `radius` matter.
  if (name == "circle") return Ellipse(centre, size * 0.5f, ppu);
  if (name == "pill") return Pill(centre, size, ppu);
  return RoundedBox(centre, size, radius, ppu);
}

// By default a layer is outlined and casts no shadow. Builders turn the shadow on for the layers
// that form the silhouette, and the outline off for shine and shading.
ShapeLayer Fill(std::vector<Vector2> points, const Color& color, bool outline = true,
                bool shadow = false) {
  ShapeLayer l;
  l.points = std::move(points);
  l.color = color;
  l.outline = outline;
  l.castShadow = shadow;
  return l;
}

ShapeLayer Stroke(std::vector<Vector2> points, float width, const Color& color) {
  ShapeLayer l;
  l.kind = ShapeLayer::Kind::Stroke;
  l.points = std::move(points);
  l.width = width;
  l.color = color;
  l.castShadow = true;
  return l;
}

// ---- panel shapes ------------------------------------------------------------------------

float RaisedLip(const UIStyle& style, float height) {
  // The cap of a fifth of the height keeps low buttons from becoming mostly lip: a depth of 10 on
  // a height of 30 gives 6. BuildBase and RaisedSink both measure from this value, so face and
  // sink agree.
  return std::min(style.lipDepth, height * 0.2f);
}

// A glossy band across the upper part of a face, inside its outline.
void AddGloss(std::string_view name, const Vector2& centre, const Vector2& face, const ShapeSpec& s,
              std::vector<ShapeLayer>& out) {
  // A 200 by 60 face gives an inset of 5.4 and a band of 189.2 by 21.6, whose top edge lies 5.4
  // under the face's top.
  const float inset = std::max(4.0f, std::min(face.x, face.y) * 0.09f);
  const Vector2 band(face.x - 2 * inset, face.y * 0.36f);
  // The inset never drops under 4, so a face 8 wide or less has no room for a band. Leaving here
  // also keeps negative sizes away from RoundedBox, whose clamp needs an upper bound of at least
  // zero.
  if (band.x <= 0 || band.y <= 0) return;
  const Vector2 at = centre + Vector2(0, face.y * 0.5f - inset - band.y * 0.5f);
  // A circle's band is drawn as a pill, since an ellipse this flat would taper to its ends. The
  // corner radius shrinks by the inset so the band's corners follow those of the face.
  out.push_back(Fill(BaseOutline(name == "circle" ? "pill" : name, at, band,
                                 std::max(0.0f, s.cornerRadius - inset), s.pixelsPerUnit),
                     Color(1, 1, 1, s.style->highlightAlpha * s.color.a), false));
}

void BuildBase(std::string_view name, const ShapeSpec& s, std::vector<ShapeLayer>& out) {
  const UIStyle& style = *s.style;
  const Vector2 size = s.rect.size(), centre = s.rect.center();
  const float ppu = s.pixelsPerUnit;
  switch (s.look) {
    case UILook::Plain:
      out.push_back(
          Fill(BaseOutline(name, centre, size, s.cornerRadius, ppu), s.color, true, true));
      break;
    // Two equal bodies are stacked, offset by the lip. With height 60 and lip 8 both are 52 high:
    // the dark one fills the bottom, the face the top, and 8 units of the dark one show below.
    // Pressed, the face drops 5.2 and leaves 2.8 showing.
    case UILook::Raised: {
      const float lip = RaisedLip(style, size.y);
      const Vector2 face(size.x, size.y - lip);
      const float sink = s.pressed ? RaisedSink(style, size.y) : 0;
      const float radius = s.cornerRadius;
      out.push_back(Fill(BaseOutline(name, centre - Vector2(0, lip * 0.5f), face, radius, ppu),
                         Shade(s.color, style.lipShade), true, true));
      const Vector2 faceCentre = centre + Vector2(0, lip * 0.5f - sink);
      // No shadow here, as the lip body behind already casts it. The gloss takes the same centre,
      // so it sinks along with the face.
      out.push_back(Fill(BaseOutline(name, faceCentre, face, radius, ppu), s.color));
      AddGloss(name, faceCentre, face, s, out);
      break;
    }
    case UILook::Glossy:
      out.push_back(
          Fill(BaseOutline(name, centre, size, s.cornerRadius, ppu), s.color, true, true));
      AddGloss(name, centre, size, s, out);
      break;
    case UILook::Inset: {
      // A well: a shade under its top edge, as if the rim cast it, fading downwards.
      std::vector<Vector2> well = BaseOutline(name, centre, size, s.cornerRadius, ppu);
      // Passed as a copy, because the loop below still cuts its strips from `well`.
      out.push_back(Fill(well, s.color));
      const float depth = std::clamp(size.y * 0.16f, 5.0f, 22.0f);
      constexpr int kSteps = 3;
      // The strips all start at the top edge and overlap, so the shade builds up there. At height
      // 50 the depth is 8 and the strips reach 8, 5.33 and 2.67 down: the top third gets three
      // coats of 0.05, the lowest third one.
      for (int k = kSteps; k >= 1; --k) {
        const FillSpec top{UIFillDirection::Vertical, UIFillOrigin::Top,
                           depth * float(k) / float(kSteps) / size.y, true, s.rect};
        std::vector<Vector2> cut;
        if (CutToFill(well, top, cut))
          out.push_back(Fill(std::move(cut), Color(0, 0, 0, 0.05f * s.color.a), false));
      }
      break;
    }
  }
}

// ---- icons -------------------------------------------------------------------------------

void BuildStar(const ShapeSpec& s, std::vector<ShapeLayer>& out) {
  const Vector2 size = s.rect.size();
  // A five-pointed star spans 1.902 R across and 1.809 R from tip to foot.
  const float r = std::min(size.x / 1.902f, size.y / 1.809f);
  // The tip is 1 R above the star's centre and the feet 0.809 R below, so the middle of its extent
  // is about 0.095 R too high. Lowering the centre by that much fits the star evenly in the
  // rectangle.
  const Vector2 centre = s.rect.center() - Vector2(0, r * 0.095f);
  out.push_back(Fill(Rounded(StarPoints(centre, r, r * 0.5f), r * 0.12f, s.pixelsPerUnit), s.color,
                     true, true));
  out.push_back(Fill(Rounded(StarPoints(centre + Vector2(0, r * 0.06f), r * 0.5f, r * 0.25f),
                             r * 0.06f, s.pixelsPerUnit),
                     Lighten(s.color, 0.35f), false));
}

void BuildHeart(const ShapeSpec& s, std::vector<ShapeLayer>& out) {
  const Vector2 size = s.rect.size();
  // The curve spans x in [-16, 16] and y in [-17, 12.3].
  const float k = std::min(size.x / 32.0f, size.y / 29.3f);
  // The middle of the curve's y range is (12.3 - 17) / 2 = -2.35, so lifting the origin by 2.35 k
  // centres the heart.
  const Vector2 centre = s.rect.center() + Vector2(0, 2.35f * k);
  const int segments = std::clamp(int(16 * k * s.pixelsPerUnit), 24, 160);
  std::vector<Vector2> heart;
  // At t = 0 this is the notch between the lobes (y = 5), at t = pi the tip (y = -17). Negating x
  // makes the points run counter-clockwise: down the left side, then up the right.
  auto at = [&](float t) {
    const float st = std::sin(t);
    const float x = 16 * st * st * st;
    const float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
    return centre + Vector2(-x, y) * k;
  };
  // The curve's tip is a cusp: it is left out and put back as one corner, then rounded.
  constexpr float kTipGap = 0.6f;
  bool tip = false;
  for (int i = 0; i < segments; ++i) {
    const float t = kTwoPi * float(i) / float(segments);
    if (std::abs(t - kPi) < kTipGap) continue;
    // The first sample beyond the gap puts the exact tip in before itself, and the flag keeps that
    // to once. With 24 segments, samples 10 to 14 are skipped and the tip lands between 9 and 15.
    if (t > kPi && !tip) heart.push_back(at(kPi)), tip = true;
    heart.push_back(at(t));
  }
  std::vector<Vector2> rounded;
  // Every point is treated as a corner, but the cut is capped at half of each side. The short
  // steps of the curve hardly change, while the tip, with its two long sides, is visibly rounded.
  // A second vector is needed since RoundCorners clears its output first.
  RoundCorners(heart, 2.5f * k, 4, rounded);
  heart.swap(rounded);
  out.push_back(Fill(std::move(heart), s.color, true, true));
  out.push_back(
      Fill(Ellipse(centre + Vector2(-7.5f, 5.5f) * k, Vector2(3.6f, 2.6f) * k, s.pixelsPerUnit),
           WithAlpha(Color(1, 1, 1, 1), 0.5f * s.color.a), false));
}

void BuildCoin(const ShapeSpec& s, std::vector<ShapeLayer>& out) {
  const float r = std::min(s.rect.size().x, s.rect.size().y) * 0.5f;
  const Vector2 c = s.rect.center();
  const float ppu = s.pixelsPerUnit;
  const Color deep = Shade(s.color, 0.62f);
  // The rim is the darker full disc and the only layer casting a shadow. Face, emblem and glint
  // are stacked on it at 0.74, 0.42 and 0.13 of its radius.
  out.push_back(Fill(Ellipse(c, Vector2(r), ppu), Shade(s.color, 0.82f), true, true));
  ShapeLayer face = Fill(Ellipse(c, Vector2(r * 0.74f), ppu), s.color);
  face.outlineColor = deep;
  face.outlineScale = 0.7f;
  out.push_back(std::move(face));
  // The emblem sits slightly low because a star reaches farther above its centre than below it.
  ShapeLayer emblem =
      Fill(Rounded(StarPoints(c - Vector2(0, r * 0.03f), r * 0.42f, r * 0.2f), r * 0.05f, ppu),
           Lighten(s.color, 0.4f));
  emblem.outlineColor = deep;
  emblem.outlineScale = 0.6f;
  out.push_back(std::move(emblem));
  out.push_back(Fill(Ellipse(c + Vector2(-0.5f, 0.5f) * r, Vector2(r * 0.13f), ppu),
                     WithAlpha(Color(1, 1, 1, 1), 0.75f * s.color.a), false));
}

void BuildLock(const ShapeSpec& s, std::vector<ShapeLayer>& out) {
  const Vector2 size = s.rect.size();
  // Keeps the lock at 1 to 1.15 whatever the rectangle's shape: in 100 by 100 it is about 87 wide
  // and 100 high.
  const float w = std::min(size.x, size.y / 1.15f);
  const float h = w * 1.15f;
  const Vector2 c = s.rect.center();
  const float ppu = s.pixelsPerUnit;
  const Color metal = Desaturate(Lighten(s.color, 0.35f), 0.75f);
  // The shackle: a U of outer radius ro, inner ri, standing into the body.
  const float ro = w * 0.3f, ri = w * 0.18f;
  const Vector2 arc = c + Vector2(0, h * 0.14f);
  // The body's top edge is 0.06 h above the centre, so the legs run 0.16 h into it. The body is
  // drawn later and hides their ends.
  const float legBottom = c.y - h * 0.1f;
  std::vector<Vector2> shackle;
  const int segments = ArcSegments(ro * ppu, 180);
  // One closed outline traces the whole U: the outer arc from right to left, across the foot of
  // the left leg, the inner arc back from left to right, then the foot of the right leg. Reversing
  // either arc would make the outline cross itself.
  for (int k = 0; k <= segments; ++k) {
    const float a = kPi * float(k) / float(segments);
    shackle.push_back(arc + Vector2(std::cos(a), std::sin(a)) * ro);
  }
  shackle.emplace_back(arc.x - ro, legBottom);
  shackle.emplace_back(arc.x - ri, legBottom);
  for (int k = segments; k >= 0; --k) {
    const float a = kPi * float(k) / float(segments);
    shackle.push_back(arc + Vector2(std::cos(a), std::sin(a)) * ri);
  }
  shackle.emplace_back(arc.x + ri, legBottom);
  shackle.emplace_back(arc.x + ro, legBottom);
  out.push_back(Fill(std::move(shackle), metal, true, true));
  const Vector2 bodySize(w * 0.86f, h * 0.56f);
  const Vector2 body = c - Vector2(0, h * 0.5f - bodySize.y * 0.5f);
  out.push_back(Fill(RoundedBox(body, bodySize, w * 0.12f, ppu), s.color, true, true));
  out.push_back(Fill(RoundedBox(body + Vector2(0, bodySize.y * 0.3f),
                                Vector2(bodySize.x * 0.78f, bodySize.y * 0.18f), w * 0.05f, ppu),
                     WithAlpha(Color(1, 1, 1, 1), 0.3f * s.color.a), false));
  const Color hole = Shade(s.color, 0.4f);
  // The keyhole is a disc and a slot that overlap. They share one shade and have no outline, so no
  // seam shows between them.
  out.push_back(Fill(Ellipse(body + Vector2(0, h * 0.04f), Vector2(w * 0.085f), ppu), hole, false));
  out.push_back(
      Fill(RoundedBox(body - Vector2(0, h * 0.05f), Vector2(w * 0.07f, h * 0.14f), w * 0.03f, ppu),
           hole, false));
}

void BuildPlay(const ShapeSpec& s, std::vector<ShapeLayer>& out) {
  const float k = std::min(s.rect.size().x, s.rect.size().y);
  // A triangle's weight lies towards its flat side, so it is moved right to look centred. Its tip
  // then reaches 0.46 k, still within the half width of 0.5 k.
  const Vector2 c = s.rect.center() + Vector2(k * 0.04f, 0);
  const std::vector<Vector2> tri = {c + Vector2(-0.34f, -0.42f) * k, c + Vector2(0.42f, 0) * k,
                                    c + Vector2(-0.34f, 0.42f) * k};
  out.push_back(Fill(Rounded(tri, k * 0.1f, s.pixelsPerUnit), s.color, true, true));
}

void BuildCheck(const ShapeSpec& s, std::vector<ShapeLayer>& out) {
  const float k = std::min(s.rect.size().x, s.rect.size().y);
  const Vector2 c = s.rect.center();
  out.push_back(Stroke({c + Vector2(-0.32f, 0.02f) * k, c + Vector2(-0.1f, -0.22f) * k,
                        c + Vector2(0.33f, 0.27f) * k},
                       k * 0.17f, s.color));
}

void BuildCross(const ShapeSpec& s, std::vector<ShapeLayer>& out) {
  const float k = std::min(s.rect.size().x, s.rect.size().y);
  const Vector2 c = s.rect.center();
  const float d = 0.27f * k;
  // Each arm is a layer of its own, so the second is drawn over the first where they meet.
  out.push_back(Stroke({c + Vector2(-d, -d), c + Vector2(d, d)}, k * 0.17f, s.color));
  out.push_back(Stroke({c + Vector2(-d, d), c + Vector2(d, -d)}, k * 0.17f, s.color));
}

void BuildGear(const ShapeSpec& s, std::vector<ShapeLayer>& out) {
  const float k = std::min(s.rect.size().x, s.rect.size().y);
  const Vector2 c = s.rect.center();
  constexpr int kTeeth = 8;
  const float outer = 0.48f * k, root = 0.36f * k;
  const float period = kTwoPi / kTeeth;
  std::vector<Vector2> gear;
  auto at = [&](float radius, float a) { return c + Vector2(std::cos(a), std::sin(a)) * radius; };
  // Each tooth takes 45 degrees and adds seven points, 56 in all. Its flanks slope from 0.25 of a
  // period at the root to 0.14 at the top.
  for (int t = 0; t < kTeeth; ++t) {
    const float a = float(t) * period;
    gear.push_back(at(root, a - 0.25f * period));
    gear.push_back(at(outer, a - 0.14f * period));
    gear.push_back(at(outer, a + 0.14f * period));
    gear.push_back(at(root, a + 0.25f * period));
    // Adds points at 0.375, 0.5 and 0.625 of the period; the next tooth begins at 0.75. Without
    // them the valley would be a straight chord instead of following the root circle.
    for (int i = 1; i < 4; ++i) gear.push_back(at(root, a + (0.25f + 0.125f * float(i)) * period));
  }
  out.push_back(Fill(Rounded(gear, k * 0.025f, s.pixelsPerUnit), s.color, true, true));
  // The hub is a darker disc laid on top, not a hole cut in the gear.
  out.push_back(Fill(Ellipse(c, Vector2(k * 0.15f), s.pixelsPerUnit), Shade(s.color, 0.5f)));
}

void BuildArrow(const ShapeSpec& s, std::vector<ShapeLayer>& out) {
  const float k = std::min(s.rect.size().x, s.rect.size().y);
  const Vector2 c = s.rect.center();
  const std::vector<Vector2> arrow = {
      c + Vector2(-0.42f, -0.12f) * k, c + Vector2(0.02f, -0.12f) * k,
      c + Vector2(0.02f, -0.34f) * k,  c + Vector2(0.44f, 0) * k,
      c + Vector2(0.02f, 0.34f) * k,   c + Vector2(0.02f, 0.12f) * k,
      c + Vector2(-0.42f, 0.12f) * k};
  out.push_back(Fill(Rounded(arrow, k * 0.04f, s.pixelsPerUnit), s.color, true, true));
}

// Keep in step with the names tested in BuildShape: the first three go to BuildBase, the other
// nine each have their own builder.
constexpr std::array<std::string_view, 12> kShapeNames = {"rounded", "circle", "pill", "star",
                                                          "heart",   "coin",   "lock", "play",
                                                          "check",   "cross",  "gear", "arrow"};

// ---- fills -------------------------------------------------------------------------------

// Keeps the side of the line through `point` that `normal` points to.
void ClipHalfPlane(std::span<const Vector2> in, const Vector2& point, const Vector2& normal,
                   std::vector<Vector2>& out) {
  // `out` is emptied before `in` is read, so the two must not share storage. Points exactly on the
  // line are kept.
  out.clear();
  const size_t n = in.size();
  for (size_t i = 0; i < n; ++i) {
    const Vector2& a = in[i];
    const Vector2& b = in[(i + 1) % n];
    const float da = glm::dot(a - point, normal), db = glm::dot(b - point, normal);
    if (da >= 0) out.push_back(a);
    // The edge changes sides, so the crossing is added. With da = 3 and db = -1 it lies 3 / 4 of
    // the way from a to b; the signs differ, so the divisor cannot be zero.
    if ((da >= 0) != (db >= 0)) out.push_back(a + (b - a) * (da / (da - db)));
  }
}

// Where the ray from `c` along `d` meets the segment a-b.
Vector2 RayHit(const Vector2& c, const Vector2& d, const Vector2& a, const Vector2& b) {
  // Solves Cross(a + e * s - c, d) = 0 for s. With c at the origin, d = (1, 0), a = (2, -1) and b
  // = (2, 3), s is 0.25 and the hit (2, 0). It tests the whole line through `c`, not just the
  // forward half, so the caller must pass the edge the ray really crosses.
  const Vector2 e = b - a;
  const float den = Cross(e, d);
  // An edge parallel to the ray, or one of no length, has no single crossing; its first end stands
  // in.
  if (std::abs(den) < 1e-9f) return a;
  const float s = std::clamp(-Cross(a - c, d) / den, 0.0f, 1.0f);
  return a + e * s;
}

float StartAngle(UIFillOrigin origin) {
  switch (origin) {
    case UIFillOrigin::Right:
      return 0;
    case UIFillOrigin::Top:
      return kPi * 0.5f;
    case UIFillOrigin::Left:
      return kPi;
    case UIFillOrigin::Bottom:
      break;
  }
  return -kPi * 0.5f;
}

bool CutRadial(std::span<const Vector2> outline, const FillSpec& fill, std::vector<Vector2>& out) {
  const Vector2 c = fill.rect.center();
  const float span = fill.amount * kTwoPi;
  const float start = StartAngle(fill.origin);
  // The wedge is always walked counter-clockwise, so a clockwise fill begins at its far end. A
  // quarter from the top runs from 90 degrees down to 0, hence a0 = 0 and a span of 90.
  const float a0 = fill.clockwise ? start - span : start;
  // Counter-clockwise, starting just after the ray at a0.
  std::vector<Vector2> ring(outline.begin(), outline.end());
  // This is twice the signed area, of which only the sign is used: negative means clockwise, and
  // the ring is turned round.
  float area = 0;
  for (size_t i = 0; i < ring.size(); ++i) area += Cross(ring[i], ring[(i + 1) % ring.size()]);
  if (area < 0) std::reverse(ring.begin(), ring.end());
  const size_t n = ring.size();
  std::vector<float> t(n);
  for (size_t i = 0; i < n; ++i) {
    const Vector2 d = ring[i] - c;
    float a = std::atan2(d.y, d.x) - a0;
    // fmod keeps the sign, so negative results get a full turn added: a point at -170 degrees with
    // a0 at 90 gives -260, then 100.
    a = std::fmod(a, kTwoPi);
    t[i] = a < 0 ? a + kTwoPi : a;
  }
  // Starting from the smallest angle makes the angles rise with k, provided the outline sees its
  // whole edge from the centre. The loop that collects points stops at the first angle past the
  // span and depends on this.
  size_t first = 0;
  for (size_t i = 0; i < n; ++i)
    if (t[i] < t[first]) first = i;
  auto point = [&](size_t k) { return ring[(first + k) % n]; };
  auto angle = [&](size_t k) { return t[(first + k) % n]; };

  const Vector2 d0(std::cos(a0), std::sin(a0));
  const Vector2 d1(std::cos(a0 + span), std::sin(a0 + span));
  out.clear();
  out.push_back(c);
  // The start ray falls between the last point of the ring and the first, so it meets the edge
  // that joins them.
  out.push_back(RayHit(c, d0, point(n - 1), point(0)));
  // For a square with corners at 45, 135, 225 and 315 degrees from a0 and a span of 90, only the
  // first corner is taken. The result is the centre, the hit at 0, that corner and the hit at 90.
  size_t k = 0;
  while (k < n && angle(k) <= span) out.push_back(point(k++));
  // With k = 0 no corner lies in the wedge and both rays meet the same closing edge. With k = n
  // every corner was taken, and the remainder wraps round to the first.
  out.push_back(RayHit(c, d1, point(k == 0 ? n - 1 : k - 1), point(k % n)));
  return out.size() >= 3;
}

}  // namespace

float RaisedSink(const UIStyle& style, float height) {
  // A pressed face leaves 35% of the lip showing: a lip of 6 sinks by 3.9.
  return RaisedLip(style, height) * 0.65f;
}

std::span<const std::string_view> BuiltInShapeNames() {
  return kShapeNames;
}

bool BuildShape(std::string_view name, const ShapeSpec& params, std::vector<ShapeLayer>& out) {
  // Static, so the pointer stored in the spec stays valid. Builders read the style without
  // checking it for null.
  static const UIStyle kFallbackStyle;
  ShapeSpec s = params;
  if (!s.style) s.style = &kFallbackStyle;
  // The caller may already have layers in `out`; remembering the size keeps the loop at the end
  // from altering them.
  const size_t first = out.size();
  if (name == "rounded" || name == "circle" || name == "pill") {
    // Returns before that loop, so panel shapes keep their soft shadow.
    BuildBase(name, s, out);
    return true;
  }
  if (name == "star") {
    BuildStar(s, out);
  } else if (name == "heart") {
    BuildHeart(s, out);
  } else if (name == "coin") {
    BuildCoin(s, out);
  } else if (name == "lock") {
    BuildLock(s, out);
  } else if (name == "play") {
    BuildPlay(s, out);
  } else if (name == "check") {
    BuildCheck(s, out);
  } else if (name == "cross") {
    BuildCross(s, out);
  } else if (name == "gear") {
    BuildGear(s, out);
  } else if (name == "arrow") {
    BuildArrow(s, out);
  } else {
    // Nothing has been appended by now, so an unknown name leaves `out` as it was.
    return false;
  }
  for (size_t i = first; i < out.size(); ++i) out[i].softShadow = false;
  return true;
}

bool CutToFill(std::span<const Vector2> outline, const FillSpec& fill, std::vector<Vector2>& out) {
  const float amount = std::clamp(fill.amount, 0.0f, 1.0f);
  // Leaves `out` untouched, so its contents count only when the result is true.
  if (amount <= 0 || outline.size() < 3) return false;
  // A full fill is copied whole. In a radial cut both edges would otherwise run along the same ray
  // and leave a seam to the centre.
  if (amount >= 1) {
    out.assign(outline.begin(), outline.end());
    return true;
  }
  const UIRect& r = fill.rect;
  const Vector2 size = r.size();
  switch (fill.direction) {
    case UIFillDirection::Horizontal:
      // With x from 0 to 200 and an amount of 0.25, Right keeps x from 150 up and any other origin
      // keeps x up to 50. The zero in the point has no effect, since the normal has no part along
      // that axis.
      if (fill.origin == UIFillOrigin::Right) {
        ClipHalfPlane(outline, {r.max.x - size.x * amount, 0}, {1, 0}, out);
      } else {
        ClipHalfPlane(outline, {r.min.x + size.x * amount, 0}, {-1, 0}, out);
      }
      break;
    case UIFillDirection::Vertical:
      // Any origin but Top fills from the bottom, including the default Left.
      if (fill.origin == UIFillOrigin::Top) {
        ClipHalfPlane(outline, {0, r.max.y - size.y * amount}, {0, 1}, out);
      } else {
        ClipHalfPlane(outline, {0, r.min.y + size.y * amount}, {0, -1}, out);
      }
      break;
    case UIFillDirection::Radial360: {
      FillSpec f = fill;
      f.amount = amount;
      return CutRadial(outline, f, out);
    }
  }
  // A clip can leave fewer than three points when the outline does not fill the rectangle, and
  // that is no area to draw.
  return out.size() >= 3;
}

void RoundCorners(std::span<const Vector2> polygon, float radius, int segments,
                  std::vector<Vector2>& out) {
  // `out` must not be the storage behind `polygon`, which is read after this.
  out.clear();
  const size_t n = polygon.size();
  if (n < 3 || radius <= 0) {
    out.assign(polygon.begin(), polygon.end());
    return;
  }
  segments = std::max(segments, 1);
  for (size_t i = 0; i < n; ++i) {
    const Vector2 v = polygon[i];
    const Vector2 a = polygon[(i + n - 1) % n], b = polygon[(i + 1) % n];
    // Half a side at most, so the curves at both its ends can meet but not overlap: a side of 10
    // with radius 8 gives each corner 5. The value is the distance cut back along the sides, not
    // the radius of a true arc.
    const float r = std::min({radius, glm::length(a - v) * 0.5f, glm::length(b - v) * 0.5f});
    const Vector2 p1 = v + glm::normalize(a - v) * r, p2 = v + glm::normalize(b - v) * r;
    // Each corner becomes segments + 1 points, both ends included. With the corner at (0, 0), p1 =
    // (-4, 0) and p2 = (0, 4), the middle point is (-1, 1).
    for (int k = 0; k <= segments; ++k) {  // a quadratic curve with the corner as its control
      const float s = float(k) / float(segments);
      out.push_back(p1 * (1 - s) * (1 - s) + v * 2.0f * s * (1 - s) + p2 * s * s);
    }
  }
}

}  // namespace ink
