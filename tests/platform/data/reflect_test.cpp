/*
 * Checks that components described through reflection can be written to JSON, read back, edited by
 * field name and called by method name. Small components and a record register their members
 * first. The fixture then builds a Root object with a Child, and the tests drive Root's component
 * through SetField, GetField, Serialize and Instantiate, comparing both the stored values and the
 * exact error texts. Further tests cover curve evaluation, base type lookup and calls with
 * converted arguments. Registration has to name a member before any test can reach it by text.
 */
#include "platform/data/reflect.h"
#include "platform/data/engine_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/assets.h"
#include "platform/data/curve.h"
#include "platform/data/resources.h"
#include "platform/data/template.h"

namespace ink {
namespace {

enum class RtMode { Idle, Up, Down };
// Lists the names in declaration order, so the numbers are Idle 0, Up 1 and Down 2; the enum test
// relies on this when it reads the number 2 as Down.
INK_ENUM(RtMode, Idle, Up, Down)

class RT_Target : public Component {
  INK_COMPONENT(RT_Target, Component)

 public:
  void Hit() { ++hits; }
  void Take(float v) { taken += v; }
  int hits = 0;
  float taken = 0;
};

// A plain record in a field: a name, a count and a reference.
struct RtRecord {
  std::string name;
  // The default is 1 and not 0, so a test can tell a key that was left out (1) from a zero that
  // was read.
  int count = 1;
  Ref<GameObject> target;
};

}  // namespace
}  // namespace ink

// The specialization sits outside the unnamed namespace because C++ wants it in a namespace that
// encloses the primary template. It also has to come before the code that registers a vector of
// RtRecord, or the general template would be picked first.
template <>
struct ink::FieldCodec<ink::RtRecord> {
  // Both Read and Write work from this one list, so a member added here is handled in both
  // directions. Its order is also the order of the names in the "expected an object with" message.
  static constexpr auto kMembers =
      std::tuple{RecordMember("name", &RtRecord::name), RecordMember("count", &RtRecord::count),
                 RecordMember("target", &RtRecord::target)};
  static bool Read(const Json& j, RtRecord& out, ReadContext& ctx) {
    return ReadRecord(j, out, ctx, kMembers);
  }
  static Json Write(const RtRecord& r, WriteContext& ctx) { return WriteRecord(r, ctx, kMembers); }
};

namespace ink {
namespace {

class RT_Everything : public Component {
  INK_COMPONENT(RT_Everything, Component)

 public:
  // The values leave a gap between 1 and 5, which lets a test store 3, a valid uint8_t that has no
  // name.
  enum class Gear : uint8_t { Low = 1, High = 5 };

  int i = 0;
  int64_t big = 0;
  uint8_t small = 0;
  float f = 0;
  double d = 0;
  bool b = false;
  std::string s;
  RtMode mode = RtMode::Idle;
  Gear gear = Gear::Low;
  Vector2 v2{0, 0};
  Vector3 v3{0, 0, 0};
  Vector4 v4{0, 0, 0, 0};
  Quaternion q = kIdentity;
  Color color;
  Curve curve;
  std::vector<int> ints;
  std::vector<std::string> names;
  std::vector<Ref<GameObject>> objects;
  Ref<GameObject> target;
  Ref<RT_Target> hit;
  CallbackList onFire;
  std::shared_ptr<const Material> material;
  std::vector<RtRecord> records;

  float secret() const { return secret_; }
  void SetSecret(float v) { secret_ = v; }

 private:
  float secret_ = 0;  // reflected although private
};

// Names are paired with values by hand here, as Low and High are not numbered 0 and 1.
INK_ENUM_VALUES(RT_Everything::Gear,
                {{"Low", RT_Everything::Gear::Low}, {"High", RT_Everything::Gear::High}})

// Registered before its base on purpose: bases are found by name when used, not when registered.
class RT_Base : public Component {
  INK_COMPONENT(RT_Base, Component)

