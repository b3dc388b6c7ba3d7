/*
 * Builds object trees from JSON templates, scenes and live objects, then checks the result down to
 * single references and error texts. Small reflected components carry the data: pins copy what
 * they see in Awake and append their path to one shared list, so a test can tell both that waking
 * came last and in which order it ran. The fixture gives each test a fresh engine pointed at the
 * fixture folder and an error list that the helper for building templates fills. Broken input goes
 * through a table of paths and exact messages, while a separate test checks what is still built
 * from it.
 */
#include "platform/data/template.h"
#include "platform/data/engine_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/data/resources.h"
#include "platform/data/scene_loader.h"

namespace ink {
namespace {

// Paths of the pins in the order they woke.
std::vector<std::string>& AwakeOrder() {
  // One list serves the whole process, so it outlives each test's engine. The fixture's
  // constructor empties it, and a test that needs only later wake-ups must clear it again itself.
  static std::vector<std::string> order;
  return order;
}

class DT_Pin : public Component {
  INK_COMPONENT(DT_Pin, Component)

 public:
  float speed = 0;
  bool isPin = false;
  Ref<GameObject> handle;
  Ref<DT_Pin> partner;
  // Not registered for reflection, so a copied pin starts again at 0 whatever the original had
  // counted.
  int boosts = 0;

  // What Awake saw.
  float awakeSpeed = -1;
  // The awake fields start at values the test data does not use: a speed of -1 means Awake never
  // ran, while 0 would be indistinguishable from a pin that woke with the default speed.
  GameObject* awakeHandle = nullptr;
  DT_Pin* awakePartner = nullptr;
  Vector3 awakePosition{-1, -1, -1};

  // Takes copies instead of leaving the test to read the live fields later, because only a copy
  // shows whether the fields, references and position were already set at this moment.
  void Awake() override {
    awakeSpeed = speed;
    awakeHandle = handle.get();
    awakePartner = partner.get();
    awakePosition = transform().position();
    AwakeOrder().push_back(gameObject().Path());
  }
  // Called by name through a callback entry, never directly, so the count shows which pin an entry
  // really reached.
  void Boost() { ++boosts; }
};

// Covers the kinds of reference a tree can hold: to a component, to an object, to something
// outside the tree, in a list, and as the target of a callback.
class DT_Board : public Component {
  INK_COMPONENT(DT_Board, Component)

 public:
  Ref<DT_Pin> first;
  Ref<GameObject> knob;
  Ref<GameObject> outside;
  std::vector<Ref<DT_Pin>> pins;
  CallbackList onWin;
};

class DT_Tag : public Component {
  INK_COMPONENT(DT_Tag, Component)

 public:
  std::string label;
  Ref<GameObject> target;
};

// Not reflected: a copy leaves it out.
class DT_Hidden : public Component {
  INK_COMPONENT(DT_Hidden, Component)
};

// The strings are the keys used in the JSON files, in overrides and in error texts, so renaming
// one breaks fixtures. The awake fields are left out on purpose of the data: the serialized form
// is compared whole and must not contain them.
INK_REFLECT(DT_Pin) {
  type.Field("speed", &DT_Pin::speed);
  type.Field("isPin", &DT_Pin::isPin);
  type.Field("handle", &DT_Pin::handle);
  type.Field("partner", &DT_Pin::partner);
  // Callback entries find the method by this string, so it must match the name given to AddEntry.
  type.Method("Boost", &DT_Pin::Boost);
}

INK_REFLECT(DT_Board) {
  type.Field("first", &DT_Board::first);
  type.Field("knob", &DT_Board::knob);
  type.Field("outside", &DT_Board::outside);
  type.Field("pins", &DT_Board::pins);
  type.Field("onWin", &DT_Board::onWin);
}

INK_REFLECT(DT_Tag) {
  type.Field("label", &DT_Tag::label);
  type.Field("target", &DT_Tag::target);
}

class TemplateTest : public ::testing::Test {
 protected:
  // The scenes root has to be set before the move, after which the local pointer is empty.
  TemplateTest() {
    auto resources = std::make_unique<Resources>(INK_SOURCE_DIR "/tests/data");
    resources->SetScenesRoot(INK_SOURCE_DIR "/tests/data/Scenes");
    engine.AddSystem<EngineData>(engine).SetResources(std::move(resources));
    AwakeOrder().clear();
  }

