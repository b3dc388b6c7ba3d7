/*
 * Lays out the widget trees under the UI roots, draws them as an overlay and routes the pointer to
 * them. Layout sorts the roots, walks each tree into nodes and items, and flattens these into one
 * back-to-front list per root. DrawOverlay walks the lists forwards and Hit walks them backwards,
 * so what is drawn last is hit first. lists_ and roots_ are matched by index, so any change to the
 * roots has to keep them in step. BeginFrame lays out before it routes, because hit tests read the
 * lists.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <climits>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/log.h"
#include "platform/input/input.h"

namespace ink {
namespace {

constexpr PixelSize kDefaultScreen{720, 1280};
// At or below this alpha a widget is neither drawn nor hit.
constexpr float kInvisible = 0.001f;

// The upright box around the transformed corners. A rotated panel therefore clips to more than its
// own area: a 100 pixel square turned by 45 degrees gives a box about 141 wide.
ScreenRect BoundsOf(const glm::mat4& toScreen, const std::array<Vector2, 4>& corners) {
  Vector2 lo(1e30f), hi(-1e30f);
  for (const Vector2& c : corners) {
    const Vector2 s(toScreen * glm::vec4(c, 0, 1));
    lo = glm::min(lo, s), hi = glm::max(hi, s);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

std::optional<ScreenRect> Intersect(const std::optional<ScreenRect>& a, const ScreenRect& b) {
  // No rectangle means no clipping, so the other one applies unchanged.
  if (!a) return b;
  const float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
  const float x1 = std::min(a->x + a->width, b.x + b.width);
  const float y1 = std::min(a->y + a->height, b.y + b.height);
  // Areas that do not meet give a size of zero, not an empty optional, which would mean unclipped.
  // For x ranges 0..100 and 150..200, x0 is 150 and x1 is 100, so the width is 0.
  return ScreenRect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Inside(const ScreenRect& r, const Vector2& p) {
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

bool SameClip(const std::optional<ScreenRect>& a, const std::optional<ScreenRect>& b) {
  if (!a || !b) return !a && !b;
  return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height;
}

bool HasPointerHandler(const GameObject& object) {
  for (const auto& c : object.components())
    if (dynamic_cast<const UIPointerHandler*>(c.get()) && c->isActiveAndEnabled()) return true;
  return false;
}

float MeanScale(const glm::mat4& m) {
  // Averages the lengths of the two axis columns, which rotation does not change: scales of 2 and
  // 4 give 3.
  return (glm::length(Vector2(m[0])) + glm::length(Vector2(m[1]))) * 0.5f;
}

}  // namespace

UISystem::UISystem(Engine& engine)
    : engine_(engine), fonts_(std::string(TextDrawer::kDefaultFont)) {
  // Picks up roots that were active before this system existed; Add ignores one it already holds.
  for (UIRoot* r : engine_.FindObjectsOfType<UIRoot>())
    if (r->isActiveAndEnabled()) Add(*r);
  AttachRender();
  if (!engine_.GetSystem<Input>())
    Log::Warning(
        "UISystem: there is no Input system yet, so presses would reach the UI a frame late; "
        "add the UI after Input");
}

UISystem::~UISystem() = default;

RenderSystem* UISystem::AttachRender() {
  // Registers the overlay once. While there is no render system yet, each BeginFrame tries again.
  if (!render_) {
    render_ = engine_.GetSystem<RenderSystem>();
    if (render_) render_->AddOverlay(*this);
  }
  return render_;
}

Input* UISystem::PointerInput() {
  if (!input_) input_ = engine_.GetSystem<Input>();
  return input_;
}

PixelSize UISystem::screenSize() const {
  if (screenOverride_) return *screenOverride_;
  if (render_) return render_->screenSize();
  return kDefaultScreen;
}

void UISystem::Add(UIRoot& root) {
  if (std::find(roots_.begin(), roots_.end(), &root) == roots_.end()) roots_.push_back(&root);
}

void UISystem::Remove(UIRoot& root) {
  const auto it = std::find(roots_.begin(), roots_.end(), &root);
  if (it == roots_.end()) return;
  // Hits find nothing until the next Layout fills the lists again.
  lists_.clear();  // the lists follow roots_ by index
  roots_.erase(it);
}

void UISystem::BeginFrame() {
  AttachRender();
  Layout();
  RoutePointer();
}

// ---- layout ------------------------------------------------------------------------------

void UISystem::Layout() {
  if (render_ && render_->text().fontPath() != fonts_.fontPath())
    fonts_.SetFontPath(render_->text().fontPath());
  SortRoots();
  const PixelSize screen = screenSize();
  lists_.resize(roots_.size());
  for (size_t i = 0; i < roots_.size(); ++i) {
    // An inactive root keeps an empty list, so the indices still match roots_.
    lists_[i].clear();
    if (!roots_[i]->isActiveAndEnabled()) continue;
    roots_[i]->Fit(screen);
    LayoutRoot(*roots_[i], lists_[i]);
  }
}

// By depth, then creation. Insertion sort: the roots are few, nearly always in order already, and
// it needs no buffer (std::stable_sort would allocate one every frame).
void UISystem::SortRoots() {
  auto before = [](const UIRoot* a, const UIRoot* b) {
    return a->depth != b->depth ? a->depth < b->depth : a->instanceId() < b->instanceId();
  };
  for (size_t i = 1; i < roots_.size(); ++i)
    for (size_t j = i; j > 0 && before(roots_[j], roots_[j - 1]); --j)
      std::swap(roots_[j], roots_[j - 1]);
}

void UISystem::LayoutRoot(UIRoot& root, std::vector<DrawItem>& out) {
  items_.clear();
  nodeCount_ = 0;  // nodes keep their lists' storage from frame to frame
  const PixelSize s = root.screen();
  std::optional<ScreenRect> clip;
  if (root.clipping) clip = ScreenRect{0, 0, float(s.width), float(s.height)};
  const int top = VisitObject(root.gameObject(), {root.UIToScreen(), 1, clip, nullptr}, true);
  if (top >= 0) Flatten(top, out);
}

// Lays out the object's widgets and files them, and its children, into the object's node.
int UISystem::VisitObject(GameObject& object, const Visit& at, bool isRoot) {
  // The result is the index of the object's node, or -1 when it is hidden. The children are
  // visited only from here, so they vanish with it.
  if (!object.activeInHierarchy()) return -1;
  if (!isRoot && object.GetComponent<UIRoot>()) return -1;  // a root of its own
  // The object's widgets, without building a list each frame.
  auto widgets = [&object](auto&& f) {
    for (const auto& c : object.components())
      if (auto* w = dynamic_cast<Widget*>(c.get()); w && c->alive()) f(w);
  };
  Panel* panel = nullptr;
  const Widget* first = nullptr;
  float alpha = at.alpha;
  bool hidden = false;
  widgets([&](Widget* w) {
    // Returning leaves only the lambda, not the walk over the components, so the flag has to
    // silence the remaining widgets.
    if (hidden) return;
    if (auto* p = dynamic_cast<Panel*>(w); p && !panel) {
      if (!p->enabled()) {  // a disabled panel hides all it holds
        hidden = true;
        return;
      }
      panel = p;
    }
    if (!w->enabled()) return;
    // The parent was laid out before its children, so anchors see its current rectangle. A root
    // has no parent widget to anchor to.
    if (!isRoot) w->ApplyAnchors(at.parentWidget);
    w->UpdateLayout(*this);
    // All enabled widgets of the object multiply into one alpha, which they share and hand to the
    // children: 0.8 inherited with two widgets at 0.5 gives 0.2.
    alpha *= w->alpha;
    if (!first) first = w;
  });
  if (hidden) return -1;

  // The local matrix is read after anchoring and layout, so a move they make counts in this pass.
  // A root starts from its screen matrix alone.
  const glm::mat4 m = isRoot ? at.matrix : at.matrix * object.transform().localMatrix();
  std::optional<ScreenRect> clip = at.clip;
  if (panel && panel->clipping && !isRoot)
    clip = Intersect(clip, BoundsOf(m, panel->localCorners()));
  // The node is addressed by index throughout, because visiting the children can grow nodes_ and
  // would leave a reference dangling.
  const int node = nodeCount_++;
  if (size_t(node) == nodes_.size()) nodes_.emplace_back();
  nodes_[size_t(node)].depth = first ? first->depth : 0;
  nodes_[size_t(node)].entries.clear();

  const bool target = HasPointerHandler(object);
  widgets([&](Widget* w) {
    if (!w->enabled()) return;
    w->finalAlpha_ = alpha;
    DrawItem item{w, m, glm::mat4(1), alpha, clip, w->localRect(), false};
    // A widget scaled to nothing has no inverse matrix. It stays in the draw list but cannot be
    // hit.
    if ((target || w->raycastTarget) && std::abs(glm::determinant(glm::mat2(m))) > 1e-12f) {
      item.target = true;
      item.fromScreen = glm::inverse(m);
    }
    // A panel draws nothing; its own rectangle (a scroll view's drag area) sits under all it
    // holds. Other widgets of the object sit at their depth relative to the first one.
    const int depth = w == panel ? INT_MIN : w->depth - nodes_[size_t(node)].depth;
    // An entry names either an item or a child node, with -1 in the other place. The first widget
    // files at 0 unless it is the panel, so a child of depth -1 is drawn beneath it.
    nodes_[size_t(node)].entries.push_back({depth, int(items_.size()), -1});
    items_.push_back(std::move(item));
  });

  // The offset reaches the children only; the object's own items were filed with the unshifted
  // matrix. It is applied in local space, so it follows the object's rotation and scale.
  const Vector2 carry = first ? first->ChildOffset(style_) : Vector2(0);
  const glm::mat4 childMatrix =
      carry == Vector2(0) ? m : m * glm::translate(glm::mat4(1), Vector3(carry, 0));
  const Visit inner{childMatrix, alpha, clip, first};
  for (const auto& child : object.children()) {
    const int c = VisitObject(*child, inner, false);
    if (c >= 0) nodes_[size_t(node)].entries.push_back({nodes_[size_t(c)].depth, -1, c});
  }
  return node;
}

// Draws a node's entries by depth; ties keep their order, the object's own widgets first.
void UISystem::Flatten(int node, std::vector<DrawItem>& out) {
  std::vector<Entry>& entries = nodes_[size_t(node)].entries;
  // A stable insertion sort: the lists are short and mostly in order already, and unlike
  // std::stable_sort it needs no scratch buffer each frame.
  for (size_t i = 1; i < entries.size(); ++i) {
    const Entry e = entries[i];
    size_t j = i;
    // The strict comparison lets equal depths keep the order they were filed in.
    for (; j > 0 && entries[j - 1].depth > e.depth; --j) entries[j] = entries[j - 1];
    entries[j] = e;
  }
  for (const Entry& e : entries) {
    if (e.item >= 0) {
      // Each item is filed in exactly one node, so it can be moved out.
      out.push_back(std::move(items_[size_t(e.item)]));
    } else {
      // A child's whole subtree goes out at the child's place. A grandchild of depth 100 under a
      // child of depth 1 is still drawn before that child's sibling of depth 2.
      Flatten(e.node, out);
    }
  }
}

std::vector<Widget*> UISystem::DrawOrder() const {
  std::vector<Widget*> out;
  for (const auto& list : lists_)
    for (const DrawItem& item : list)
      if (Widget* w = item.widget.get()) out.push_back(w);
  return out;
}

// ---- drawing -----------------------------------------------------------------------------

void UISystem::PrepareOverlay(RenderSystem& render) {
  // Being called here means the render system already has this overlay, so AttachRender must not
  // add it again.
  if (!render_) render_ = &render;
  Layout();
}

void UISystem::DrawOverlay(RenderSystem& render, Painter& painter) {
  if (!render_) render_ = &render;
  // Laid out again so that changes made since PrepareOverlay are drawn in this frame.
  Layout();
  const bool shadows = render.shadows();
  // Mirrors the clip last given to the painter, so runs of widgets with equal clips set it once.
  std::optional<ScreenRect> clip;
  for (size_t i = 0; i < lists_.size() && i < roots_.size(); ++i) {
    const float rootScale = roots_[i]->pixelScale();
    for (const DrawItem& item : lists_[i]) {
      Widget* w = item.widget.get();
      if (!w || item.alpha <= kInvisible) continue;
      if (item.clip && (item.clip->width <= 0 || item.clip->height <= 0)) continue;
      if (!SameClip(item.clip, clip)) {
        painter.SetClip(item.clip);
        clip = item.clip;
      }
      Color c = w->drawColor();
      c.a *= item.alpha;
      // The inherited alpha is passed beside the tinted colour, because outlines and shadows have
      // colours of their own to fade. points_ is one scratch buffer lent to each widget in turn.
      UIDrawContext context{painter,
                            render.text(),
                            render.textures(),
                            style_,
                            shadows,
                            item.toScreen,
                            MeanScale(item.toScreen),
                            rootScale,
                            c,
                            item.alpha,
                            item.clip,
                            points_};
      w->Draw(context);
    }
  }
  // What is drawn after the UI must not inherit the last clip.
  if (clip) painter.SetClip(std::nullopt);
}

// ---- the pointer -------------------------------------------------------------------------

const UISystem::DrawItem* UISystem::Hit(const Vector2& screen) const {
  for (size_t r = lists_.size(); r-- > 0;) {
    const std::vector<DrawItem>& list = lists_[r];
    for (size_t i = list.size(); i-- > 0;) {
      const DrawItem& item = list[i];
      if (!item.target || item.alpha <= kInvisible || !item.widget) continue;
      if (item.clip && !Inside(*item.clip, screen)) continue;
      // The point is taken into the widget's own space, so a rotated widget is tested against its
      // true rectangle and not its bounds.
      const Vector2 local(item.fromScreen * glm::vec4(screen, 0, 1));
      if (item.rect.Contains(local)) return &item;
    }
  }
  return nullptr;
}

Widget* UISystem::Raycast(const Vector2& screen) const {
  const DrawItem* item = Hit(screen);
  return item ? item->widget.get() : nullptr;
}

bool UISystem::IsPointerOverUI(const Vector2& screen) const {
  return Hit(screen) != nullptr;
}

bool UISystem::IsPointerOverUI() const {
  Input* input = input_ ? input_ : engine_.GetSystem<Input>();
  return input && IsPointerOverUI(input->mousePosition());
}

template <class F>
void UISystem::Send(GameObject* object, F&& call) {
  if (!object) return;
  // Handlers may destroy or remove components, so the targets are gathered as handles before the
  // first call. Each is checked again just before its turn, since an earlier handler may have
  // disabled it.
  std::vector<Ref<Component>> targets;
  for (const auto& c : object->components())
    if (dynamic_cast<UIPointerHandler*>(c.get())) targets.emplace_back(c.get());
  for (const Ref<Component>& ref : targets) {
    Component* c = ref.get();
    if (c && c->isActiveAndEnabled()) call(*dynamic_cast<UIPointerHandler*>(c));
  }
}

void UISystem::UpdateHover(GameObject* over) {
  GameObject* old = hovered_.get();
  if (old == over) return;
  // Stored before the calls, so a handler that asks sees the new state. The old object hears that
  // it lost the pointer before the new one gains it.
  hovered_.Reset(over);
  Send(old, [](UIPointerHandler& h) { h.OnUIHover(false); });
  Send(over, [](UIPointerHandler& h) { h.OnUIHover(true); });
}

void UISystem::RoutePointer() {
  Input* input = PointerInput();
  if (!input) return;
  pressConsumed_ = false;
  // The capture outlasts the release by the rest of that frame, so code running later in it still
  // sees the pointer as taken.
  if (releasedLastFrame_) captured_ = releasedLastFrame_ = false;
  const Vector2 p = input->mousePosition();
  auto objectAt = [&](const Vector2& at) -> GameObject* {
    Widget* w = Raycast(at);
    return w ? &w->gameObject() : nullptr;
  };

  if (input->GetMouseButtonDown(0)) {
    if (GameObject* hit = objectAt(p)) {
      pressed_.Reset(hit);
      pressStart_ = lastPointer_ = p;
      dragging_ = false;
      pressConsumed_ = captured_ = true;
      // A touch has no hover before it lands, so the hover is sent ahead of the press.
      UpdateHover(hit);
      Send(hit, [](UIPointerHandler& h) { h.OnUIPress(true); });
    }
  }

  // Handlers may destroy what they are on: the pressed object is read through its handle.
  if (GameObject* pressed = pressed_.get()) {
    const UIRoot* root = pressed->GetComponentInParent<UIRoot>(true);
    // The threshold is in virtual pixels: 10 at a root scale of 2 means 20 screen pixels.
    const float threshold = dragThreshold_ * (root ? root->pixelScale() : 1.0f);
    if (!dragging_ && glm::distance(p, pressStart_) > threshold) {
      dragging_ = true;
      // The drag starts where the pointer crossed the threshold, so nothing jumps.
      lastPointer_ = pressStart_ + glm::normalize(p - pressStart_) * threshold;
      Send(pressed_.get(), [](UIPointerHandler& h) { h.OnUIDragStart(); });
    }
    // Also runs in the frame the drag starts. With a threshold of 20 and a jump of 50 to the
    // right, the first delta is 30.
    if (dragging_ && p != lastPointer_) {
      const Vector2 delta = p - lastPointer_;
      lastPointer_ = p;
      Send(pressed_.get(), [&](UIPointerHandler& h) { h.OnUIDrag(delta); });
    }
    if (input->GetMouseButton(0)) {
      GameObject* over = objectAt(p);
      // While the button is held only the pressed object can be hovered, so sliding off it clears
      // the hover and sliding back restores it.
      UpdateHover(over && over == pressed_.get() ? over : nullptr);
    }
  }

  // Tests whether a press was recorded, not whether its object still lives, so the state is reset
  // even when a handler destroyed the object.
  if (input->GetMouseButtonUp(0) && pressed_.assigned()) {
    const Ref<GameObject> released = pressed_;
    const bool dragged = dragging_;
    // Cleared before any handler runs, with the copied handle serving the calls below. They arrive
    // as drag end, press off, then click, and a drag never ends in a click.
    pressed_.Reset();
    dragging_ = false;
    releasedLastFrame_ = true;
    if (dragged) Send(released.get(), [](UIPointerHandler& h) { h.OnUIDragEnd(); });
    Send(released.get(), [](UIPointerHandler& h) { h.OnUIPress(false); });
    GameObject* over = objectAt(p);
    if (!dragged && over && over == released.get())
      Send(over, [](UIPointerHandler& h) { h.OnUIClick(); });
    UpdateHover(nullptr);  // a finger lifted hovers nothing
  } else if (!input->GetMouseButton(0) && p != lastHover_) {
    // Hover follows a moving pointer only. The release stored its position in lastHover_, so a
    // finger lifted and left there does not hover again next frame.
    UpdateHover(objectAt(p));
  }
  lastHover_ = p;
}

std::optional<Vector2> UISystem::WidgetScreenCenter(std::string_view path) {
  // Positions must be current even when the caller has just changed the tree.
  Layout();
  GameObject* object = engine_.Find(path);
  // A path the engine cannot find is tried relative to each root, in drawing order.
  for (size_t i = 0; !object && i < roots_.size(); ++i) object = roots_[i]->gameObject().Find(path);
  if (!object || !object->activeInHierarchy()) return std::nullopt;
  const UIRoot* root = object->GetComponentInParent<UIRoot>();
  if (!root) return std::nullopt;
  if (const Widget* w = object->GetComponent<Widget>()) return w->screenCenter();
  // An object without a widget answers with the screen position of its own origin.
  return Vector2(root->UIToScreen() * UIMatrixOf(*object) * glm::vec4(0, 0, 0, 1));
}

}  // namespace ink
