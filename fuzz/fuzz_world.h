#pragma once
// What the template and scene fuzz targets build into: an engine with its data layer, resources
// at fuzz/data (the nested templates a fuzzed file may name) and two component types whose fields
// cover every kind of value a data file can set.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/reflect.h"
#include "platform/data/resources.h"
#include "platform/data/template.h"

namespace ink::fuzz {

class Fz_Target : public Component {
  INK_COMPONENT(Fz_Target, Component)

 public:
  int hits = 0;
  std::string said;
  void Hit() { ++hits; }
  void Say(const std::string& text) { said = text; }
  void Count(int n) { hits += n; }
};

class Fz_Everything : public Component {
  INK_COMPONENT(Fz_Everything, Component)

 public:
  enum class Gear { Low, High };
  int i = 0;
  int64_t big = 0;
  uint8_t small = 0;
  float f = 0;
  double d = 0;
  bool b = false;
  std::string s;
  Gear gear = Gear::Low;
  Vector2 v2{};
  Vector3 v3{};
  Vector4 v4{};
  Quaternion q{};
  Color color{};
  Curve curve;
  std::vector<int> ints;
  std::vector<std::string> names;
  std::vector<Ref<GameObject>> objects;
  Ref<GameObject> target;
  Ref<Fz_Target> hit;
  CallbackList onFire;
};

// One engine for the whole run; each input's objects are destroyed before the next.
class World {
 public:
  World() {
    Log::SetStderrEnabled(false);
    auto resources = std::make_unique<Resources>(INK_FUZZ_DATA);
    resources->SetScenesRoot(INK_FUZZ_DATA "/Scenes");
    engine_.AddSystem<EngineData>(engine_).SetResources(std::move(resources));
  }

  Engine& engine() { return engine_; }

  // Writes every built object back out, fires the callbacks data wired, then destroys it all.
  void Exercise(const std::vector<GameObject*>& roots) {
    for (GameObject* root : roots) {
      if (!root) continue;
      (void)Serialize(*root).dump();
      for (Fz_Everything* c : root->GetComponentsInChildren<Fz_Everything>()) c->onFire.Invoke();
    }
    engine_.DestroySceneObjects();
  }

 private:
  Engine engine_;
};

}  // namespace ink::fuzz
