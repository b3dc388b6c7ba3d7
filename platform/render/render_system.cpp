/*
 * Keeps lists of renderers, cameras, lights and overlays and turns them into one painted frame per
 * Render step. Render either paints at once through DrawFrame or, on demand, runs only
 * PrepareFrame and leaves the painting to DrawPutOffFrame. Both paths go through SortCameras and
 * CollectDrawList, so visibility follows the same rules whether or not pixels are made.
 * cameraOrder_ and drawList_ are scratch lists, refilled per frame and per camera, and hold good
 * only until the next refill. The registered lists hold raw pointers, so an entry must be removed
 * before its object is destroyed.
 */
#include "platform/render/render_system.h"

#include <algorithm>

#include "platform/data/engine_data.h"

namespace ink {
namespace {

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
  // The search makes a second Add harmless: a component listed twice would be drawn twice in a
  // frame.
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <class T>
void RemoveFrom(std::vector<T*>& list, T* item) {
  std::erase(list, item);
}

}  // namespace

Color RenderContext::LightTint(const Vector3& at) const {
  bool any = false;
  Vector3 sum(0);
  for (const Light* l : lights) {
    if (!l->isActiveAndEnabled()) continue;
    any = true;
    sum += l->Contribution(at);
  }
  // Without an enabled light the tint is white, which leaves colours as they are rather than
  // black.
  if (!any) return {1, 1, 1, 1};
  const Vector3 tint = glm::mix(Vector3(1), sum, Light::kInfluence);
  return {tint.x, tint.y, tint.z, 1};
}

const Texture* RenderContext::MainTexture(const Renderer& renderer) const {
  const TextureSlot* slot = renderer.mainTexture();
  return slot ? textures.GetResource(slot->texture) : nullptr;
}

RenderSystem::RenderSystem(Engine& engine, Display& display, Options options)
    : engine_(engine),
      display_(display),
      textures_(display.nativeRenderer(),
                [&engine]() -> Resources* {
                  // Looked up when the cache calls this, not at construction, so the engine data
                  // may appear later; null until then.
                  EngineData* data = EngineData::Find(engine);
                  return data ? &data->resources() : nullptr;
                }),
      text_(display.nativeRenderer(), std::move(options.fontPath), options.textCacheSize) {
  // Components enabled before the system existed.
  for (Renderer* r : engine_.FindObjectsOfType<Renderer>())
    if (r->isActiveAndEnabled()) Add(*r);
  for (Camera* c : engine_.FindObjectsOfType<Camera>())
    if (c->isActiveAndEnabled()) Add(*c);
  for (Light* l : engine_.FindObjectsOfType<Light>())
    if (l->isActiveAndEnabled()) Add(*l);
}

RenderSystem::~RenderSystem() {
  // The drawer captured `this`, so the display, which lives longer, must let go of it.
  if (onDemand_) display_.SetFrameDrawer(nullptr);
}

void RenderSystem::SetDrawOnDemand(bool on) {
  if (on == onDemand_) return;
  onDemand_ = on;
  if (on) {
    display_.SetFrameDrawer([this] { DrawPutOffFrame(); });
  } else {
    display_.SetFrameDrawer(nullptr);
    // The last frame may still be waiting, and with the drawer gone no read would draw it.
    DrawPutOffFrame();
  }
}

void RenderSystem::DrawPutOffFrame() {
  if (!putOff_) return;
  // Cleared before drawing, so a call that comes back here during DrawFrame finds nothing to do.
  putOff_ = false;
  DrawFrame();
}

void RenderSystem::Add(Renderer& r) {
  AddOnce(renderers_, &r);
}
void RenderSystem::Remove(Renderer& r) {
  RemoveFrom(renderers_, &r);
}
void RenderSystem::Add(Camera& c) {
  AddOnce(cameras_, &c);
}
void RenderSystem::Remove(Camera& c) {
  RemoveFrom(cameras_, &c);
}
void RenderSystem::Add(Light& l) {
  AddOnce(lights_, &l);
}
void RenderSystem::Remove(Light& l) {
  RemoveFrom(lights_, &l);
}

void RenderSystem::AddOverlay(Overlay& overlay, int order) {
  // Adding an overlay again moves it to its new order instead of listing it twice. upper_bound
  // then places it after its equals: with orders 0, 0, 5, a new 0 goes in at index 2.
  RemoveOverlay(overlay);
  auto at = std::upper_bound(overlays_.begin(), overlays_.end(), order,
                             [](int o, const OverlayEntry& e) { return o < e.order; });
  overlays_.insert(at, {&overlay, order});
}

void RenderSystem::RemoveOverlay(Overlay& overlay) {
  std::erase_if(overlays_, [&](const OverlayEntry& e) { return e.overlay == &overlay; });
}

Camera* RenderSystem::mainCamera() const {
  Camera* best = nullptr;
  for (Camera* c : cameras_)
    if (c->isActiveAndEnabled() && c->gameObject().CompareTag(Camera::kMainCameraTag) &&
        (!best || c->depth < best->depth))
      best = c;
  return best;
}

void RenderSystem::DrawText(std::string_view utf8, const Vector2& position, float size,
                            const Color& color, TextAnchor anchor) {
  text_.Draw(painter_, utf8, position, size, color, anchor);
}

// ---- the frame ---------------------------------------------------------------------------

void RenderSystem::Render() {
  if (onDemand_) {
    PrepareFrame();
    // Only a flag is kept, so several Render calls without a read between them end in a single
    // drawing, made from the state at the time of the read.
    putOff_ = true;
    return;
  }
  DrawFrame();
}

void RenderSystem::PrepareFrame() {
  // Reset before the size check, so a display without area leaves every listed renderer marked
  // unseen.
  for (Renderer* r : renderers_) r->visible_ = false;
  const PixelSize px = display_.size();
  if (px.width <= 0 || px.height <= 0) return;
  SortCameras();
  for (const Camera* c : cameraOrder_) CollectDrawList(*c, c->projection());
  for (const OverlayEntry& o : overlays_) o.overlay->PrepareOverlay(*this);
}

void RenderSystem::DrawFrame() {
  stats_ = {};
  for (Renderer* r : renderers_) r->visible_ = false;
  const PixelSize px = display_.size();
  if (px.width <= 0 || px.height <= 0) return;
  painter_.Begin(display_.geometrySink(), px);
  painter_.ResetStats();

  SortCameras();
  // With no camera nothing else would clear the picture before the overlays draw.
  if (cameraOrder_.empty()) painter_.Clear({0, 0, 0, 1});
  for (const Camera* c : cameraOrder_) DrawCamera(*c);

  for (const OverlayEntry& o : overlays_) o.overlay->DrawOverlay(*this, painter_);
  // An overlay may have left its clip set; it must not outlast the frame.
  painter_.SetClip(std::nullopt);
  painter_.End();
  stats_.cameras = int(cameraOrder_.size());
  stats_.drawCalls = painter_.stats().drawCalls;
  stats_.triangles = painter_.stats().triangles;
}

void RenderSystem::SortCameras() {
  cameraOrder_.clear();
  for (Camera* c : cameras_)
    if (c->isActiveAndEnabled()) cameraOrder_.push_back(c);
  std::sort(cameraOrder_.begin(), cameraOrder_.end(), [](const Camera* a, const Camera* b) {
    // std::sort is not stable, so the id settles equal depths and keeps the order the same from
    // frame to frame.
    return a->depth != b->depth ? a->depth < b->depth : a->instanceId() < b->instanceId();
  });
}

void RenderSystem::CollectDrawList(const Camera& camera, const Projection& p) {
  drawList_.clear();
  for (Renderer* r : renderers_) {
    if (!camera.Sees(r->gameObject().layer())) continue;
    const Bounds b = r->bounds();
    if (Culled(b, p)) continue;
    const float depth = p.WorldToCamera(b.center).z;
    drawList_.push_back({depth, r->sortingOrder, r->instanceId(), r});
    // Only ever set here, never cleared, so the marks of several cameras add up; the callers reset
    // them once per frame.
    r->visible_ = true;
  }
  std::sort(drawList_.begin(), drawList_.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.depth != b.depth) return a.depth > b.depth;  // far first
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    return a.id < b.id;
  });
}

