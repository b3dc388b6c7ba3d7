#pragma once
// RenderSystem: draws the frame in the engine's Render step. For each enabled camera, lowest
// depth first: clear as the camera asks, then every renderer the camera sees (its layer is in
// the culling mask and its bounds are on screen), far ones first, then by sortingOrder, then in
// creation order. After the cameras, the overlays (the UI) draw in screen pixels.
//
// A frame nobody looks at need not be drawn: with SetDrawOnDemand, Render() does all of the
// frame's work but the drawing (which renderers are seen, the overlays' layout), and the frame
// is drawn only when the display is asked for its pixels (a screenshot, a pixel read). What the
// game sees is the same either way.
//
// The display must outlive the render system; textures and fonts belong to the render system.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/display.h"
#include "platform/render/light.h"
#include "platform/render/painter.h"
#include "platform/render/render_context.h"
#include "platform/render/renderer.h"
#include "platform/render/text.h"
#include "platform/render/texture_cache.h"

namespace ink {

class RenderSystem;

// Screen-space drawing after every camera, e.g. the UI toolkit.
class Overlay {
 public:
  virtual ~Overlay() = default;
  virtual void DrawOverlay(RenderSystem& render, Painter& painter) = 0;
  // In a frame that is not drawn: what DrawOverlay does besides drawing (a layout, say).
  virtual void PrepareOverlay(RenderSystem& /*render*/) {}
};

class RenderSystem : public EngineSystem {
 public:
  struct Options {
    std::string fontPath = std::string(TextDrawer::kDefaultFont);
    size_t textCacheSize = TextDrawer::kDefaultCapacity;  // texts kept rasterised
  };
  struct FrameStats {
    int cameras = 0;
    int renderersDrawn = 0;
    int drawCalls = 0;
    int triangles = 0;
  };

  RenderSystem(Engine& engine, Display& display, Options options);
  RenderSystem(Engine& engine, Display& display) : RenderSystem(engine, display, Options{}) {}
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  void Render() override;

  // Frames drawn only when their pixels are read (off: every frame is drawn in Render).
  void SetDrawOnDemand(bool on);
  bool drawOnDemand() const { return onDemand_; }
  // Draws the frame Render() put off, if there is one; the display calls it before a read.
  void DrawPutOffFrame();

  Display& display() const { return display_; }
  PixelSize screenSize() const { return display_.size(); }

  // The drop shadows of shapes and sprites (the game's "shadows" setting).
  void SetShadows(bool on) { shadows_ = on; }
  bool shadows() const { return shadows_; }
  ShadowStyle& shadowStyle() { return shadowStyle_; }

  Painter& painter() { return painter_; }
  TextureCache& textures() { return textures_; }
  TextDrawer& text() { return text_; }
  // Text in screen pixels (origin bottom-left); for overlays, while the frame is drawn.
  void DrawText(std::string_view utf8, const Vector2& position, float size, const Color& color,
                TextAnchor anchor = TextAnchor::BottomLeft);

  // The enabled camera tagged "MainCamera" (the lowest depth if several); null if none.
  Camera* mainCamera() const;
  const std::vector<Camera*>& cameras() const { return cameras_; }
  const FrameStats& lastFrame() const { return stats_; }

  // Overlays are not owned; lower `order` draws first.
  void AddOverlay(Overlay& overlay, int order = 0);
  void RemoveOverlay(Overlay& overlay);

  // Called by the components as they are enabled and disabled.
  void Add(Renderer& r);
  void Remove(Renderer& r);
  void Add(Camera& c);
  void Remove(Camera& c);
  void Add(Light& l);
  void Remove(Light& l);

 private:
  struct DrawItem {
    float depth;
    int sortingOrder;
    uint64_t id;
    Renderer* renderer;
  };
  struct OverlayEntry {
    Overlay* overlay;
    int order;
  };

  void DrawFrame();
  // The frame's work without drawing: which renderers each camera sees, the overlays' layout.
  void PrepareFrame();
  void SortCameras();
  // The renderers `camera` sees into drawList_, in drawing order; each is marked visible.
  void CollectDrawList(const Camera& camera, const Projection& p);
  void DrawCamera(const Camera& camera);
  bool Culled(const Bounds& b, const Projection& p) const;
  ShadowStyle ShadowForFrame(const Projection& p) const;
  bool ShadowsThisFrame() const;

  Engine& engine_;
  Display& display_;
  Painter painter_;
  TextureCache textures_;
  TextDrawer text_;
  bool shadows_ = true;
  bool onDemand_ = false;
  bool putOff_ = false;  // a frame was made and not drawn yet
  ShadowStyle shadowStyle_;
  std::vector<Renderer*> renderers_;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<OverlayEntry> overlays_;
  // Reused each frame.
  std::vector<Camera*> cameraOrder_;
  std::vector<DrawItem> drawList_;
  std::vector<Vector2> localPoints_, screenPoints_;
  FrameStats stats_;
};

}  // namespace ink
