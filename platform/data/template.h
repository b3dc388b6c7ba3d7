#pragma once
// Object templates: trees of scene objects described as JSON, instantiated into an engine, and
// live objects written back out (Serialize) or copied (Instantiate of a live object).
//
// An object node:
//   {"name": "Pin", "active": true, "tag": "Untagged", "layer": "Default" (or a number),
//    "position": [x, y, z], "rotation": [ex, ey, ez] (Euler degrees), "scale": [x, y, z],
//    "components": [{"type": "QW_Pin", "enabled": true, "<field>": <value>, ...}],
//    "children": [<object node or template instance>, ...]}
// A template instance (a nested template, with overrides):
//   {"template": "Pieces/Pin", "name": "Pin2", "position": [...], "rotation": [...],
//    "scale": [...], "active": false, "tag": ..., "layer": ...,
//    "overrides": {"Handle:QW_Pin.speed": 3, "Handle:active": false, ":QW_Pin.isPin": true},
//    "components+": [<component>, ...], "children+": [<node>, ...]}
// An override key is "<object path inside the instance, empty for its root>:" followed by
// "<Component>.<field>" (or "<Component>.enabled") or one of name, active, tag, layer, position,
// rotation, scale. A template file holds one node; a file whose node is a template instance is a
// variant of that template.
//
// References in a file resolve against the tree that file describes: a template's own
// references keep pointing inside each of its instances, and an outer file's references
// (including those in its overrides) resolve against the outer tree.
//
// Instantiation builds the whole tree under the engine's hidden staging holder, sets every field
// and resolves every reference, then moves it into place: Awake and OnEnable see all fields set.
// Data errors are reported (see json_util.h) and skipped: a bad field keeps its default, a bad
// component is left out, a missing template leaves an empty object of that name.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/data/json_util.h"

namespace ink {

class AssetList;
class Engine;
class Resources;

class Template {
 public:
  // `path` is the resource path ("Pieces/Pin"); errors name the file "<path>.json".
  Template(std::string path, Json root);
  // nullptr, with the error reported, when the text does not parse.
  static std::shared_ptr<const Template> Parse(std::string_view text, std::string path,
                                               DataErrors* errors = nullptr);

  const std::string& path() const { return path_; }
  const std::string& file() const { return file_; }
  const Json& root() const { return root_; }

 private:
  std::string path_;
  std::string file_;
  Json root_;
};

struct InstantiateOptions {
  // Placement of the new root; unset keeps what the data (or the original) says.
  std::optional<Vector3> position;
  std::optional<Quaternion> rotation;
  // Whether position and rotation are world values (else local to the parent).
  bool worldSpace = true;
  // Collects the data errors of this instantiation (they go to the log as well).
  DataErrors* errors = nullptr;
};

// Instantiates a template under `parent` (nullptr: a scene root). Returns the new root, or
// nullptr when the template's node is not an object. Nested templates load through the
// engine's Resources.
GameObject* Instantiate(Engine& engine, const Template& tmpl, GameObject* parent = nullptr,
                        const InstantiateOptions& options = {});
// The same for a template loaded through ResourcesOf(engine); nullptr when it cannot be loaded.
GameObject* Instantiate(Engine& engine, std::string_view templatePath, GameObject* parent = nullptr,
                        const InstantiateOptions& options = {});
// Copies a live object and its children with every reflected field. References inside the copied
// tree point into the copy; references to objects outside it keep their target. Components of
// types that are not reflected are left out, with an error line.
GameObject* Instantiate(Engine& engine, const GameObject& original, GameObject* parent = nullptr,
                        const InstantiateOptions& options = {});

// The object and its children as an object node with every reflected field. References are
// paths inside the tree; one to an object outside it is written as null.
Json Serialize(const GameObject& object);

// What building a tree of data takes from the resources, for loading it ahead: the templates the
// tree nests, and those they nest, are loaded and parsed here (each once); the assets named by
// component fields and overrides are added to `assets`. `tree` is an object node or a scene
// ({"objects": [...]}). Returns the paths of the templates found, in the order met; anything
// missing or broken is left for building to report.
std::vector<std::string> GatherNeeds(Resources& resources, const Json& tree, AssetList& assets);

// The objects of a scene file ({"objects": [...]}) built and woken as scene roots, in order.
// In a scene file a reference path starts with the name of a root: "Level/Door". Used by
// LoadScene (scene_loader.h).
std::vector<GameObject*> InstantiateScene(Engine& engine, const Json& scene, std::string_view file,
                                          DataErrors* errors = nullptr);

}  // namespace ink
