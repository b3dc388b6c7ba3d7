#pragma once
// The engine's drawing types as SDL's. The opaque handles are SDL's own objects, and the vertex,
// colour and rectangle types are laid out as SDL's, so the painter's batches reach SDL and the
// rasterizer as they are, without a copy.

#include <SDL.h>

#include <cstddef>
#include <span>

#include "platform/render/geometry_sink.h"

namespace ink {

static_assert(sizeof(Vertex2D) == sizeof(SDL_Vertex) &&
                  offsetof(Vertex2D, position) == offsetof(SDL_Vertex, position) &&
                  offsetof(Vertex2D, color) == offsetof(SDL_Vertex, color) &&
                  offsetof(Vertex2D, uv) == offsetof(SDL_Vertex, tex_coord),
              "Vertex2D is laid out as SDL_Vertex");
static_assert(sizeof(Color32) == sizeof(SDL_Color) &&
                  offsetof(Color32, a) == offsetof(SDL_Color, a),
              "Color32 is laid out as SDL_Color");
static_assert(sizeof(PixelRect) == sizeof(SDL_Rect) &&
                  offsetof(PixelRect, width) == offsetof(SDL_Rect, w) &&
                  offsetof(PixelRect, height) == offsetof(SDL_Rect, h),
              "PixelRect is laid out as SDL_Rect");

inline SDL_Renderer* ToSdl(NativeRenderer* renderer) {
  return reinterpret_cast<SDL_Renderer*>(renderer);
}
inline NativeRenderer* FromSdl(SDL_Renderer* renderer) {
  return reinterpret_cast<NativeRenderer*>(renderer);
}
inline SDL_Texture* ToSdl(NativeTexture* texture) {
  return reinterpret_cast<SDL_Texture*>(texture);
}
inline NativeTexture* FromSdl(SDL_Texture* texture) {
  return reinterpret_cast<NativeTexture*>(texture);
}
inline std::span<const SDL_Vertex> ToSdl(std::span<const Vertex2D> vertices) {
  return {reinterpret_cast<const SDL_Vertex*>(vertices.data()), vertices.size()};
}
inline const SDL_Rect* ToSdl(const PixelRect* rect) {
  return reinterpret_cast<const SDL_Rect*>(rect);
}
inline SDL_Color ToSdl(Color32 c) {
  return {c.r, c.g, c.b, c.a};
}
inline SDL_BlendMode ToSdl(BlendMode blend) {
  return blend == BlendMode::None ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
}

}  // namespace ink
