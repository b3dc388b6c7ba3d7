#pragma once
// Scripted input for headless runs: a JSON-lines file of timed pointer and key events (the format
// is described in platform/input/README.md), the player that feeds it into Input frame by frame,
// and the recorder that writes what Input applied back into the same format.
//
// Timing: an event at time t is seen in the first frame that begins at or after t, where a frame
// begins at the unscaled time the previous frame ended (frame 1 begins at 0). At a fixed 1/30 s
// step an event at t = 0.5 is seen in frame 16. An event given by frame number is seen in that
// frame (Time::frameCount()).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/input/input.h"

namespace ink {

// Unscaled seconds since start at which the current frame began.
double FrameStartTime(const Time& time);

// Where a scripted pointer event lands.
struct ScriptPoint {
  enum class Kind { Screen, World, Object, Widget };
  Kind kind = Kind::Screen;
  Vector3 value{};   // Screen: pixels (x, y); World: world coordinates
  std::string name;  // Object: scene path; Widget: widget name
};

enum class ScriptAction { Down, Move, Up, Tap, Drag, Key, KeyDown, KeyUp };

struct ScriptEvent {
  int line = 0;                // line in the file, for messages
  std::optional<double> time;  // unscaled seconds since start; wins over `frame` when both are set
  std::optional<int64_t> frame;  // frame number
  ScriptAction action = ScriptAction::Tap;
  int finger = 0;
  ScriptPoint at;       // Down, Move, Up, Tap; where a Drag starts
  ScriptPoint to;       // where a Drag ends
  double duration = 0;  // Drag, seconds
  std::string key;      // Key, KeyDown, KeyUp
};

class InputScript {
 public:
  // Reads a script file. On a problem returns nullopt with one line in *error naming the file,
  // the line and what is wrong.
  static std::optional<InputScript> Load(const std::filesystem::path& path, std::string* error);
  // The same from text; `source` names it in messages.
  static std::optional<InputScript> Parse(std::string_view text, std::string source,
                                          std::string* error);

  const std::string& source() const { return source_; }
  const std::vector<ScriptEvent>& events() const { return events_; }

 private:
  std::string source_;
  std::vector<ScriptEvent> events_;
};

// Plays a script into the engine's Input system. Add it to the engine before Input, so its
// BeginFrame queues the frame's events before Input applies them (added after, it logs an error).
// Events play in file order: a line is never played before the lines above it. A target that cannot
// be resolved is skipped with a warning.
class InputScriptPlayer : public EngineSystem {
 public:
  using NameResolver = std::function<std::optional<Vector2>(const std::string& name)>;
  using WorldToScreen = std::function<Vector2(Vector3)>;

  InputScriptPlayer(const Engine& engine, InputScript script);

  // World coordinates to screen pixels (the main camera). Objects are placed through it too
  // unless an object resolver is set.
  void SetWorldToScreen(WorldToScreen worldToScreen) { worldToScreen_ = std::move(worldToScreen); }
  // A scene path to its centre on screen. Default: the object's position (Engine::Find) through
  // the world-to-screen mapping.
  void SetObjectResolver(NameResolver resolver) { objectResolver_ = std::move(resolver); }
  // A widget name to a point on screen.
  void SetWidgetResolver(NameResolver resolver) { widgetResolver_ = std::move(resolver); }

  // Every event played and every drag finished.
  bool finished() const { return next_ == script_.events().size() && drags_.empty(); }

  void BeginFrame() override;

 private:
  struct Drag {
    size_t event;  // index into the script
    Vector2 from, to;
    double start;
  };

  bool Due(const ScriptEvent& e, double now) const;
  void Play(const ScriptEvent& e, double now);
  void ContinueDrags(double now);
  std::optional<Vector2> Resolve(const ScriptPoint& p, const ScriptEvent& e);
  std::optional<Vector2> ResolveObject(const std::string& path);
  void Skip(const ScriptEvent& e, const std::string& why);

  const Engine& engine_;
  Input* input_ = nullptr;  // looked up each frame
  bool missingInputLogged_ = false;
  InputScript script_;
  size_t next_ = 0;
  std::vector<Drag> drags_;
  WorldToScreen worldToScreen_;
  NameResolver objectResolver_, widgetResolver_;
};

// Records the events Input applied, with the frame's start time and number, as script lines that
// replay to the same input. It collects in its Render call, after Input has applied the frame, so
// it may sit anywhere among the systems.
class InputRecorder : public EngineSystem {
 public:
  InputRecorder(const Engine& engine, const Input& input);

  // Also writes each line to `path` as it is recorded (flushed every frame, so a crash keeps
  // what came before it). On failure returns false with one line in *error.
  bool Open(const std::filesystem::path& path, std::string* error);

  const std::vector<std::string>& lines() const { return lines_; }
  std::string text() const;  // the lines, each ended by a newline

  void Render() override;

 private:
  void Record(std::string line);

  const Engine& engine_;
  const Input& input_;
  std::vector<std::string> lines_;
  std::ofstream file_;
};

}  // namespace ink
