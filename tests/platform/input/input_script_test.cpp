// The input script: parsing, playing at a fixed frame step, resolving targets, recording.

#include "platform/input/input_script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"

namespace ink {
namespace {

// Takes script text through the whole path: parsing into events, a player system that queues them,
// an Input system that applies them, and a recorder that writes the applied input back as script
// text. The playing tests step an engine at a fixed 1/30 s and look at what Input applied, not at
// what the player meant to send. Frame 1 begins at time 0, so frame n begins at (n - 1) / 30 s.
// Systems must be added as player, then Input, or the events arrive a frame late.
constexpr double kStep = 1.0 / 30.0;

// Uses EXPECT because ASSERT needs a function returning void; after a parse error the test goes on
// with an empty script. The name "test.jsonl" reappears in the log messages the playing tests look
// for.
InputScript MustParse(const std::string& text) {
  std::string error;
  auto script = InputScript::Parse(text, "test.jsonl", &error);
  EXPECT_TRUE(script) << error;
  return script ? *script : InputScript{};
}

// ---- parsing ------------------------------------------------------------------------------------

TEST(InputScriptParse, ReadsEveryKindOfLine) {
  const std::string text =
      "# a level solution\n"
      "\n"
      "{\"t\":1.5,\"down\":[270,480]}\n"
      "{\"t\":1.6,\"finger\":1,\"move\":{\"screen\":[300,480]}}\r\n"
      "{\"frame\":90,\"down\":{\"world\":[1.0,-2.0]}}\n"
      "  {\"t\":2.0,\"tap\":{\"object\":\"Level/Pin1\"}}  \n"
      "{\"t\":2.0,\"up\":{\"widget\":\"UI Root/Start\"}}\n"
      "{\"t\":3.0,\"key\":\"Escape\"}\n"
      "{\"t\":3.1,\"drag\":{\"from\":[100,100],\"to\":{\"world\":[1,2,3]},\"duration\":0.5}}\n"
      "{\"t\":3.2,\"frame\":97,\"keydown\":\"a\"}\n"
      "{\"t\":3.3,\"drag\":{\"from\":[0,0],\"to\":[1,1]}}\n";
  InputScript script = MustParse(text);
  const auto& ev = script.events();
  // Stops the test on a wrong count, since the loop and the ev[8] check below index by position.
  ASSERT_EQ(ev.size(), 9u);

  struct Expected {
    int line;
    std::optional<double> time;
    std::optional<int64_t> frame;
    ScriptAction action;
    ScriptPoint::Kind kind;
  };
  using K = ScriptPoint::Kind;
  using A = ScriptAction;
  // Key lines name no point, so their Screen is just the kind an event holds when none was given.
  // For a drag the kind is that of its "from" point.
  const Expected expected[] = {
      {3, 1.5, {}, A::Down, K::Screen},  {4, 1.6, {}, A::Move, K::Screen},
      {5, {}, 90, A::Down, K::World},    {6, 2.0, {}, A::Tap, K::Object},
      {7, 2.0, {}, A::Up, K::Widget},    {8, 3.0, {}, A::Key, K::Screen},
      {9, 3.1, {}, A::Drag, K::Screen},  {10, 3.2, 97, A::KeyDown, K::Screen},
      {11, 3.3, {}, A::Drag, K::Screen},
  };
  for (size_t i = 0; i < ev.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(expected[i].line));
    EXPECT_EQ(ev[i].line, expected[i].line);
    EXPECT_EQ(ev[i].time, expected[i].time);
    EXPECT_EQ(ev[i].frame, expected[i].frame);
    EXPECT_EQ(ev[i].action, expected[i].action);
    EXPECT_EQ(ev[i].at.kind, expected[i].kind);
  }
  // A point with two coordinates gets z = 0, on screen and in the world alike.
  EXPECT_EQ(ev[0].at.value, Vector3(270, 480, 0));
  EXPECT_EQ(ev[1].finger, 1);
  EXPECT_EQ(ev[2].at.value, Vector3(1, -2, 0));
  EXPECT_EQ(ev[3].at.name, "Level/Pin1");
  EXPECT_EQ(ev[4].at.name, "UI Root/Start");
  // The script says "Escape"; parsing turns key names to lower case.
  EXPECT_EQ(ev[5].key, "escape");
  // A drag keeps its start in `at` and its end in `to`, and the two may be of different kinds.
  EXPECT_EQ(ev[6].to.kind, K::World);
  EXPECT_EQ(ev[6].to.value, Vector3(1, 2, 3));
  EXPECT_DOUBLE_EQ(ev[6].duration, 0.5);
  EXPECT_DOUBLE_EQ(ev[8].duration, 0.25);  // the default
}

TEST(InputScriptParse, ErrorsNameTheFileTheLineAndTheProblem) {
  // The tail shared by the messages about a bad point, whichever field holds it.
  const std::string point =
      "[x, y] or {\"screen\": [x, y]}, {\"world\": [x, y, z]}, {\"object\": \"path\"}, "
      "{\"widget\": \"name\"}";
  // The "tapp" line has no action either, yet the unknown field is what gets reported, so a
  // misspelt action is named instead of being called missing.
  const std::pair<std::string, std::string> cases[] = {
      {"{\"t\":1,\"down\":[1]}", "\"down\" expects " + point},
      {"{\"t\":1,\"tap\":[1,\"2\"]}", "\"tap\" expects " + point},
      {"{\"t\":1,\"tap\":{\"object\":\"\"}}", "\"tap\" expects " + point},
      {"{\"t\":1,\"tap\":{\"planet\":\"x\"}}", "\"tap\" expects " + point},
      {"{\"t\":1}", "needs an action: down, move, up, tap, drag, key, keydown or keyup"},
      {"{\"down\":[1,2]}", "needs a time \"t\" (seconds) or a \"frame\" number"},
      {"{\"t\":-1,\"down\":[1,2]}", "\"t\" expects seconds (a number, 0 or more)"},
      {"{\"t\":\"soon\",\"down\":[1,2]}", "\"t\" expects seconds (a number, 0 or more)"},
      {"{\"frame\":0,\"tap\":[1,2]}", "\"frame\" expects a frame number (1 or more)"},
      {"{\"frame\":2.5,\"tap\":[1,2]}", "\"frame\" expects a frame number (1 or more)"},
      {"{\"t\":1,\"finger\":-1,\"tap\":[1,2]}", "\"finger\" expects a finger number from 0 to 99"},
      {"{\"t\":1,\"tap\":[1,2],\"up\":[1,2]}", "has two actions, \"tap\" and \"up\""},
      {"{\"t\":1,\"tapp\":[1,2]}", "unknown field \"tapp\""},
      {"{\"t\":1,\"key\":\"\"}", "\"key\" expects a key name such as \"escape\""},
      {"{\"t\":1,\"drag\":{\"from\":[1,2]}}",
       "\"drag\" expects {\"from\": point, \"to\": point, \"duration\": seconds}"},
      {"{\"t\":1,\"drag\":{\"from\":[1,2],\"to\":5}}", "\"drag\" \"to\" expects " + point},
      {"{\"t\":1,\"drag\":{\"from\":[1,2],\"to\":[3,4],\"duration\":-1}}",
       "\"drag\" \"duration\" expects seconds (a number, 0 or more)"},
      {"{\"t\":1,\"drag\":{\"from\":[1,2],\"to\":[3,4],\"speed\":2}}",
       "\"drag\" has an unknown field \"speed\""},
      {"[1,2]", "expects a JSON object such as {\"t\": 1.5, \"tap\": [270, 480]}"},
  };
  for (const auto& [line, what] : cases) {
    SCOPED_TRACE(line);
    std::string error;
    // The comment line in front puts the faulty line at 2, which shows that errors count lines of
    // the file and not events.
    EXPECT_FALSE(InputScript::Parse("# first line\n" + line + "\n", "level.jsonl", &error));
    EXPECT_EQ(error, "input script level.jsonl line 2: " + what);
  }
}

TEST(InputScriptParse, BrokenJsonAndBackwardTimesAreErrors) {
  std::string error;
  EXPECT_FALSE(InputScript::Parse("{\"t\":1,\n", "a.jsonl", &error));
  // rfind from position 0 is a starts-with test; the rest of the message is left open.
  EXPECT_EQ(error.rfind("input script a.jsonl line 1: not valid JSON (parse error", 0), 0u)
      << error;

  EXPECT_FALSE(
      InputScript::Parse("{\"t\":2,\"key\":\"a\"}\n{\"frame\":5,\"key\":\"a\"}\n"
                         "{\"t\":1,\"key\":\"a\"}\n",
                         "b.jsonl", &error));
  EXPECT_EQ(
      error,
      "input script b.jsonl line 3: time goes back (line 1 is later): events must be in order");

  EXPECT_FALSE(InputScript::Parse("{\"frame\":9,\"key\":\"a\"}\n{\"frame\":8,\"key\":\"a\"}\n",
                                  "c.jsonl", &error));
  EXPECT_EQ(
      error,
      "input script c.jsonl line 2: frame goes back (line 1 is later): events must be in order");
}

TEST(InputScriptParse, LoadNamesAMissingFile) {
  std::string error;
  EXPECT_FALSE(InputScript::Load("/nonexistent/solution.jsonl", &error));
  EXPECT_EQ(error, "cannot read the input script /nonexistent/solution.jsonl");
}

// ---- playing ------------------------------------------------------------------------------------

// What Input applied in one frame.
struct FrameInput {
  int64_t frame;
  std::vector<PointerEvent> pointer;
  std::vector<KeyEvent> keys;
  // Lets whole runs be compared with EXPECT_EQ, frame numbers included, so input that is right but
  // a frame late still fails.
  bool operator==(const FrameInput&) const = default;
};

// Makes failed comparisons readable, and SCOPED_TRACE needs it to take a FrameInput.
std::ostream& operator<<(std::ostream& out, const FrameInput& f) {
  out << "frame " << f.frame << ":";
  for (const auto& e : f.pointer)
    out << " " << PointerActionName(e.action) << e.finger << "(" << e.position.x << ","
        << e.position.y << ")";
  for (const auto& k : f.keys) out << " key " << k.key << (k.down ? " down" : " up");
  return out;
}

class PlayerTest : public ::testing::Test {
 protected:
  // Adds the player first, so what it queues is applied by Input in the same frame. Callbacks can
  // be set on the returned player until the first step.
  InputScriptPlayer& Play(const std::string& text) {
    auto& player = engine.AddSystem<InputScriptPlayer>(engine, MustParse(text));
    input = &engine.AddSystem<Input>();
    return player;
  }

