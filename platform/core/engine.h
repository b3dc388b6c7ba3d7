#pragma once
// Engine: the world of one running game. Owns the scene objects, the frame loop, time, the
// routine scheduler, the device clock and the engine systems (the data layer's store, resources
// and settings, input, physics, rendering, audio...), and runs one frame in a fixed order (see
// Step). Systems come from the layers above the core, which add them as the program is built.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"

namespace ink {

// A part of the engine with its own place in the frame and in the app's life.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void BeginFrame() {}  // poll input
  virtual void Physics() {}     // step the world and deliver contacts
  virtual void Render() {}      // draw the frame
  virtual void EndFrame() {}    // after the frame is drawn
  // The app's notifications, after every component has had them.
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Scheduler& scheduler() { return scheduler_; }
  Clock& clock() { return clock_; }
  LayerTable& layers() { return layers_; }
  Trace& trace() { return trace_; }

  // Scene objects. A new object is active and placed at the origin of its parent.
  GameObject& CreateObject(std::string name = "GameObject", GameObject* parent = nullptr);
  // An object under the hidden inactive holder: build it, then SetParent it into the scene,
  // which wakes its components.
  GameObject& CreateStaged(std::string name);
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

  // Destroys at the end of this frame (or after `delay` scaled seconds).
  void Destroy(Object& target, float delay = 0);
  void Destroy(Object* target, float delay = 0) {
    if (target) Destroy(*target, delay);
  }
  // Destroys now. Never call it on the object whose call is running.
  void DestroyImmediate(Object& target);
  // Destroys every root not kept across scene changes.
  void DestroySceneObjects();

  // Active objects only: "Root/child/grandchild".
  GameObject* Find(std::string_view path) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& r : roots_)
      if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& r : roots_)
      for (T* t : r->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
  }

  // Runs one frame that lasted `realSeconds`.
  void Step(double realSeconds);
  // App notifications: to every awake component of an active object, then to the systems.
  void Pause(bool paused);
  void Quit();
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Systems run in the order they were added and go in the reverse order, after the scene
  // objects: one may use those added before it.
  template <class T, class... A>
  T& AddSystem(A&&... args) {
    systems_.push_back(std::make_unique<T>(std::forward<A>(args)...));
    return static_cast<T&>(*systems_.back());
  }
  template <class T>
  T* GetSystem() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

 private:
  friend class GameObject;
  friend class Component;

  void Attach(GameObject& owner, Component& c);
  void WakeComponent(Component& c);
  void RefreshHierarchy(GameObject& top);
  void Reparent(GameObject& child, GameObject* parent);  // moves ownership only
  // OnTransformParentChanged on every component of `top` and below.
  void NotifyParentChanged(GameObject& top);
  void DestroyObjectNow(GameObject& o);
  void DestroyComponentNow(Component& c);
  void Retire(Component& c);
  // Components in creation order, null where destroyed until compacted. `slot` is where a
  // component keeps its place in the list.
  struct ComponentList {
    size_t Component::*slot;
    std::vector<Component*> items;
    size_t holes = 0;
    void Add(Component& c);
    void Remove(Component& c);
    void Compact();
  };

  void RunStarts();
  void RunUpdates();
  void RunLateUpdates();
  void ProcessDestroys();
  void CompactRegistry();
  template <class F>
  static void ForEachLiveComponent(const std::vector<Component*>& list, F&& f);

  Time time_;
  Scheduler scheduler_{time_};
  Clock clock_;
  LayerTable layers_;
  Trace trace_;
  std::unique_ptr<GameObject> staging_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  ComponentList registry_{&Component::registryIndex_};  // every component
  // Those whose class has its own Update, its own LateUpdate.
  ComponentList updates_{&Component::updateIndex_};
  ComponentList lateUpdates_{&Component::lateUpdateIndex_};
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<Component>> startBatch_;  // the starts of this frame, while they run
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  bool quitRequested_ = false;
  bool tearingDown_ = false;
};

}  // namespace ink
