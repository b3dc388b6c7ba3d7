/*
 * Draws clears and triangles into one surface by two routes: the rasterizer writing its memory, or
 * SDL's renderer drawing over it. The constructor settles whether the direct route exists at all,
 * and each draw then chooses again from its blend mode and texture. Both routes end in the same
 * pixels, so work the rasterizer still holds is finished before SDL draws, and SDL's queue is
 * flushed before control returns.
 */
#include "platform/headless/surface_sink.h"

#include "platform/sdl/sdl_native.h"

namespace ink {

// A surface that needs locking is left to SDL, as its pixel pointer holds only while locked. The
// pitch is in bytes and the target counts pixels: 2560 becomes a row step of 640.
SurfaceSink::SurfaceSink(SDL_Renderer* renderer, SDL_Surface* surface)
    : renderer_(renderer),
      direct_(surface && surface->format->format == SDL_PIXELFORMAT_ARGB8888 &&
              !SDL_MUSTLOCK(surface)),
      textures_(renderer) {
  if (direct_)
    raster_.SetTarget(
        {static_cast<uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4});
}

void SurfaceSink::Clear(Color32 color) {
  if (direct_) {
    raster_.ClearLater(ToSdl(color));
    return;
  }
  Clear(ToSdl(color));
}

void SurfaceSink::DrawGeometry(NativeTexture* texture, std::span<const Vertex2D> vertices,
                               std::span<const int> indices, const PixelRect* clip,
                               BlendMode blend) {
  DrawGeometry(ToSdl(texture), ToSdl(vertices), indices, ToSdl(clip), ToSdl(blend));
}

void SurfaceSink::Clear(SDL_Color color) {
  if (direct_) {
    raster_.Clear(color);
    return;
  }
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
  SDL_RenderClear(renderer_);
  SDL_RenderFlush(renderer_);
}

void SurfaceSink::DrawGeometry(SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                               std::span<const int> indices, const SDL_Rect* clip,
                               SDL_BlendMode blend) {
  // A texture's own blend mode overrides the argument, as it does inside SDL_RenderGeometry, so
  // both routes agree.
  SDL_BlendMode mode = blend;
  if (texture && SDL_GetTextureBlendMode(texture, &mode) != 0) mode = blend;
  const bool drawable = direct_ && (mode == SDL_BLENDMODE_NONE || mode == SDL_BLENDMODE_BLEND);
  // A texture whose mode sends it to SDL anyway is not copied.
  const ArgbView* image = drawable && texture ? textures_.Get(texture) : nullptr;
  if (!drawable || (texture && !image)) {
    DrawWithSdl(texture, vertices, indices, clip, blend);
    return;
  }
  SDL_ScaleMode scale = SDL_ScaleModeNearest;
  if (texture) SDL_GetTextureScaleMode(texture, &scale);
  raster_.SetClip(clip);
  // Only none and blend get this far, so two modes cover every case; any scale mode but nearest
  // filters linearly.
  raster_.DrawTriangles(
      vertices, indices, image,
      mode == SDL_BLENDMODE_NONE ? Rasterizer::Mode::Copy : Rasterizer::Mode::Blend,
      scale == SDL_ScaleModeNearest ? Rasterizer::Filter::Nearest : Rasterizer::Filter::Linear);
}

// SDL draws it at once (its queue flushed), so what the rasterizer draws next lands on top.
void SurfaceSink::DrawWithSdl(SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                              std::span<const int> indices, const SDL_Rect* clip,
                              SDL_BlendMode blend) {
  // A clear still put off would otherwise run after SDL's triangles and wipe them.
  raster_.Finish();
  SDL_RenderSetClipRect(renderer_, clip);
  SDL_SetRenderDrawBlendMode(renderer_, blend);
  SDL_RenderGeometry(renderer_, texture, vertices.data(), int(vertices.size()), indices.data(),
                     int(indices.size()));
  SDL_RenderFlush(renderer_);
  SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace ink
