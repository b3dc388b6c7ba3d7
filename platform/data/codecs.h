#pragma once
// Field codecs: how a value of one C++ type reads from JSON data and writes back.
//
// A codec is a specialisation of FieldCodec<T> with two functions:
//
//   template <> struct FieldCodec<MyType> {
//     // On bad data: report through ctx (ctx.Expected / ctx.Error), leave `out` as it was and
//     // return false. Never throw.
//     static bool Read(const Json& j, MyType& out, ReadContext& ctx);
//     static Json Write(const MyType& value, WriteContext& ctx);
//   };
//
// Built in here: bool, every integer type (range checked), float, double, std::string, enums
// named with INK_ENUM (by name; reading also takes the integer), Vector2/3/4 as [x, y(, z, w)],
// Quaternion as Euler degrees [x, y, z] (reading also takes a quaternion [x, y, z, w]), Color as
// [r, g, b(, a)] in 0..1 or "#RRGGBB" / "#RRGGBBAA", Curve as [[t, v(, in, out)], ...],
// std::vector<T> of any codec type, Ref<GameObject> and Ref<T> of a component type, and
// MethodArg; ReadRecord and WriteRecord make codecs of plain records (structs of such values).
// CallbackList is in callback_list.h, asset handles in resources.h.
//
// References in data are paths relative to the root of the tree being read: "Handle/Knob" is a
// descendant, "." the root itself, "" or null none. A component reference names the object; the
// reference is to that object's first component of the field's type. In a scene file the first
// name of a path is the name of a scene root: "Level/Door".

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/data/curve.h"
#include "platform/data/json_util.h"

namespace ink {

class Engine;
class Resources;

// Finds the objects that references in data name. The tree reader provides one per file it
// reads, so a nested template's references resolve inside that template's own tree.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  // The object at `path` (see above), or nullptr.
  virtual GameObject* FindPath(std::string_view path) const = 0;
  // A reference recorded while copying a live object (WriteContext::RecordRefsIn), or nullptr.
  virtual Object* FindRecorded(size_t /*index*/) const { return nullptr; }
};

// Where a codec is reading: the file and JSON pointer for errors, the engine being loaded into
// (for resources and layers) and the references of the tree being read.
class ReadContext {
 public:
  ReadContext(std::string file, DataErrors* errors, Engine* engine = nullptr,
              const RefResolver* refs = nullptr, std::string pointer = "");

  // One step deeper into the JSON for as long as the returned value lives.
  class Place {
   public:
    ~Place() { ctx_.pointer_.resize(size_); }
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;

   private:
    friend class ReadContext;
    Place(ReadContext& ctx, size_t size) : ctx_(ctx), size_(size) {}
    ReadContext& ctx_;
    size_t size_;
  };
  [[nodiscard]] Place At(std::string_view key);
  [[nodiscard]] Place At(size_t index);

  const std::string& file() const { return file_; }
  const std::string& pointer() const { return pointer_; }

  // Reports an error at the current place.
  void Error(std::string message);
  // "expected <what>, found <value>"
  void Expected(std::string_view what, const Json& found);
  int errorCount() const { return errorCount_; }

  Engine* engine() const { return engine_; }
  Resources* resources() const;  // the engine's, or nullptr without an engine or its data

  // Reads a reference value. `target` is null for none; a path gives the GameObject, a recorded
  // reference the object or component recorded. False, with an error, when the value is not a
  // reference or names nothing.
  bool ReadRef(const Json& value, Object*& target);

 private:
  std::string file_;
  std::string pointer_;
  DataErrors* errors_;
  Engine* engine_;
  const RefResolver* refs_;
  int errorCount_ = 0;
};

// How codecs write: references become paths relative to `root` (null when the target is outside
// it), unless refs are being recorded for a copy.
class WriteContext {
 public:
  explicit WriteContext(const GameObject* root = nullptr) : root_(root) {}

  // Copy mode: every reference is kept in `table` and written as {"$ref": index}, and
  // rotations are written as quaternions so the copy matches exactly.
  void RecordRefsIn(std::vector<Ref<Object>>* table) { table_ = table; }
  bool exact() const { return table_ != nullptr; }
  const GameObject* root() const { return root_; }

  Json WriteRef(const Object* target);

 private:
  const GameObject* root_;
  std::vector<Ref<Object>>* table_ = nullptr;
};

template <class T>
struct FieldCodec;

