/*
 * Holds the table of registered component types and uses it to create components and to reach
 * their fields and methods by name. Registration fills the table through TypeRegistry::Add. Later
 * lookups go from a type name to its TypeInfo, then up through the registered bases until a member
 * matches. GetField, SetField and CallMethod start from a live component's TypeName() and end in
 * the closures TypeBuilder stored.
 */
#include "platform/data/reflect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace ink {
namespace {

using TypeTable = std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>>;

TypeTable& Types() {
  static TypeTable table;
  return table;
}

std::string ObjectLabel(const Component& c) {
  return "\"" + c.gameObject().Path() + "\"";
}

}  // namespace

std::string_view DescribeArgKind(ArgKind kind) {
  switch (kind) {
    case ArgKind::Bool:
      return "a bool";
    case ArgKind::Int:
      return "an int";
    case ArgKind::Float:
      return "a float";
    case ArgKind::String:
      return "a string";
    case ArgKind::None:
      break;
  }
  return "no argument";
}

// Only int and float convert into each other; a bool or string passes only as itself. None accepts
// just an empty argument, so a method without parameters refuses a supplied value.
std::optional<MethodArg> ConvertArg(const MethodArg& arg, ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      if (std::holds_alternative<std::monostate>(arg)) return arg;
      break;
    case ArgKind::Bool:
      if (std::holds_alternative<bool>(arg)) return arg;
      break;
    case ArgKind::Int:
      if (std::holds_alternative<int>(arg)) return arg;
      // The floor test rejects fractions and NaN: 3.0f becomes 3, 3.5f is refused. Infinity passes
      // it but fails the bound, which lies below 2147483648 so the cast cannot overflow an int.
      if (auto* f = std::get_if<float>(&arg); f && std::floor(*f) == *f && std::abs(*f) < 2.1e9f)
        return MethodArg(static_cast<int>(*f));
      break;
    case ArgKind::Float:
      if (std::holds_alternative<float>(arg)) return arg;
      // Large ints may round: 16777217 becomes 16777216.
      if (auto* i = std::get_if<int>(&arg)) return MethodArg(static_cast<float>(*i));
      break;
    case ArgKind::String:
      if (std::holds_alternative<std::string>(arg)) return arg;
      break;
  }
  return std::nullopt;
}

void detail::CheckFieldName(const TypeInfo& type, const std::string& field) {
  if (field == "type" || field == "enabled")
    Log::Error("reflection: " + type.name() + " has a field named \"" + field +
               "\", which data cannot set (a component node uses that key itself)");
}

// ---- TypeInfo -----------------------------------------------------------------------------

bool TypeInfo::IsA(std::string_view typeName) const {
  return std::find(chain_.begin(), chain_.end(), typeName) != chain_.end();
}

const TypeInfo* TypeInfo::base() const {
  // Index 0 is the type's own name. Unregistered bases are passed over, and the lookup happens on
  // each call because a base may register after its subclass.
  for (size_t i = 1; i < chain_.size(); ++i)
    if (const TypeInfo* t = TypeRegistry::Find(chain_[i])) return t;
  return nullptr;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->base())
    for (const FieldInfo& f : t->fields_)
      if (f.name == name) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->base())
    for (const MethodInfo& m : t->methods_)
      if (m.name == name) return &m;
  return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::Fields() const {
  std::vector<const TypeInfo*> types;
  for (const TypeInfo* t = this; t; t = t->base()) types.push_back(t);
  std::vector<const FieldInfo*> out;
  // The reverse walk puts base fields first. Comparing addresses drops shadowed entries: if base
  // and subclass both have "speed", FindField returns the subclass's, so the name appears once, at
  // the subclass's position.
  for (auto it = types.rbegin(); it != types.rend(); ++it)
    for (const FieldInfo& f : (*it)->fields_)
      if (FindField(f.name) == &f) out.push_back(&f);  // a subclass's field of the same name wins
  return out;
}

// ---- TypeRegistry -------------------------------------------------------------------------

const TypeInfo* TypeRegistry::Find(std::string_view name) {
  auto& types = Types();
  auto it = types.find(name);
  return it == types.end() ? nullptr : it->second.get();
}

std::unique_ptr<Component> TypeRegistry::Create(std::string_view name) {
  const TypeInfo* t = Find(name);
  return t ? t->Create() : nullptr;
}

std::vector<std::string> TypeRegistry::Names() {
  std::vector<std::string> out;
  for (const auto& [name, info] : Types()) out.push_back(name);
  return out;
}

