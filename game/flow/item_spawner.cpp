/*
 * Instantiates an empty level from a template path and teaches the data layer to read and write
 * the spawner's named groups. Reading goes key by key into a temporary, so a group with a bad key
 * leaves the target as it was. The reflection block exposes both fields and the spawn action by
 * name.
 */
#include "game/flow/item_spawner.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/data/template.h"
#include "shell/resources_loader.h"

namespace inkpaw {

ink::GameObject* QW_ItemSpawnerHelper::SpawnScene() {
  if (emptySceneTemplate.empty()) {
    ink::Log::Error("QW_ItemSpawnerHelper: emptySceneTemplate is not set");
    return nullptr;
  }
  auto tmpl = ResourcesLoader::LoadTemplate(engine(), emptySceneTemplate);
  ink::GameObject* scene = tmpl ? ink::Instantiate(engine(), *tmpl) : nullptr;
  if (scene) scene->SetName("Level_");
  return scene;
}

}  // namespace inkpaw

// A group of the spawner in data: {"arrayName": "Pins", "items": ["Pieces/Pin", ...]}.
template <>
struct ink::FieldCodec<inkpaw::QW_ItemSpawnerGroup> {
  static bool Read(const Json& j, inkpaw::QW_ItemSpawnerGroup& out, ReadContext& ctx) {
    if (!j.is_object()) {
      ctx.Expected("an object with \"arrayName\" and \"items\"", j);
      return false;
    }
    inkpaw::QW_ItemSpawnerGroup read;
    // Each Read stands left of the &&, so a failure in one key does not stop later keys from being
    // read. An absent key is no error: {} gives an empty group.
    bool ok = true;
    for (const auto& [key, value] : j.items()) {
      auto place = ctx.At(key);
      if (key == "arrayName") {
        ok = FieldCodec<std::string>::Read(value, read.arrayName, ctx) && ok;
      } else if (key == "items") {
        ok = FieldCodec<std::vector<std::string>>::Read(value, read.items, ctx) && ok;
      } else {
        ctx.Error("unknown key (expected \"arrayName\" or \"items\")");
        ok = false;
      }
    }
    if (ok) out = std::move(read);
    return ok;
  }
  static Json Write(const inkpaw::QW_ItemSpawnerGroup& group, WriteContext&) {
    return Json{{"arrayName", group.arrayName}, {"items", group.items}};
  }
};

namespace inkpaw {

INK_REFLECT(QW_ItemSpawnerHelper) {
  type.Field("arrays", &QW_ItemSpawnerHelper::arrays)
      .Field("emptySceneTemplate", &QW_ItemSpawnerHelper::emptySceneTemplate);
  // The name SpawnScene leads to the void wrapper, so a call by name does not hand back the new
  // object.
  type.Method("SpawnScene", &QW_ItemSpawnerHelper::BtnSpawnScene);
}

}  // namespace inkpaw
