/*
 * Moves a scroll view's content by dragging, momentum and springs. DragScrollView passes pointer
 * events on to its ScrollView, which shifts the content in Drag and, after release, lets Update
 * carry it on with velocity_ and then bring it back inside the edges. Smooth moves go through a
 * SpringPanel on the content object, so pressing, dragging and jumping stop that spring first. An
 * enabled CenterOnChild takes over the settling: it listens for the end of a drag and springs its
 * nearest child to the middle.
 */
#include "platform/ui/scroll_view.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/data/reflect.h"

namespace ink {
namespace {

constexpr float kArrived = 0.5f;  // virtual pixels: close enough to stop a spring
constexpr float kStopSpeed = 10;  // view units per second below which momentum ends
constexpr float kElastic = 0.5f;  // share of a drag that goes past an edge
constexpr float kEdgeBrake = 4;   // momentum past an edge dies this many times faster
// Each frame velocity_ goes half way to the newest speed: from 0, a steady 100 reads 50, then 75.
constexpr float kVelocitySmoothing = 0.5f;

float UnscaledDelta(const Component& c) {
  return c.time().unscaledDeltaTime();
}

// The centre of an object in the space of `space`: its widget's rectangle centre, or its origin.
Vector2 CentreIn(const GameObject& object, const GameObject& space) {
  const Widget* w = object.GetComponent<Widget>();
  const Vector2 local = w ? w->localRect().center() : Vector2(0);
  return Vector2(RelativeMatrix(object, space) * glm::vec4(local, 0, 1));
}

}  // namespace

// ---- SpringPanel -------------------------------------------------------------------------

SpringPanel& SpringPanel::Begin(GameObject& object, const Vector3& target, float strength) {
  // One spring serves an object, so a second call redirects it. It has to be enabled again because
  // Update switches it off on arrival.
  SpringPanel* spring = object.GetComponent<SpringPanel>();
  if (!spring) spring = &object.AddComponent<SpringPanel>();
  spring->target = target;
  spring->strength = strength;
  spring->SetEnabled(true);
  return *spring;
}

void SpringPanel::Update() {
  const float dt = ignoreTimeScale ? time().unscaledDeltaTime() : time().deltaTime();
  const Vector3 now = transform().localPosition();
  // The gap shrinks by exp(-strength * dt), so the path does not depend on the frame rate: at
  // strength 10, 0.1 seconds leave about 37% of it, in one step or in two.
  Vector3 next = now + (target - now) * (1 - std::exp(-strength * dt));
  // The curve alone only gets ever closer; snapping makes the test below exact.
  if (glm::distance(next, target) < kArrived) next = target;
  transform().SetLocalPosition(next);
  if (next != target) return;
  // Switched off before the events, so a handler that calls Begin on this object leaves the spring
  // running.
  SetEnabled(false);
  onFinished.Invoke();
  OnFinished.Invoke();
}

INK_REFLECT(SpringPanel) {
  type.Field("target", &SpringPanel::target);
  type.Field("strength", &SpringPanel::strength);
  type.Field("ignoreTimeScale", &SpringPanel::ignoreTimeScale);
  type.Field("onFinished", &SpringPanel::onFinished);
  type.Method("Stop", &SpringPanel::Stop);
}

// ---- ScrollView: bounds ------------------------------------------------------------------

void ScrollView::SetCentering(CenterOnChild* centering) {
  // While this is set, DragEnd and Update do not pull the content back to the edges, which would
  // fight the centring spring.
  centering_ = centering;
}

GameObject* ScrollView::contentObject() const {
  // An assigned reference is final: if it yields null the first child is not tried, so callers
  // check for null.
  if (content.assigned()) return content.get();
  return gameObject().child(0);  // the first child unless set
}

Vector2 ScrollView::Allowed(const Vector2& v) const {
  return {movement == UIMovement::Vertical ? 0 : v.x, movement == UIMovement::Horizontal ? 0 : v.y};
}

std::optional<UIRect> ScrollView::ContentBounds() const {
  const GameObject* c = contentObject();
  return c ? WidgetBounds(*c, gameObject()) : std::nullopt;
}

Vector2 ScrollView::ConstrainOffset() const {
  return ConstrainOffsetAfter({0, 0});
}

// Returns how far to move the content, once shifted, to close a gap at an edge: with a view from
// -100 to 100 and content from -80 to 420, x is -20. Without bounds it is zero.
Vector2 ScrollView::ConstrainOffsetAfter(const Vector2& shift) const {
  std::optional<UIRect> b = ContentBounds();
  if (!b) return {0, 0};
  b->min += shift;
  b->max += shift;
  const UIRect view = localRect();
  Vector2 off(0);
  if (movement != UIMovement::Vertical) {  // x: keep to the left when it fits
    if (b->size().x <= view.size().x || b->min.x > view.min.x) {
      off.x = view.min.x - b->min.x;
    } else if (b->max.x < view.max.x) {
      off.x = view.max.x - b->max.x;
    }
  }
  if (movement != UIMovement::Horizontal) {  // y: keep to the top when it fits
    if (b->size().y <= view.size().y || b->max.y < view.max.y) {
      off.y = view.max.y - b->max.y;
    } else if (b->min.y > view.min.y) {
      off.y = view.min.y - b->min.y;
    }
  }
  return off;
}

// ---- ScrollView: moving ------------------------------------------------------------------

bool ScrollView::SpringRunning() const {
  const GameObject* c = contentObject();
  const SpringPanel* spring = c ? c->GetComponent<SpringPanel>() : nullptr;
  return spring && spring->running();
}

void ScrollView::StopSpring() {
  GameObject* c = contentObject();
  if (SpringPanel* spring = c ? c->GetComponent<SpringPanel>() : nullptr) spring->Stop();
}

void ScrollView::MoveContent(const Vector2& delta) {
  GameObject* c = contentObject();
  if (!c) return;
  const Vector2 d = Allowed(delta);
  c->transform().SetLocalPosition(c->transform().localPosition() + Vector3(d, 0));
}

void ScrollView::RestrictWithinBounds(bool instant) {
  GameObject* c = contentObject();
  const Vector2 off = Allowed(ConstrainOffset());
  // Offsets under kArrived are left alone, or Update would start a new spring for each trace of
  // rounding.
  if (!c || glm::length(off) < kArrived) return;
  if (instant) {
    StopSpring();
    MoveContent(off);
  } else {
    SpringPanel::Begin(*c, c->transform().localPosition() + Vector3(off, 0), springStrength);
  }
}

void ScrollView::SetDragAmount(float x, float y) {
  const std::optional<UIRect> b = ContentBounds();
  if (!b) return;
  const UIRect view = localRect();
  Vector2 off(0);
  const Vector2 range = b->size() - view.size();
  // 0 shows the left or top end, 1 the right or bottom. For content 500 wide in a view from -100
  // to 100, range.x is 300 and x = 0.5 puts the left edge at -250. An axis where the content fits
  // is not moved.
  if (range.x > 0) off.x = (view.min.x - x * range.x) - b->min.x;
  if (range.y > 0) off.y = (view.max.y + y * range.y) - b->max.y;
  StopMomentum();
  StopSpring();
  MoveContent(off);
}

void ScrollView::SpringToCentre(GameObject& target, float strength) {
  GameObject* content = contentObject();
  if (!content) return;
  Vector2 offset = Allowed(localRect().center() - CentreIn(target, gameObject()));
  // Corrects the end position, not the present one, so a child near either end stops short of the
  // middle rather than opening a gap.
  if (restrictWithinPanel) offset += ConstrainOffsetAfter(offset);
  StopMomentum();
  SpringPanel::Begin(*content, content->transform().localPosition() + Vector3(offset, 0), strength);
}

void ScrollView::ResetPosition() {
  SetDragAmount(0, 0);
  // SetDragAmount skips an axis where the content fits; this aligns it to the left or top.
  MoveContent(ConstrainOffset());
}

// ---- ScrollView: dragging ----------------------------------------------------------------

void ScrollView::Press(bool down) {
  // While held, this keeps Update from starting a spring under the pointer, even before a drag
  // begins.
  pressed_ = down;
  if (down) {
    StopMomentum();
    StopSpring();
    frameDelta_ = {0, 0};
  }
}

void ScrollView::DragStart() {
  dragging_ = true;
  velocity_ = frameDelta_ = {0, 0};
  StopSpring();
  OnDragStarted.Invoke();
}

void ScrollView::Drag(const Vector2& screenDelta) {
  // Taking only the 2x2 part drops the translation, as a delta has no position. A view scaled to
  // nothing has no inverse, so the drag is ignored.
  const glm::mat2 toScreen(ScreenMatrix());
  if (std::abs(glm::determinant(toScreen)) < 1e-12f) return;
  Vector2 d = Allowed(glm::inverse(toScreen) * screenDelta);
  if (restrictWithinPanel && dragEffect == UIDragEffect::MomentumAndSpring) {
    const Vector2 off = ConstrainOffset();
    // off points back inside, so an opposite sign means pulling further out: with off.x -20, a d.x
    // of 10 moves 5, while -10 moves in full.
    for (int axis = 0; axis < 2; ++axis)  // pulling further past an edge gives way slowly
      if (off[axis] * d[axis] < 0) d[axis] *= kElastic;
    MoveContent(d);
  } else {
    MoveContent(d);
    if (restrictWithinPanel) MoveContent(ConstrainOffset());
  }
  // Adds up, as several drags may come in one frame; Update turns the sum into a speed and clears
  // it.
  frameDelta_ += d;
}

void ScrollView::DragEnd() {
  dragging_ = false;
  // Set before the events, because CenterOnChild recentres from OnDragFinished and stops the
  // momentum; set later, it would push against the new spring.
  velocity_ = dragEffect == UIDragEffect::None ? Vector2(0) : velocity_ * momentumAmount;
  OnDragFinished.Invoke();
  onDragFinished.Invoke();
  if (restrictWithinPanel && !centering_ && dragEffect != UIDragEffect::MomentumAndSpring)
    RestrictWithinBounds(true);
}

void ScrollView::Update() {
  const float dt = UnscaledDelta(*this);
  if (dragging_) {
    // A frame without movement halves the speed, so holding still before letting go leaves little
    // momentum.
    if (dt > 0) velocity_ += (frameDelta_ / dt - velocity_) * kVelocitySmoothing;
    frameDelta_ = {0, 0};
    return;
  }
  const bool restrict = restrictWithinPanel && !centering_;
  if (velocity_ != Vector2(0)) {
    MoveContent(velocity_ * dt);
    velocity_ *= std::exp(-dampenStrength * dt);
    if (restrict) {
      const Vector2 off = Allowed(ConstrainOffset());
      if (dragEffect == UIDragEffect::MomentumAndSpring) {
        // Comes on top of the damping above, so the rates add up to dampenStrength * (1 +
        // kEdgeBrake).
        if (off != Vector2(0)) velocity_ *= std::exp(-dampenStrength * kEdgeBrake * dt);
      } else {
        MoveContent(off);
        // Only the axis that met an edge stops; the other glides on.
        if (off.x != 0) velocity_.x = 0;
        if (off.y != 0) velocity_.y = 0;
      }
    }
    // Exponential decay just gets smaller and smaller, while the spring below waits for exactly 0.
    if (glm::length(velocity_) < kStopSpeed) velocity_ = {0, 0};
  }
  if (velocity_ == Vector2(0)&& restrict && !pressed_ && !SpringRunning())
    RestrictWithinBounds(false);
}

INK_REFLECT(ScrollView) {
  type.Field("content", &ScrollView::content);
  type.Field("movement", &ScrollView::movement);
  type.Field("dragEffect", &ScrollView::dragEffect);
  type.Field("restrictWithinPanel", &ScrollView::restrictWithinPanel);
  type.Field("momentumAmount", &ScrollView::momentumAmount);
  type.Field("dampenStrength", &ScrollView::dampenStrength);
  type.Field("springStrength", &ScrollView::springStrength);
  type.Field("onDragFinished", &ScrollView::onDragFinished);
  type.Method("ResetPosition", &ScrollView::ResetPosition);
}

// ---- DragScrollView ----------------------------------------------------------------------

void DragScrollView::Awake() {
  if (!scrollView.assigned()) scrollView = GetComponentInParent<ScrollView>(true);
}

ScrollView* DragScrollView::View() {
  // Looks again on use if there is no view yet; if none is found, the pointer events do nothing.
  if (!scrollView) scrollView = GetComponentInParent<ScrollView>(true);
  return scrollView.get();
}

void DragScrollView::OnUIPress(bool down) {
  if (ScrollView* v = View()) v->Press(down);
}
void DragScrollView::OnUIDragStart() {
  if (ScrollView* v = View()) v->DragStart();
}
void DragScrollView::OnUIDrag(const Vector2& delta) {
  if (ScrollView* v = View()) v->Drag(delta);
}
void DragScrollView::OnUIDragEnd() {
  if (ScrollView* v = View()) v->DragEnd();
}

INK_REFLECT(DragScrollView) {
  type.Field("scrollView", &DragScrollView::scrollView);
}

// ---- CenterOnChild -----------------------------------------------------------------------

ScrollView* CenterOnChild::View() const {
  const GameObject* parent = gameObject().parent();
  return parent ? parent->GetComponentInParent<ScrollView>(true) : nullptr;
}

void CenterOnChild::OnEnable() {
  ScrollView* view = View();
  if (!view) return;
  subscription_ = view->OnDragFinished.Subscribe(*this, [this] { Recenter(); });
  view->SetCentering(this);
  subscribedTo_ = view;
}

void CenterOnChild::OnDisable() {
  // Undoes the link on the view it was made with, which need not be the one View() finds after a
  // move in the hierarchy.
  if (ScrollView* view = subscribedTo_.get()) {
    view->OnDragFinished.Unsubscribe(subscription_);
    view->SetCentering(nullptr);
  }
  subscribedTo_.Reset();
}

GameObject* CenterOnChild::NearestChild() const {
  const ScrollView* view = View();
  if (!view) return nullptr;
  const Vector2 centre = view->localRect().center();
  GameObject* best = nullptr;
  float bestDistance = 0;
  for (const auto& child : gameObject().children()) {
    if (!child->activeInHierarchy()) continue;
    // Only the axes that scroll count, so in a vertical list sideways offsets do not matter. On a
    // tie the earlier child stays.
    const float d = glm::length(view->Allowed(CentreIn(*child, view->gameObject()) - centre));
    if (!best || d < bestDistance) best = child.get(), bestDistance = d;
  }
  return best;
}

void CenterOnChild::Recenter() {
  if (GameObject* nearest = NearestChild()) CenterOn(*nearest);
}

void CenterOnChild::CenterOn(GameObject& target) {
  ScrollView* view = View();
  if (!view) return;
  view->SpringToCentre(target, springStrength);
  // Recorded before the events, which come as the spring starts and not when it arrives.
  centered_ = &target;
  OnCenter.Invoke(&target);
  onCenter.Invoke();
}

INK_REFLECT(CenterOnChild) {
  type.Field("springStrength", &CenterOnChild::springStrength);
  type.Field("onCenter", &CenterOnChild::onCenter);
  type.Method("Recenter", &CenterOnChild::Recenter);
}

// ---- CenterOnClick -----------------------------------------------------------------------

void CenterOnClick::OnUIClick() {
  const GameObject* parent = gameObject().parent();
  if (!parent) return;
  // Tried before the plain view, since CenterOn also records the child and raises its events.
  if (auto* centering = parent->GetComponentInParent<CenterOnChild>()) {
    centering->CenterOn(gameObject());
  } else if (auto* view = parent->GetComponentInParent<ScrollView>()) {
    view->SpringToCentre(gameObject(), 10);
  }
}

INK_REFLECT(CenterOnClick) {}

}  // namespace ink