  // Steps `frames` frames and returns every frame in which Input applied something.
  std::vector<FrameInput> Run(int frames) {
    std::vector<FrameInput> out;
    for (int i = 0; i < frames; ++i) {
      engine.Step(kStep);
      // The applied lists belong to the frame just stepped. Quiet frames are left out, so the size
      // of the result counts frames with input, and each entry carries its own frame number.
      if (!input->appliedPointerEvents().empty() || !input->appliedKeyEvents().empty())
        out.push_back(
            {engine.time().frameCount(), input->appliedPointerEvents(), input->appliedKeyEvents()});
    }
    return out;
  }

  Engine engine;
  // Null until Play sets it; Run reads through it, so Play comes first.
  Input* input = nullptr;
};

TEST_F(PlayerTest, EventsAreSeenInTheFrameTheirTimeOrNumberNames) {
  // An event waits for the first frame that begins at or after its time: 0.51 s is past frame 16
  // (0.5 s), so it lands in frame 17 (16/30 s, about 0.533).
  const std::pair<std::string, int64_t> cases[] = {
      {"{\"t\":0,\"down\":[1,1]}", 1},
      {"{\"t\":0.5,\"down\":[1,1]}", 16},  // frame 16 begins at 15/30 s
      {"{\"t\":0.51,\"down\":[1,1]}", 17},
      {"{\"frame\":90,\"down\":[1,1]}", 90},
  };
  for (const auto& [line, frame] : cases) {
    SCOPED_TRACE(line);
    // A new engine for each case starts the frame count again from 1.
    Engine fresh;
    fresh.AddSystem<InputScriptPlayer>(fresh, MustParse(line));
    Input& in = fresh.AddSystem<Input>();
    int64_t seen = 0;
    // The limit of 100 leaves room for the case at frame 90. If no press comes, `seen` stays 0,
    // which is no case's frame.
    for (int i = 0; i < 100 && !seen; ++i) {
      fresh.Step(kStep);
      if (in.GetMouseButtonDown(0)) seen = fresh.time().frameCount();
    }
    EXPECT_EQ(seen, frame);
  }
}

TEST_F(PlayerTest, TapAndKeyReleaseInTheNextFrame) {
  Play("{\"frame\":2,\"tap\":[10,20]}\n{\"frame\":2,\"key\":\"space\"}\n");
  // Runs past the release, so the two entries below also show that nothing follows it.
  auto frames = Run(5);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], (FrameInput{2, {{PointerAction::Down, 0, {10, 20}}}, {{"space", true}}}));
  EXPECT_EQ(frames[1], (FrameInput{3, {{PointerAction::Up, 0, {10, 20}}}, {{"space", false}}}));
}