 public:
  float baseSpeed = 1;
  std::string said;
  void Say(const std::string& text) { said = text; }
  // Registered through a pointer to the base's member. Calling through such a pointer is still a
  // virtual call, so an RT_Derived object runs its own Poke.
  virtual void Poke() { said = "base"; }
};

class RT_Derived : public RT_Base {
  INK_COMPONENT(RT_Derived, RT_Base)

 public:
  int level = 0;
  // count and scale are left unregistered, so they do not show up in ListFields; tests read them
  // directly to see what a called method did.
  int count = 0;
  float scale = 0;
  void Poke() override { said = "derived"; }
  void Count(int n) { count += n; }
  void Scale(float v) { scale = v; }
};

// Cannot be constructed because Must is pure virtual, yet it is registered, so
// TypeRegistry::Create has a known type for which it must return null.
class RT_Abstract : public Component {
  INK_COMPONENT(RT_Abstract, Component)

 public:
  virtual void Must() = 0;
};

// Names only what the class adds. baseSpeed, Say and Poke are found through RT_Base, so they are
// not repeated here, not even the overridden Poke.
INK_REFLECT(RT_Derived) {
  type.Field("level", &RT_Derived::level);
  type.Method("Count", &RT_Derived::Count);
  type.Method("Scale", &RT_Derived::Scale);
}

INK_REFLECT(RT_Base) {
  type.Field("baseSpeed", &RT_Base::baseSpeed);
  type.Method("Say", &RT_Base::Say);
  type.Method("Poke", &RT_Base::Poke);
}

INK_REFLECT(RT_Abstract) {}

INK_REFLECT(RT_Target) {
  type.Method("Hit", &RT_Target::Hit);
  type.Method("Take", &RT_Target::Take);
}

// Each text given here is the JSON key and the name in error paths; it need not match the member,
// as "secret" for secret_ shows. A field added to the class but not here is neither written nor
// read.
INK_REFLECT(RT_Everything) {
  type.Field("i", &RT_Everything::i);
  type.Field("big", &RT_Everything::big);
  type.Field("small", &RT_Everything::small);
  type.Field("f", &RT_Everything::f);
  type.Field("d", &RT_Everything::d);
  type.Field("b", &RT_Everything::b);
  type.Field("s", &RT_Everything::s);
  type.Field("mode", &RT_Everything::mode);
  type.Field("gear", &RT_Everything::gear);
  type.Field("v2", &RT_Everything::v2);
  type.Field("v3", &RT_Everything::v3);
  type.Field("v4", &RT_Everything::v4);
  type.Field("q", &RT_Everything::q);
  type.Field("color", &RT_Everything::color);
  type.Field("curve", &RT_Everything::curve);
  type.Field("ints", &RT_Everything::ints);
  type.Field("names", &RT_Everything::names);
  type.Field("objects", &RT_Everything::objects);
  type.Field("target", &RT_Everything::target);
  type.Field("hit", &RT_Everything::hit);
  type.Field("onFire", &RT_Everything::onFire);
  type.Field("material", &RT_Everything::material);
  type.Field("records", &RT_Everything::records);
  type.Field("secret", &RT_Everything::secret_);
}

// Gives each test a new engine with two objects. Root carries the component under test and Child
// carries the RT_Target, so a reference to "Child" can succeed while "." finds no RT_Target on
// Root.
class ReflectTest : public ::testing::Test {
 protected:
  ReflectTest() {
    // The resources are set before any test reads a material field, since those fields are looked
    // up by path under this folder.
    engine.AddSystem<EngineData>(engine).SetResources(
        std::make_unique<Resources>(INK_SOURCE_DIR "/tests/data"));
    root = &engine.CreateObject("Root");
    child = &engine.CreateObject("Child", root);
    comp = &root->AddComponent<RT_Everything>();
    child->AddComponent<RT_Target>();
  }