template <class T>
concept HasFieldCodec = requires(const Json& j, T& v, const T& cv, ReadContext& r,
                                 WriteContext& w) {
  { FieldCodec<T>::Read(j, v, r) } -> std::same_as<bool>;
  { FieldCodec<T>::Write(cv, w) } -> std::convertible_to<Json>;
};

// The assets a value of data names, gathered before the tree holding it is built, so they can
// be loaded ahead (see AssetList in resources.h). A codec of a type that names assets also has
//   static void Gather(const Json& j, AssetList& out);
class AssetList;
template <class T>
concept GathersAssets = requires(const Json& j, AssetList& list) {
  FieldCodec<T>::Gather(j, list);
};

// ---- scalars ------------------------------------------------------------------------------

template <>
struct FieldCodec<bool> {
  static bool Read(const Json& j, bool& out, ReadContext& ctx);
  static Json Write(bool v, WriteContext&) { return v; }
};

namespace detail {
// Integers within [min, max]; a float with an integral value counts as an integer.
bool ReadSigned(const Json& j, int64_t min, int64_t max, int64_t& out, ReadContext& ctx);
bool ReadUnsigned(const Json& j, uint64_t max, uint64_t& out, ReadContext& ctx);
}  // namespace detail

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct FieldCodec<T> {
  static bool Read(const Json& j, T& out, ReadContext& ctx) {
    using Limits = std::numeric_limits<T>;
    if constexpr (std::is_signed_v<T>) {
      int64_t v = 0;
      if (!detail::ReadSigned(j, Limits::min(), Limits::max(), v, ctx)) return false;
      out = static_cast<T>(v);
    } else {
      uint64_t v = 0;
      if (!detail::ReadUnsigned(j, Limits::max(), v, ctx)) return false;
      out = static_cast<T>(v);
    }
    return true;
  }
  static Json Write(T v, WriteContext&) { return Json(v); }
};

template <std::floating_point T>
struct FieldCodec<T> {
  static bool Read(const Json& j, T& out, ReadContext& ctx) {
    if (!j.is_number()) {
      ctx.Expected("a number", j);
      return false;
    }
    out = static_cast<T>(j.get<double>());
    return true;
  }
  static Json Write(T v, WriteContext&) {
    if constexpr (std::is_same_v<T, float>) {
      return FloatToJson(v);
    } else {
      return Json(static_cast<double>(v));
    }
  }
};

template <>
struct FieldCodec<std::string> {
  static bool Read(const Json& j, std::string& out, ReadContext& ctx);
  static Json Write(const std::string& v, WriteContext&) { return v; }
};

// ---- enums --------------------------------------------------------------------------------

// The names of an enum's values, declared with INK_ENUM or INK_ENUM_VALUES.
class EnumTable {
 public:
  EnumTable(std::string typeName, std::vector<std::pair<std::string, int64_t>> values);

  // Names from a macro's "A, B, C" text, values in the same order.
  template <class E>
  static EnumTable FromList(const char* typeName, const char* names, const std::vector<E>& values) {
    std::vector<std::string> split = SplitNames(names);
    std::vector<std::pair<std::string, int64_t>> pairs;
    for (size_t i = 0; i < split.size() && i < values.size(); ++i)
      pairs.emplace_back(std::move(split[i]), static_cast<int64_t>(values[i]));
    return EnumTable(typeName, std::move(pairs));
  }
  template <class E>
  static EnumTable FromPairs(const char* typeName,
                             std::initializer_list<std::pair<const char*, E>> values) {
    std::vector<std::pair<std::string, int64_t>> pairs;
    for (const auto& [name, value] : values) pairs.emplace_back(name, static_cast<int64_t>(value));
    return EnumTable(typeName, std::move(pairs));
  }

  const std::string& typeName() const { return typeName_; }
  const std::vector<std::pair<std::string, int64_t>>& values() const { return values_; }
  // The first name of a value, or nullptr.
  const std::string* NameOf(int64_t value) const;
  std::optional<int64_t> ValueOf(std::string_view name) const;
  // "Idle, Up, Down"
  std::string NameList() const;

 private:
  static std::vector<std::string> SplitNames(const char* names);

