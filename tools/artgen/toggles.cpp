/*
 * Paints a two-state switch and a two-state pill-shaped tab, each as a stack of distance-function
 * shapes laid back to front: shadow, face, highlight, outline, and for the switch a mark and a
 * knob. Later layers blend over earlier ones, so the order of the calls decides what covers what.
 * Shapes are placed from the canvas size, while the margin, line widths and shadow offsets are
 * fixed in pixels.
 */
#include <algorithm>
#include <cmath>

#include "tools/artgen/art.h"

namespace artgen {
namespace {

// Distance to the segment a-b.
Sdf Segment(float ax, float ay, float bx, float by) {
  // `t` is the nearest point along a-b, clamped to its ends. The ends must differ, or the division
  // is 0/0. The distance is never negative, so a caller subtracts a radius to get an area to fill.
  return [=](float x, float y) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - dx * t, py - dy * t);
  };
}

const Rgba kInk = Hex("#2B2240");

}  // namespace

void DrawToggle(Canvas& canvas, bool on) {
  const float w = float(canvas.width()), h = float(canvas.height());
  const float margin = 8;  // room for the shadow
  const float halfW = w * 0.5f - margin, halfH = h * 0.5f - margin;
  const float cx = w * 0.5f, cy = h * 0.5f - 2;
  const Rgba face = on ? Hex("#5BCC45") : Hex("#BDB8CC");

  Sdf track = RoundedBox(cx, cy, halfW, halfH, halfH);
  canvas.Fill(Offset(track, 0, 5), Hex("#2B224050"), 6);
  canvas.Fill(track, face);
  // A soft highlight across the upper half of the track.
  canvas.Fill(RoundedBox(cx, cy - halfH * 0.45f, halfW - halfH * 0.5f, halfH * 0.3f, halfH * 0.3f),
              Hex("#FFFFFF38"), 3);
  // Inset by half the line width, so the 4-pixel line ends at the track's edge instead of spilling
  // over it.
  canvas.Stroke(Offset(RoundedBox(cx, cy, halfW - 2, halfH - 2, halfH - 2), 0, 0), 4, kInk);

  // The mark on the free side: a check when on, a ring when off.
  const float markX = on ? cx - halfW * 0.42f : cx + halfW * 0.42f;
  if (on) {
    const float s = halfH * 0.38f;
    canvas.Fill(
        [=](float x, float y) {
          // min joins the two lines of the check; subtracting 4.5 makes each a round-ended bar 9
          // pixels thick.
          return std::min(
                     Segment(markX - s, cy, markX - s * 0.25f, cy + s * 0.7f)(x, y),
                     Segment(markX - s * 0.25f, cy + s * 0.7f, markX + s, cy - s * 0.7f)(x, y)) -
                 4.5f;
        },
        Hex("#FFFFFF"));
  } else {
    canvas.Stroke(Circle(markX, cy, halfH * 0.33f), 5, Hex("#7D7791"));
  }

  // The knob.
  const float knobR = halfH - 7;
  // The knob shares its centre with the track's round end: on a 160 x 88 canvas, 80 + 72 - 36 =
  // 116 when on and 44 when off.
  const float knobX = on ? cx + halfW - halfH : cx - halfW + halfH;
  canvas.Fill(Circle(knobX, cy + 4, knobR), Hex("#2B224040"), 4);
  canvas.Fill(Circle(knobX, cy, knobR), Hex("#FFFFFF"));
  canvas.Fill(Circle(knobX, cy + knobR * 0.25f, knobR * 0.8f), Hex("#E9E4F2"), 2);
  canvas.Fill(Circle(knobX, cy - knobR * 0.1f, knobR * 0.8f), Hex("#FFFFFF"), 2);
  canvas.Stroke(Circle(knobX, cy, knobR - 1.5f), 3.5f, kInk);
}

void DrawTab(Canvas& canvas, bool on) {
  const float w = float(canvas.width()), h = float(canvas.height());
  const float margin = 8;  // room for the shadow
  const float halfW = w * 0.5f - margin, halfH = h * 0.5f - margin;
  const float cx = w * 0.5f, cy = h * 0.5f - 2;
  const Rgba face = on ? Hex("#8C6FD6") : Hex("#E6DFF2");

  Sdf pill = RoundedBox(cx, cy, halfW, halfH, halfH);
  if (on) canvas.Fill(Offset(pill, 0, 5), Hex("#2B224050"), 6);
  canvas.Fill(pill, face);
  canvas.Fill(RoundedBox(cx, cy - halfH * 0.45f, halfW - halfH * 0.5f, halfH * 0.3f, halfH * 0.3f),
              Hex("#FFFFFF38"), 3);
  canvas.Stroke(RoundedBox(cx, cy, halfW - 2, halfH - 2, halfH - 2), 4, on ? kInk : Hex("#B7ACCF"));
}

}  // namespace artgen
