#pragma once
// Scrolling: a ScrollView clips and drags its content, SpringPanel eases an object to a spot,
// DragScrollView lets items inside drag their view, CenterOnChild settles the view on its
// nearest item, CenterOnClick centres the item clicked.
//
// A ScrollView is a clipping Panel whose `content` (its first child unless set; a direct child)
// is moved by drags along `movement`. With `restrictWithinPanel` the content's bounds (every
// widget under it) stay over the view: content smaller than the view keeps to its top left, and
// content pulled past an edge is held back (elastically with MomentumAndSpring) and springs back
// on release. With momentum the content coasts on after a flick and slows by `dampenStrength`
// per second. Every motion runs on unscaled time, so menus scroll while the game is paused.

#include <optional>

#include "platform/core/event.h"
#include "platform/data/callback_list.h"
#include "platform/ui/panel.h"

namespace ink {

class CenterOnChild;

enum class UIMovement { Horizontal, Vertical, Unrestricted };
INK_ENUM(UIMovement, Horizontal, Vertical, Unrestricted)

enum class UIDragEffect { None, Momentum, MomentumAndSpring };
INK_ENUM(UIDragEffect, None, Momentum, MomentumAndSpring)

// Eases its object's local position to `target`: each second closes the gap by a factor of
// e^strength. Disables itself on arrival (within half a virtual pixel), then calls onFinished.
class SpringPanel : public Component {
  INK_COMPONENT(SpringPanel, Component)

 public:
  Vector3 target{0, 0, 0};
  float strength = 10;
  bool ignoreTimeScale = true;
  CallbackList onFinished;
  Event<> OnFinished;

  // Starts (or retargets) the spring on `object`, adding the component when it has none.
  static SpringPanel& Begin(GameObject& object, const Vector3& target, float strength);
  bool running() const { return isActiveAndEnabled(); }
  void Stop() { SetEnabled(false); }

  void Update() override;
};

class ScrollView : public Panel, public UIPointerHandler {
  INK_COMPONENT(ScrollView, Panel)

 public:
  Ref<GameObject> content;
  UIMovement movement = UIMovement::Vertical;
  UIDragEffect dragEffect = UIDragEffect::MomentumAndSpring;
  bool restrictWithinPanel = true;
  float momentumAmount = 1;   // times the release speed
  float dampenStrength = 9;   // per second
  float springStrength = 13;  // springing back inside the bounds
  CallbackList onDragFinished;

  Event<> OnDragStarted;
  Event<> OnDragFinished;

  ScrollView() { clipping = true; }

  GameObject* contentObject() const;
  // The bounds of everything in the content, in the view's own space.
  std::optional<UIRect> ContentBounds() const;
  // How far the content must move to be within the bounds (zero when it is).
  Vector2 ConstrainOffset() const;
  // The same once the content has moved by `shift`.
  Vector2 ConstrainOffsetAfter(const Vector2& shift) const;

  // Moves the content by `delta` (view space, only along `movement`).
  void MoveContent(const Vector2& delta);
  // Brings the content within the bounds, at once or by spring.
  void RestrictWithinBounds(bool instant);
  // The content's top left to the view's top left, everything stopped.
  void ResetPosition();
  // Places the content by fractions of its scroll range: x 0 left .. 1 right, y 0 top .. 1
  // bottom. Axes the view does not move along, or with nothing to scroll, are left alone.
  void SetDragAmount(float x, float y);
  // Springs the content so `target` (anything under the view) comes to the view's centre,
  // along the axes the view moves on (with restrictWithinPanel, no farther than the content's
  // bounds allow).
  void SpringToCentre(GameObject& target, float strength);
  void StopMomentum() { velocity_ = {0, 0}; }
  bool isDragging() const { return dragging_; }
  Vector2 velocity() const { return velocity_; }

  // Drags from the view itself or from items inside it (DragScrollView).
  void Press(bool down);
  void DragStart();
  void Drag(const Vector2& screenDelta);
  void DragEnd();

  // A CenterOnChild on the content owns where the view settles; set by it.
  void SetCentering(CenterOnChild* centering);
  // Keeps a velocity or offset to the axes the view moves along.
  Vector2 Allowed(const Vector2& v) const;

  void Update() override;
  void OnUIPress(bool down) override { Press(down); }
  void OnUIDragStart() override { DragStart(); }
  void OnUIDrag(const Vector2& delta) override { Drag(delta); }
  void OnUIDragEnd() override { DragEnd(); }

 private:
  bool SpringRunning() const;
  void StopSpring();

  bool dragging_ = false;
  bool pressed_ = false;
  Vector2 velocity_{0, 0};    // view units per second
  Vector2 frameDelta_{0, 0};  // dragged so far this frame
  Ref<CenterOnChild> centering_;
};

// On an item inside a scroll view: dragging the item drags the view (then the item's click is
// cancelled).
class DragScrollView : public Component, public UIPointerHandler {
  INK_COMPONENT(DragScrollView, Component)

 public:
  Ref<ScrollView> scrollView;  // the nearest one above by default

  void Awake() override;
  void OnUIPress(bool down) override;
  void OnUIDragStart() override;
  void OnUIDrag(const Vector2& delta) override;
  void OnUIDragEnd() override;

 private:
  ScrollView* View();
};

// On a scroll view's content: when a drag ends, springs the child nearest to the view's centre
// into the centre, and tells who it is (OnCenter for code, onCenter from data).
class CenterOnChild : public Component {
  INK_COMPONENT(CenterOnChild, Component)

 public:
  float springStrength = 10;
  CallbackList onCenter;
  Event<GameObject*> OnCenter;

  GameObject* centeredObject() const { return centered_.get(); }
  // Centres the nearest child now.
  void Recenter();
  // Centres `target` (a child of the content, or anything under the same view).
  void CenterOn(GameObject& target);
  // The active child nearest to the view's centre, or nullptr.
  GameObject* NearestChild() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  ScrollView* View() const;

  Ref<GameObject> centered_;
  Ref<ScrollView> subscribedTo_;
  Subscription subscription_;
};

// On an item of a centred list: a click on it centres it.
class CenterOnClick : public Component, public UIPointerHandler {
  INK_COMPONENT(CenterOnClick, Component)

 public:
  void OnUIClick() override;
};

}  // namespace ink
