#include "platform/core/engine.h"

#include <algorithm>

#include "platform/core/log.h"

namespace ink {
namespace {

// Handles to a list of components, so the list may change while callbacks run.
std::vector<Ref<Component>> RefsOf(const std::vector<std::unique_ptr<Component>>& list) {
  std::vector<Ref<Component>> out;
  out.reserve(list.size());
  for (auto& c : list) out.emplace_back(c.get());
  return out;
}

}  // namespace

Engine::Engine() {
  staging_ = std::make_unique<GameObject>(*this, "[staging]");
  staging_->activeSelf_ = false;
  staging_->activeInHierarchy_ = false;
  staging_->staging_ = true;
  Log::SetFrameSource([this] { return time_.frameCount(); });
}

Engine::~Engine() {
  tearingDown_ = true;
  while (!roots_.empty()) DestroyObjectNow(*roots_.back());
  while (!staging_->children_.empty()) DestroyObjectNow(*staging_->children_.back());
  while (!systems_.empty()) systems_.pop_back();
  Log::SetFrameSource(nullptr);
}

// ---- one frame ---------------------------------------------------------------------------
//
// The frame order, in one place:
//   1. time advances; systems poll input
//   2. components created and enabled since the last frame get Start
//   3. Update on every started, enabled component of an active object, in creation order
//   4. routines due this frame resume (next frame, scaled and real waits, conditions), then
//      delayed calls that are due
//   5. physics steps and delivers its contacts
//   6. LateUpdate
//   7. routines waiting for the end of the frame resume
//   8. deferred destroys happen
//   9. the frame is drawn, then the frame ends for every system (the store flushes its batch
//      when one is due)
void Engine::Step(double realSeconds) {
  time_.BeginFrame(realSeconds);
  for (auto& s : systems_) s->BeginFrame();
  RunStarts();
  RunUpdates();
  scheduler_.RunFramePass();
  for (auto& s : systems_) s->Physics();
  RunLateUpdates();
  scheduler_.RunEndOfFramePass();
  ProcessDestroys();
  CompactRegistry();
  for (auto& s : systems_) s->Render();
  for (auto& s : systems_) s->EndFrame();
}

void Engine::RunStarts() {
  // The two lists trade buffers, so components that keep waiting (inactive ones) cost no
  // allocation from frame to frame.
  startBatch_.clear();
  startBatch_.swap(pendingStart_);
  for (auto& ref : startBatch_) {
    Component* c = ref.get();
    if (!c || c->started_ || c->destroyed_) continue;
    if (c->isActiveAndEnabled()) {
      c->started_ = true;
      c->Start();
    } else {
      pendingStart_.push_back(ref);  // starts on the first frame it is enabled and active
    }
  }
}

template <class F>
void Engine::ForEachLiveComponent(const std::vector<Component*>& list, F&& f) {
  // Components created during the pass are appended and skipped (not started yet);
  // ones destroyed immediately leave a null slot.
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (c && c->started_ && c->enabled_ && !c->destroyed_ && c->owner_->activeInHierarchy_) f(*c);
  }
}

void Engine::RunUpdates() {
  ForEachLiveComponent(updates_.items, [](Component& c) { c.Update(); });
}

void Engine::RunLateUpdates() {
  ForEachLiveComponent(lateUpdates_.items, [](Component& c) { c.LateUpdate(); });
}

void Engine::ComponentList::Add(Component& c) {
  c.*slot = items.size();
  items.push_back(&c);
}

void Engine::ComponentList::Remove(Component& c) {
  const size_t i = c.*slot;
  if (i >= items.size() || items[i] != &c) return;
  items[i] = nullptr;
  c.*slot = Component::kNotListed;
  ++holes;
}

void Engine::ComponentList::Compact() {
  if (holes == 0) return;
  size_t w = 0;
  for (size_t r = 0; r < items.size(); ++r) {
    if (!items[r]) continue;
    items[w] = items[r];
    items[w]->*slot = w;
    ++w;
  }
  items.resize(w);
  holes = 0;
}

void Engine::Pause(bool paused) {
  const size_t n = registry_.items.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = registry_.items[i];
    if (c && c->awoken_ && !c->destroyed_ && c->owner_->activeInHierarchy_)
      c->OnApplicationPause(paused);
  }
  for (auto& s : systems_) s->OnApplicationPause(paused);
}

