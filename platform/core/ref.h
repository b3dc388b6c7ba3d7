#pragma once
// Ref<T>: a handle to a scene object or component that reads as empty once its target is
// destroyed. Never keep a raw pointer to a scene object across frames; keep a Ref.

#include <memory>
#include <type_traits>

#include "platform/core/object.h"

namespace ink {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {
    Reset(other.get());
  }

  void Reset(T* target = nullptr) {
    ptr_ = target;
    token_.reset();
    if (target) token_ = static_cast<const Object*>(target)->lifeToken();
  }

  T* get() const {
    auto t = token_.lock();
    return (t && t->alive) ? ptr_ : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  // Whether the handle was ever set, even if its target has died since.
  bool assigned() const { return ptr_ != nullptr; }

  template <class U>
  bool operator==(const Ref<U>& o) const {
    return get() == o.get();
  }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<LifeToken> token_;
};

// Upcasts stay free; downcasts check the dynamic type.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
  return Ref<T>(dynamic_cast<T*>(r.get()));
}

}  // namespace ink
