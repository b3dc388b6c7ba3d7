/*
 * Passes batches of triangles straight to an SDL renderer, keeping no geometry of its own.
 */
#include "platform/sdl/renderer_sink.h"

#include "platform/sdl/sdl_native.h"

namespace ink {

RendererSink::RendererSink(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RendererInfo info;
  // If the query fails, `info` is not read and blending counts as cheap.
  traits_.costlyBlend =
      SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

void RendererSink::Clear(Color32 color) {
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
  SDL_RenderClear(renderer_);
}

void RendererSink::DrawGeometry(NativeTexture* texture, std::span<const Vertex2D> vertices,
                                std::span<const int> indices, const PixelRect* clip,
                                BlendMode blend) {
  // The renderer keeps its clip and blend mode between calls, so both are set for every batch,
  // lest one inherit the previous batch's.
  SDL_RenderSetClipRect(renderer_, ToSdl(clip));
  SDL_SetRenderDrawBlendMode(renderer_, ToSdl(blend));
  const std::span<const SDL_Vertex> v = ToSdl(vertices);
  SDL_RenderGeometry(renderer_, ToSdl(texture), v.data(), int(v.size()), indices.data(),
                     int(indices.size()));
}

}  // namespace ink