TEST_F(PlayerTest, TargetsResolveThroughTheCallbacks) {
  GameObject& level = engine.CreateObject("Level");
  // With no object resolver set, an object is placed by its world position through the mapping
  // below: (1, -2) gives (500 + 100, 500 - 200) = (600, 300).
  engine.CreateObject("Pin1", &level).transform().SetPosition({1, -2, 0});
  auto& player = Play(
      "{\"frame\":1,\"tap\":{\"object\":\"Level/Pin1\"}}\n"
      "{\"frame\":3,\"down\":{\"world\":[2,1]}}\n"
      "{\"frame\":4,\"up\":{\"widget\":\"UI Root/Start\"}}\n"
      "{\"frame\":6,\"tap\":{\"object\":\"Level/Missing\"}}\n"
      "{\"frame\":6,\"tap\":{\"widget\":\"UI Root/Gone\"}}\n"
      "{\"frame\":8,\"tap\":{\"widget\":\"UI Root/Start\"}}\n");
  player.SetWorldToScreen([](Vector3 w) { return Vector2(500 + 100 * w.x, 500 + 100 * w.y); });
  player.SetWidgetResolver([](const std::string& name) -> std::optional<Vector2> {
    if (name == "UI Root/Start") return Vector2(40, 50);
    return std::nullopt;
  });
  // Must exist before the run, as the skipped targets are logged while the frames are stepped.
  LogCapture log;
  auto frames = Run(10);
  using P = PointerAction;
  // Frame 6 is absent because both its taps were skipped, and frame 7 because a skipped tap sends
  // no release either. The tap in frame 8 shows that the script carries on.
  EXPECT_EQ(frames, (std::vector<FrameInput>{
                        {1, {{P::Down, 0, {600, 300}}}, {}},
                        {2, {{P::Up, 0, {600, 300}}}, {}},
                        {3, {{P::Down, 0, {700, 600}}}, {}},
                        {4, {{P::Up, 0, {40, 50}}}, {}},
                        {8, {{P::Down, 0, {40, 50}}}, {}},
                        {9, {{P::Up, 0, {40, 50}}}, {}},
                    }));
  EXPECT_TRUE(log.Contains(
      LogLevel::Warning,
      "input script test.jsonl line 4: skipped, no object \"Level/Missing\" on screen"));
  EXPECT_TRUE(log.Contains(
      LogLevel::Warning,
      "input script test.jsonl line 5: skipped, no widget \"UI Root/Gone\" on screen"));
  // Skipped events count as done; otherwise a missing target would keep the player from finishing.
  EXPECT_TRUE(player.finished());
}

