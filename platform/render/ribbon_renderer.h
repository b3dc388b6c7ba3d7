#pragma once
// RibbonRenderer: a chain of straight pieces drawn as one mesh, each piece the sprite's image
// stretched from one end to the other and `width` across, in its own colour: a drawn stroke is
// one renderer however many pieces it has. Pieces are in the object's local plane (z 0), added
// one by one; the image runs from a piece's first end (u 0) to its second (u 1), and across it
// from its right (v 0) to its left (v 1). Pieces that follow one another are drawn as one strip:
// where one ends and the next begins they share their edge, mitred across the bend. The colour
// tints with the material's colour and the lights; while shadows are on and castShadows is set,
// each piece casts its silhouette.

#include <memory>
#include <vector>

#include "platform/render/renderer.h"

namespace ink {

class RibbonRenderer : public Renderer {
  INK_COMPONENT(RibbonRenderer, Renderer)

 public:
  struct Piece {
    Vector2 from, to;  // local
    Color color;
  };

  std::shared_ptr<const Sprite> sprite;
  float width = 0.1f;  // world units before the object's scale

  void AddPiece(const Vector2& from, const Vector2& to, const Color& color);
  void Clear();
  const std::vector<Piece>& pieces() const { return pieces_; }

  Bounds bounds() const override;
  void Draw(RenderContext& context) override;

 private:
  // Bends sharper than this (the cosine of the turn between two pieces) are not joined.
  static constexpr float kMaxBendCosine = 0.5f;
  // A piece on the screen: its ends, its side (to the left, half the width long) and its four
  // corners.
  struct Corners {
    Vector2 from, to, side;
    Vector2 fromLeft, fromRight, toLeft, toRight;
    bool drawn = false;  // not a point
  };
  void LayStrip(RenderContext& context, const glm::mat4& m, float half);
  static bool Near(const Vector2& a, const Vector2& b, float half);
  static void Join(const Vector2& end, const Vector2& start, const Vector2& before,
                   const Vector2& after, float half, Vector2& endLeft, Vector2& endRight,
                   Vector2& startLeft, Vector2& startRight);

  std::vector<Piece> pieces_;
  std::vector<Corners> corners_;  // reused each draw
  Vector2 lo_{0, 0}, hi_{0, 0};   // the pieces' local extent, width included
};

}  // namespace ink