  std::string typeName_;
  std::vector<std::pair<std::string, int64_t>> values_;
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(const E* p) {
  { InkEnumTable(p) } -> std::convertible_to<const EnumTable&>;
};

template <NamedEnum E>
const EnumTable& EnumTableOf() {
  return InkEnumTable(static_cast<const E*>(nullptr));
}
// The name of a value; empty when it has none.
template <NamedEnum E>
std::string_view EnumName(E value) {
  const std::string* name = EnumTableOf<E>().NameOf(static_cast<int64_t>(value));
  return name ? std::string_view(*name) : std::string_view();
}
template <NamedEnum E>
std::optional<E> EnumValue(std::string_view name) {
  auto v = EnumTableOf<E>().ValueOf(name);
  return v ? std::optional<E>(static_cast<E>(*v)) : std::nullopt;
}

namespace detail {
bool ReadEnum(const Json& j, const EnumTable& table, int64_t& out, ReadContext& ctx);
Json WriteEnum(const EnumTable& table, int64_t value);
}  // namespace detail

template <class E>
requires std::is_enum_v<E>
struct FieldCodec<E> {
  static_assert(NamedEnum<E>, "name the enum's values with INK_ENUM or INK_ENUM_VALUES");
  static bool Read(const Json& j, E& out, ReadContext& ctx) {
    int64_t v = 0;
    if (!detail::ReadEnum(j, EnumTableOf<E>(), v, ctx)) return false;
    out = static_cast<E>(v);
    return true;
  }
  static Json Write(E v, WriteContext&) {
    return detail::WriteEnum(EnumTableOf<E>(), static_cast<int64_t>(v));
  }
};

// ---- math ---------------------------------------------------------------------------------

template <>
struct FieldCodec<Vector2> {
  static bool Read(const Json& j, Vector2& out, ReadContext& ctx);
  static Json Write(const Vector2& v, WriteContext&);
};
template <>
struct FieldCodec<Vector3> {
  static bool Read(const Json& j, Vector3& out, ReadContext& ctx);
  static Json Write(const Vector3& v, WriteContext&);
};
template <>
struct FieldCodec<Vector4> {
  static bool Read(const Json& j, Vector4& out, ReadContext& ctx);
  static Json Write(const Vector4& v, WriteContext&);
};
template <>
struct FieldCodec<Quaternion> {
  static bool Read(const Json& j, Quaternion& out, ReadContext& ctx);
  static Json Write(const Quaternion& q, WriteContext& ctx);
};
template <>
struct FieldCodec<Color> {
  static bool Read(const Json& j, Color& out, ReadContext& ctx);
  static Json Write(const Color& c, WriteContext&);
};
template <>
struct FieldCodec<Curve> {
  static bool Read(const Json& j, Curve& out, ReadContext& ctx);
  static Json Write(const Curve& c, WriteContext&);
};

// ---- containers ---------------------------------------------------------------------------

// All or nothing: one bad element reports its error and leaves the whole field as it was.
template <HasFieldCodec T>
struct FieldCodec<std::vector<T>> {
  static bool Read(const Json& j, std::vector<T>& out, ReadContext& ctx) {
    if (!j.is_array()) {
      ctx.Expected("an array", j);
      return false;
    }
    std::vector<T> read;
    read.reserve(j.size());
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
      auto place = ctx.At(i);
      T value{};
      if (FieldCodec<T>::Read(j[i], value, ctx)) {
        read.push_back(std::move(value));
      } else {
        ok = false;
      }
    }
    if (ok) out = std::move(read);
    return ok;
  }
  static Json Write(const std::vector<T>& v, WriteContext& ctx) {
    Json out = Json::array();
    for (const auto& item : v) out.push_back(FieldCodec<T>::Write(item, ctx));
    return out;
  }
  static void Gather(const Json& j, AssetList& out) requires GathersAssets<T> {
    if (!j.is_array()) return;
    for (const Json& item : j) FieldCodec<T>::Gather(item, out);
  }
};

// ---- records ------------------------------------------------------------------------------

// A plain record in data: a JSON object with one key per member. A codec for one is written as
//   template <> struct FieldCodec<LanguageText> {
//     static constexpr auto kMembers = std::tuple{RecordMember("name", &LanguageText::name),
//                                                 RecordMember("english", &LanguageText::english)};
//     static bool Read(const Json& j, LanguageText& out, ReadContext& ctx) {
//       return ReadRecord(j, out, ctx, kMembers);
//     }
//     static Json Write(const LanguageText& v, WriteContext& ctx) {
//       return WriteRecord(v, ctx, kMembers);
//     }
//   };
// A missing key keeps the member's default; an unknown key, or a member that does not read, is
// an error and leaves the whole record as it was.
template <class R, class T>
struct RecordMember {
  std::string_view name;
  T R::*member;
  constexpr RecordMember(std::string_view n, T R::*m) : name(n), member(m) {}
};

namespace detail {
std::string RecordKeyList(std::initializer_list<std::string_view> names);
}  // namespace detail

