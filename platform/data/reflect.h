#pragma once
// Reflection of component types: each type's name, its bases, a factory, its data fields and the
// public operations data may call. Data files, copies and tools reach components through it.
//
// Register a component from its .cpp file (the class declares INK_COMPONENT, which also lets
// INK_REFLECT reach private fields):
//
//   INK_REFLECT(QW_Lift) {
//     type.Field("moveSpeed", &QW_Lift::moveSpeed);
//     type.Field("state", &QW_Lift::state);          // enum, by name (see INK_ENUM)
//     type.Field("target", &QW_Lift::target);        // Ref<GameObject> or Ref<SomeComponent>
//     type.Field("onArrived", &QW_Lift::onArrived);  // CallbackList
//     type.Method("BtnUp", &QW_Lift::BtnUp);         // void(), or void(bool|int|float|string)
//   }
//
// Write INK_REFLECT in the namespace of the class. A type with no fields still needs an empty
// INK_REFLECT(Type) {} so data can create it. Fields and methods of a registered base are found
// on its subclasses. Registration runs from static initialisers in any order.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/callback_list.h"
#include "platform/data/codecs.h"

namespace ink {

struct FieldInfo {
  std::string name;
  // Reads the field of `c` from data; false (with an error reported) leaves it as it was.
  std::function<bool(Component& c, const Json& value, ReadContext& ctx)> read;
  std::function<Json(const Component& c, WriteContext& ctx)> write;
  // For fields that name assets: adds those a value names to the list (see AssetList).
  std::function<void(const Json& value, AssetList& out)> gather;
};

enum class ArgKind { None, Bool, Int, Float, String };

struct MethodInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  // `arg` already holds the kind above.
  std::function<void(Component& c, const MethodArg& arg)> call;
};

class TypeInfo {
 public:
  const std::string& name() const { return chain_.front(); }
  // This type's name and its bases', nearest first, ending with "Component".
  const std::vector<std::string>& chain() const { return chain_; }
  bool IsA(std::string_view typeName) const;
  // The nearest registered base, or nullptr.
  const TypeInfo* base() const;

  bool creatable() const { return bool(factory_); }
  std::unique_ptr<Component> Create() const { return factory_ ? factory_() : nullptr; }

  // Own or inherited (the nearest wins).
  const FieldInfo* FindField(std::string_view name) const;
  const MethodInfo* FindMethod(std::string_view name) const;
  // Every field, the farthest base's first, each in the order registered.
  std::vector<const FieldInfo*> Fields() const;

  const std::vector<FieldInfo>& ownFields() const { return fields_; }
  const std::vector<MethodInfo>& ownMethods() const { return methods_; }

 private:
  friend class TypeRegistry;
  template <class>
  friend class TypeBuilder;

  std::vector<std::string> chain_;
  std::function<std::unique_ptr<Component>()> factory_;
  std::vector<FieldInfo> fields_;
  std::vector<MethodInfo> methods_;
};

namespace detail {
// Reports a field whose name would clash with a component node's own keys ("type", "enabled").
void CheckFieldName(const TypeInfo& type, const std::string& field);
}  // namespace detail

// Declares the fields and methods of component type C (the `type` of INK_REFLECT).
template <class C>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // A data field: a member of C or of one of its bases, of any type with a FieldCodec.
  template <class T, class Owner>
  TypeBuilder& Field(std::string name, T Owner::*member) {
    static_assert(std::is_base_of_v<Owner, C>, "the field must be a member of the type");
    static_assert(HasFieldCodec<T>, "no FieldCodec for this field's type");
    detail::CheckFieldName(info_, name);
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member](Component& c, const Json& value, ReadContext& ctx) {
      auto* self = dynamic_cast<C*>(&c);
      return self && FieldCodec<T>::Read(value, self->*member, ctx);
    };
    f.write = [member](const Component& c, WriteContext& ctx) -> Json {
      auto* self = dynamic_cast<const C*>(&c);
      return self ? Json(FieldCodec<T>::Write(self->*member, ctx)) : Json();
    };
    if constexpr (GathersAssets<T>)
      f.gather = [](const Json& value, AssetList& out) { FieldCodec<T>::Gather(value, out); };
    info_.fields_.push_back(std::move(f));
    return *this;
  }

  // An operation callable by name, from data (CallbackList) or tools.
  template <class Owner>
  TypeBuilder& Method(std::string name, void (Owner::*fn)()) {
    static_assert(std::is_base_of_v<Owner, C>, "the method must be a member of the type");
    AddMethod(std::move(name), ArgKind::None, [fn](Component& c, const MethodArg&) {
      if (auto* self = dynamic_cast<C*>(&c)) (self->*fn)();
    });
    return *this;
  }
  template <class Owner, class A>
  TypeBuilder& Method(std::string name, void (Owner::*fn)(A)) {
    static_assert(std::is_base_of_v<Owner, C>, "the method must be a member of the type");
    using Arg = std::remove_cvref_t<A>;
    constexpr ArgKind kind =
        std::is_same_v<Arg, bool>    ? ArgKind::Bool
        : std::is_same_v<Arg, int>   ? ArgKind::Int
        : std::is_same_v<Arg, float> ? ArgKind::Float
        : (std::is_same_v<Arg, std::string> || std::is_same_v<Arg, std::string_view>)
            ? ArgKind::String
            : ArgKind::None;
    static_assert(kind != ArgKind::None,
                  "a method's argument is bool, int, float or a string (std::string, const "
                  "std::string& or std::string_view)");
    AddMethod(std::move(name), kind, [fn](Component& c, const MethodArg& arg) {
      auto* self = dynamic_cast<C*>(&c);
      if (!self) return;
      if constexpr (kind == ArgKind::String) {
        (self->*fn)(Arg(std::get<std::string>(arg)));
      } else {
        (self->*fn)(std::get<Arg>(arg));
      }
    });
    return *this;
  }

 private:
  void AddMethod(std::string name, ArgKind kind,
                 std::function<void(Component&, const MethodArg&)> call) {
    info_.methods_.push_back(MethodInfo{std::move(name), kind, std::move(call)});
  }

  TypeInfo& info_;
};

