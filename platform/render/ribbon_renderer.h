#pragma once
// RibbonRenderer: a chain of straight pieces drawn as one mesh, each piece the sprite's image
// stretched from one end to the other and `width` across, in its own colour: a drawn stroke is
// one renderer however many pieces it has. Pieces are in the object's local plane (z 0), added
// one by one; the image runs from a piece's first end (u 0) to its second (u 1), and across it
// from its right (v 0) to its left (v 1). The colour tints with the material's colour and the
// lights; while shadows are on and castShadows is set, each piece casts its silhouette.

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
  std::vector<Piece> pieces_;
  Vector2 lo_{0, 0}, hi_{0, 0};  // the pieces' local extent, width included
};

}  // namespace ink
