/*
 * Runs callback lists that come from scene data and checks what they call, in what order, and what
 * they report. Build puts a JSON list into a small template and instantiates it, which resolves
 * the targets and checks component, method and argument. Invoke then calls the receivers through
 * their reflected methods, and these write to the shared Calls() list that the tests compare. Bad
 * entries in data show up as DataErrors when the scene is built, while bad entries added in code
 * show up in the log when the list runs.
 */
#include "platform/data/callback_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/data/template.h"

namespace ink {
namespace {

// What the receivers were called with, in order.
std::vector<std::string>& Calls() {
  // One list for the whole process, so it outlives a test and SetUp has to clear it.
  static std::vector<std::string> calls;
  return calls;
}

// One method for each kind of argument an entry can carry. The object's name goes in front, so the
// record tells A's calls from B's.
class CB_Receiver : public Component {
  INK_COMPONENT(CB_Receiver, Component)

 public:
  void Ping() { Calls().push_back(name() + ".Ping"); }
  void Flag(bool on) { Calls().push_back(name() + ".Flag " + (on ? "true" : "false")); }
  void Add(int n) { Calls().push_back(name() + ".Add " + std::to_string(n)); }
  // std::to_string prints a float with six decimals, so 0.5 is recorded as "0.500000".
  void Scale(float v) { Calls().push_back(name() + ".Scale " + std::to_string(v)); }
  void Say(std::string_view text) { Calls().push_back(name() + ".Say " + std::string(text)); }
};

class CB_Button : public Component {
  INK_COMPONENT(CB_Button, Component)

 public:
  CallbackList onClick;
};

// Entries find methods by these names. A method that is not registered here is reported as one the
// type does not have.
INK_REFLECT(CB_Receiver) {
  type.Method("Ping", &CB_Receiver::Ping);
  type.Method("Flag", &CB_Receiver::Flag);
  type.Method("Add", &CB_Receiver::Add);
  type.Method("Scale", &CB_Receiver::Scale);
  type.Method("Say", &CB_Receiver::Say);
}

INK_REFLECT(CB_Button) {
  type.Field("onClick", &CB_Button::onClick);
}

class CallbackListTest : public ::testing::Test {
 protected:
  void SetUp() override { Calls().clear(); }

  // A button with two receivers beside it, read from data.
  CB_Button* Build(const char* onClick, DataErrors* errors = nullptr) {
    Json node = Json::parse(R"({"name": "Ui", "components": [{"type": "CB_Button"}],
      "children": [{"name": "A", "components": [{"type": "CB_Receiver"}]},
                   {"name": "B", "components": [{"type": "CB_Receiver"}]},
                   {"name": "Plain"}]})");
    // The button is component 0 of the root, which is why the error texts below start with
    // /components/0/onClick.
    node["components"][0]["onClick"] = Json::parse(onClick);
    InstantiateOptions options;
    options.errors = errors;
    // The template's name is where the "Ui.json" in the error texts comes from.
    GameObject* ui = Instantiate(engine, Template("Ui", node), nullptr, options);
    return ui ? ui->GetComponent<CB_Button>() : nullptr;
  }

  Engine engine;
};

TEST_F(CallbackListTest, BoundCallsRunInOrderWithEachArgumentKindThenListeners) {
  CB_Button* button = Build(R"([
    {"target": "B", "component": "CB_Receiver", "method": "Ping"},
    {"target": "A", "component": "CB_Receiver", "method": "Flag", "arg": true},
    {"target": "B", "component": "CB_Receiver", "method": "Add", "arg": 3},
    {"target": "A", "component": "CB_Receiver", "method": "Scale", "arg": 0.5},
    {"target": "A", "component": "CB_Receiver", "method": "Scale", "arg": 2},
    {"target": "B", "component": "CB_Receiver", "method": "Say", "arg": "hello"}
  ])");
  ASSERT_NE(button, nullptr);
  // Listeners are added in code and run after the entries from data, in the order they were added.
  button->onClick.AddListener([] { Calls().push_back("listener 1"); });
  button->onClick.AddListener([] { Calls().push_back("listener 2"); });
  button->onClick.Invoke();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"B.Ping", "A.Flag true", "B.Add 3",
                                               "A.Scale 0.500000", "A.Scale 2.000000",
                                               "B.Say hello", "listener 1", "listener 2"}));

  Calls().clear();
  // This drops the two listeners and leaves the six entries from data, so the second run records
  // six calls.
  button->onClick.RemoveAllListeners();
  button->onClick.Invoke();
  EXPECT_EQ(Calls().size(), 6u);
}