  // Errors add up in the fixture's list over several calls, so a test that compares the whole list
  // after a second build has to clear it first. The result is null when the template itself cannot
  // be read.
  GameObject* Make(std::string_view path, GameObject* parent = nullptr) {
    InstantiateOptions options;
    options.errors = &errors;
    return Instantiate(engine, path, parent, options);
  }
  // An empty path means the root itself. Null stands both for a missing object and for an object
  // without a pin.
  static DT_Pin* PinAt(GameObject* root, std::string_view path) {
    GameObject* o = path.empty() ? root : root->Find(path);
    return o ? o->GetComponent<DT_Pin>() : nullptr;
  }

  Engine engine;
  DataErrors errors;
};

TEST_F(TemplateTest, NestedTemplatesApplyOverridesAndKeepTheirOwnReferences) {
  GameObject* board = Make("Pieces/Board");
  ASSERT_NE(board, nullptr);
  EXPECT_TRUE(errors.empty()) << errors.Texts().front();
  EXPECT_EQ(board->layer(), 5);

  GameObject* left = board->Find("Left");
  GameObject* right = board->Find("Right");
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->transform().localPosition(), Vector3(-1, 0, 0));
  EXPECT_NEAR(right->transform().localEulerAngles().z, 90, 1e-3);
  EXPECT_EQ(left->tag(), "Pin");

  // Left is the template as written.
  DT_Pin* leftPin = PinAt(left, "");
  DT_Pin* leftHandle = PinAt(left, "Handle");
  ASSERT_TRUE(leftPin && leftHandle);
  EXPECT_EQ(leftPin->speed, 2.5f);
  EXPECT_EQ(leftPin->handle.get(), left->Find("Handle"));
  EXPECT_EQ(leftPin->partner.get(), leftHandle);
  EXPECT_EQ(leftHandle->partner.get(), leftPin);

  // Right has overrides; its own references still find the renamed handle.
  GameObject* grip = right->Find("Grip");
  ASSERT_NE(grip, nullptr);
  EXPECT_EQ(right->Find("Handle"), nullptr);
  DT_Pin* rightPin = PinAt(right, "");
  DT_Pin* gripPin = PinAt(right, "Grip");
  EXPECT_EQ(rightPin->speed, 7);
  EXPECT_TRUE(rightPin->isPin);
  EXPECT_EQ(rightPin->handle.get(), grip);
  EXPECT_EQ(rightPin->partner.get(), gripPin);
  EXPECT_EQ(gripPin->speed, 3);
  EXPECT_EQ(gripPin->partner.get(), leftPin);  // an outer reference, resolved in the board
  EXPECT_FALSE(grip->activeSelf());
  EXPECT_EQ(grip->Find("Knob")->transform().localPosition(), Vector3(0, 2, 0));
  EXPECT_EQ(grip->Find("Knob")->transform().localScale(), Vector3(2, 2, 2));
  ASSERT_NE(right->GetComponent<DT_Tag>(), nullptr);
  EXPECT_EQ(right->GetComponent<DT_Tag>()->label, "right");
  ASSERT_NE(right->Find("Flag"), nullptr);
  EXPECT_EQ(right->Find("Flag")->GetComponent<DT_Tag>()->label, "flag");

  auto* b = board->GetComponent<DT_Board>();
  EXPECT_EQ(b->first.get(), leftPin);
  EXPECT_EQ(b->knob.get(), grip->Find("Knob"));
  ASSERT_EQ(b->pins.size(), 2u);
  EXPECT_EQ(b->pins[1].get(), gripPin);

