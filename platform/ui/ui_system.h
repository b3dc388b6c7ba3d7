#pragma once
// UISystem: lays out, draws and routes the pointer to every UIRoot's widget tree.
//
// Adding it: after Input (its BeginFrame reads the pointer Input applied this frame):
//   engine.AddSystem<Input>();  ...  engine.AddSystem<RenderSystem>(engine, display);
//   engine.AddSystem<UISystem>(engine);
// It draws as an overlay of the RenderSystem (after every camera, in screen pixels), registered
// when it is created or, if the render system comes later, on its first frame. Without a render
// system it still lays out and routes the pointer over a screen set with SetScreenSize.
//
// Each frame, in BeginFrame: every root is fitted to the screen and laid out (anchors, label
// sizes), then the pointer is routed: a press goes to the topmost target under it (a widget whose
// object has a UIPointerHandler component, such as a Button, or whose raycastTarget is set),
// and is then "consumed": PressConsumed() is true for that frame, and PointerCaptured() while it
// is held, so the game field ignores it. Handlers run then, before the frame's Updates. The
// layout is done again just before drawing, so changes made in Update show in the same frame.
//
// Lifetime: the system lives as long as its engine, like every engine system; it does not take
// itself off the render system when destroyed (the render system may already be gone then).

#include <optional>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/render/render_system.h"
#include "platform/ui/font_metrics.h"
#include "platform/ui/panel.h"
#include "platform/ui/ui_style.h"
#include "platform/ui/widget.h"

namespace ink {

class Input;

class UISystem : public EngineSystem, public Overlay {
 public:
  // How far a pressed pointer moves, in virtual pixels, before the press becomes a drag (and
  // can no longer click).
  static constexpr float kDefaultDragThreshold = 14;

  explicit UISystem(Engine& engine);
  ~UISystem() override;
  UISystem(const UISystem&) = delete;
  UISystem& operator=(const UISystem&) = delete;

  void BeginFrame() override;
  void DrawOverlay(RenderSystem& render, Painter& painter) override;
  // A frame not drawn is laid out all the same, as a drawn one would be.
  void PrepareOverlay(RenderSystem& render) override;

  // Fits and lays out every root now (the frame does it by itself; for code that needs fresh
  // screen rectangles at once).
  void Layout();

  // ---- the pointer -----------------------------------------------------------------------
  // Over a target widget, at the pointer's position of this frame or at a screen point.
  bool IsPointerOverUI() const;
  bool IsPointerOverUI(const Vector2& screen) const;
  // This frame's press landed on a widget: the game field must not take it.
  bool PressConsumed() const { return pressConsumed_; }
  // The press held now (or released this frame) began on a widget.
  bool PointerCaptured() const { return captured_; }
  bool dragging() const { return dragging_; }
  GameObject* HoveredObject() const { return hovered_.get(); }
  GameObject* PressedObject() const { return pressed_.get(); }
  // The topmost target widget at a screen point (from the last layout), or nullptr.
  Widget* Raycast(const Vector2& screen) const;

  // The screen centre of a widget by path: a scene path ("UI Root/Start") or a path below any
  // root ("Start", "Window/Start"). Nothing when there is no such active widget under a root.
  // Lays the roots out first, so it is right before the first frame too.
  std::optional<Vector2> WidgetScreenCenter(std::string_view path);

  // ---- settings --------------------------------------------------------------------------
  UIStyle& style() { return style_; }
  const UIStyle& style() const { return style_; }
  float dragThreshold() const { return dragThreshold_; }
  void SetDragThreshold(float virtualPixels) { dragThreshold_ = std::max(0.0f, virtualPixels); }
  // The screen to lay out for when there is no render system (tests, tools).
  void SetScreenSize(PixelSize size) { screenOverride_ = size; }
  PixelSize screenSize() const;
  FontMetrics& fonts() { return fonts_; }

  // Called by UIRoot as it is enabled and disabled.
  void Add(UIRoot& root);
  void Remove(UIRoot& root);
  const std::vector<UIRoot*>& roots() const { return roots_; }

  // What the last layout put on screen, in drawing order (for tests and tools).
  std::vector<Widget*> DrawOrder() const;

 private:
  struct DrawItem {
    Ref<Widget> widget;
    glm::mat4 toScreen;
    glm::mat4 fromScreen;  // only for targets
    float alpha;
    std::optional<ScreenRect> clip;
    UIRect rect;  // the widget's own rectangle, for hits
    bool target;
  };
  // One object of the tree: its own widgets and its children's nodes, drawn by depth.
  struct Entry {
    int depth;
    int item;  // into items_, or -1
    int node;  // into nodes_ when item is -1
  };
  struct Node {
    int depth = 0;  // of the object's first widget, among its siblings
    std::vector<Entry> entries;
  };
  struct Visit {
    glm::mat4 matrix;
    float alpha;
    std::optional<ScreenRect> clip;
    const Widget* parentWidget;
  };

  RenderSystem* AttachRender();
  Input* PointerInput();
  void SortRoots();
  void LayoutRoot(UIRoot& root, std::vector<DrawItem>& out);
  // The object's node, or -1 when nothing under it is shown.
  int VisitObject(GameObject& object, const Visit& at, bool isRoot);
  void Flatten(int node, std::vector<DrawItem>& out);
  const DrawItem* Hit(const Vector2& screen) const;
  void RoutePointer();
  void UpdateHover(GameObject* over);
  template <class F>
  void Send(GameObject* object, F&& call);

  Engine& engine_;
  RenderSystem* render_ = nullptr;
  Input* input_ = nullptr;
  UIStyle style_;
  FontMetrics fonts_;
  float dragThreshold_ = kDefaultDragThreshold;
  std::optional<PixelSize> screenOverride_;
  std::vector<UIRoot*> roots_;
  std::vector<std::vector<DrawItem>> lists_;  // one per root in roots_ order, drawing order

  // Layout scratch, reused.
  std::vector<DrawItem> items_;
  std::vector<Node> nodes_;
  int nodeCount_ = 0;  // nodes in use this frame
  std::vector<Vector2> points_;

  // Pointer state.
  Ref<GameObject> hovered_, pressed_;
  Vector2 pressStart_{}, lastPointer_{}, lastHover_{};
  bool pressConsumed_ = false;
  bool captured_ = false;
  bool dragging_ = false;
  bool releasedLastFrame_ = false;
};

}  // namespace ink