TEST_F(PlayerTest, AnObjectResolverReplacesTheDefaultPlacement) {
  auto& player = Play("{\"frame\":1,\"down\":{\"object\":\"Anything\"}}\n");
  // No object called "Anything" exists and no world mapping is set, so the position can come only
  // from this resolver, already in screen coordinates.
  player.SetObjectResolver([](const std::string& name) -> std::optional<Vector2> {
    return name == "Anything" ? std::optional<Vector2>(Vector2(7, 8)) : std::nullopt;
  });
  auto frames = Run(1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].pointer[0].position, Vector2(7, 8));
}

TEST_F(PlayerTest, WorldTargetsWithoutAMappingAreSkipped) {
  Play("{\"frame\":1,\"down\":{\"world\":[1,1]}}\n{\"frame\":1,\"key\":\"a\"}\n");
  LogCapture log;
  auto frames = Run(1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(frames[0].pointer.empty());  // the key after it still plays
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "input script test.jsonl line 1: skipped, no world-to-screen mapping to "
                           "place world coordinates"));
}

TEST_F(PlayerTest, DragPressesMovesEveryFrameAndReleasesAtTheEnd) {
  auto& player =
      Play("{\"frame\":2,\"drag\":{\"from\":[100,100],\"to\":[300,100],\"duration\":0.5}}\n");
  auto frames = Run(20);
  // 0.5 s at 30 frames a second is 15 steps, so the moves fill frames 3 to 17.
  ASSERT_EQ(frames.size(), 16u);  // the press in frame 2, a move in each of the 15 frames after
  EXPECT_EQ(frames.front(), (FrameInput{2, {{PointerAction::Down, 0, {100, 100}}}, {}}));
  float lastX = 100;
  for (size_t i = 1; i < frames.size(); ++i) {
    SCOPED_TRACE(frames[i]);
    EXPECT_EQ(frames[i].frame, static_cast<int64_t>(2 + i));
    EXPECT_EQ(frames[i].pointer[0].action, PointerAction::Move);
    EXPECT_GT(frames[i].pointer[0].position.x, lastX);
    EXPECT_FLOAT_EQ(frames[i].pointer[0].position.y, 100);
    lastX = frames[i].pointer[0].position.x;
  }
  // The first move is already one step along, 1/15 of the 200 units: about 113.33.
  EXPECT_NEAR(frames[1].pointer[0].position.x, 100 + 200.0f / 15, 1e-3);
  // The last frame holds both the move to the exact end point and the release there, in that
  // order.
  EXPECT_EQ(
      frames.back(),
      (FrameInput{
          17, {{PointerAction::Move, 0, {300, 100}}, {PointerAction::Up, 0, {300, 100}}}, {}}));
  EXPECT_TRUE(player.finished());
}