  // The inactive handle has not woken; everything else woke parent first.
  EXPECT_EQ(gripPin->awakeSpeed, -1);
  // Right's own handle, renamed to Grip and inactive, is the one pin missing here; with it awake,
  // the list would have a fourth entry.
  EXPECT_EQ(AwakeOrder(),
            (std::vector<std::string>{"Board/Left", "Board/Left/Handle", "Board/Right"}));
}

TEST_F(TemplateTest, VariantsAndDeeperNestingUseTheInnerFilesNames) {
  GameObject* rack = Make("Pieces/Rack");
  ASSERT_NE(rack, nullptr);
  EXPECT_TRUE(errors.empty()) << errors.Texts().front();

  GameObject* grip = rack->Find("Board/Right/Grip");
  ASSERT_NE(grip, nullptr);
  // The same grip has speed 3 when the board is built alone, so the value set from the outer file
  // wins over the one set in the board.
  EXPECT_EQ(grip->GetComponent<DT_Pin>()->speed, 11);
  EXPECT_EQ(rack->GetComponent<DT_Tag>()->target.get(), grip);

  GameObject* heavy = rack->Find("HeavyPin");
  ASSERT_NE(heavy, nullptr);
  EXPECT_EQ(PinAt(heavy, "")->speed, 9);
  EXPECT_EQ(PinAt(heavy, "")->handle.get(), heavy->Find("Handle"));
  EXPECT_EQ(heavy->transform().localScale(), Vector3(3, 3, 3));
  EXPECT_EQ(heavy->Find("Handle")->tag(), "Heavy");
  EXPECT_EQ(heavy->GetComponent<DT_Tag>()->label, "heavy");
}

TEST_F(TemplateTest, EachInstanceGetsItsOwnTreeAndAwakeSeesItFinished) {
  GameObject& parent = engine.CreateObject("Parent");
  // These numbers make world and local placement differ. World (12, 4, 0) becomes local ((12 - 10)
  // / 2, 4 / 2, 0) = (1, 2, 0), and local (1, 0, 0) becomes world (10 + 2 * 1, 0, 0) = (12, 0, 0).
  parent.transform().SetLocalPosition({10, 0, 0});
  parent.transform().SetLocalScale({2, 2, 2});

  // Loaded once and built three times, so anything one instance shared with the template or with
  // another instance would show up below.
  auto tmpl = ResourcesOf(engine).LoadTemplate("Pieces/Pin");
  ASSERT_TRUE(tmpl);
  InstantiateOptions world;
  world.position = Vector3(12, 4, 0);
  GameObject* a = Instantiate(engine, *tmpl, &parent, world);
  InstantiateOptions local;
  local.position = Vector3(1, 0, 0);
  // Has to be switched off explicitly: the options above leave it alone and their position is
  // taken as a world position.
  local.worldSpace = false;
  GameObject* b = Instantiate(engine, *tmpl, &parent, local);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->parent(), &parent);
  EXPECT_EQ(a->transform().localPosition(), Vector3(1, 2, 0));
  EXPECT_EQ(b->transform().position(), Vector3(12, 0, 0));

  DT_Pin* pa = PinAt(a, "");
  DT_Pin* pb = PinAt(b, "");
  EXPECT_EQ(pa->handle.get(), a->Find("Handle"));
  EXPECT_EQ(pb->handle.get(), b->Find("Handle"));
  EXPECT_EQ(PinAt(b, "Handle")->partner.get(), pb);
  pa->speed = 100;
  EXPECT_EQ(pb->speed, 2.5f);

  // Awake ran once everything was set and the object was in place.
  EXPECT_EQ(pa->awakeSpeed, 2.5f);
  EXPECT_EQ(pa->awakeHandle, a->Find("Handle"));
  EXPECT_EQ(pa->awakePartner, PinAt(a, "Handle"));
  EXPECT_EQ(pa->awakePosition, Vector3(12, 4, 0));
  EXPECT_EQ(PinAt(a, "Handle")->awakePartner, pa);
  // Both instances have the same name under the same parent, so each path appears twice. The order
  // shows that the first tree had woken completely before the second one was built.
  EXPECT_EQ(AwakeOrder(), (std::vector<std::string>{"Parent/Pin", "Parent/Pin/Handle", "Parent/Pin",
                                                    "Parent/Pin/Handle"}));

  // A world rotation under a turned parent becomes the local difference.
  GameObject& turned = engine.CreateObject("Turned");
  turned.transform().SetLocalEulerAngles({0, 0, 90});
  InstantiateOptions rotated;
  rotated.rotation = EulerToQuaternion({0, 0, 120});
  GameObject* c = Instantiate(engine, *tmpl, &turned, rotated);
  ASSERT_NE(c, nullptr);
  // The parent is turned by 90 and the wanted world angle is 120, which leaves 120 - 90 = 30 for
  // the local angle.
  EXPECT_NEAR(c->transform().localEulerAngles().z, 30, 1e-3);
  EXPECT_NEAR(c->transform().eulerAngles().z, 120, 1e-3);
}

