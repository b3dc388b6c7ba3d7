#include <cmath>

#include "tools/artgen/art.h"

namespace artgen {
namespace {

const Rgba kInk = Hex("#2B2240");

// A chevron pointing right, centred at (cx, cy), as a distance.
Sdf Chevron(float cx, float cy, float size, float thickness) {
  return [=](float x, float y) {
    const float dy = std::abs(y - cy);
    // Distance to the two arms meeting at the tip (cx + size / 2, cy).
    const float along = (x - cx) + dy;  // equal along each arm
    return std::abs(along - size * 0.5f) * 0.7071f - thickness +
           std::max(0.0f, dy - size * 0.5f) * 4;
  };
}

}  // namespace

void DrawBelt(Canvas& canvas) {
  const float w = float(canvas.width()), h = float(canvas.height());
  canvas.Fill(RoundedBox(w / 2, h / 2, w, h / 2, 0), Hex("#3D3A5C"), 0);
  // The belt's lighter middle and its dark edges.
  canvas.Fill(RoundedBox(w / 2, h / 2, w, h * 0.32f, 0), Hex("#55507E"), 0);
  canvas.Fill(RoundedBox(w / 2, 2, w, 2, 0), kInk, 0);
  canvas.Fill(RoundedBox(w / 2, h - 2, w, 2, 0), kInk, 0);
  // Two chevrons a tile, drawn also one tile to each side so the image repeats without a seam.
  for (float shift : {-w, 0.0f, w})
    for (float cx : {w * 0.25f, w * 0.75f})
      canvas.Fill(Chevron(cx + shift, h / 2, h * 0.5f, 2.2f), Hex("#FFD166"));
}

}  // namespace artgen