// Every registered component type, by name. The table lives in a function-local static, so it
// exists before the first registration whatever the order of static initialisation.
class TypeRegistry {
 public:
  static const TypeInfo* Find(std::string_view name);
  // The type of a live component (by its TypeName()), or nullptr when it is not registered.
  static const TypeInfo* Of(const Component& c) { return Find(c.TypeName()); }
  // A new component of a registered, creatable type; nullptr otherwise.
  static std::unique_ptr<Component> Create(std::string_view name);
  static std::vector<std::string> Names();

  // Called by INK_REFLECT.
  template <class T>
  static bool Register(void (*describe)(TypeBuilder<T>&)) {
    static_assert(std::is_base_of_v<Component, T>, "only components are reflected");
    std::vector<std::string> chain;
    AppendChain<T>(chain);
    TypeInfo* info = Add(std::move(chain));
    if (!info) return false;
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      info->factory_ = [] { return std::make_unique<T>(); };
    TypeBuilder<T> builder(*info);
    describe(builder);
    return true;
  }

 private:
  template <class T>
  static void AppendChain(std::vector<std::string>& chain) {
    if (chain.empty() || chain.back() != T::kTypeName) chain.emplace_back(T::kTypeName);
    if constexpr (std::is_same_v<T, Component>) {
      return;
    } else if constexpr (requires { typename T::Base; }) {
      AppendChain<typename T::Base>(chain);
    } else {
      AppendChain<Component>(chain);
    }
  }
  // nullptr (with an error line) when the name is taken.
  static TypeInfo* Add(std::vector<std::string> chain);
};

// ---- access by name -----------------------------------------------------------------------

// Adds a component of a registered type; nullptr, with an error line, when there is none.
Component* AddComponent(GameObject& object, std::string_view typeName);
// The object's first live component that is a `typeName` (by the reflected chain).
Component* FindComponent(const GameObject& object, std::string_view typeName);

// Field names of a component, bases' first.
std::vector<std::string> ListFields(const Component& c);
// A field's value as data (references as paths from the object's root); nullopt when the
// component has no such field.
std::optional<Json> GetField(const Component& c, std::string_view field);
// Sets a field from data (references resolve from the object's root). False, with an error,
// when there is no such field or the value does not fit.
bool SetField(Component& c, std::string_view field, const Json& value,
              DataErrors* errors = nullptr);
// The argument in the kind a method takes (an int for a float, a whole float for an int), or
// nullopt when it does not fit.
std::optional<MethodArg> ConvertArg(const MethodArg& arg, ArgKind kind);
// "no argument", "a bool", "an int", "a float", "a string"
std::string_view DescribeArgKind(ArgKind kind);

// Calls a reflected method. An int argument is taken by a float method, and a whole float by
// an int method. False when the method is missing or the argument does not fit: the reason goes
// to `error` when given, else to the log.
bool CallMethod(Component& c, std::string_view method, const MethodArg& arg = {},
                std::string* error = nullptr);

}  // namespace ink

#define INK_REFLECT_CONCAT2(a, b) a##b
#define INK_REFLECT_CONCAT(a, b) INK_REFLECT_CONCAT2(a, b)

#define INK_REFLECT(Type)                                                          \
  void InkDescribe(::ink::TypeBuilder<Type>& type);                                \
  [[maybe_unused]] static const bool INK_REFLECT_CONCAT(inkReflected_, __LINE__) = \
      ::ink::TypeRegistry::Register<Type>(&InkDescribe);                           \
  void InkDescribe([[maybe_unused]] ::ink::TypeBuilder<Type>& type)
