/*
 * Turns JSON values into engine types and back, reporting bad data with the place it was found. A
 * reader checks the JSON shape first, reports a mismatch through the ReadContext, and assigns its
 * result only once the whole value has been accepted. The context carries the JSON pointer, which
 * grows and shrinks as readers descend into arrays, and it resolves references through the tree's
 * resolver. Writers mirror the readers, and a WriteContext decides whether references come out as
 * paths or as indexes into a table. Integer, enum and number-array helpers hold the checks that
 * several codecs share.
 */
#include "platform/data/codecs.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/data/engine_data.h"
#include "platform/data/resources.h"

namespace ink {

// ---- contexts -----------------------------------------------------------------------------

ReadContext::ReadContext(std::string file, DataErrors* errors, Engine* engine,
                         const RefResolver* refs, std::string pointer)
    : file_(std::move(file)),
      pointer_(std::move(pointer)),
      errors_(errors),
      engine_(engine),
      refs_(refs) {}

// The length before the append is what the Place's destructor cuts the pointer back to, so nested
// places must end in reverse order. Keep the result in a named variable: a discarded temporary
// would restore the pointer before anything is read.
ReadContext::Place ReadContext::At(std::string_view key) {
  size_t size = pointer_.size();
  pointer_ = JoinPointer(pointer_, key);
  return Place(*this, size);
}

ReadContext::Place ReadContext::At(size_t index) {
  size_t size = pointer_.size();
  pointer_ = JoinPointer(pointer_, index);
  return Place(*this, size);
}

// The count rises whatever list was passed in, so a caller can compare errorCount() before and
// after a read.
void ReadContext::Error(std::string message) {
  ++errorCount_;
  ReportDataError(errors_, DataError{file_, pointer_, std::move(message)});
}

void ReadContext::Expected(std::string_view what, const Json& found) {
  Error("expected " + std::string(what) + ", found " + DescribeJson(found));
}

Resources* ReadContext::resources() const {
  EngineData* data = engine_ ? EngineData::Find(*engine_) : nullptr;
  return data ? &data->resources() : nullptr;
}

// The target is cleared first, so after a failure it is null rather than the caller's old value.
// Null and the empty string both succeed with no target; the return value is what tells "none"
// from "not found".
bool ReadContext::ReadRef(const Json& value, Object*& target) {
  target = nullptr;
  if (value.is_null()) return true;
  if (value.is_string()) {
    const std::string& path = value.get_ref<const std::string&>();
    if (path.empty()) return true;
    // Without a resolver, every non-empty path is reported as not found.
    GameObject* found = refs_ ? refs_->FindPath(path) : nullptr;
    if (!found) {
      Error("reference " + DescribeJson(value) + " not found");
      return false;
    }
    target = found;
    return true;
  }
  // The test order matters: contains() must pass before the key is looked up, because indexing a
  // const JSON object by an absent key is not allowed. A negative index or an additional key falls
  // through to the "expected a reference path" error.
  if (value.is_object() && value.size() == 1 && value.contains("$ref") &&
      value["$ref"].is_number_unsigned()) {
    Object* found = refs_ ? refs_->FindRecorded(value["$ref"].get<size_t>()) : nullptr;
    if (!found) {
      Error("recorded reference " + value["$ref"].dump() + " not found");
      return false;
    }
    target = found;
    return true;
  }
  Expected("a reference path", value);
  return false;
}

// Copy mode is checked before any path work, so a recorded reference may point outside the root or
// at a particular component. Paths can do neither: a component is written as the path of its game
// object, and an object that is neither kind becomes null.
Json WriteContext::WriteRef(const Object* target) {
  if (!target) return nullptr;
  if (table_) {
    // Each call appends an entry, even for a target already in the table, and the index written is
    // that of the new entry: the third reference becomes {"$ref": 2}. The table must therefore
    // keep its order until the copy has been read.
    table_->emplace_back(const_cast<Object*>(target));
    return Json{{"$ref", table_->size() - 1}};
  }
  const GameObject* object = dynamic_cast<const GameObject*>(target);
  if (!object)
    if (auto* c = dynamic_cast<const Component*>(target)) object = &c->gameObject();
  if (!object) return nullptr;
  if (!root_) return object->Path();
  if (object == root_) return ".";
  if (!object->IsChildOf(*root_)) return nullptr;  // outside the tree: no path can name it
  std::string path = object->name();
  // Builds the path from the leaf upwards and stops before the root, whose name is left out: for
  // Knob under Handle under the root, "Knob" becomes "Handle/Knob".
  for (const GameObject* o = object->parent(); o && o != root_; o = o->parent())
    path = o->name() + "/" + path;
  return path;
}

// ---- scalars ------------------------------------------------------------------------------

bool FieldCodec<bool>::Read(const Json& j, bool& out, ReadContext& ctx) {
  if (!j.is_boolean()) {
    ctx.Expected("true or false", j);
    return false;
  }
  out = j.get<bool>();
  return true;
}

bool FieldCodec<std::string>::Read(const Json& j, std::string& out, ReadContext& ctx) {
  if (!j.is_string()) {
    ctx.Expected("a string", j);
    return false;
  }
  out = j.get<std::string>();
  return true;
}

namespace detail {
namespace {

// Negative bounds print through int64_t and the others through uint64_t, since the largest
// uint64_t would not fit the signed type.
std::string IntegerRange(long double min, long double max) {
  auto show = [](long double v) {
    return v < 0 ? std::to_string(static_cast<int64_t>(v))
                 : std::to_string(static_cast<uint64_t>(v));
  };
  return "an integer from " + show(min) + " to " + show(max);
}

// The integer a JSON value holds, as a long double wide enough to range-check either sign.
bool IntegerValue(const Json& j, long double& out) {
  // Must come before the is_number_integer() test, which is also true for unsigned values and
  // would read those above INT64_MAX as negative.
  if (j.is_number_unsigned()) {
    out = static_cast<long double>(j.get<uint64_t>());
    return true;
  }
  if (j.is_number_integer()) {
    out = static_cast<long double>(j.get<int64_t>());
    return true;
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    // Accepts 3.0 and refuses 3.5. The finite check is needed because floor(infinity) equals
    // infinity and would pass as a whole number.
    if (!std::isfinite(d) || std::floor(d) != d) return false;
    out = d;
    return true;
  }
  return false;
}

}  // namespace

// The bounds are those of the destination type, so 200 read into an int8_t reports "expected an
// integer from -128 to 127" and leaves out alone.
bool ReadSigned(const Json& j, int64_t min, int64_t max, int64_t& out, ReadContext& ctx) {
  long double v = 0;
  if (!IntegerValue(j, v)) {
    ctx.Expected("an integer", j);
    return false;
  }
  if (v < static_cast<long double>(min) || v > static_cast<long double>(max)) {
    ctx.Expected(IntegerRange(min, max), j);
    return false;
  }
  // A JSON integer is fetched again from the JSON itself; the long double serves only for the
  // range check, except for values stored as floats.
  out = j.is_number_float() ? static_cast<int64_t>(v) : j.get<int64_t>();
  return true;
}

bool ReadUnsigned(const Json& j, uint64_t max, uint64_t& out, ReadContext& ctx) {
  long double v = 0;
  if (!IntegerValue(j, v)) {
    ctx.Expected("an integer", j);
    return false;
  }
  // The sign test has to precede the fetch below, where -1 would otherwise wrap to a huge unsigned
  // value.
  if (v < 0 || v > static_cast<long double>(max)) {
    ctx.Expected(IntegerRange(0, max), j);
    return false;
  }
  out = j.is_number_float() ? static_cast<uint64_t>(v) : j.get<uint64_t>();
  return true;
}

// ---- enums --------------------------------------------------------------------------------

bool ReadEnum(const Json& j, const EnumTable& table, int64_t& out, ReadContext& ctx) {
  // An unknown name falls through to the error that lists the valid ones. An integer is taken as
  // it is, without a lookup in the table, provided it fits int64_t. Floats are refused even when
  // whole, unlike in the integer codecs.
  if (j.is_string()) {
    if (auto v = table.ValueOf(j.get_ref<const std::string&>())) {
      out = *v;
      return true;
    }
  } else if (j.is_number_integer() && !(j.is_number_unsigned() && j.get<uint64_t>() > INT64_MAX)) {
    out = j.get<int64_t>();
    return true;
  }
  ctx.Expected("a " + table.typeName() + " (" + table.NameList() + ")", j);
  return false;
}

// A value with no name is written as its number, which ReadEnum accepts back.
Json WriteEnum(const EnumTable& table, int64_t value) {
  if (const std::string* name = table.NameOf(value)) return *name;
  return value;
}

std::string RecordKeyList(std::initializer_list<std::string_view> names) {
  std::string out;
  for (std::string_view name : names) {
    if (!out.empty()) out += ", ";
    out += Quote(name);
  }
  return out;
}

}  // namespace detail

EnumTable::EnumTable(std::string typeName, std::vector<std::pair<std::string, int64_t>> values)
    : typeName_(std::move(typeName)), values_(std::move(values)) {}

// Returns a pointer into this table, valid only while the table lives. When two names share a
// value the earlier one wins, so reading the later name and writing it back gives the earlier.
const std::string* EnumTable::NameOf(int64_t value) const {
  for (const auto& [name, v] : values_)
    if (v == value) return &name;
  return nullptr;
}

std::optional<int64_t> EnumTable::ValueOf(std::string_view name) const {
  for (const auto& [n, v] : values_)
    if (n == name) return v;
  return std::nullopt;
}

std::string EnumTable::NameList() const {
  std::string out;
  for (const auto& [name, v] : values_) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

// Splits the macro's argument text at commas: "Idle, Up, Down" gives three trimmed names. FromList
// pairs them with values by position, so a blank piece is kept as an empty name rather than
// dropped, which would shift the names after it.
std::vector<std::string> EnumTable::SplitNames(const char* names) {
  std::vector<std::string> out;
  std::string current;
  auto flush = [&] {
    size_t b = current.find_first_not_of(" \t\n");
    size_t e = current.find_last_not_of(" \t\n");
    out.push_back(b == std::string::npos ? "" : current.substr(b, e - b + 1));
    current.clear();
  };
  for (const char* p = names; *p; ++p) {
    if (*p == ',') {
      flush();
    } else {
      current += *p;
    }
  }
  // The last name has no comma after it, so it is added here.
  flush();
  return out;
}

// ---- math ---------------------------------------------------------------------------------

namespace {

// Reads an array of exactly `n` numbers (or, with `optionalLast`, n - 1 numbers too).
bool ReadNumbers(const Json& j, size_t n, std::string_view what, float* out, ReadContext& ctx,
                 bool optionalLast = false) {
  // The buffer below holds four floats, so n must not exceed 4. With optionalLast and one number
  // fewer, the last element of out is not written and keeps what the caller put there.
  if (!j.is_array() || !(j.size() == n || (optionalLast && j.size() == n - 1))) {
    ctx.Expected(what, j);
    return false;
  }
  float values[4] = {0, 0, 0, 0};
  bool ok = true;
  for (size_t i = 0; i < j.size(); ++i) {
    auto place = ctx.At(i);
    // A bad element does not stop the loop, so one pass reports each of them at its own index; out
    // is filled only if none failed.
    if (!j[i].is_number()) {
      ctx.Expected("a number", j[i]);
      ok = false;
      continue;
    }
    values[i] = static_cast<float>(j[i].get<double>());
  }
  if (!ok) return false;
  for (size_t i = 0; i < j.size(); ++i) out[i] = values[i];
  return true;
}

Json Numbers(std::initializer_list<float> values) {
  Json out = Json::array();
  for (float v : values) out.push_back(FloatToJson(v));
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Both lengths end as a 32-bit RRGGBBAA value. Six digits are shifted up and given full alpha:
// "#FF8000" becomes 0xFF8000FF. Eight digits fill the 32 bits exactly, and the length check comes
// first so that nothing can overflow.
bool ParseHexColor(std::string_view s, Color& out) {
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  uint32_t v = 0;
  for (char c : s.substr(1)) {
    int d = HexDigit(c);
    if (d < 0) return false;
    v = v << 4 | static_cast<uint32_t>(d);
  }
  if (s.size() == 7) v = v << 8 | 0xff;
  out = Color::FromHex(v);
  return true;
}

constexpr std::string_view kColorShape = "a colour [r, g, b, a] or \"#RRGGBBAA\"";

}  // namespace

bool FieldCodec<Vector2>::Read(const Json& j, Vector2& out, ReadContext& ctx) {
  // Left uninitialised because ReadNumbers fills the elements used below whenever it returns true.
  float v[4];
  if (!ReadNumbers(j, 2, "[x, y]", v, ctx)) return false;
  out = Vector2(v[0], v[1]);
  return true;
}
Json FieldCodec<Vector2>::Write(const Vector2& v, WriteContext&) {
  return Numbers({v.x, v.y});
}

bool FieldCodec<Vector3>::Read(const Json& j, Vector3& out, ReadContext& ctx) {
  float v[4];
  if (!ReadNumbers(j, 3, "[x, y, z]", v, ctx)) return false;
  out = Vector3(v[0], v[1], v[2]);
  return true;
}
Json FieldCodec<Vector3>::Write(const Vector3& v, WriteContext&) {
  return Numbers({v.x, v.y, v.z});
}

bool FieldCodec<Vector4>::Read(const Json& j, Vector4& out, ReadContext& ctx) {
  float v[4];
  if (!ReadNumbers(j, 4, "[x, y, z, w]", v, ctx)) return false;
  out = Vector4(v[0], v[1], v[2], v[3]);
  return true;
}
Json FieldCodec<Vector4>::Write(const Vector4& v, WriteContext&) {
  return Numbers({v.x, v.y, v.z, v.w});
}

bool FieldCodec<Quaternion>::Read(const Json& j, Quaternion& out, ReadContext& ctx) {
  float v[4];
  // The length picks the form: four numbers are a quaternion, and anything else goes to the Euler
  // branch, whose message is the one shown for a wrong shape.
  if (j.is_array() && j.size() == 4) {
    if (!ReadNumbers(j, 4, "a quaternion [x, y, z, w]", v, ctx)) return false;
    // The constructor takes w first, while the data has it last.
    Quaternion q(v[3], v[0], v[1], v[2]);
    float len = glm::length(q);
    // Written as a negated comparison so that a NaN length is refused too. Other lengths are
    // normalised: [0, 0, 0, 2] is stored as [0, 0, 0, 1].
    if (!(len > 1e-6f) || !std::isfinite(len)) {
      ctx.Expected("a quaternion of non-zero length", j);
      return false;
    }
    out = q / len;
    return true;
  }
  if (!ReadNumbers(j, 3, "Euler angles [x, y, z]", v, ctx)) return false;
  out = EulerToQuaternion(Vector3(v[0], v[1], v[2]));
  return true;
}
Json FieldCodec<Quaternion>::Write(const Quaternion& q, WriteContext& ctx) {
  // Exact mode writes four numbers, which Read tells apart from Euler angles by their count, so no
  // conversion through angles takes place.
  if (ctx.exact()) return Numbers({q.x, q.y, q.z, q.w});
  Vector3 e = QuaternionToEuler(q);
  return Numbers({e.x, e.y, e.z});
}

bool FieldCodec<Color>::Read(const Json& j, Color& out, ReadContext& ctx) {
  if (j.is_string()) {
    if (ParseHexColor(j.get_ref<const std::string&>(), out)) return true;
    ctx.Expected(kColorShape, j);
    return false;
  }
  // Alpha starts at 1 and stays so when the array has only three numbers.
  float v[4] = {0, 0, 0, 1};
  if (!ReadNumbers(j, 4, kColorShape, v, ctx, /*optionalLast=*/true)) return false;
  out = Color(v[0], v[1], v[2], v[3]);
  return true;
}
Json FieldCodec<Color>::Write(const Color& c, WriteContext&) {
  return Numbers({c.r, c.g, c.b, c.a});
}

bool FieldCodec<Curve>::Read(const Json& j, Curve& out, ReadContext& ctx) {
  if (!j.is_array()) {
    ctx.Expected("a curve [[time, value], [time, value, in, out], ...]", j);
    return false;
  }
  std::vector<Keyframe> keys;
  std::vector<bool> smooth;
  bool ok = true;
  for (size_t i = 0; i < j.size(); ++i) {
    auto place = ctx.At(i);
    float v[4] = {0, 0, 0, 0};
    const Json& k = j[i];
    // A key of two numbers asks for computed tangents. Any other shape goes to the four-number
    // reader, so its error can name both forms.
    if (k.is_array() && k.size() == 2) {
      // ReadNumbers stands left of && so that it still runs, and reports, after an earlier key has
      // failed.
      ok = ReadNumbers(k, 2, "a key [time, value, in, out]", v, ctx) && ok;
      smooth.push_back(true);
    } else {
      ok = ReadNumbers(k, 4, "a key [time, value] or [time, value, in, out]", v, ctx) && ok;
      smooth.push_back(false);
    }
    keys.push_back(Keyframe{v[0], v[1], v[2], v[3]});
  }
  if (!ok) return false;
  // Keys may come in any order; tangents are taken once the order is known.
  std::vector<size_t> order(keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Indexes are sorted instead of keys so that the smooth flags can still be found by data
  // position. The stable sort keeps keys of equal time in the order given.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return keys[a].time < keys[b].time; });
  std::vector<Keyframe> sorted;
  for (size_t i : order) sorted.push_back(keys[i]);
  Curve curve(std::move(sorted));
  // Here i is the position in the sorted curve and order[i] the position in the data. For [[2, 5],
  // [0, 1, 0, 0]] the order is {1, 0}, so only sorted key 1 is smoothed. Tangents are set after
  // all keys are in place.
  for (size_t i = 0; i < order.size(); ++i)
    if (smooth[order[i]]) curve.SmoothTangents(i);
  out = std::move(curve);
  return true;
}
// Tangents are always written out, so a key given as [time, value] comes back with four numbers
// and is not smoothed again on reading.
Json FieldCodec<Curve>::Write(const Curve& c, WriteContext&) {
  Json out = Json::array();
  for (const Keyframe& k : c.keys())
    out.push_back(Numbers({k.time, k.value, k.inTangent, k.outTangent}));
  return out;
}

// ---- method arguments ---------------------------------------------------------------------

std::string_view DescribeArg(const MethodArg& arg) {
  // The case numbers are positions in the MethodArg variant; reordering its types means changing
  // this switch and the one in Write.
  switch (arg.index()) {
    case 1:
      return "a bool";
    case 2:
      return "an int";
    case 3:
      return "a float";
    case 4:
      return "a string";
    default:
      return "no argument";
  }
}

// The JSON type alone picks the kind of argument: 3 becomes an int and 3.0 a float. An integer
// must also fit in an int, otherwise the int codec reports the range.
bool FieldCodec<MethodArg>::Read(const Json& j, MethodArg& out, ReadContext& ctx) {
  if (j.is_null()) {
    out = std::monostate{};
  } else if (j.is_boolean()) {
    out = j.get<bool>();
  } else if (j.is_number_integer()) {
    int v = 0;
    if (!FieldCodec<int>::Read(j, v, ctx)) return false;
    out = v;
  } else if (j.is_number_float()) {
    out = static_cast<float>(j.get<double>());
  } else if (j.is_string()) {
    out = j.get<std::string>();
  } else {
    ctx.Expected("an argument (true, false, a number or a string)", j);
    return false;
  }
  return true;
}

Json FieldCodec<MethodArg>::Write(const MethodArg& arg, WriteContext&) {
  switch (arg.index()) {
    case 1:
      return std::get<bool>(arg);
    case 2:
      return std::get<int>(arg);
    case 3:
      return FloatToJson(std::get<float>(arg));  // stays a float even when whole
    case 4:
      return std::get<std::string>(arg);
    // No argument is written as null, which Read turns back into no argument.
    default:
      return nullptr;
  }
}

}  // namespace ink
