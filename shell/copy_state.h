#pragma once
// Components that keep one object's state a copy of another's: its active flag, a label's text,
// a sprite renderer's colour on a UI sprite, and parts of a transform.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"

namespace ink {
class Label;
class SpriteRenderer;
class UISprite;
}  // namespace ink

namespace inkpaw {

// copyObject is active exactly when this component's own object is (by its own flag), checked on
// the first frame and whenever the component is enabled or disabled.
class CopyActive : public ink::Component {
  INK_COMPONENT(CopyActive, ink::Component)

 public:
  ink::Ref<ink::GameObject> copyObject;

  void Start() override { Copy(); }
  void OnEnable() override { Copy(); }
  void OnDisable() override { Copy(); }

 private:
  void Copy();
};

// Every frame labelTo takes the text of labelFrom when they differ.
class CopyLabel : public ink::Component {
  INK_COMPONENT(CopyLabel, ink::Component)

 public:
  ink::Ref<ink::Label> labelFrom;
  ink::Ref<ink::Label> labelTo;

  void Update() override;
};

// Every frame the UI sprite takes the sprite renderer's colour when they differ (a squared RGBA
// distance of 1e-10 or more).
class CopyColor : public ink::Component {
  INK_COMPONENT(CopyColor, ink::Component)

 public:
  ink::Ref<ink::SpriteRenderer> spriteRenderer;
  ink::Ref<ink::UISprite> uiSprite;

  void Update() override;
};

// Every frame targetTo takes what its flags name of targetFrom's transform, in this order: world
// position, world rotation, local position, local rotation, local scale. targetTo is its own
// object when not set on its first frame.
class CopyTransform : public ink::Component {
  INK_COMPONENT(CopyTransform, ink::Component)

 public:
  ink::Ref<ink::GameObject> targetFrom;
  ink::Ref<ink::GameObject> targetTo;
  bool isCopy_global_position = false;
  bool isCopy_global_rotation = false;
  bool isCopy_local_position = false;
  bool isCopy_local_rotation = false;
  bool isCopy_local_scale = false;

  void Start() override;
  void Update() override;
};

}  // namespace inkpaw
