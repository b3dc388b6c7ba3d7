/*
 * Builds game objects from JSON templates and scenes, writes live objects back to JSON, and lists
 * the assets a tree will need. TreeReader makes the objects and components of a file first, queues
 * their values as Pending entries, and applies them once the tree stands. Copying a live object
 * goes the same way: it is written to JSON with its references recorded, then read back with those
 * references mapped into the copy. Trees are built under a staging holder and moved into the scene
 * at the end, which wakes them.
 */
#include "platform/data/template.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <span>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/codecs.h"
#include "platform/data/engine_data.h"
#include "platform/data/reflect.h"
#include "platform/data/resources.h"

namespace ink {

// The file name is made from path_, because the parameter has been moved from by then.
Template::Template(std::string path, Json root)
    : path_(std::move(path)), file_(path_ + ".json"), root_(std::move(root)) {}

// Checks that the text is JSON and nothing more. Errors of shape, such as a wrong key, come up
// when TreeReader builds from the template.
std::shared_ptr<const Template> Template::Parse(std::string_view text, std::string path,
                                                DataErrors* errors) {
  Json json;
  DataError error;
  if (!ParseJson(text, path + ".json", json, error)) {
    ReportDataError(errors, std::move(error));
    return nullptr;
  }
  return std::make_shared<const Template>(std::move(path), std::move(json));
}

namespace {

// Deeper than this is a broken file, not a level.
constexpr int kMaxDepth = 100;

// Keys of a plain object node; CheckKeys reports others.
constexpr std::string_view kObjectKeys[] = {
    "name", "active", "tag", "layer", "position", "rotation", "scale", "components", "children"};
// Keys of a node that instantiates a template. Those ending in + add to what the template has, and
// overrides change values inside it.
constexpr std::string_view kInstanceKeys[] = {"template",  "name",        "active",   "tag",
                                              "layer",     "position",    "rotation", "scale",
                                              "overrides", "components+", "children+"};
// ApplyPlacement goes through these in this order, whatever the order in the file. The name is not
// among them because it is set while the shape is read.
constexpr std::string_view kPlacementKeys[] = {"active",   "tag",      "layer",
                                               "position", "rotation", "scale"};

// The default name of a template's root: "Enemies/Orc" gives "Orc", and a path without a slash is
// returned whole.
std::string LastSegment(std::string_view path) {
  size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// While copying a live object: which original object became which copy.
struct CopyInfo {
  // The objects that the written JSON refers to by index.
  const std::vector<Ref<Object>>* table = nullptr;
  std::unordered_map<const GameObject*, GameObject*> objects;
};

// Pairs the two trees by child position, which works because WriteNode writes children in order
// and ReadChildren creates them in that order. Where the child counts differ, the extra children
// stay unmapped.
void MapTrees(const GameObject& original, GameObject& copy, CopyInfo& info) {
  info.objects[&original] = &copy;
  for (size_t i = 0; i < original.childCount() && i < copy.childCount(); ++i)
    MapTrees(*original.child(i), *copy.child(i), info);
}

// The references of one file: paths inside its tree (or, for a scene, from the scene's roots),
// and while copying, recorded references mapped into the copy.
class ScopeRefs : public RefResolver {
 public:
  // Set after the shape pass and before Apply. A scene sets sceneRoots instead, and a copy sets
  // the copy map as well.
  GameObject* root = nullptr;
  const std::vector<GameObject*>* sceneRoots = nullptr;
  const CopyInfo* copy = nullptr;

  GameObject* FindPath(std::string_view path) const override {
    if (sceneRoots) {
      size_t slash = path.find('/');
      std::string_view head = path.substr(0, slash);
      // Root names may repeat, so a root that has the name but not the rest of the path does not
      // end the search. For "Level/Doors/Left" each root named Level is asked for "Doors/Left"
      // until one has it.
      for (GameObject* r : *sceneRoots) {
        if (r->name() != head) continue;
        if (slash == std::string_view::npos) return r;
        if (GameObject* found = r->Find(path.substr(slash + 1))) return found;
      }
      return nullptr;
    }
    if (!root) return nullptr;
    return path == "." ? root : root->Find(path);
  }

  // A target inside the copied tree gives its counterpart, and one outside it gives the original,
  // so a copy keeps pointing at things it shares with the rest of the scene. An index past the
  // table gives null.
  Object* FindRecorded(size_t index) const override {
    if (!copy || index >= copy->table->size()) return nullptr;
    Object* target = (*copy->table)[index].get();
    if (auto* o = dynamic_cast<GameObject*>(target)) {
      auto it = copy->objects.find(o);
      return it != copy->objects.end() ? it->second : o;
    }
    if (auto* c = dynamic_cast<Component*>(target)) return MapComponent(*c);
    return target;
  }

 private:
  // The copy's component in the same place: same type, same rank among that type's components.
  Object* MapComponent(Component& c) const {
    auto it = copy->objects.find(&c.gameObject());
    if (it == copy->objects.end()) return &c;  // outside the copied tree: the same component
    // The rank is the number of components of the same type before this one. For the second of two
    // it is 1: the loop below passes the first match, lowering the rank to 0, and returns the
    // next.
    size_t rank = 0;
    for (const auto& other : c.gameObject().components()) {
      if (other.get() == &c) break;
      if (other->TypeName() == c.TypeName()) ++rank;
    }
    for (const auto& other : it->second->components())
      if (other->TypeName() == c.TypeName() && rank-- == 0) return other.get();
    // The copy may lack the component, for instance when its type is not reflected and WriteNode
    // left it out. The reference is then null, not a pointer back to the original.
    return nullptr;
  }
};

// Something a file sets once its whole tree exists.
struct Pending {
  enum class Kind { Placement, Component, Override };
  Kind kind;
  // Not owned: the JSON it points into must stay alive and unchanged until Apply has run.
  const Json* value;  // the object node, the component node or the override's value
  std::string pointer;
  // Refs rather than pointers, so Apply can skip an entry whose object or component is gone by its
  // turn.
  Ref<GameObject> object;
  Ref<Component> component;
  std::string key;  // overrides: what follows the ':'
};

// The state of reading one file. A nested template gets its own scope, so its paths resolve inside
// its own tree and its errors name its own file.
struct Scope {
  std::string file;
  ScopeRefs refs;
  std::vector<Pending> pending;
};

// Builds trees from data. Reading one file is two passes: first its shape (objects, names,
// components, nested templates, which are read completely on the way), then, with every object
// in place, the values (placement, fields, overrides), so references find their targets.
class TreeReader {
 public:
  TreeReader(Engine& engine, DataErrors* errors) : engine_(engine), errors_(errors) {}

  // Returns a finished tree, with values applied, or null when the top node is not usable. Without
  // a parent the root is staged.
  GameObject* ReadTemplate(const Template& t, GameObject* parent, int depth);
  std::vector<GameObject*> ReadScene(const Json& scene, const std::string& file);
  // Reads JSON written from a live object. The table holds the targets of its recorded references,
  // and the original must still be there, as its tree is matched with the new one.
  GameObject* ReadCopy(const Json& node, const std::string& file, const GameObject& original,
                       const std::vector<Ref<Object>>& table);
  // After a failure: destroys whatever was left in staging.
  void DiscardStaged();

 private:
  GameObject* ReadNode(Scope& scope, const Json& node, const std::string& ptr, GameObject* parent,
                       int depth, const std::string& defaultName);
  GameObject* ReadObject(Scope& scope, const Json& node, const std::string& ptr, GameObject* parent,
                         int depth, const std::string& defaultName);
  GameObject* ReadInstance(Scope& scope, const Json& node, const std::string& ptr,
                           GameObject* parent, int depth);
  GameObject* ReadNested(Scope& scope, const std::string& path, const std::string& ptr,
                         GameObject* parent, int depth);
  void ReadChildren(Scope& scope, const Json& node, std::string_view key, const std::string& ptr,
                    GameObject& parent, int depth);
  void ReadComponents(Scope& scope, const Json& node, std::string_view key, const std::string& ptr,
                      GameObject& owner);
  void ReadComponent(Scope& scope, const Json& node, const std::string& ptr, GameObject& owner);
  void ReadOverrides(Scope& scope, const Json& overrides, const std::string& ptr,
                     GameObject& instance);

  void Apply(Scope& scope);
  void ApplyPlacement(ReadContext& ctx, const Json& node, GameObject& o);
  // False means that the property name is unknown. A known property with a bad value returns true,
  // its error having been reported already.
  bool ApplyProperty(ReadContext& ctx, GameObject& o, std::string_view property, const Json& value);
  void ApplyComponent(ReadContext& ctx, const Json& node, Component& c);
  void ApplyField(ReadContext& ctx, Component& c, std::string_view field, const Json& value);
  void ApplyOverride(ReadContext& ctx, GameObject& target, std::string_view what,
                     const Json& value);

  GameObject& Create(std::string name, GameObject* parent);
  const Json* ArrayMember(Scope& scope, const Json& node, std::string_view key,
                          const std::string& ptr);
  void CheckKeys(Scope& scope, const Json& node, const std::string& ptr,
                 std::span<const std::string_view> allowed);
  std::optional<std::string> ReadName(Scope& scope, const Json& node, const std::string& ptr);
  void Error(const Scope& scope, std::string ptr, std::string message) {
    ReportDataError(errors_, DataError{scope.file, std::move(ptr), std::move(message)});
  }

  Engine& engine_;
  DataErrors* errors_;
  // ReadNested searches this to find cycles.
  std::vector<std::string> stack_;                     // templates being read, outermost first
  std::vector<std::shared_ptr<const Template>> held_;  // nested templates whose JSON is in use
  std::vector<Ref<GameObject>> staged_;                // roots made under the staging holder
};

// ---- shape --------------------------------------------------------------------------------

GameObject* TreeReader::ReadTemplate(const Template& t, GameObject* parent, int depth) {
  // The path is on the stack while the tree is read, so a template that nests itself, directly or
  // through others, is found.
  stack_.push_back(t.path());
  Scope scope;
  scope.file = t.file();
  GameObject* root = ReadNode(scope, t.root(), "", parent, depth, LastSegment(t.path()));
  // References are resolved in Apply, so the root has to be set before it.
  scope.refs.root = root;
  Apply(scope);
  stack_.pop_back();
  return root;
}

std::vector<GameObject*> TreeReader::ReadScene(const Json& scene, const std::string& file) {
  Scope scope;
  scope.file = file;
  std::vector<GameObject*> roots;
  if (!scene.is_object()) {
    Error(scope, "", "expected a scene {\"objects\": [...]}, found " + DescribeJson(scene));
    // A scene of the wrong shape gives no roots; a bad entry in the array is reported and left out
    // while the others are still built.
    return roots;
  }
  constexpr std::string_view kSceneKeys[] = {"objects"};
  CheckKeys(scope, scene, "", kSceneKeys);
  if (const Json* objects = ArrayMember(scope, scene, "objects", "")) {
    for (size_t i = 0; i < objects->size(); ++i) {
      std::string ptr = JoinPointer("/objects", i);
      if (GameObject* o = ReadNode(scope, (*objects)[i], ptr, nullptr, 0, "GameObject"))
        roots.push_back(o);
    }
  }
  // Set once the list is complete, so an object can refer to a root that comes later in the file.
  scope.refs.sceneRoots = &roots;
  Apply(scope);
  return roots;
}

GameObject* TreeReader::ReadCopy(const Json& node, const std::string& file,
                                 const GameObject& original,
                                 const std::vector<Ref<Object>>& table) {
  Scope scope;
  scope.file = file;
  GameObject* root = ReadNode(scope, node, "", nullptr, 0, original.name());
  if (!root) return nullptr;
  CopyInfo copy;
  copy.table = &table;
  // The map needs the finished shape of the copy and must be ready before Apply, where recorded
  // references are looked up in it.
  MapTrees(original, *root, copy);
  scope.refs.root = root;
  scope.refs.copy = &copy;
  Apply(scope);
  return root;
}

// Destroying a staged root takes the objects below it along, so the roots are enough. A root that
// is already gone is skipped.
void TreeReader::DiscardStaged() {
  for (auto& ref : staged_)
    if (GameObject* o = ref.get()) engine_.DestroyImmediate(*o);
  staged_.clear();
}

GameObject* TreeReader::ReadNode(Scope& scope, const Json& node, const std::string& ptr,
                                 GameObject* parent, int depth, const std::string& defaultName) {
  // The depth counts on through nested templates, so a long chain of files is limited as well as a
  // deep single file. Depth 100 is still read, 101 is refused.
  if (depth > kMaxDepth) {
    Error(scope, ptr, "objects are nested more than " + std::to_string(kMaxDepth) + " deep");
    return nullptr;
  }
  if (!node.is_object()) {
    Error(scope, ptr, "expected an object node, found " + DescribeJson(node));
    return nullptr;
  }
  if (node.contains("template")) return ReadInstance(scope, node, ptr, parent, depth);
  return ReadObject(scope, node, ptr, parent, depth, defaultName);
}

GameObject* TreeReader::ReadObject(Scope& scope, const Json& node, const std::string& ptr,
                                   GameObject* parent, int depth, const std::string& defaultName) {
  CheckKeys(scope, node, ptr, kObjectKeys);
  GameObject& o = Create(ReadName(scope, node, ptr).value_or(defaultName), parent);
  // Queued before the components and children, so Apply sets an object's placement first, then its
  // components' fields, then what lies below it.
  scope.pending.push_back(Pending{Pending::Kind::Placement, &node, ptr, &o, {}, {}});
  ReadComponents(scope, node, "components", ptr, o);
  ReadChildren(scope, node, "children", ptr, o, depth);
  return &o;
}

// The nested template is read completely, its values included, before anything of this node is
// queued. The node's placement and overrides are applied later and so win over the template's
// values.
GameObject* TreeReader::ReadInstance(Scope& scope, const Json& node, const std::string& ptr,
                                     GameObject* parent, int depth) {
  CheckKeys(scope, node, ptr, kInstanceKeys);
  std::string at = JoinPointer(ptr, "template");
  const Json& pathJson = *node.find("template");
  std::string path;
  if (pathJson.is_string() && !pathJson.get_ref<const std::string&>().empty()) {
    path = pathJson.get<std::string>();
  } else {
    Error(scope, at, "expected a template path, found " + DescribeJson(pathJson));
  }
  GameObject* o = path.empty() ? nullptr : ReadNested(scope, path, at, parent, depth);
  // Remembered here because o is replaced by an empty object below when the template fails.
  const bool intact = o != nullptr;
  std::optional<std::string> name = ReadName(scope, node, ptr);
  if (!o) {
    // The object stays, empty, so the rest of the file keeps its shape.
    o = &Create(name.value_or(path.empty() ? "GameObject" : LastSegment(path)), parent);
  } else if (name) {
    // Renamed at once and not queued, so that paths in the outer file can use the new name.
    o->SetName(*name);
  }
  scope.pending.push_back(Pending{Pending::Kind::Placement, &node, ptr, o, {}, {}});
  if (!intact) return o;
  // Override paths are looked up before the additions are made, so they can reach objects of the
  // template but not those under children+.
  if (auto it = node.find("overrides"); it != node.end())
    ReadOverrides(scope, *it, JoinPointer(ptr, "overrides"), *o);
  ReadComponents(scope, node, "components+", ptr, *o);
  ReadChildren(scope, node, "children+", ptr, *o, depth);
  return o;
}

GameObject* TreeReader::ReadNested(Scope& scope, const std::string& path, const std::string& ptr,
                                   GameObject* parent, int depth) {
  Resources::TemplateLookup lookup = ResourcesOf(engine_).FindTemplate(path);
  if (!lookup.tmpl) {
    // A broken template gives two errors: its own, and one at the place that uses it. For other
    // failures the lookup's message is reported at the place of use.
    if (lookup.status == Resources::Status::Broken) {
      ReportDataError(errors_, lookup.error);  // the broken file's own error, line and column
      Error(scope, ptr, "template " + Quote(path) + " could not be read");
    } else {
      Error(scope, ptr, lookup.error.message);
    }
    return nullptr;
  }
  // With A nesting B and B nesting A, the stack holds A and B when A comes up again, and the
  // message reads "A -> B -> A". The same template used twice side by side is no cycle, since its
  // path is popped after each use.
  if (auto first = std::find(stack_.begin(), stack_.end(), path); first != stack_.end()) {
    std::string chain;
    for (auto it = first; it != stack_.end(); ++it) chain += *it + " -> ";
    Error(scope, ptr, "template cycle: " + chain + path);
    return nullptr;
  }
  held_.push_back(lookup.tmpl);
  return ReadTemplate(*lookup.tmpl, parent, depth + 1);
}

// The created objects are attached to the parent as they are made, so ReadNode's result is not
// needed. A child that cannot be read is reported and the next one is tried.
void TreeReader::ReadChildren(Scope& scope, const Json& node, std::string_view key,
                              const std::string& ptr, GameObject& parent, int depth) {
  const Json* children = ArrayMember(scope, node, key, ptr);
  if (!children) return;
  std::string base = JoinPointer(ptr, key);
  for (size_t i = 0; i < children->size(); ++i)
    ReadNode(scope, (*children)[i], JoinPointer(base, i), &parent, depth + 1, "GameObject");
}

void TreeReader::ReadComponents(Scope& scope, const Json& node, std::string_view key,
                                const std::string& ptr, GameObject& owner) {
  const Json* components = ArrayMember(scope, node, key, ptr);
  if (!components) return;
  std::string base = JoinPointer(ptr, key);
  for (size_t i = 0; i < components->size(); ++i)
    ReadComponent(scope, (*components)[i], JoinPointer(base, i), owner);
}

// Creates the component by its registered type name and queues its fields. Any failed check
// reports an error and leaves this component out, and the object keeps the rest.
void TreeReader::ReadComponent(Scope& scope, const Json& node, const std::string& ptr,
                               GameObject& owner) {
  if (!node.is_object()) {
    Error(scope, ptr, "expected a component {\"type\": ...}, found " + DescribeJson(node));
    return;
  }
  auto type = node.find("type");
  if (type == node.end()) {
    Error(scope, ptr, "missing \"type\"");
    return;
  }
  std::string at = JoinPointer(ptr, "type");
  if (!type->is_string()) {
    Error(scope, at, "expected a component type name, found " + DescribeJson(*type));
    return;
  }
  const std::string& name = type->get_ref<const std::string&>();
  const TypeInfo* info = TypeRegistry::Find(name);
  if (!info) {
    Error(scope, at, "unknown component type " + Quote(name));
    return;
  }
  std::unique_ptr<Component> made = info->Create();
  if (!made) {
    Error(scope, at, "component type " + Quote(name) + " cannot be created");
    return;
  }
  // The owner takes the component over; the queue keeps a Ref to it.
  Component& c = owner.AddComponent(std::move(made));
  scope.pending.push_back(Pending{Pending::Kind::Component, &node, ptr, &owner, &c, {}});
}

// Works in two steps so that the order of the keys does not matter: the targets of the overrides
// are found first, and only then are objects renamed. With "Body:name" and "Body:active" both find
// Body, even if the rename comes first.
void TreeReader::ReadOverrides(Scope& scope, const Json& overrides, const std::string& ptr,
                               GameObject& instance) {
  if (!overrides.is_object()) {
    Error(scope, ptr, "expected an object of overrides, found " + DescribeJson(overrides));
    return;
  }
  struct Target {
    GameObject* object;
    std::string what;
    const Json* value;
    std::string ptr;
  };
  // Targets are found by the names the template gave, before any override renames them.
  std::vector<Target> targets;
  for (const auto& [key, value] : overrides.items()) {
    std::string at = JoinPointer(ptr, key);
    // Split at the last colon, so object names may contain one. "Arm/Hand:Light.range" gives the
    // path "Arm/Hand" and the rest "Light.range".
    size_t colon = key.rfind(':');
    if (colon == std::string::npos) {
      Error(scope, at,
            "an override key is \"<path>:<Component>.<field>\" or \"<path>:<property>\"");
      continue;
    }
    std::string path = key.substr(0, colon);
    // An empty path, as in ":active", means the root of the instance.
    GameObject* target = path.empty() ? &instance : instance.Find(path);
    if (!target) {
      Error(scope, at, "no object " + Quote(path) + " in the instance");
      continue;
    }
    targets.push_back(Target{target, key.substr(colon + 1), &value, at});
  }
  // Renames are part of the shape: the outer file's references use the new names.
  for (Target& t : targets) {
    if (t.what != "name") {
      // Queued in the outer file's scope, so a reference given as an override is resolved in the
      // outer file and not in the template.
      scope.pending.push_back(
          Pending{Pending::Kind::Override, t.value, t.ptr, t.object, {}, std::move(t.what)});
    } else if (t.value->is_string()) {
      t.object->SetName(t.value->get<std::string>());
    } else {
      Error(scope, t.ptr, "expected a string, found " + DescribeJson(*t.value));
    }
  }
}

// ---- values -------------------------------------------------------------------------------

void TreeReader::Apply(Scope& scope) {
  // Entries are applied in the order they were queued, so of two that set the same value the later
  // one stays.
  for (const Pending& p : scope.pending) {
    GameObject* o = p.object.get();
    if (!o) continue;
    // A new context for each entry, starting at the entry's place in the file, so that errors
    // point there.
    ReadContext ctx(scope.file, errors_, &engine_, &scope.refs, p.pointer);
    switch (p.kind) {
      case Pending::Kind::Placement:
        ApplyPlacement(ctx, *p.value, *o);
        break;
      case Pending::Kind::Component:
        if (Component* c = p.component.get()) ApplyComponent(ctx, *p.value, *c);
        break;
      case Pending::Kind::Override:
        ApplyOverride(ctx, *o, p.key, *p.value);
        break;
    }
  }
  // The entries point into JSON that may not outlive this read.
  scope.pending.clear();
}

void TreeReader::ApplyPlacement(ReadContext& ctx, const Json& node, GameObject& o) {
  for (std::string_view key : kPlacementKeys) {
    auto it = node.find(key);
    if (it == node.end()) continue;
    // Kept in a variable so that the key stays part of the error position while its value is read.
    auto place = ctx.At(key);
    ApplyProperty(ctx, o, key, *it);
  }
}

namespace {

// Takes a layer by name or number. On failure the error is reported, the result is left unchanged
// and false is returned.
bool ReadLayer(ReadContext& ctx, const Json& value, int& layer) {
  constexpr std::string_view kLayerShape = "a layer name or a number from 0 to 31";
  if (value.is_string()) {
    // Without an engine there is no layer table to ask, so a name counts as unknown.
    int found = ctx.engine() ? ctx.engine()->layers().NameToLayer(value.get<std::string>()) : -1;
    if (found < 0) {
      ctx.Error("unknown layer " + DescribeJson(value));
      return false;
    }
    layer = found;
    return true;
  }
  if (value.is_number_integer()) {
    // The range is tested at 64 bits before narrowing to int, since a number such as 4294967299
    // could otherwise turn into 3.
    bool inRange = value.is_number_unsigned()
                       ? value.get<uint64_t>() < LayerTable::kCount
                       : value.get<int64_t>() >= 0 && value.get<int64_t>() < LayerTable::kCount;
    if (inRange) {
      layer = value.get<int>();
      return true;
    }
  }
  // Integers out of range, fractions and values of other types end up here.
  ctx.Expected(kLayerShape, value);
  return false;
}

}  // namespace

bool TreeReader::ApplyProperty(ReadContext& ctx, GameObject& o, std::string_view property,
                               const Json& value) {
  if (property == "active") {
    // A setter runs only when its value could be read; otherwise the object keeps what it had. The
    // other properties follow the same pattern.
    if (bool on = true; FieldCodec<bool>::Read(value, on, ctx)) o.SetActive(on);
  } else if (property == "tag") {
    if (std::string tag; FieldCodec<std::string>::Read(value, tag, ctx)) o.SetTag(std::move(tag));
  } else if (property == "layer") {
    if (int layer = 0; ReadLayer(ctx, value, layer)) o.SetLayer(layer);
  } else if (property == "position") {
    if (Vector3 p; FieldCodec<Vector3>::Read(value, p, ctx)) o.transform().SetLocalPosition(p);
  } else if (property == "rotation") {
    if (Quaternion q; FieldCodec<Quaternion>::Read(value, q, ctx))
      o.transform().SetLocalRotation(q);
  } else if (property == "scale") {
    if (Vector3 s; FieldCodec<Vector3>::Read(value, s, ctx)) o.transform().SetLocalScale(s);
  } else {
    return false;
  }
  return true;
}

void TreeReader::ApplyComponent(ReadContext& ctx, const Json& node, Component& c) {
  for (const auto& [key, value] : node.items()) {
    // ReadComponent has already used the type to create the component.
    if (key == "type") continue;
    auto place = ctx.At(key);
    ApplyField(ctx, c, key, value);
  }
}

void TreeReader::ApplyField(ReadContext& ctx, Component& c, std::string_view field,
                            const Json& value) {
  // Handled ahead of the reflected fields because it is the component's own switch, so a type does
  // not have to declare it.
  if (field == "enabled") {
    if (bool on = true; FieldCodec<bool>::Read(value, on, ctx)) c.SetEnabled(on);
    return;
  }
  const TypeInfo* info = TypeRegistry::Of(c);
  const FieldInfo* f = info ? info->FindField(field) : nullptr;
  // A component whose type is not registered ends here too, as if it lacked the field.
  if (!f) {
    ctx.Error(std::string(c.TypeName()) + " has no field " + Quote(field));
    return;
  }
  f->read(c, value, ctx);
}

void TreeReader::ApplyOverride(ReadContext& ctx, GameObject& target, std::string_view what,
                               const Json& value) {
  // A dot tells a component field from a property of the object: "Light.range" goes to the field
  // range of Light, "active" to the object itself. The first dot splits, so any further ones
  // belong to the field name.
  size_t dot = what.find('.');
  if (dot == std::string_view::npos) {
    if (!ApplyProperty(ctx, target, what, value))
      ctx.Error("unknown property " + Quote(what) +
                " (expected name, active, tag, layer, position, rotation, scale or "
                "<Component>.<field>)");
    return;
  }
  std::string_view type = what.substr(0, dot);
  Component* c = FindComponent(target, type);
  if (!c) {
    // Two messages, so that a misspelt type can be told from an object that merely lacks the
    // component.
    if (!TypeRegistry::Find(type)) {
      ctx.Error("unknown component type " + Quote(type));
    } else {
      ctx.Error(Quote(target.name()) + " has no " + std::string(type));
    }
    return;
  }
  ApplyField(ctx, *c, what.substr(dot + 1), value);
}

// ---- helpers ------------------------------------------------------------------------------

GameObject& TreeReader::Create(std::string name, GameObject* parent) {
  // Below a parent the object joins a tree that is already staged. Only roots go under the staging
  // holder and are noted, so that DiscardStaged can find them.
  if (parent) return engine_.CreateObject(std::move(name), parent);
  GameObject& o = engine_.CreateStaged(std::move(name));
  staged_.emplace_back(&o);
  return o;
}

const Json* TreeReader::ArrayMember(Scope& scope, const Json& node, std::string_view key,
                                    const std::string& ptr) {
  // A missing key is allowed and passes without a message; a value that is not an array is
  // reported. Callers treat both as nothing to read.
  auto it = node.find(key);
  if (it == node.end()) return nullptr;
  if (!it->is_array()) {
    Error(scope, JoinPointer(ptr, key), "expected an array, found " + DescribeJson(*it));
    return nullptr;
  }
  return &*it;
}

// Only reports; the node is still read with the keys that are known.
void TreeReader::CheckKeys(Scope& scope, const Json& node, const std::string& ptr,
                           std::span<const std::string_view> allowed) {
  for (const auto& [key, value] : node.items())
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
      Error(scope, JoinPointer(ptr, key), "unknown key " + Quote(key));
}

// A missing name and one of the wrong type both give no value, and the caller chooses a default or
// keeps the template's name. Only the second is an error.
std::optional<std::string> TreeReader::ReadName(Scope& scope, const Json& node,
                                                const std::string& ptr) {
  auto it = node.find("name");
  if (it == node.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  Error(scope, JoinPointer(ptr, "name"), "expected a string, found " + DescribeJson(*it));
  return std::nullopt;
}

// ---- writing ------------------------------------------------------------------------------

Json WriteNode(const GameObject& o, WriteContext& w) {
  // The result has the shape that ReadObject reads. Nothing records which template an object came
  // from, so instances are written out in full.
  Json node = Json::object();
  node["name"] = o.name();
  node["active"] = o.activeSelf();
  node["tag"] = o.tag();
  const std::string& layer = o.engine().layers().LayerToName(o.layer());
  // A layer without a name is written as its number, which ReadLayer accepts as well.
  node["layer"] = layer.empty() ? Json(o.layer()) : Json(layer);
  node["position"] = FieldCodec<Vector3>::Write(o.transform().localPosition(), w);
  node["rotation"] = FieldCodec<Quaternion>::Write(o.transform().localRotation(), w);
  node["scale"] = FieldCodec<Vector3>::Write(o.transform().localScale(), w);
  Json components = Json::array();
  for (const auto& c : o.components()) {
    if (!c->alive()) continue;
    const TypeInfo* info = TypeRegistry::Of(*c);
    // Without type information the fields cannot be listed, so the component is logged and skipped
    // and the rest of the object is still written.
    if (!info) {
      Log::Error(Quote(o.Path()) + ": component type " + Quote(c->TypeName()) +
                 " is not reflected and is left out");
      continue;
    }
    Json cn = Json::object();
    cn["type"] = info->name();
    cn["enabled"] = c->enabled();
    for (const FieldInfo* f : info->Fields()) cn[f->name] = f->write(*c, w);
    components.push_back(std::move(cn));
  }
  node["components"] = std::move(components);
  Json children = Json::array();
  for (const auto& child : o.children()) children.push_back(WriteNode(*child, w));
  node["children"] = std::move(children);
  return node;
}

// Sets the placement asked for, then moves the built tree into the scene (which wakes it).
GameObject* PlaceInScene(GameObject& o, GameObject* parent, const InstantiateOptions& options) {
  Transform& t = o.transform();
  // Set only when the options are in world space and there is a parent. Without a parent, local
  // and world placement are the same and the values are used as given.
  const Transform* space = options.worldSpace && parent ? &parent->transform() : nullptr;
  // With an unrotated, unscaled parent at (10, 0, 0), the world position (12, 0, 0) becomes the
  // local position (2, 0, 0).
  if (options.position)
    t.SetLocalPosition(space ? space->InverseTransformPoint(*options.position) : *options.position);
  // World rotation is the parent's times the local one, so the parent's inverse goes on the left;
  // quaternion products depend on the order.
  if (options.rotation)
    t.SetLocalRotation(space ? glm::inverse(space->rotation()) * *options.rotation
                             : *options.rotation);
  // Moving the tree into the scene runs its objects' code, which may destroy this very object. The
  // Ref then gives null, where the plain pointer would dangle.
  Ref<GameObject> ref(&o);
  o.SetParent(parent, false);
  return ref.get();
}

// Data errors never escape as exceptions; a failure part way leaves nothing behind.
template <class F>
auto Guarded(TreeReader& reader, DataErrors* errors, std::string_view what, F&& read)
    -> decltype(read()) {
  // Covers the reading alone: the callers place and wake the objects after this returns.
  try {
    return read();
  } catch (const std::exception& e) {
    reader.DiscardStaged();
    ReportDataError(errors, DataError{std::string(what), "", std::string("failed: ") + e.what()});
    // An empty result: a null pointer for a single object, an empty list for a scene.
    return {};
  }
}

}  // namespace

GameObject* Instantiate(Engine& engine, const Template& tmpl, GameObject* parent,
                        const InstantiateOptions& options) {
  TreeReader reader(engine, options.errors);
  // Built without the final parent, so the tree stays staged until its values and placement are
  // set, and its objects wake complete.
  GameObject* o = Guarded(reader, options.errors, tmpl.file(),
                          [&] { return reader.ReadTemplate(tmpl, nullptr, 0); });
  return o ? PlaceInScene(*o, parent, options) : nullptr;
}

GameObject* Instantiate(Engine& engine, std::string_view templatePath, GameObject* parent,
                        const InstantiateOptions& options) {
  // This pointer keeps the template alive while objects are built from its JSON.
  std::shared_ptr<const Template> tmpl =
      ResourcesOf(engine).LoadTemplate(templatePath, options.errors);
  return tmpl ? Instantiate(engine, *tmpl, parent, options) : nullptr;
}

GameObject* Instantiate(Engine& engine, const GameObject& original, GameObject* parent,
                        const InstantiateOptions& options) {
  // The table is filled while writing and read while building. The JSON holds an index into it
  // where a reference was recorded, so references to objects outside the copied tree survive too.
  std::vector<Ref<Object>> table;
  WriteContext w(&original);
  w.RecordRefsIn(&table);
  std::string file = "copy of " + Quote(original.Path());
  TreeReader reader(engine, options.errors);
  // Writing is inside the guard as well, since a field's writer may throw. The JSON lives until
  // ReadCopy has applied its values.
  GameObject* o = Guarded(reader, options.errors, file, [&]() -> GameObject* {
    Json node = WriteNode(original, w);
    return reader.ReadCopy(node, file, original, table);
  });
  return o ? PlaceInScene(*o, parent, options) : nullptr;
}

Json Serialize(const GameObject& object) {
  // No table is given here, unlike in copying, because the result must make sense without the live
  // objects.
  WriteContext w(&object);
  try {
    return WriteNode(object, w);
  } catch (const std::exception& e) {
    Log::Error("Serialize " + Quote(object.Path()) + " failed: " + e.what());
    // An empty object stands for failure; a successful result has at least a name.
    return Json::object();
  }
}

namespace {

// Walks object nodes as TreeReader reads them, taking what they need from the resources.
class NeedsWalker {
 public:
  NeedsWalker(Resources& resources, AssetList& assets) : resources_(resources), assets_(assets) {}

  void Node(const Json& node, int depth) {
    // Uses the same depth limit as TreeReader. Bad nodes are passed over without a message, as the
    // reader reports them when the tree is built.
    if (!node.is_object() || depth > kMaxDepth) return;
    // An instance needs what its template needs, plus what its overrides and additions name.
    if (auto t = node.find("template"); t != node.end()) {
      if (t->is_string()) Nested(t->get<std::string>(), depth);
      if (auto o = node.find("overrides"); o != node.end() && o->is_object())
        for (const auto& [key, value] : o->items()) Override(key, value);
      Components(node, "components+");
      Children(node, "children+", depth);
      return;
    }
    Components(node, "components");
    Children(node, "children", depth);
  }

  std::vector<std::string> templates;

 private:
  void Nested(const std::string& path, int depth) {
    // Each template is walked once, however often it is used.
    if (std::find(templates.begin(), templates.end(), path) != templates.end()) return;
    Resources::TemplateLookup lookup = resources_.FindTemplate(path);
    if (!lookup.tmpl) return;
    // Added before its own tree is walked, so templates that nest each other in a cycle end at the
    // test above.
    templates.push_back(path);
    Node(lookup.tmpl->root(), depth + 1);
  }
  void Children(const Json& node, std::string_view key, int depth) {
    auto it = node.find(key);
    if (it == node.end() || !it->is_array()) return;
    for (const Json& child : *it) Node(child, depth + 1);
  }
  void Components(const Json& node, std::string_view key) {
    auto it = node.find(key);
    if (it == node.end() || !it->is_array()) return;
    for (const Json& c : *it) {
      // For an entry that is not an object the end iterator stands in, so one test covers both a
      // wrong entry and a missing type.
      auto type = c.is_object() ? c.find("type") : c.end();
      if (type == c.end() || !type->is_string()) continue;
      const TypeInfo* info = TypeRegistry::Find(type->get_ref<const std::string&>());
      if (!info) continue;
      for (const auto& [field, value] : c.items()) Field(*info, field, value);
    }
  }
  // "<path>:<Component>.<field>"
  void Override(const std::string& key, const Json& value) {
    size_t colon = key.rfind(':');
    // The dot is searched after the colon, so dots in object names do not count. In
    // "Arm.L:Light.range" the type is "Light" and the field "range".
    size_t dot = key.find('.', colon == std::string::npos ? 0 : colon + 1);
    // Overrides of object properties, such as "Arm:active", have no dot and name no assets.
    if (colon == std::string::npos || dot == std::string::npos) return;
    if (const TypeInfo* info = TypeRegistry::Find(key.substr(colon + 1, dot - colon - 1)))
      Field(*info, key.substr(dot + 1), value);
  }
  void Field(const TypeInfo& type, std::string_view field, const Json& value) {
    const FieldInfo* info = type.FindField(field);
    // Fields without a gather function add nothing to the list.
    if (info && info->gather) info->gather(value, assets_);
  }

  Resources& resources_;
  AssetList& assets_;
};

}  // namespace

// Takes a scene or a single object node; an array under "objects" marks a scene. Returns the paths
// of the nested templates that could be found, in the order they were first met.
std::vector<std::string> GatherNeeds(Resources& resources, const Json& tree, AssetList& assets) {
  NeedsWalker walker(resources, assets);
  if (auto objects = tree.is_object() ? tree.find("objects") : tree.end();
      objects != tree.end() && objects->is_array()) {
    for (const Json& node : *objects) walker.Node(node, 0);
  } else {
    walker.Node(tree, 0);
  }
  return std::move(walker.templates);
}

std::vector<GameObject*> InstantiateScene(Engine& engine, const Json& scene, std::string_view file,
                                          DataErrors* errors) {
  TreeReader reader(engine, errors);
  std::vector<GameObject*> built =
      Guarded(reader, errors, file, [&] { return reader.ReadScene(scene, std::string(file)); });
  // Held as Refs before the first root is placed, since waking one root may destroy another that
  // is still waiting.
  std::vector<Ref<GameObject>> roots(built.begin(), built.end());
  std::vector<GameObject*> placed;
  // Leaving the staging holder wakes the root. The values of the whole scene are applied by then,
  // so references between roots already work.
  for (auto& ref : roots)
    if (GameObject* o = ref.get()) o->SetParent(nullptr, false);
  // A second pass after the last root has woken: a later root may have destroyed an earlier one,
  // and the caller should get only those that are left.
  for (auto& ref : roots)
    if (GameObject* o = ref.get()) placed.push_back(o);
  return placed;
}

}  // namespace ink
