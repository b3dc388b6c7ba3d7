#pragma once
// SurfaceSink: the headless display's GeometrySink. It draws the painter's triangles straight
// into the display's ARGB8888 surface with the Rasterizer, reading textures through
// TextureCopies. What the rasterizer does not do (blend modes other than none and blend, a
// texture whose pixels cannot be read) goes to SDL_RenderGeometry instead.

#include <SDL.h>

#include "platform/headless/raster.h"
#include "platform/headless/texture_copies.h"
#include "platform/render/display.h"

namespace ink {

class SurfaceSink final : public GeometrySink {
 public:
  // `renderer` is SDL's software renderer over `surface`; both outlive the sink.
  SurfaceSink(SDL_Renderer* renderer, SDL_Surface* surface);

  void Clear(SDL_Color color) override;
  void DrawGeometry(SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                    std::span<const int> indices, const SDL_Rect* clip,
                    SDL_BlendMode blend) override;
  // Once a frame: lets go of the copies of textures no longer drawn.
  void EndFrame() { textures_.EndFrame(); }

  const TextureCopies& textures() const { return textures_; }

 private:
  void DrawWithSdl(SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                   std::span<const int> indices, const SDL_Rect* clip, SDL_BlendMode blend);

  SDL_Renderer* renderer_;
  bool direct_;  // the surface is ARGB8888 and can be drawn into
  Rasterizer raster_;
  TextureCopies textures_;
};

}  // namespace ink