template <class R, class... T>
bool ReadRecord(const Json& j, R& out, ReadContext& ctx,
                const std::tuple<RecordMember<R, T>...>& members) {
  const std::string keys =
      std::apply([](const auto&... m) { return detail::RecordKeyList({m.name...}); }, members);
  if (!j.is_object()) {
    ctx.Expected("an object with " + keys, j);
    return false;
  }
  R read = out;
  bool ok = true;
  for (const auto& item : j.items()) {
    const std::string& key = item.key();
    const Json& value = item.value();
    auto place = ctx.At(key);
    bool known = false;
    auto readMember = [&](const auto& m) {
      if (known || key != m.name) return;
      known = true;
      using Member = std::remove_cvref_t<decltype(read.*(m.member))>;
      ok = FieldCodec<Member>::Read(value, read.*(m.member), ctx) && ok;
    };
    std::apply([&](const auto&... m) { (readMember(m), ...); }, members);
    if (!known) {
      ctx.Error("unknown key \"" + key + "\" (expected " + keys + ")");
      ok = false;
    }
  }
  if (ok) out = std::move(read);
  return ok;
}

template <class R, class... T>
Json WriteRecord(const R& value, WriteContext& ctx,
                 const std::tuple<RecordMember<R, T>...>& members) {
  Json out = Json::object();
  auto writeMember = [&](const auto& m) {
    using Member = std::remove_cvref_t<decltype(value.*(m.member))>;
    out[std::string(m.name)] = FieldCodec<Member>::Write(value.*(m.member), ctx);
  };
  std::apply([&](const auto&... m) { (writeMember(m), ...); }, members);
  return out;
}

// ---- references ---------------------------------------------------------------------------

template <class T>
struct FieldCodec<Ref<T>> {
  static_assert(std::is_same_v<T, GameObject> || std::is_base_of_v<Component, T>,
                "references in data are to a GameObject or a component type");
  static bool Read(const Json& j, Ref<T>& out, ReadContext& ctx) {
    Object* target = nullptr;
    if (!ctx.ReadRef(j, target)) return false;
    if (!target) {
      out.Reset();
      return true;
    }
    T* found = nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
      found = dynamic_cast<GameObject*>(target);
      if (!found)
        if (auto* c = dynamic_cast<Component*>(target)) found = &c->gameObject();
    } else {
      if (auto* o = dynamic_cast<GameObject*>(target)) {
        found = o->template GetComponent<T>();
      } else {
        found = dynamic_cast<T*>(target);
      }
      if (!found) {
        ctx.Error("reference " + DescribeJson(j) + " has no " + std::string(T::kTypeName));
        return false;
      }
    }
    out.Reset(found);
    return true;
  }
  static Json Write(const Ref<T>& r, WriteContext& ctx) { return ctx.WriteRef(r.get()); }
};

// ---- method arguments ---------------------------------------------------------------------

// The argument of a call bound in data: none, bool, int, float or string.
using MethodArg = std::variant<std::monostate, bool, int, float, std::string>;

// "no argument", "a bool", "an int", "a float", "a string"
std::string_view DescribeArg(const MethodArg& arg);

template <>
struct FieldCodec<MethodArg> {
  static bool Read(const Json& j, MethodArg& out, ReadContext& ctx);
  static Json Write(const MethodArg& arg, WriteContext&);
};

}  // namespace ink

// Names an enum's values for data, at namespace scope in the enum's namespace (or, for an enum
// nested in a class, in that class's namespace):
//   enum class QW_Lift_State { Idle, Up, Down };
//   INK_ENUM(QW_Lift_State, Idle, Up, Down)
// The values are taken from the enum itself, so explicit values are fine. To give other names,
// or only some values:
//   INK_ENUM_VALUES(QW_Lift::State, {{"Idle", QW_Lift::State::Idle}, {"Up", QW_Lift::State::Up}})
#define INK_ENUM(Type, ...)                                        \
  inline const ::ink::EnumTable& InkEnumTable(const Type*) {       \
    static const ::ink::EnumTable table =                          \
        ::ink::EnumTable::FromList<Type>(#Type, #__VA_ARGS__, [] { \
          using enum Type;                                         \
          return std::vector<Type>{__VA_ARGS__};                   \
        }());                                                      \
    return table;                                                  \
  }

#define INK_ENUM_VALUES(Type, ...)                                                               \
  inline const ::ink::EnumTable& InkEnumTable(const Type*) {                                     \
    static const ::ink::EnumTable table = ::ink::EnumTable::FromPairs<Type>(#Type, __VA_ARGS__); \
    return table;                                                                                \
  }
