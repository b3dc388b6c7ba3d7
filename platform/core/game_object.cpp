/*
 * Keeps the scene tree's nodes consistent as they are moved, switched on and off, searched and
 * given components. Ownership is held in the parent's child list, or in the engine's root list
 * when there is no parent. Structural changes are made here or through the engine, which then
 * recomputes the effective active flags and runs the component callbacks. Those callbacks can run
 * before SetActive, SetParent or AddComponent returns.
 */
#include "platform/core/game_object.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"

namespace ink {

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(engine), transform_(*this), name_(std::move(name)) {}

GameObject::~GameObject() {
  // Children go first, then components; all of them are already retired by the engine.
  children_.clear();
  components_.clear();
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer >= LayerTable::kCount) {
    Log::Error("SetLayer: layer " + std::to_string(layer) + " of \"" + name_ +
               "\" is not a layer from 0 to 31");
    return;
  }
  layer_ = layer;
}

// Sets only this object's own flag; under an inactive parent the effective state stays false, so
// no component is called.
void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || staging_) return;
  activeSelf_ = active;
  engine_.RefreshHierarchy(*this);
}

GameObject& GameObject::root() {
  GameObject* o = this;
  while (o->parent_ && !o->parent_->staging_) o = o->parent_;
  return *o;
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
  if (staging_) return;
  // IsChildOf counts the object itself, so this also refuses parenting an object to itself.
  if (parent && parent->IsChildOf(*this)) {
    Log::Error("SetParent: \"" + name_ + "\" cannot become a child of its own descendant \"" +
               parent->name_ + "\"");
    return;
  }
  if (parent == parent_) return;
  // The world placement must be read before Reparent changes parent_.
  Vector3 pos = transform_.position();
  Quaternion rot = transform_.rotation();
  Vector3 scale = transform_.lossyScale();
  const Transform::Stamps stamps = transform_.stamps();
  engine_.Reparent(*this, parent);
  transform_.ParentChanged(stamps);
  if (worldPositionStays) {
    transform_.SetPosition(pos);
    transform_.SetRotation(rot);
    Vector3 ps = parent ? parent->transform_.lossyScale() : Vector3(1);
    // World scale 6 under a parent scale of 2 gives local 3; under 0 it stays 6, avoiding a
    // division by zero.
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
    transform_.SetLocalScale(
        {safeDiv(scale.x, ps.x), safeDiv(scale.y, ps.y), safeDiv(scale.z, ps.z)});
  }
  // Components woken or put to sleep by the move see the placement it ends with.
  engine_.RefreshHierarchy(*this);
  engine_.NotifyParentChanged(*this);
}

bool GameObject::IsChildOf(const GameObject& ancestor) const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

int GameObject::siblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : engine_.roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return 0;
}

void GameObject::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : engine_.roots_;
  int from = siblingIndex();
  // The list holds this object, so the upper bound is at least 0; SetAsLastSibling's huge index
  // becomes the last slot.
  int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (from == to) return;
  auto owned = std::move(list[from]);
  list.erase(list.begin() + from);
  // The index counts after the removal: moving A to 2 in A,B,C,D gives B,C,A,D.
  list.insert(list.begin() + to, std::move(owned));
}

GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* o = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty segments are skipped, so "a//b" finds the same object as "a/b".
    if (head.empty()) continue;
    const GameObject* next = nullptr;
    for (auto& c : o->children_)
      if (c->name_ == head) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    o = next;
  }
  // An empty path, or one of slashes only, never leaves this object and finds nothing.
  return o == this ? nullptr : const_cast<GameObject*>(o);
}

std::string GameObject::Path() const {
  std::string p = name_;
  for (const GameObject* o = parent_; o && !o->staging_; o = o->parent_) p = o->name_ + "/" + p;
  return p;
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
  // Stored before Attach, because Attach may run Awake and OnEnable, where GetComponent can
  // already find it.
  components_.push_back(std::move(component));
  Component& c = *components_.back();
  engine_.Attach(*this, c);
  return c;
}

}  // namespace ink