TEST_F(PlayerTest, FinishedOnlyAfterTheLastEventAndDrag) {
  auto& player = Play(
      "{\"frame\":2,\"key\":\"a\"}\n{\"frame\":3,\"drag\":{\"from\":[0,0],\"to\":[9,9],"
      "\"duration\":0.1}}\n");
  std::vector<bool> finished;
  for (int i = 0; i < 7; ++i) {
    engine.Step(kStep);
    // Sampled after each step, so index i is frame i + 1 and the first true, at index 5, is frame
    // 6.
    finished.push_back(player.finished());
  }
  // The drag of 0.1 s starts in frame 3 and ends in frame 6.
  EXPECT_EQ(finished, (std::vector<bool>{false, false, false, false, false, true, true}));
}

TEST_F(PlayerTest, APlayerAddedAfterInputSaysSo) {
  // Play would add the two in the right order, so this test adds them by hand. The error comes on
  // adding the player, before a frame is stepped, so the capture starts just ahead of it.
  engine.AddSystem<Input>();
  LogCapture log;
  engine.AddSystem<InputScriptPlayer>(engine, MustParse("{\"frame\":1,\"key\":\"a\"}"));
  EXPECT_TRUE(
      log.Contains(LogLevel::Error,
                   "input script test.jsonl: the player was added after the Input system, so "
                   "its events arrive a frame late; add it before Input"));
}

