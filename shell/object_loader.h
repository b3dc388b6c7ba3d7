#pragma once
// SimpleObjectLoader: creates a window (or any UI object) from an object template, by resource
// path, under a given parent, on demand or on its first frame. Every Load creates a new object;
// callers keep what it returns.

#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace inkpaw {

class SimpleObjectLoader : public ink::Component {
  INK_COMPONENT(SimpleObjectLoader, ink::Component)

 public:
  std::string path;
  ink::Ref<ink::GameObject> objectParent;
  bool isLoadOnStart = false;
  bool isUseCustomTransformSettings = false;
  ink::Vector3 localPos{0, 0, 0};
  ink::Quaternion localRot{1, 0, 0, 0};
  ink::Vector3 localScale{1, 1, 1};
  // Stretch the created root's widget over the parent's.
  bool isTryAnchor = true;

  // The new object, or nullptr (with an error naming the path) when there is no template.
  virtual ink::GameObject* Load();

  void Start() override;

 private:
  void ApplyTransform(ink::GameObject& object) const;
  static void Anchor(ink::GameObject& object);
};

}  // namespace inkpaw