void RenderSystem::DrawCamera(const Camera& camera) {
  const Projection p = camera.projection();
  if (camera.clearFlags == CameraClearFlags::SolidColor) painter_.Clear(camera.backgroundColor);

  CollectDrawList(camera, p);

  RenderContext context{camera,
                        p,
                        painter_,
                        textures_,
                        text_,
                        lights_,
                        ShadowsThisFrame(),
                        ShadowForFrame(p),
                        localPoints_,
                        screenPoints_};
  for (const DrawItem& item : drawList_) item.renderer->Draw(context);
  painter_.Flush();
  // Counted per camera: a renderer seen by two cameras adds 2.
  stats_.renderersDrawn += int(drawList_.size());
}

// Outside the camera's depth range, or all of it off screen.
bool RenderSystem::Culled(const Bounds& b, const Projection& p) const {
  // Tests the eight corners of the box, the bits of k picking the low or high end of each axis: k
  // = 5 (binary 101) gives hi.x, lo.y, hi.z.
  const Vector3 lo = b.min(), hi = b.max();
  Vector2 smin(1e30f), smax(-1e30f);
  bool nearAll = true, farAll = true, behind = false;
  for (int k = 0; k < 8; ++k) {
    const Vector3 corner((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
    const Vector3 c = p.WorldToCamera(corner);
    nearAll = nearAll && c.z < p.nearClip;
    farAll = farAll && c.z > p.farClip;
    if (c.z < p.nearClip) {
      behind = true;
      continue;
    }
    const Vector3 s = p.CameraToScreen(c);
    smin = glm::min(smin, Vector2(s));
    smax = glm::max(smax, Vector2(s));
  }
  if (nearAll || farAll) return true;
  // Corners nearer than the near plane were not projected, so the screen rectangle is incomplete
  // and cannot prove the box is off screen.
  if (behind) return false;  // crosses the near plane: keep it
  return smax.x < 0 || smax.y < 0 || smin.x > float(p.size.width) || smin.y > float(p.size.height);
}

bool RenderSystem::ShadowsThisFrame() const {
  if (!shadows_) return false;
  bool anyLight = false;
  for (const Light* l : lights_) {
    if (!l->isActiveAndEnabled()) continue;
    if (l->shadows) return true;
    anyLight = true;
  }
  // With no enabled light shadows stay on; with enabled lights, at least one must ask for them.
  return !anyLight;
}

ShadowStyle RenderSystem::ShadowForFrame(const Projection& p) const {
  ShadowStyle style = shadowStyle_;
  for (const Light* l : lights_) {
    if (!l->isActiveAndEnabled() || !l->shadows || l->type != LightType::Directional) continue;
    const Vector3 along = p.toCamera * l->transform().forward();
    const Vector2 onScreen(along.x, along.y);
    // A light pointing almost straight along the view has no usable direction on screen, so the
    // style's own offset stays. Otherwise only the direction changes: an offset of (3, 4) has
    // length 5, and a light heading right on screen makes it (5, 0).
    if (glm::length(onScreen) > 0.05f)
      style.offset = glm::normalize(onScreen) * glm::length(shadowStyle_.offset);
    // The first matching light decides, even when its direction was too short to use.
    break;
  }
  return style;
}

}  // namespace ink
