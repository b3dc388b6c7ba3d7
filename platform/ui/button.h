#pragma once
// Button: makes its object's widget rectangle pressable. Its colours are tints over the target
// widget's own colour (values above 1 brighten): `hover` under a mouse, `pressed` while held,
// `disabledColor` (greyed as well) while `isEnabled` is off; a target UISprite may also swap to
// `hoverSprite` / `pressedSprite` / `disabledSprite`. While held the object shrinks to
// `pressScale` and a raised shape sinks onto its lip.
//
// A click is a press and a release on the same button without a drag past the UISystem's drag
// threshold: it calls `onClick` (bound in data) and then OnClick (for code). OnPress tells of
// the press going down (true) and up (false). A disabled button still takes presses, so they do
// not fall through to the game, but shows no press and never clicks.

#include <memory>

#include "platform/core/event.h"
#include "platform/data/assets.h"
#include "platform/data/callback_list.h"
#include "platform/ui/widget.h"

namespace ink {

class UISprite;

class Button : public Component, public UIPointerHandler {
  INK_COMPONENT(Button, Component)

 public:
  bool isEnabled = true;
  Ref<Widget> target;  // the widget to tint; the object's own by default
  Color hover{1.07f, 1.07f, 1.07f, 1};
  Color pressed{0.85f, 0.85f, 0.85f, 1};
  Color disabledColor{0.8f, 0.8f, 0.82f, 0.9f};
  std::shared_ptr<const Sprite> hoverSprite, pressedSprite, disabledSprite;
  float pressScale = 0.93f;
  CallbackList onClick;

  Event<> OnClick;
  Event<bool> OnPress;

  void SetIsEnabled(bool on);
  bool isPressed() const { return down_ && !dragged_; }
  bool isHovered() const { return over_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void OnUIHover(bool over) override;
  void OnUIPress(bool down) override;
  void OnUIClick() override;
  void OnUIDragStart() override;

 private:
  Widget* Target();
  void ApplyState();

  bool down_ = false;
  bool dragged_ = false;
  bool over_ = false;
  Vector3 baseScale_{1, 1, 1};
  std::shared_ptr<const Sprite> normalSprite_;
  bool spriteKnown_ = false;
  bool reportedNoTarget_ = false;
};

}  // namespace ink