void Engine::Quit() {
  const size_t n = registry_.items.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = registry_.items[i];
    if (c && c->awoken_ && !c->destroyed_ && c->owner_->activeInHierarchy_) c->OnApplicationQuit();
  }
  for (auto& s : systems_) s->OnApplicationQuit();
  quitRequested_ = true;
}

// ---- objects ------------------------------------------------------------------------------

GameObject& Engine::CreateObject(std::string name, GameObject* parent) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& o = *owned;
  GameObject* holder = parent ? parent : nullptr;
  o.parent_ = holder;
  o.activeInHierarchy_ = holder ? holder->activeInHierarchy_ : true;
  (holder ? holder->children_ : roots_).push_back(std::move(owned));
  return o;
}

GameObject& Engine::CreateStaged(std::string name) {
  return CreateObject(std::move(name), staging_.get());
}

void Engine::Reparent(GameObject& child, GameObject* parent) {
  auto& from = child.parent_ ? child.parent_->children_ : roots_;
  auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == &child; });
  std::unique_ptr<GameObject> owned = std::move(*it);
  from.erase(it);
  child.parent_ = parent;
  (parent ? parent->children_ : roots_).push_back(std::move(owned));
}

void Engine::RefreshHierarchy(GameObject& top) {
  std::vector<Ref<GameObject>> woke, slept;
  auto walk = [&](auto& self, GameObject& o, bool parentActive) -> void {
    bool now = parentActive && o.activeSelf_;
    if (now != o.activeInHierarchy_) {
      o.activeInHierarchy_ = now;
      (now ? woke : slept).emplace_back(&o);
    }
    for (auto& c : o.children_) self(self, *c, now);
  };
  walk(walk, top, top.parent_ ? top.parent_->activeInHierarchy_ : true);

  for (auto& ref : slept) {
    GameObject* o = ref.get();
    if (!o) continue;
    auto comps = RefsOf(o->components_);
    for (auto& cr : comps) {
      Component* c = cr.get();
      if (!c) continue;
      if (o->activeInHierarchy_) break;  // a call switched it back on
      if (c->enableCalled_) {
        c->enableCalled_ = false;
        c->OnDisable();
      }
      scheduler_.StopAll(*c);  // routines end when their object is deactivated
    }
  }
  for (auto& ref : woke) {
    GameObject* o = ref.get();
    if (!o) continue;
    auto comps = RefsOf(o->components_);
    for (auto& cr : comps)
      if (Component* c = cr.get(); c && o->activeInHierarchy_) WakeComponent(*c);
  }
}

void Engine::NotifyParentChanged(GameObject& top) {
  std::vector<Ref<Component>> comps;
  auto walk = [&](auto& self, GameObject& o) -> void {
    for (auto& c : o.components_) comps.emplace_back(c.get());
    for (auto& child : o.children_) self(self, *child);
  };
  walk(walk, top);
  for (auto& ref : comps)
    if (Component* c = ref.get()) c->OnTransformParentChanged();
}

void Engine::Attach(GameObject& owner, Component& c) {
  c.owner_ = &owner;
  registry_.Add(c);
  const Component::Hooks hooks = c.FrameHooks();
  if (hooks & Component::kUpdateHook) updates_.Add(c);
  if (hooks & Component::kLateUpdateHook) lateUpdates_.Add(c);
  if (owner.activeInHierarchy_) WakeComponent(c);
}

void Engine::WakeComponent(Component& c) {
  if (c.destroyed_) return;
  Ref<Component> self(&c);
  if (!c.awoken_) {
    c.awoken_ = true;
    pendingStart_.push_back(self);
    c.Awake();
    if (!self) return;
  }
  if (c.enabled_ && !c.enableCalled_ && c.owner_->activeInHierarchy_ && !c.destroyed_) {
    c.enableCalled_ = true;
    c.OnEnable();
  }
}

// ---- destruction --------------------------------------------------------------------------

void Engine::Destroy(Object& target, float delay) {
  if (!target.alive() || target.destroyPending_) return;
  if (delay > 0) {
    Ref<Object> ref(&target);
    scheduler_.Invoke(nullptr, "", delay, [this, ref] {
      if (Object* o = ref.get()) Destroy(*o);
    });
    return;
  }
  target.MarkDestroyPending();
  destroyQueue_.emplace_back(&target);
}

void Engine::DestroyImmediate(Object& target) {
  if (!target.alive()) return;
  if (auto* go = dynamic_cast<GameObject*>(&target)) {
    if (go->staging_) return;
    DestroyObjectNow(*go);
  } else if (auto* c = dynamic_cast<Component*>(&target)) {
    DestroyComponentNow(*c);
  }
}