TEST_F(CallbackListTest, BadEntriesAreReportedWhereTheyAreAndLeftOut) {
  DataErrors errors;
  CB_Button* button = Build(R"([
    {"target": "A", "component": "CB_Reciever", "method": "Ping"},
    {"target": "A", "component": "CB_Receiver", "method": "Pong"},
    {"target": "A", "component": "CB_Receiver", "method": "Add", "arg": "three"},
    {"target": "A", "component": "CB_Receiver", "method": "Ping", "arg": 1},
    {"target": "Nobody", "component": "CB_Receiver", "method": "Ping"},
    {"target": "A", "method": "Ping"},
    {"target": "A", "component": "CB_Receiver", "method": "Ping", "when": "now"},
    {"target": "A", "component": "CB_Receiver", "method": "Ping"}
  ])",
                            &errors);
  // Faulty entries do not stop the object from being built; they are reported and dropped one by
  // one.
  ASSERT_NE(button, nullptr);
  const std::string at = "Ui.json: /components/0/onClick/";
  // The index is the entry's place in the JSON array and does not shift as earlier ones are
  // dropped. A wrong value is located at its key, a missing key at the entry itself.
  EXPECT_EQ(errors.Texts(),
            (std::vector<std::string>{
                at + "0/component: unknown component type \"CB_Reciever\"",
                at + "1/method: CB_Receiver has no method \"Pong\"",
                at + "2/arg: CB_Receiver.Add takes an int, got a string",
                at + "3/arg: CB_Receiver.Ping takes no argument, got an int",
                at + "4/target: reference \"Nobody\" not found",
                at + "5: missing \"component\"",
                at + "6/when: unknown key \"when\" (expected target, component, method, arg)",
            }));
  // Eight entries went in and seven were refused, which leaves the last. An ASSERT, since running
  // a list of another size would only blur the failure.
  ASSERT_EQ(button->onClick.entries().size(), 1u);
  button->onClick.Invoke();
  EXPECT_EQ(Calls(), std::vector<std::string>{"A.Ping"});
}

TEST_F(CallbackListTest, GoneObjectsAreSkippedAndMissingPartsNamed) {
  CB_Button* button = Build(R"([
    {"target": "A", "component": "CB_Receiver", "method": "Ping"},
    {"target": "", "component": "CB_Receiver", "method": "Ping"},
    {"target": "B", "component": "CB_Receiver", "method": "Ping"}
  ])");
  ASSERT_NE(button, nullptr);
  GameObject* plain = button->gameObject().Find("Plain");
  GameObject* b = button->gameObject().Find("B");
  // The list was bound while A existed, so its first entry now points to a destroyed object.
  // Invoke passes over it without a log message.
  engine.DestroyImmediate(*button->gameObject().Find("A"));
  // Entries added in code are not checked until they run.
  button->onClick.AddEntry({Ref<GameObject>(plain), "CB_Receiver", "Ping", {}});
  button->onClick.AddEntry({Ref<GameObject>(b), "CB_Receiver", "Jump", {}});
  // Add takes an int and true is a bool; the mismatch is noticed when Invoke reaches the entry,
  // and no conversion is tried.
  button->onClick.AddEntry({Ref<GameObject>(b), "CB_Receiver", "Add", true});

  LogCapture log;
  button->onClick.Invoke();
  EXPECT_EQ(Calls(), std::vector<std::string>{"B.Ping"});
  // A failed entry does not end the run: three messages arrive in entry order, each with the
  // object's full path.
  EXPECT_EQ(log.Texts(),
            (std::vector<std::string>{
                "callback CB_Receiver.Ping on \"Ui/Plain\": the object has no CB_Receiver",
                "callback CB_Receiver.Jump on \"Ui/B\": CB_Receiver has no method \"Jump\"",
                "callback CB_Receiver.Add on \"Ui/B\": CB_Receiver.Add takes an int, got a bool",
            }));
}

TEST_F(CallbackListTest, AListDestroyedByItsOwnCallFinishesSafely) {
  CB_Button* button = Build("[]");
  ASSERT_NE(button, nullptr);
  GameObject& ui = button->gameObject();
  // Destroys the object that holds the list while Invoke is still going through it. The second
  // listener must run all the same, so Invoke cannot depend on the button still being there.
  button->onClick.AddListener([&] { engine.DestroyImmediate(ui); });
  button->onClick.AddListener([] { Calls().push_back("after"); });
  button->onClick.Invoke();
  // `button` and `ui` refer to a destroyed object by now, so the check reads Calls() alone.
  EXPECT_EQ(Calls(), std::vector<std::string>{"after"});
}

}  // namespace
}  // namespace ink