// ---- recording ----------------------------------------------------------------------------------

TEST_F(PlayerTest, ARecordedRunReplaysToTheSameInput) {
  // Mixes what a recording must keep: a second finger pressed during the drag, fractional
  // positions, and a final move with no finger down. The drag covers 201 units in 9 frames, about
  // 22.33 a frame, so the recorded text needs enough digits to give equal positions back.
  const std::string script =
      "{\"t\":0,\"tap\":[10.25,20]}\n"
      "{\"frame\":3,\"key\":\"Escape\"}\n"
      "{\"t\":0.2,\"drag\":{\"from\":[100,100],\"to\":[301,117],\"duration\":0.3}}\n"
      "{\"t\":0.3,\"finger\":1,\"down\":[50,60]}\n"
      "{\"t\":0.4,\"finger\":1,\"move\":[55,61.5]}\n"
      "{\"t\":0.45,\"finger\":1,\"up\":[55,61.5]}\n"
      "{\"t\":0.7,\"keydown\":\"left\"}\n"
      "{\"t\":0.8,\"keyup\":\"left\"}\n"
      "{\"t\":0.8,\"move\":[1,1]}\n";
  Play(script);
  // Added after Play, which sets `input` and puts the recorder behind Input in the order of
  // systems.
  auto& recorder = engine.AddSystem<InputRecorder>(engine, *input);
  // The process id keeps test processes running at the same time from sharing a file.
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("inkpaw-record-" + std::to_string(::getpid()) + ".jsonl");
  std::string error;
  ASSERT_TRUE(recorder.Open(file, &error)) << error;
  // 40 frames last about 1.33 s, well past the last event at 0.8 s.
  auto original = Run(40);
  // Keeps the final comparison from passing on two empty or nearly empty runs.
  ASSERT_GT(original.size(), 15u);
  // The recording holds applied input, not the script's own actions: the tap comes out as a plain
  // "down", with its release as a later event.
  EXPECT_EQ(recorder.lines().front(), "{\"t\":0,\"frame\":1,\"down\":[10.25,20]}");

  // The recorder is still alive here, so its lines must have reached the file by the end of the
  // run, without waiting for it to be destroyed.
  std::ifstream in(file);
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(), recorder.text());
  std::filesystem::remove(file);

  Engine replay;
  replay.AddSystem<InputScriptPlayer>(replay, MustParse(recorder.text()));
  Input& replayed = replay.AddSystem<Input>();
  std::vector<FrameInput> again;
  // Same length and same filter as Run, which is tied to the fixture's engine and can't step this
  // one.
  for (int i = 0; i < 40; ++i) {
    replay.Step(kStep);
    if (!replayed.appliedPointerEvents().empty() || !replayed.appliedKeyEvents().empty())
      again.push_back({replay.time().frameCount(), replayed.appliedPointerEvents(),
                       replayed.appliedKeyEvents()});
  }
  // Equal frame numbers matter as much as equal events: the replay must apply each one in the
  // frame where it was recorded.
  EXPECT_EQ(again, original);
}

}  // namespace
}  // namespace ink