void Engine::DestroySceneObjects() {
  std::vector<Ref<GameObject>> doomed;
  for (auto& r : roots_)
    if (!r->dontDestroyOnLoad_) doomed.emplace_back(r.get());
  for (auto& ref : doomed)
    if (GameObject* o = ref.get()) DestroyObjectNow(*o);
}

void Engine::ProcessDestroys() {
  // Destroying may ask for more destroys (from OnDestroy); they happen in this pass too.
  while (!destroyQueue_.empty()) {
    std::vector<Ref<Object>> batch;
    batch.swap(destroyQueue_);
    for (auto& ref : batch)
      if (Object* o = ref.get()) DestroyImmediate(*o);
  }
}

void Engine::Retire(Component& c) {
  scheduler_.StopAll(c);
  scheduler_.CancelInvoke(&c);
  registry_.Remove(c);
  updates_.Remove(c);
  lateUpdates_.Remove(c);
  c.MarkDead();
}

void Engine::DestroyComponentNow(Component& c) {
  Ref<Component> self(&c);
  if (c.enableCalled_) {
    c.enableCalled_ = false;
    c.OnDisable();
  }
  if (self && c.awoken_ && !c.destroyed_) {
    c.destroyed_ = true;
    c.OnDestroy();
  }
  c.destroyed_ = true;
  if (!self) return;
  Retire(c);
  auto& list = c.owner_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
  if (it != list.end()) list.erase(it);
}

void Engine::DestroyObjectNow(GameObject& top) {
  auto collect = [](GameObject& root) {
    std::vector<Ref<GameObject>> out;
    auto walk = [&](auto& self, GameObject& o) -> void {
      out.emplace_back(&o);
      for (auto& c : o.children_) self(self, *c);
    };
    walk(walk, root);
    return out;
  };
  auto forEachComponent = [&](const std::vector<Ref<GameObject>>& objs, auto&& f) {
    for (auto& oref : objs) {
      GameObject* o = oref.get();
      if (!o) continue;
      auto comps = RefsOf(o->components_);
      for (auto& cr : comps)
        if (Component* c = cr.get()) f(*c);
    }
  };

  Ref<GameObject> topRef(&top);
  top.MarkDestroyPending();
  // OnDisable, then OnDestroy, across the tree. A call may make objects or components under it,
  // which wake at once; the passes repeat until they find nobody left to call.
  for (bool called = true; called;) {
    called = false;
    auto subtree = collect(top);
    forEachComponent(subtree, [&](Component& c) {
      if (c.enableCalled_) {
        c.enableCalled_ = false;
        called = true;
        c.OnDisable();
      }
    });
    forEachComponent(subtree, [&](Component& c) {
      if (c.awoken_ && !c.destroyed_) {
        c.destroyed_ = true;
        called = true;
        c.OnDestroy();
      }
    });
    if (!topRef) return;  // a callback destroyed it already
  }

  // Whatever is under it now goes with it, including objects made during the calls above.
  auto finalTree = collect(top);
  for (auto& oref : finalTree) {
    GameObject* o = oref.get();
    if (!o) continue;
    for (auto& c : o->components_) {
      c->destroyed_ = true;
      Retire(*c);
    }
    o->MarkDead();
  }
  auto& list = top.parent_ ? top.parent_->children_ : roots_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &top; });
  std::unique_ptr<GameObject> owned = std::move(*it);
  list.erase(it);
  owned.reset();  // frees the whole tree
}

void Engine::CompactRegistry() {
  registry_.Compact();
  updates_.Compact();
  lateUpdates_.Compact();
}

// ---- searches -----------------------------------------------------------------------------

GameObject* Engine::Find(std::string_view path) const {
  if (path.empty()) return nullptr;
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (auto& r : roots_) {
    if (r->name_ != head || !r->activeInHierarchy_) continue;
    if (slash == std::string_view::npos) return r.get();
    GameObject* found = r->Find(path.substr(slash + 1));
    if (found && found->activeInHierarchy_) return found;
  }
  return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
  auto all = FindGameObjectsWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  auto walk = [&](auto& self, GameObject& o) -> void {
    if (!o.activeInHierarchy_) return;
    if (o.tag_ == tag) out.push_back(&o);
    for (auto& c : o.children_) self(self, *c);
  };
  for (auto& r : roots_) walk(walk, *r);
  return out;
}

}  // namespace ink
