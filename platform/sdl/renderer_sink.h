#pragma once
// RendererSink: the GeometrySink of an SDL renderer. Each batch is one SDL_RenderGeometry, with
// the batch's clip and blend mode set on the renderer first. The window draws this way, and so
// does the headless display when SDL's software renderer is to draw (to compare with ours).

#include <SDL.h>

#include "platform/render/geometry_sink.h"

namespace ink {

class RendererSink final : public GeometrySink {
 public:
  // `renderer` outlives the sink. A software renderer blends at a high cost per triangle.
  explicit RendererSink(SDL_Renderer* renderer);

  Traits traits() const override { return traits_; }
  void Clear(Color32 color) override;
  void DrawGeometry(NativeTexture* texture, std::span<const Vertex2D> vertices,
                    std::span<const int> indices, const PixelRect* clip, BlendMode blend) override;

 private:
  SDL_Renderer* renderer_;
  Traits traits_;
};

}  // namespace ink
