#pragma once
// SurfaceSink: the headless display's GeometrySink. It draws the painter's triangles straight
// into the display's ARGB8888 surface with the Rasterizer, reading textures through
// TextureCopies. What the rasterizer does not do (blend modes other than none and blend, a
// texture whose pixels cannot be read) goes to SDL_RenderGeometry instead.

#include <SDL.h>

#include "platform/headless/raster.h"
#include "platform/headless/texture_copies.h"
#include "platform/render/geometry_sink.h"

namespace ink {

class SurfaceSink final : public GeometrySink {
 public:
  // `renderer` is SDL's software renderer over `surface`; both outlive the sink.
  SurfaceSink(SDL_Renderer* renderer, SDL_Surface* surface);

  // Polygons walked whole, and blending as cheap as writing.
  Traits traits() const override { return {true, false, true}; }
  // Put off until something is drawn, which may cover the whole frame (Rasterizer::ClearLater).
  void Clear(Color32 color) override;
  void DrawGeometry(NativeTexture* texture, std::span<const Vertex2D> vertices,
                    std::span<const int> indices, const PixelRect* clip, BlendMode blend) override;
  void Finish() override { raster_.Finish(); }
  // The same in SDL's own types, for tests that hand SDL and this sink the same triangles; this
  // Clear is done at once.
  void Clear(SDL_Color color);
  void DrawGeometry(SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                    std::span<const int> indices, const SDL_Rect* clip, SDL_BlendMode blend);
  // Once a frame: lets go of the copies of textures no longer drawn.
  void EndFrame() {
    raster_.Finish();
    textures_.EndFrame();
  }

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