TEST_F(TemplateTest, CopyingALiveObjectKeepsInnerReferencesInsideAndOuterOnesOutside) {
  // A separate root beside the rig: references to it must survive the copy unchanged, whereas
  // those to objects under the rig must move to their counterparts.
  GameObject& world = engine.CreateObject("World");
  auto& worldPin = world.AddComponent<DT_Pin>();
  GameObject& rig = engine.CreateObject("Rig");
  GameObject& p = engine.CreateObject("P", &rig);
  GameObject& h = engine.CreateObject("H", &p);
  GameObject& twin = engine.CreateObject("P", &rig);  // same name: paths could not tell them apart
  twin.SetActive(false);
  auto& pin = p.AddComponent<DT_Pin>();
  pin.speed = 4;
  pin.handle.Reset(&h);
  pin.partner.Reset(&worldPin);
  auto& twinPin = twin.AddComponent<DT_Pin>();
  twinPin.partner.Reset(&pin);
  // Switched off separately from its object, since the copy has to carry over both the object's
  // active flag and the component's enabled flag.
  twinPin.SetEnabled(false);
  auto& board = rig.AddComponent<DT_Board>();
  board.first.Reset(&twinPin);
  board.knob.Reset(&h);
  board.outside.Reset(&world);
  // One inner and one outer target in the same list, so each element has to be decided by itself
  // and not the list as a whole.
  board.pins = {Ref<DT_Pin>(&pin), Ref<DT_Pin>(&worldPin)};
  board.onWin.AddEntry({Ref<GameObject>(&p), "DT_Pin", "Boost", {}});
  board.onWin.AddEntry({Ref<GameObject>(&world), "DT_Pin", "Boost", {}});
  rig.AddComponent<DT_Hidden>();
  rig.transform().SetLocalEulerAngles({0, 0, 33});
  // Drops whatever was recorded while the originals were set up, so the check further down sees
  // only pins woken by the copy.
  AwakeOrder().clear();

  LogCapture log;
  GameObject* copy = Instantiate(engine, rig, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(log.Texts(),
            std::vector<std::string>{
                "\"Rig\": component type \"DT_Hidden\" is not reflected and is left out"});
  EXPECT_NEAR(copy->transform().localEulerAngles().z, 33, 1e-4);
  ASSERT_EQ(copy->childCount(), 2u);
  // Taken by index because both children are named "P" and a lookup by name could not say which
  // one it returned.
  GameObject* cp = copy->child(0);
  GameObject* ctwin = copy->child(1);
  auto* cpin = cp->GetComponent<DT_Pin>();
  auto* ctwinPin = ctwin->GetComponent<DT_Pin>();
  auto* cboard = copy->GetComponent<DT_Board>();
  ASSERT_TRUE(cpin && ctwinPin && cboard);

  EXPECT_EQ(cpin->speed, 4);
  EXPECT_EQ(cpin->handle.get(), cp->Find("H"));
  EXPECT_EQ(cpin->partner.get(), &worldPin);  // outside: unchanged
  EXPECT_EQ(ctwinPin->partner.get(), cpin);
  EXPECT_FALSE(ctwin->activeSelf());
  EXPECT_FALSE(ctwinPin->enabled());
  EXPECT_EQ(cboard->first.get(), ctwinPin);  // the second "P", not the first
  EXPECT_EQ(cboard->knob.get(), cp->Find("H"));
  EXPECT_EQ(cboard->outside.get(), &world);
  EXPECT_EQ(cboard->pins[0].get(), cpin);
  EXPECT_EQ(cboard->pins[1].get(), &worldPin);
  // Runs the copied list once. The entry for P now points into the copy and the one for World
  // still points at the original, hence 1 on the copied pin, 0 on the source pin and 1 on the
  // world's pin.
  cboard->onWin.Invoke();
  EXPECT_EQ(cpin->boosts, 1);
  EXPECT_EQ(pin.boosts, 0);
  EXPECT_EQ(worldPin.boosts, 1);

  EXPECT_EQ(cpin->awakePartner, &worldPin);
  EXPECT_EQ(AwakeOrder(), std::vector<std::string>{"Rig/P"});  // the twin is inactive

  // Apart from what was left out, the copy reads the same as the original.
  Json original = Serialize(rig);
  Json copied = Serialize(*copy);
  // The angle was already compared with a tolerance, and an exact text comparison would fail on a
  // difference in the last digits. References to World do not tell the two texts apart either,
  // since targets outside the serialized tree are written as null; the pointer checks above cover
  // those.
  original.erase("rotation");
  copied.erase("rotation");
  EXPECT_EQ(copied.dump(), original.dump());
}

TEST_F(TemplateTest, SerializeWritesEveryFieldAndPathsInsideTheTree) {
  GameObject* pin = Make("Pieces/Pin");
  ASSERT_NE(pin, nullptr);
  Json node = Serialize(*pin);
  EXPECT_EQ(node["name"], "Pin");
  EXPECT_EQ(node["tag"], "Pin");
  EXPECT_EQ(node["layer"], "Default");
  // Compares the whole object, so an extra or missing key fails as well. Both references hold the
  // same path although one targets an object and the other a pin: the field's type decides which
  // is meant.
  EXPECT_EQ(node["components"][0],
            Json::parse(R"({"type": "DT_Pin", "enabled": true, "speed": 2.5, "isPin": false,
                            "handle": "Handle", "partner": "Handle"})"));
  // Paths start at the serialized root and not at the object holding the reference, so the
  // handle's reference to the root pin is "." and not a step upwards.
  EXPECT_EQ(node["children"][0]["components"][0]["partner"], ".");
  EXPECT_EQ(node["children"][0]["children"][0]["scale"], Json::parse("[2, 2, 2]"));

  // Seen from the handle alone, the root is outside.
  EXPECT_TRUE(Serialize(*pin->Find("Handle"))["components"][0]["partner"].is_null());
}

// A template path and every message expected from building it, complete and in the order reported.
struct BrokenCase {
  const char* path;
  std::vector<std::string> errors;
};

class BrokenFixtureTest : public TemplateTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenFixtureTest, ReportsEachErrorWithItsPlaceAndGoesOn) {
  const BrokenCase& c = GetParam();
  LogCapture log;
  Make(c.path);
  EXPECT_EQ(errors.Texts(), c.errors);
  EXPECT_EQ(log.Texts(), c.errors);  // the same lines reach the log, as errors
  for (const LogLine& line : log.lines()) EXPECT_EQ(line.level, LogLevel::Error);
}

