#pragma once
// The pictures the game needs as textures: level backgrounds, the settings toggles, chalk, the
// laser beam and the conveyor belt.

#include <cstdint>

#include "tools/artgen/canvas.h"

namespace artgen {

struct BackgroundStyle {
  const char* skyTop;
  const char* skyBottom;
  const char* hillBack;
  const char* hillFront;
  const char* accent;  // sun, bubbles
  bool dottedPaper;    // the drawing mode's squared-paper dots
  uint32_t seed;
};

// 360 x 640 portrait: a soft sky, clouds, a sun and two rows of hills.
void DrawBackground(Canvas& canvas, const BackgroundStyle& style);

// The two chalk textures of a drawn stroke's segment, 100 x 100 and white.
void DrawChalkBody(Canvas& canvas);
void DrawChalkGrain(Canvas& canvas);
// A drawn stroke in one picture, 100 x 100 and white but for its outline: across it the dark
// outline, over its middle the body, over the middle of that the grain, as the three would lie
// drawn one over the other at the widths 0.24, 0.17 and 0.12, without the outline's clear
// edges (the picture is 0.216 of those 0.24 across).
void DrawChalkStroke(Canvas& canvas);

// The laser beam, 128 x 32, tiling left to right: red glow, hot core, pulses along it.
void DrawLaserBeam(Canvas& canvas);

// A pill-shaped switch: green with the knob right when on, grey with the knob left when off.
void DrawToggle(Canvas& canvas, bool on);
// A tab of a row of tabs: filled violet when on, pale when off.
void DrawTab(Canvas& canvas, bool on);

// A conveyor belt that repeats left to right, its chevrons pointing right; 64 x 32.
void DrawBelt(Canvas& canvas);

}  // namespace artgen