// The front of chain is the type's own name and becomes the key, so chain must not be empty. On
// nullptr, Register stops before setting a factory or describing fields.
TypeInfo* TypeRegistry::Add(std::vector<std::string> chain) {
  auto& types = Types();
  const std::string& name = chain.front();
  if (types.count(name)) {
    Log::Error("reflection: component type \"" + name +
               "\" is registered twice; keeping the first");
    return nullptr;
  }
  auto info = std::make_unique<TypeInfo>();
  info->chain_ = std::move(chain);
  TypeInfo* raw = info.get();
  // The key is read through raw because info is moved in the same call. The TypeInfo keeps its
  // heap address, so raw stays valid for Register to fill in.
  types.emplace(raw->name(), std::move(info));
  return raw;
}

// ---- access by name -----------------------------------------------------------------------

Component* AddComponent(GameObject& object, std::string_view typeName) {
  const TypeInfo* t = TypeRegistry::Find(typeName);
  if (!t) {
    Log::Error("AddComponent: unknown component type \"" + std::string(typeName) + "\"");
    return nullptr;
  }
  // Register sets no factory for abstract types or those without a default constructor, so a type
  // can be found and still give nullptr here.
  auto c = t->Create();
  if (!c) {
    Log::Error("AddComponent: component type \"" + std::string(typeName) + "\" cannot be created");
    return nullptr;
  }
  return &object.AddComponent(std::move(c));
}

Component* FindComponent(const GameObject& object, std::string_view typeName) {
  for (const auto& c : object.components()) {
    if (!c->alive()) continue;
    // This finds a component by its own name even if its type is not registered; matching a base
    // name needs the registered chain.
    if (c->TypeName() == typeName) return c.get();
    if (const TypeInfo* t = TypeRegistry::Of(*c); t && t->IsA(typeName)) return c.get();
  }
  return nullptr;
}

std::vector<std::string> ListFields(const Component& c) {
  std::vector<std::string> out;
  if (const TypeInfo* t = TypeRegistry::Of(c))
    for (const FieldInfo* f : t->Fields()) out.push_back(f->name);
  return out;
}

std::optional<Json> GetField(const Component& c, std::string_view field) {
  const TypeInfo* t = TypeRegistry::Of(c);
  const FieldInfo* f = t ? t->FindField(field) : nullptr;
  // nullopt means there is no such field; a field whose value writes as null returns an optional
  // holding a null Json.
  if (!f) return std::nullopt;
  WriteContext ctx(&c.gameObject().root());
  return f->write(c, ctx);
}

bool SetField(Component& c, std::string_view field, const Json& value, DataErrors* errors) {
  class RootResolver : public RefResolver {
   public:
    explicit RootResolver(GameObject& root) : root_(root) {}
    GameObject* FindPath(std::string_view path) const override {
      return path == "." ? &root_ : root_.Find(path);
    }

   private:
    GameObject& root_;
  };
  RootResolver refs(c.gameObject().root());
  std::string place = c.gameObject().Path() + " (" + std::string(c.TypeName()) + ")";
  ReadContext ctx(place, errors, &c.engine(), &refs);
  auto at = ctx.At(field);
  const TypeInfo* t = TypeRegistry::Of(c);
  const FieldInfo* f = t ? t->FindField(field) : nullptr;
  if (!f) {
    ctx.Error(std::string(c.TypeName()) + " has no field \"" + std::string(field) + "\"");
    return false;
  }
  return f->read(c, value, ctx);
}

bool CallMethod(Component& c, std::string_view method, const MethodArg& arg, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) {
      *error = std::move(why);
    } else {
      Log::Error("CallMethod on " + ObjectLabel(c) + ": " + why);
    }
    return false;
  };
  std::string type(c.TypeName());
  const TypeInfo* t = TypeRegistry::Of(c);
  const MethodInfo* m = t ? t->FindMethod(method) : nullptr;
  if (!m) return fail(type + " has no method \"" + std::string(method) + "\"");
  // Conversion must come before the call: the stored closure takes the value out with std::get,
  // which throws when the variant holds another kind.
  std::optional<MethodArg> converted = ConvertArg(arg, m->arg);
  if (!converted)
    return fail(type + "." + m->name + " takes " + std::string(DescribeArgKind(m->arg)) + ", got " +
                std::string(DescribeArg(arg)));
  m->call(c, *converted);
  return true;
}

}  // namespace ink