// Shared by two cases: the file built directly, and a template that nests it and adds an error of
// its own after this one. The part after the column is the JSON parser's own wording.
const std::string kSyntaxError =
    "Broken/Syntax.json: line 4, column 18: syntax error while parsing object key - unexpected "
    "'}'; expected string literal";

// A message names the file that holds the faulty text, then the place inside it, then the problem.
// So the cycle that starts at A is reported in B, where the repeated template is named. A failing
// path requested from code has no such place and gets the bare message.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, BrokenFixtureTest,
    ::testing::Values(
        BrokenCase{"Broken/Syntax", {kSyntaxError}},
        BrokenCase{"Broken/WrongType",
                   {"Broken/WrongType.json: /children/0/components/0/speed: expected a number, "
                    "found \"fast\""}},
        BrokenCase{"Broken/UnknownField",
                   {"Broken/UnknownField.json: /components/0/sped: DT_Pin has no field \"sped\""}},
        BrokenCase{"Broken/UnknownComponent",
                   {"Broken/UnknownComponent.json: /components/1/type: unknown component type "
                    "\"DT_Pinn\"",
                    "Broken/UnknownComponent.json: /components/2: missing \"type\""}},
        BrokenCase{"Broken/MissingTemplate",
                   {"Broken/MissingTemplate.json: /children/0/template: template \"Pieces/Nope\" "
                    "not found"}},
        BrokenCase{"Broken/BadReference",
                   {"Broken/BadReference.json: /components/0/handle: reference \"Handle/Knobb\" "
                    "not found",
                    "Broken/BadReference.json: /components/0/partner: reference \"Handle/Knob\" "
                    "has no DT_Pin"}},
        BrokenCase{"Broken/Escape",
                   {"Broken/Escape.json: /children/0/template: bad resource path \"../secret\": "
                    "\"..\" is not allowed",
                    "Broken/Escape.json: /children/1/template: bad resource path \"/etc/passwd\": "
                    "absolute paths are not allowed",
                    "Broken/Escape.json: /children/2/template: bad resource path "
                    "\"Pieces\\\\Pin\": backslashes are not allowed",
                    "Broken/Escape.json: /children/3/template: bad resource path \"Pieces//Pin\": "
                    "empty segments are not allowed"}},
        BrokenCase{"Broken/BadOverrides",
                   {"Broken/BadOverrides.json: /children/0/overrides/Nope:active: no object "
                    "\"Nope\" in the instance",
                    "Broken/BadOverrides.json: /children/0/overrides/speed: an override key is "
                    "\"<path>:<Component>.<field>\" or \"<path>:<property>\"",
                    "Broken/BadOverrides.json: /children/0/overrides/:scale: expected [x, y, z], "
                    "found an array of 2",
                    "Broken/BadOverrides.json: /children/0/overrides/Handle:DT_Nope.x: unknown "
                    "component type \"DT_Nope\"",
                    "Broken/BadOverrides.json: /children/0/overrides/Handle:DT_Pin.sped: DT_Pin "
                    "has no field \"sped\"",
                    "Broken/BadOverrides.json: /children/0/overrides/Handle:DT_Tag.label: "
                    "\"Handle\" has no DT_Tag",
                    "Broken/BadOverrides.json: /children/0/overrides/Handle:colour: unknown "
                    "property \"colour\" (expected name, active, tag, layer, position, rotation, "
                    "scale or <Component>.<field>)"}},
        BrokenCase{"Broken/BadNodes",
                   {"Broken/BadNodes.json: /positon: unknown key \"positon\"",
                    "Broken/BadNodes.json: /name: expected a string, found 5",
                    "Broken/BadNodes.json: /components: expected an array, found an object",
                    "Broken/BadNodes.json: /children/0: expected an object node, found 7",
                    "Broken/BadNodes.json: /layer: unknown layer \"Nope\"",
                    "Broken/BadNodes.json: /children/1/layer: expected a layer name or a number "
                    "from 0 to 31, found 40"}},
        BrokenCase{"Broken/UsesSyntax",
                   {kSyntaxError,
                    "Broken/UsesSyntax.json: /children/0/template: template \"Broken/Syntax\" "
                    "could not be read"}},
        BrokenCase{"Cycle/A",
                   {"Cycle/B.json: /children/0/template: template cycle: Cycle/A -> Cycle/B -> "
                    "Cycle/A"}},
        BrokenCase{"Nope/Nothing", {"template \"Nope/Nothing\" not found"}},
        BrokenCase{"../tests/data/Pieces/Pin",
                   {"bad resource path \"../tests/data/Pieces/Pin\": \"..\" is not allowed"}}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "Broken/Syntax"
      // becomes "Broken_Syntax". Two paths that differ only in punctuation would collide. The cast
      // matters because isalnum is undefined for negative char values.
      std::string name = info.param.path;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST_F(TemplateTest, BrokenPartsAreSkippedAndTheRestIsBuilt) {
  EXPECT_EQ(Make("Broken/Syntax"), nullptr);

  GameObject* wrong = Make("Broken/WrongType");
  ASSERT_NE(wrong, nullptr);
  EXPECT_EQ(PinAt(wrong, "C")->speed, 0);  // the default
  EXPECT_TRUE(PinAt(wrong, "C")->isPin);

  GameObject* missing = Make("Broken/MissingTemplate");
  ASSERT_NE(missing, nullptr);
  GameObject* ghost = missing->Find("Ghost");
  ASSERT_NE(ghost, nullptr);
  // The nested template does not exist, yet the node keeps its place with its own name and
  // position, so siblings and paths through it still work.
  EXPECT_TRUE(ghost->components().empty());
  EXPECT_EQ(ghost->transform().localPosition(), Vector3(1, 2, 3));
  EXPECT_NE(missing->Find("Next"), nullptr);

  GameObject* unknown = Make("Broken/UnknownComponent");
  ASSERT_NE(unknown, nullptr);
  // Of three entries, the second has an unknown type and the third has none, which leaves the
  // first.
  EXPECT_EQ(unknown->components().size(), 1u);

  GameObject* cycle = Make("Cycle/A");
  ASSERT_NE(cycle, nullptr);
  EXPECT_NE(cycle->Find("B/A"), nullptr);  // the repeat stays, empty
  EXPECT_EQ(cycle->Find("B/A")->childCount(), 0u);
  EXPECT_NE(cycle->Find("B/AfterCycle"), nullptr);

  GameObject* nodes = Make("Broken/BadNodes");
  ASSERT_NE(nodes, nullptr);
  EXPECT_EQ(nodes->name(), "BadNodes");
  // The first child is a number and is dropped. The second only has a bad layer, which costs it
  // that property but not its existence.
  EXPECT_EQ(nodes->childCount(), 1u);

  Json deep = Json::object();
  // Each pass wraps the tree so far as the only child of a new node, giving 150 levels below the
  // root. Json::array spells out that a list is meant, where bare braces could be read
  // differently.
  for (int i = 0; i < 150; ++i) deep = Json{{"children", Json::array({deep})}};
  EXPECT_NE(Instantiate(engine, Template("Deep", deep), nullptr, {}), nullptr);
}

TEST_F(TemplateTest, ScenesInstantiateTheirRootsWithReferencesAcrossThem) {
  ASSERT_TRUE(LoadScene(engine, "Main", &errors));
  EXPECT_TRUE(errors.empty()) << errors.Texts().front();
  // Stops the test here on a wrong count, because the next lines index both roots.
  ASSERT_EQ(engine.roots().size(), 2u);
  GameObject* level = engine.roots()[0].get();
  GameObject* hud = engine.roots()[1].get();
  EXPECT_EQ(level->name(), "Level");
  EXPECT_EQ(hud->layer(), 5);
  auto* b = level->GetComponent<DT_Board>();
  EXPECT_EQ(b->first.get(), PinAt(level, "Pin"));
  EXPECT_EQ(b->outside.get(), hud);
  EXPECT_EQ(b->knob.get(), hud->Find("Score"));
  EXPECT_EQ(PinAt(level, "Pin")->handle.get(), level->Find("Pin/Handle"));
  EXPECT_EQ(AwakeOrder(), (std::vector<std::string>{"Level/Pin", "Level/Pin/Handle"}));

  // Removes the first scene's roots so that the count of 1 below covers only what the second scene
  // built.
  engine.DestroySceneObjects();
  // Errors inside a scene do not fail the load: it returns true and builds the rest. False is for
  // a scene that is not found or has a bad name, as below.
  ASSERT_TRUE(LoadScene(engine, "Broken", &errors));
  EXPECT_EQ(
      errors.Texts(),
      (std::vector<std::string>{
          "Broken.json: /lights: unknown key \"lights\"",
          "Broken.json: /objects/0/components/0/outside: reference \"Level/Nope\" not found"}));
  EXPECT_EQ(engine.roots().size(), 1u);

  errors.Clear();
  EXPECT_FALSE(LoadScene(engine, "Nope", &errors));
  EXPECT_FALSE(LoadScene(engine, "../Scenes/Main", &errors));
  EXPECT_EQ(errors.Texts(),
            (std::vector<std::string>{"scene \"Nope\" not found",
                                      "bad scene name \"../Scenes/Main\": \"..\" is not allowed"}));
}

TEST_F(TemplateTest, TemplatesParseFromTextWithLineAndColumn) {
  DataErrors parseErrors;
  EXPECT_EQ(Template::Parse("{\n  \"name\": \"X\"\n  \"tag\": 1\n}", "Inline", &parseErrors),
            nullptr);
  EXPECT_EQ(parseErrors.Texts(),
            std::vector<std::string>{"Inline.json: line 3, column 7: syntax error while parsing "
                                     "object - unexpected string literal; expected '}'"});
  auto ok = Template::Parse("// comments are fine\n{\"name\": \"X\"}", "Inline");
  ASSERT_TRUE(ok);
  EXPECT_EQ(Instantiate(engine, *ok)->name(), "X");
}

}  // namespace
}  // namespace ink