  // Sets a field from JSON text and returns the error lines it gave.
  std::vector<std::string> Set(std::string_view field, std::string_view json) {
    // The bool from SetField is dropped; an empty list returned from here stands for success. The
    // JSON text itself must be well formed, as a parse failure is not turned into an error line.
    DataErrors errors;
    SetField(*comp, field, Json::parse(json), &errors);
    return errors.Texts();
  }

  Engine engine;
  // These pointers do not own anything; they point at objects made through the engine above and
  // are valid only while it keeps them.
  GameObject* root = nullptr;
  GameObject* child = nullptr;
  RT_Everything* comp = nullptr;
};

// Gives the fields values that differ from their defaults, so a field lost on the way shows up as
// a mismatch, then builds a second tree from the written JSON and compares the two.
TEST_F(ReflectTest, EveryFieldKindSurvivesAWriteAndRead) {
  RT_Everything& c = *comp;
  c.i = -7;
  // 1099511627776 needs more than 32 bits, so a reader that went through int would lose it.
  c.big = int64_t(1) << 40;
  // Above 127, so it would turn negative if handled as a signed byte.
  c.small = 200;
  c.f = 0.1f;
  c.d = 1.0 / 3.0;
  c.b = true;
  c.s = "h\"i\n";
  c.mode = RtMode::Down;
  c.gear = RT_Everything::Gear::High;
  c.v2 = {1.5f, -2};
  c.v3 = {1, 2, 3};
  c.v4 = {4, 3, 2, 1};
  c.q = EulerToQuaternion({0, 0, 30});
  c.color = Color(1, 0.5f, 0.25f, 0.75f);
  c.curve = Curve({{0, 0, 1, 1}, {1, 2, 0.5f, -1}});
  c.ints = {3, 1, 2};
  c.names = {"a", "b"};
  c.objects = {Ref<GameObject>(child), Ref<GameObject>(root)};
  c.target.Reset(child);
  c.hit.Reset(child->GetComponent<RT_Target>());
  c.onFire.AddEntry({Ref<GameObject>(child), "RT_Target", "Hit", {}});
  c.onFire.AddEntry({Ref<GameObject>(child), "RT_Target", "Take", 2.0f});
  c.material = ResourcesOf(engine).Load<Material>("Materials/Red");
  ASSERT_TRUE(c.material);
  // The second record holds a zero count, unlike the default of 1, and an empty reference, so both
  // must be written out or read back as such.
  c.records = {RtRecord{"first", 3, Ref<GameObject>(child)}, RtRecord{"second", 0, {}}};
  c.SetSecret(4.25f);

  Json written = Serialize(*root);
  Template tmpl("RoundTrip", written);
  DataErrors errors;
  InstantiateOptions options;
  options.errors = &errors;
  GameObject* copy = Instantiate(engine, tmpl, nullptr, options);
  ASSERT_NE(copy, nullptr);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(errors.empty()) << errors.Texts().front();

  auto* r = copy->GetComponent<RT_Everything>();
  ASSERT_NE(r, nullptr);
  // The original tree is still alive in the same engine. A reference that wrongly pointed back to
  // it would not be null, so the checks below compare with this object and not just for presence.
  GameObject* copyChild = copy->Find("Child");
  EXPECT_EQ(r->i, c.i);
  EXPECT_EQ(r->big, c.big);
  EXPECT_EQ(r->small, c.small);
  EXPECT_EQ(r->f, c.f);
  EXPECT_EQ(r->d, c.d);
  EXPECT_EQ(r->b, c.b);
  EXPECT_EQ(r->s, c.s);
  EXPECT_EQ(r->mode, c.mode);
  EXPECT_EQ(r->gear, c.gear);
  EXPECT_EQ(r->v2, c.v2);
  EXPECT_EQ(r->v3, c.v3);
  EXPECT_EQ(r->v4, c.v4);
  // Compares by the size of the dot product because q and -q are the same rotation, and allows a
  // small error since the value passes through a conversion.
  EXPECT_NEAR(glm::abs(glm::dot(r->q, c.q)), 1.0f, 1e-6f);
  EXPECT_EQ(r->color, c.color);
  EXPECT_EQ(r->curve, c.curve);
  EXPECT_EQ(r->ints, c.ints);
  EXPECT_EQ(r->names, c.names);
  ASSERT_EQ(r->objects.size(), 2u);
  EXPECT_EQ(r->objects[0].get(), copyChild);  // paths resolve in the new tree
  EXPECT_EQ(r->objects[1].get(), copy);
  EXPECT_EQ(r->target.get(), copyChild);
  EXPECT_EQ(r->hit.get(), copyChild->GetComponent<RT_Target>());
  ASSERT_EQ(r->onFire.entries().size(), 2u);
  EXPECT_EQ(r->onFire.entries()[0].target.get(), copyChild);
  EXPECT_EQ(r->onFire.entries()[1].arg, MethodArg(2.0f));  // a whole float stays a float
  EXPECT_EQ(r->material, c.material);                      // the same cached asset
  ASSERT_EQ(r->records.size(), 2u);
  EXPECT_EQ(r->records[0].name, "first");
  EXPECT_EQ(r->records[0].count, 3);
  EXPECT_EQ(r->records[0].target.get(), copyChild);
  EXPECT_EQ(r->records[1].count, 0);
  EXPECT_EQ(r->records[1].target.get(), nullptr);
  EXPECT_EQ(r->secret(), 4.25f);

  // Written again, the copy reads the same as the original did.
  EXPECT_EQ(Serialize(*copy).dump(), written.dump());
}

// The float 0.1f widened to double prints as 0.10000000149011612. The shortest text that still
// reads back as the same float is wanted instead, for single values and for vector parts.
TEST_F(ReflectTest, FloatsAreWrittenInTheirShortestForm) {
  comp->f = 0.1f;
  EXPECT_EQ(GetField(*comp, "f")->dump(), "0.1");
  comp->v3 = {0.1f, 0.2f, 0.3f};
  EXPECT_EQ(GetField(*comp, "v3")->dump(), "[0.1,0.2,0.3]");
}

TEST_F(ReflectTest, EnumsReadByNameOrNumberAndWriteByName) {
  EXPECT_TRUE(Set("mode", R"("Up")").empty());
  EXPECT_EQ(comp->mode, RtMode::Up);
  EXPECT_TRUE(Set("mode", "2").empty());
  EXPECT_EQ(comp->mode, RtMode::Down);
  EXPECT_EQ(*GetField(*comp, "mode"), "Down");

  EXPECT_EQ(
      Set("mode", R"("Sideways")"),
      std::vector<std::string>{
          "Root (RT_Everything): /mode: expected a RtMode (Idle, Up, Down), found \"Sideways\""});
  EXPECT_EQ(comp->mode, RtMode::Down);  // a bad value leaves the field alone
  // A bool is not taken as the number 1; it gives one error like any other wrong kind.
  EXPECT_EQ(Set("mode", "true").size(), 1u);

  // Nested enum with explicit values; a value without a name is written as its number.
  EXPECT_TRUE(Set("gear", R"("High")").empty());
  EXPECT_EQ(comp->gear, RT_Everything::Gear::High);
  comp->gear = static_cast<RT_Everything::Gear>(3);
  EXPECT_EQ(*GetField(*comp, "gear"), 3);
  EXPECT_EQ(EnumName(RtMode::Up), "Up");
  EXPECT_EQ(EnumValue<RtMode>("Down"), RtMode::Down);
  // Names are matched with their case, so "down" gives no value.
  EXPECT_EQ(EnumValue<RtMode>("down"), std::nullopt);
}

// Runs a table of bad inputs against one component. Each must make SetField return false, give
// exactly one error and change nothing, which is checked once after the whole table has run.
TEST_F(ReflectTest, BadValuesReportWhatWasExpectedAndKeepTheField) {
  comp->i = 5;
  comp->small = 9;
  comp->v3 = {1, 1, 1};
  comp->ints = {1};
  struct Case {
    const char* field;
    const char* json;
    // Holds the text after the shared "Root (RT_Everything): " prefix, which the loop adds. It
    // starts with the path to the bad part, so /records/1/count is the count of the second record.
    const char* error;
  };
  const Case cases[] = {
      {"i", "2.5", "/i: expected an integer, found 2.5"},
      {"i", R"("5")", "/i: expected an integer, found \"5\""},
      {"i", "3000000000",
       "/i: expected an integer from -2147483648 to 2147483647, found 3000000000"},
      {"small", "300", "/small: expected an integer from 0 to 255, found 300"},
      {"small", "-1", "/small: expected an integer from 0 to 255, found -1"},
      {"f", R"("fast")", "/f: expected a number, found \"fast\""},
      {"b", "1", "/b: expected true or false, found 1"},
      {"s", "null", "/s: expected a string, found null"},
      {"v3", "[1, 2]", "/v3: expected [x, y, z], found an array of 2"},
      {"v3", R"([1, "y", 3])", "/v3/1: expected a number, found \"y\""},
      {"q", "[1, 2]", "/q: expected Euler angles [x, y, z], found an array of 2"},
      {"color", R"("#12345")",
       "/color: expected a colour [r, g, b, a] or \"#RRGGBBAA\", found \"#12345\""},
      {"curve", "[[0, 1, 2]]",
       "/curve/0: expected a key [time, value] or [time, value, in, out], found an array of 3"},
      {"ints", R"([1, "two", 3])", "/ints/1: expected an integer, found \"two\""},
      {"target", R"("Child/Nope")", "/target: reference \"Child/Nope\" not found"},
      {"target", "7", "/target: expected a reference path, found 7"},
      {"hit", R"(".")", "/hit: reference \".\" has no RT_Target"},
      {"material", R"("Materials/Nope")", "/material: material \"Materials/Nope\" not found"},
      {"material", R"("../Materials/Red")",
       "/material: bad resource path \"../Materials/Red\": \"..\" is not allowed"},
      {"records", "[3]",
       "/records/0: expected an object with \"name\", \"count\", \"target\", found 3"},
      {"records", R"([{"name": "a", "size": 2}])",
       "/records/0/size: unknown key \"size\" (expected \"name\", \"count\", \"target\")"},
      {"records", R"([{"name": "a"}, {"count": "many"}])",
       "/records/1/count: expected an integer, found \"many\""},
      {"nope", "1", "/nope: RT_Everything has no field \"nope\""},
  };
  for (const Case& c : cases) {
    // Names the field and its JSON in a failure, as all cases share the same two checks.
    SCOPED_TRACE(std::string(c.field) + " = " + c.json);
    DataErrors errors;
    EXPECT_FALSE(SetField(*comp, c.field, Json::parse(c.json), &errors));
    EXPECT_EQ(errors.Texts(),
              std::vector<std::string>{std::string("Root (RT_Everything): ") + c.error});
  }
  EXPECT_EQ(comp->i, 5);
  EXPECT_EQ(comp->small, 9);
  EXPECT_EQ(comp->v3, Vector3(1, 1, 1));
  EXPECT_EQ(comp->ints, std::vector<int>{1});
  // One case had a good first record and a bad second one. The list is still empty, so a list is
  // taken as a whole or not at all.
  EXPECT_TRUE(comp->records.empty());

  // Keys left out keep the member's default.
  EXPECT_EQ(Set("records", R"([{"name": "only"}])"), std::vector<std::string>{});
  ASSERT_EQ(comp->records.size(), 1u);
  EXPECT_EQ(comp->records[0].count, 1);
}

TEST_F(ReflectTest, LenientFormsThatMeanTheSame) {
  // A number with a fraction part of zero counts as an integer, while 2.5 is refused in the test
  // above.
  EXPECT_TRUE(Set("i", "3.0").empty());
  EXPECT_EQ(comp->i, 3);
  EXPECT_TRUE(Set("color", R"("#FF000080")").empty());
  // The hex digits run red, green, blue, alpha, so this is full red with alpha 128/255. Six digits
  // or three numbers leave alpha at 1.
  EXPECT_EQ(comp->color, Color::FromHex(0xFF000080));
  EXPECT_TRUE(Set("color", R"("#00ff00")").empty());
  EXPECT_EQ(comp->color, Color(0, 1, 0, 1));
  EXPECT_TRUE(Set("color", "[0.5, 0.5, 0.5]").empty());
  EXPECT_EQ(comp->color, Color(0.5f, 0.5f, 0.5f, 1));
  // Four numbers are read as a quaternion, three as Euler angles. Here z and w are the sine and
  // cosine of 45 degrees, half the turn, which gives 90 degrees about z.
  EXPECT_TRUE(Set("q", "[0, 0, 0.7071068, 0.7071068]").empty());  // a quaternion [x, y, z, w]
  EXPECT_NEAR(QuaternionToEuler(comp->q).z, 90, 1e-3);
  comp->target.Reset(child);
  EXPECT_TRUE(Set("target", R"("")").empty());
  EXPECT_FALSE(comp->target);
  // null is accepted for a reference, though a string field refuses it.
  EXPECT_TRUE(Set("target", "null").empty());
}

// The keys come in with time 1 first and are sorted by time. The missing tangents become the slope
// between the keys, (1 - 0) / (1 - 0) = 1, and they are written out in full afterwards.
TEST_F(ReflectTest, CurvesReadKeysInAnyOrderAndFillMissingTangents) {
  EXPECT_TRUE(Set("curve", "[[1, 1], [0, 0]]").empty());
  ASSERT_EQ(comp->curve.size(), 2u);
  EXPECT_EQ(comp->curve.keys()[0].time, 0);
  EXPECT_FLOAT_EQ(comp->curve.Evaluate(0.25f), 0.25f);  // [t, v] keys: a straight line
  EXPECT_EQ(*GetField(*comp, "curve"), Json::parse("[[0, 0, 1, 1], [1, 1, 1, 1]]"));
}

TEST(CurveTest, EvaluatesHermiteBetweenKeysAndHoldsTheEnds) {
  Curve flat({{0, 0, 0, 0}, {1, 1, 0, 0}});
  EXPECT_FLOAT_EQ(flat.Evaluate(0.5f), 0.5f);
  // With s = 0.25 this is 3 * 0.0625 - 2 * 0.015625 = 0.15625.
  EXPECT_FLOAT_EQ(flat.Evaluate(0.25f), 0.15625f);  // 3s^2 - 2s^3
  EXPECT_FLOAT_EQ(flat.Evaluate(-3), 0);
  EXPECT_FLOAT_EQ(flat.Evaluate(7), 1);

  Curve bump({{0, 0, 4, 4}, {2, 0, -4, -4}});
  // At s = 0.5, h10 is 0.125 and h11 is -0.125, so 0.125 * 2 * 4 + -0.125 * 2 * -4 = 2. The key
  // distance of 2 matters: without scaling the tangents by it the result would be 1.
  EXPECT_FLOAT_EQ(bump.Evaluate(1), 2);  // h10 * dt * 4 + h11 * dt * -4 at s = 0.5

  EXPECT_FLOAT_EQ(Curve().Evaluate(1), 0);
  EXPECT_FLOAT_EQ(Curve::Constant(3).Evaluate(-1), 3);
  // The arguments are start time, start value, end time, end value. Time 0.5 is a quarter of the
  // way from 0 to 2, so 10 + 10 / 4 = 12.5.
  EXPECT_FLOAT_EQ(Curve::Linear(0, 10, 2, 20).Evaluate(0.5f), 12.5f);
  Curve added;
  added.AddKey({2, 2});
  added.AddKey({1, 1});
  EXPECT_EQ(added.keys()[0].time, 1);
}

TEST_F(ReflectTest, TypesKnowTheirBasesWhateverTheRegistrationOrder) {
  const TypeInfo* derived = TypeRegistry::Find("RT_Derived");
  ASSERT_NE(derived, nullptr);
  EXPECT_EQ(derived->chain(), (std::vector<std::string>{"RT_Derived", "RT_Base", "Component"}));
  EXPECT_TRUE(derived->IsA("RT_Base"));
  EXPECT_TRUE(derived->IsA("Component"));
  EXPECT_FALSE(TypeRegistry::Find("RT_Base")->IsA("RT_Derived"));
  EXPECT_EQ(derived->base(), TypeRegistry::Find("RT_Base"));
  EXPECT_NE(derived->FindField("baseSpeed"), nullptr);
  EXPECT_NE(derived->FindMethod("Say"), nullptr);

  Component* added = AddComponent(*child, "RT_Derived");
  ASSERT_NE(added, nullptr);
  auto* d = dynamic_cast<RT_Derived*>(added);
  ASSERT_NE(d, nullptr);
  // The base's fields come first, then the type's own.
  EXPECT_EQ(ListFields(*d), (std::vector<std::string>{"baseSpeed", "level"}));
  EXPECT_TRUE(SetField(*d, "baseSpeed", 4.5));
  EXPECT_EQ(d->baseSpeed, 4.5f);
  // Asking for a base type also finds a component of a derived type.
  EXPECT_EQ(FindComponent(*child, "RT_Base"), d);
  EXPECT_EQ(*GetField(*d, "level"), 0);
  EXPECT_EQ(GetField(*d, "missing"), std::nullopt);

  LogCapture log;
  EXPECT_EQ(TypeRegistry::Create("RT_Abstract"), nullptr);  // registered, but not creatable
  EXPECT_EQ(AddComponent(*child, "RT_Nope"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "AddComponent: unknown component type \"RT_Nope\""));
}

TEST_F(ReflectTest, MethodsAreCalledByNameWithAFittingArgument) {
  auto& d = child->AddComponent<RT_Derived>();
  EXPECT_TRUE(CallMethod(d, "Poke"));
  EXPECT_EQ(d.said, "derived");  // a base's method reaches the override
  EXPECT_TRUE(CallMethod(d, "Say", std::string("hi")));
  EXPECT_EQ(d.said, "hi");
  EXPECT_TRUE(CallMethod(d, "Count", 2));
  EXPECT_TRUE(CallMethod(d, "Count", 3.0f));  // a whole float fits an int
  EXPECT_EQ(d.count, 5);
  EXPECT_TRUE(CallMethod(d, "Scale", 2));  // an int fits a float
  EXPECT_EQ(d.scale, 2.0f);

  std::string why;
  // 2.5 has no exact int, so the call is refused and the reason goes into why. The reason names
  // the object's own type, even for Poke, which RT_Base registered.
  EXPECT_FALSE(CallMethod(d, "Count", 2.5f, &why));
  EXPECT_EQ(why, "RT_Derived.Count takes an int, got a float");
  EXPECT_FALSE(CallMethod(d, "Poke", true, &why));
  EXPECT_EQ(why, "RT_Derived.Poke takes no argument, got a bool");
  // Starts capturing here so that the list holds just the message of the next call, which passes
  // no string for the reason and so has it logged.
  LogCapture log;
  EXPECT_FALSE(CallMethod(d, "Jump"));
  EXPECT_EQ(log.Texts(), std::vector<std::string>{
                             "CallMethod on \"Root/Child\": RT_Derived has no method \"Jump\""});
}

}  // namespace
}  // namespace ink
