#pragma once
// Component: a behaviour attached to one scene object, driven by the engine's life-cycle calls.
//
// Order of the calls for one component:
//   Awake       once, when the component exists and its object is first active in the hierarchy
//   OnEnable    right after Awake, and each time it becomes enabled and active again
//   Start       once, at the beginning of the first frame after it was created and enabled
//   Update      every frame while enabled and active (after Start)
//   LateUpdate  every frame after every Update, routine pass and physics step
//   OnDisable   when disabled, deactivated, or before destruction while enabled and active
//   OnDestroy   once, when destroyed (only if Awake ran)
// App calls: OnApplicationPause(true/false), OnApplicationQuit, to every awake component of an
// active object. Contact calls come from the physics after the frame's updates.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace ink {

class GameObject;
class Transform;
class Engine;
class Time;
class Collision2D;
class Collider2D;

template <class T>
class TypeBuilder;  // platform/data/reflect.h

// Put at the top of a component class: names its type for data and reflection, lets the
// type's INK_REFLECT block (platform/data/reflect.h) reach its private fields, and tells the
// engine which per-frame calls the type has (a class derived from it without this line of its
// own gets every call).
#define INK_COMPONENT(Type, BaseType)                                      \
 public:                                                                   \
  using Base = BaseType;                                                   \
  static constexpr std::string_view kTypeName = #Type;                     \
  std::string_view TypeName() const override {                             \
    return kTypeName;                                                      \
  }                                                                        \
  ::ink::Component::Hooks FrameHooks() const override {                    \
    if (typeid(*this) != typeid(Type)) return ::ink::Component::kAllHooks; \
    return ::ink::FrameHookProbe::Of<Type>();                              \
  }                                                                        \
  friend struct ::ink::FrameHookProbe;                                     \
  friend void InkDescribe(::ink::TypeBuilder<Type>& type);                 \
                                                                           \
 private:

struct FrameHookProbe;

class Component : public Object {
 public:
  static constexpr std::string_view kTypeName = "Component";
  virtual std::string_view TypeName() const { return kTypeName; }

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Engine& engine() const;
  const Time& time() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;
  bool awoken() const { return awoken_; }
  bool started() const { return started_; }

  // Lookups on the owning object (see GameObject).
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  // Timed routines owned by this component.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle& handle);
  void StopAllCoroutines();

  // Delayed calls on the scaled clock, cancelled by name or all at once; dropped on destroy.
  void Invoke(std::string name, float delay, std::function<void()> fn);
  void InvokeRepeating(std::string name, float delay, float repeat, std::function<void()> fn);
  void CancelInvoke();
  void CancelInvoke(std::string_view name);
  bool IsInvoking(std::string_view name) const;
  bool IsInvoking() const;  // any call of this component

  // The per-frame calls a component's class overrides: the engine's update passes call only
  // those. Decided by the class (see INK_COMPONENT); classes without it get every call.
  using Hooks = uint8_t;
  static constexpr Hooks kUpdateHook = 1, kLateUpdateHook = 2;
  static constexpr Hooks kAllHooks = kUpdateHook | kLateUpdateHook;
  virtual Hooks FrameHooks() const { return kAllHooks; }

  // Life cycle; overridden by game components.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // After SetParent gave this object, or one above it, a new parent.
  virtual void OnTransformParentChanged() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  // Contacts (from the 2D physics).
  virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
  virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}
  virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D& /*other*/) {}

 private:
  friend class GameObject;
  friend class Engine;

  GameObject* owner_ = nullptr;
  // Places in the engine's lists of all components, of those to update and of those to
  // late-update (kNotListed: none).
  static constexpr size_t kNotListed = ~size_t(0);
  size_t registryIndex_ = kNotListed, updateIndex_ = kNotListed, lateUpdateIndex_ = kNotListed;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool started_ = false;
  bool destroyed_ = false;  // OnDestroy ran
};

// Reads which per-frame calls a component class overrides (a friend of every INK_COMPONENT
// class, so private overrides count): a pointer to a member that only Component declares has
// Component's type.
struct FrameHookProbe {
  template <class T>
  static constexpr Component::Hooks Of() {
    return Component::Hooks((Overrides(&T::Update) ? Component::kUpdateHook : 0) |
                            (Overrides(&T::LateUpdate) ? Component::kLateUpdateHook : 0));
  }

 private:
  static constexpr bool Overrides(void (Component::*)()) { return false; }
  template <class C>
  static constexpr bool Overrides(void (C::*)()) {
    return true;
  }
};

}  // namespace ink
