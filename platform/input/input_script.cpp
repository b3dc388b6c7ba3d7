/*
 * Turns JSON-lines text into a checked list of timed input events, feeds them into Input frame by
 * frame, and writes the input that was applied back out as such lines. ReadEvent collects the
 * fields of one line and leaves the action's own value to ReadAction; the first problem found ends
 * the parse with no script at all. On BeginFrame the player first moves the drags in progress,
 * then plays the events that have come due, turning their targets into screen pixels only at that
 * moment. The recorder reads from Input during Render. Player and recorder both take the frame's
 * start from FrameStartTime, so a recorded time falls due at the same point on replay.
 */
#include "platform/input/input_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/data/json_util.h"

namespace ink {
namespace {

using nlohmann::json;

// Scripted and recorded times are compared with this slack, so a time written with microsecond
// digits still lands in the frame it was recorded in.
constexpr double kTimeSlack = 1e-6;
constexpr double kDefaultDragSeconds = 0.25;

const char* const kPointHelp =
    "[x, y] or {\"screen\": [x, y]}, {\"world\": [x, y, z]}, {\"object\": \"path\"}, "
    "{\"widget\": \"name\"}";

struct ActionName {
  std::string_view name;
  ScriptAction action;
};
// These names are also the JSON field names, matched exactly and case-sensitively. The recorder
// spells out keydown and keyup itself, so renaming them here would make its lines unreadable.
constexpr ActionName kActions[] = {
    {"down", ScriptAction::Down},       {"move", ScriptAction::Move},   {"up", ScriptAction::Up},
    {"tap", ScriptAction::Tap},         {"drag", ScriptAction::Drag},   {"key", ScriptAction::Key},
    {"keydown", ScriptAction::KeyDown}, {"keyup", ScriptAction::KeyUp},
};

std::optional<ScriptAction> ActionNamed(std::string_view name) {
  for (const ActionName& a : kActions)
    if (a.name == name) return a.action;
  return std::nullopt;
}

// A JSON string; bytes that are not UTF-8 become U+FFFD rather than an exception.
std::string Quoted(std::string_view text) {
  return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Reads an array of `min`..`max` numbers into `out`; the coordinates not given are 0.
bool ReadNumbers(const json& j, size_t min, size_t max, Vector3& out) {
  if (!j.is_array() || j.size() < min || j.size() > max) return false;
  out = Vector3(0);
  for (size_t i = 0; i < j.size(); ++i) {
    // On failure `out` may be partly filled. That does no harm because the callers give up the
    // whole event.
    if (!j[i].is_number() || !std::isfinite(j[i].get<double>())) return false;
    out[static_cast<int>(i)] = j[i].get<float>();
  }
  return true;
}

// A bare array is short for a screen point. An object must have exactly one field, so a point
// cannot name two targets, and begin() below is known to exist.
bool ReadPoint(const json& j, ScriptPoint& out) {
  if (j.is_array()) {
    out.kind = ScriptPoint::Kind::Screen;
    return ReadNumbers(j, 2, 2, out.value);
  }
  if (!j.is_object() || j.size() != 1) return false;
  const std::string& key = j.begin().key();
  const json& value = j.begin().value();
  if (key == "screen") {
    out.kind = ScriptPoint::Kind::Screen;
    return ReadNumbers(value, 2, 2, out.value);
  }
  if (key == "world") {
    out.kind = ScriptPoint::Kind::World;
    return ReadNumbers(value, 2, 3, out.value);
  }
  if (key != "object" && key != "widget") return false;
  out.kind = key == "object" ? ScriptPoint::Kind::Object : ScriptPoint::Kind::Widget;
  if (!value.is_string() || value.get<std::string>().empty()) return false;
  out.name = value.get<std::string>();
  return true;
}

std::string LowerCase(std::string text) {
  // The cast to unsigned char matters: tolower is undefined for negative values, which bytes above
  // 127 become where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Reads the value of the action field into `e`; returns what is wrong, or an empty text.
std::string ReadAction(const std::string& name, const json& value, ScriptEvent& e) {
  switch (e.action) {
    case ScriptAction::Key:
    case ScriptAction::KeyDown:
    case ScriptAction::KeyUp:
      if (!value.is_string() || value.get<std::string>().empty())
        return Quoted(name) + " expects a key name such as \"escape\"";
      e.key = LowerCase(value.get<std::string>());
      return {};
    case ScriptAction::Drag: {
      if (!value.is_object() || !value.contains("from") || !value.contains("to"))
        return "\"drag\" expects {\"from\": point, \"to\": point, \"duration\": seconds}";
      // Set before the fields are read, so a given "duration" replaces it. A duration of 0 is
      // accepted and ends the drag on the following frame.
      e.duration = kDefaultDragSeconds;
      for (const auto& [key, v] : value.items()) {
        if (key == "from" || key == "to") {
          if (!ReadPoint(v, key == "from" ? e.at : e.to))
            return "\"drag\" " + Quoted(key) + " expects " + kPointHelp;
        } else if (key == "duration") {
          if (!v.is_number() || !(v.get<double>() >= 0) || !std::isfinite(v.get<double>()))
            return "\"drag\" \"duration\" expects seconds (a number, 0 or more)";
          e.duration = v.get<double>();
        } else {
          return "\"drag\" has an unknown field " + Quoted(key);
        }
      }
      return {};
    }
    // Down, move, up and tap all take a single point as their value.
    default:
      if (!ReadPoint(value, e.at)) return Quoted(name) + " expects " + kPointHelp;
      return {};
  }
}

// Reads one event line; returns what is wrong, or an empty text.
std::string ReadEvent(std::string_view text, ScriptEvent& e) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::parse_error& error) {
    std::string what = error.what();
    // The library's messages begin with an identifier in square brackets; only the readable part
    // after it is kept.
    if (size_t cut = what.find("] "); cut != std::string::npos) what = what.substr(cut + 2);
    return "not valid JSON (" + what + ")";
  } catch (const json::exception&) {
    // A value the parser cannot hold, such as 1e309: the shared reader finds its place.
    DataError problem;
    ParseJson(text, "", j, problem);
    return "not valid JSON (" + problem.message + " at " + problem.where + ")";
  }
  if (!j.is_object()) return "expects a JSON object such as {\"t\": 1.5, \"tap\": [270, 480]}";
  // Holds the action's field name and doubles as the mark that one was seen. Its value is read
  // only after the loop, when e.action is set and the line is known to have exactly one action.
  std::string actionName;
  for (const auto& [key, value] : j.items()) {
    if (key == "t") {
      if (!value.is_number() || !(value.get<double>() >= 0) || !std::isfinite(value.get<double>()))
        return "\"t\" expects seconds (a number, 0 or more)";
      e.time = value.get<double>();
    } else if (key == "frame") {
      // A number written as 3.0 is not an integer to the library and is refused. An unsigned value
      // too large for int64_t turns negative in the conversion, so the lower bound catches it.
      if (!value.is_number_integer() || value.get<int64_t>() < 1)
        return "\"frame\" expects a frame number (1 or more)";
      e.frame = value.get<int64_t>();
    } else if (key == "finger") {
      // The range is tested at 64 bits, before the value is narrowed to int.
      if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > 99)
        return "\"finger\" expects a finger number from 0 to 99";
      e.finger = value.get<int>();
    } else if (auto action = ActionNamed(key)) {
      if (!actionName.empty())
        return "has two actions, " + Quoted(actionName) + " and " + Quoted(key);
      actionName = key;
      e.action = *action;
    } else {
      return "unknown field " + Quoted(key);
    }
  }
  if (actionName.empty())
    return "needs an action: down, move, up, tap, drag, key, keydown or keyup";
  // Both may be given, as the recorder does; the frame number is then informative, since Due looks
  // at the time first.
  if (!e.time && !e.frame) return "needs a time \"t\" (seconds) or a \"frame\" number";
  return ReadAction(actionName, j[actionName], e);
}

// Stripping \r lets files with Windows line endings parse the same. A line of nothing but white
// space gives an empty view, which Parse skips.
std::string_view Trimmed(std::string_view line) {
  const char* space = " \t\r\n";
  size_t first = line.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(space) - first + 1);
}

// to_chars writes the shortest digits that read back as the same value and ignores the locale, so
// a decimal comma can never break the JSON. The buffer has room for the longest double in this
// form, 24 characters.
template <class T>
void AppendNumber(std::string& out, T value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace

// unscaledTime() already includes the current step, so taking the step off gives the moment the
// frame began: in frame 16 at 1/30 s, 16/30 - 1/30 = 0.5.
double FrameStartTime(const Time& time) {
  // The step is kept as a float, so the difference may dip a hair below zero in frame 1.
  return std::max(0.0, time.unscaledTime() - static_cast<double>(time.unscaledDeltaTime()));
}

// ---- the file ---------------------------------------------------------------------------------

std::optional<InputScript> InputScript::Load(const std::filesystem::path& path,
                                             std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read the input script " + path.string();
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path.string(), error);
}

// Blank lines and lines starting with # are skipped but still counted, so reported numbers match
// the file. Text without events gives a valid, empty script. `error` may be null.
std::optional<InputScript> InputScript::Parse(std::string_view text, std::string source,
                                              std::string* error) {
  InputScript script;
  script.source_ = std::move(source);
  auto fail = [&](int line, const std::string& what) {
    if (error)
      *error = "input script " + script.source_ + " line " + std::to_string(line) + ": " + what;
    return std::nullopt;
  };
  // Times and frame numbers each run forward; `line` is where each was last seen.
  struct Last {
    // Below every valid time (0 or more) and frame (1 or more), so the first event of either kind
    // passes the order check.
    double value = -1;
    int line = 0;
  } lastTime, lastFrame;
  int lineNumber = 0;
  // The last line needs no newline: a failed find is clamped to the end of the text. With "a\nb",
  // `end` is 1 and then 3, and `at` becomes 2 and then 4, which is past the size and stops the
  // loop.
  for (size_t at = 0; at <= text.size();) {
    size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = Trimmed(text.substr(at, end - at));
    at = end + 1;
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;

    ScriptEvent e;
    e.line = lineNumber;
    if (std::string what = ReadEvent(line, e); !what.empty()) return fail(lineNumber, what);
    // An event with both is checked by its time alone. Times are not compared with frame numbers,
    // so a script that mixes them is held to order within each kind only.
    Last& last = e.time ? lastTime : lastFrame;
    const double value = e.time ? *e.time : static_cast<double>(*e.frame);
    // Equal values pass, so several events can share one moment and play in file order.
    if (value < last.value)
      return fail(lineNumber, std::string(e.time ? "time" : "frame") + " goes back (line " +
                                  std::to_string(last.line) +
                                  " is later): events must be in order");
    last = {value, lineNumber};
    script.events_.push_back(std::move(e));
  }
  return script;
}

// ---- the player -------------------------------------------------------------------------------

InputScriptPlayer::InputScriptPlayer(const Engine& engine, InputScript script)
    : engine_(engine), script_(std::move(script)) {
  // Finding Input here means it was added first. The message reads script_ because the parameter
  // has already been moved from.
  if (engine_.GetSystem<Input>())
    Log::Error("input script " + script_.source() +
               ": the player was added after the Input system, so its events arrive a frame late;"
               " add it before Input");
}

// Uses "at or before", not equality, so an event held back by a later-timed line above it still
// plays. The slack covers recorded rounding: 0.666667 is due in a frame that began at
// 0.6666666..., which a plain comparison would miss.
bool InputScriptPlayer::Due(const ScriptEvent& e, double now) const {
  if (e.time) return *e.time <= now + kTimeSlack;
  return *e.frame <= engine_.time().frameCount();
}

void InputScriptPlayer::BeginFrame() {
  input_ = engine_.GetSystem<Input>();
  // Without Input nothing advances: next_ and the drags stay as they are and resume if the system
  // appears later. The error is logged once, not every frame.
  if (!input_) {
    if (!missingInputLogged_)
      Log::Error("input script " + script_.source() +
                 ": the engine has no Input system to play into");
    missingInputLogged_ = true;
    return;
  }
  const double now = FrameStartTime(engine_.time());
  // Drags go before new events, so a finger's closing Up is queued ahead of a Down that reuses it
  // this frame, and a drag started below gets its first Move next frame.
  ContinueDrags(now);
  // Stops at the first event that is not due, even if later ones are; this is what keeps file
  // order.
  const auto& events = script_.events();
  while (next_ < events.size() && Due(events[next_], now)) Play(events[next_++], now);
}

// `e` must be an element of script_.events(), because a drag finds its index from the address. Key
// actions return early as they have no point to resolve.
void InputScriptPlayer::Play(const ScriptEvent& e, double now) {
  switch (e.action) {
    case ScriptAction::Key:
      input_->Queue(KeyEvent{e.key, true});
      input_->Queue(KeyEvent{e.key, false});  // Input applies the release next frame
      return;
    case ScriptAction::KeyDown:
    case ScriptAction::KeyUp:
      input_->Queue(KeyEvent{e.key, e.action == ScriptAction::KeyDown});
      return;
    default:
      break;
  }
  std::optional<Vector2> at = Resolve(e.at, e);
  // Resolve has already logged the reason. The event still counts as played and is not tried
  // again.
  if (!at) return;
  switch (e.action) {
    case ScriptAction::Down:
      input_->Queue({PointerAction::Down, e.finger, *at});
      break;
    case ScriptAction::Move:
      input_->Queue({PointerAction::Move, e.finger, *at});
      break;
    case ScriptAction::Up:
      input_->Queue({PointerAction::Up, e.finger, *at});
      break;
    case ScriptAction::Tap:
      input_->Queue({PointerAction::Down, e.finger, *at});
      input_->Queue({PointerAction::Up, e.finger, *at});  // Input applies the release next frame
      break;
    case ScriptAction::Drag:
      // The end is resolved before Down is queued, so a drag with no destination does not leave
      // the finger pressed. Both ends are fixed here; a target that moves later is not followed.
      if (std::optional<Vector2> to = Resolve(e.to, e)) {
        input_->Queue({PointerAction::Down, e.finger, *at});
        drags_.push_back({static_cast<size_t>(&e - script_.events().data()), *at, *to, now});
      }
      break;
    default:
      break;
  }
}

// Each drag moves in a straight line by elapsed time. From x 100 to 200 over 0.25 s at 1/30 s
// steps, the first Move is at 113.3 (k = 0.133), and the eighth frame, at 0.267 s, finishes it.
// The predicate runs once for each drag, so it can queue input as well as decide what to erase.
void InputScriptPlayer::ContinueDrags(double now) {
  std::erase_if(drags_, [&](const Drag& d) {
    const ScriptEvent& e = script_.events()[d.event];
    const double elapsed = now - d.start;
    const bool done = elapsed + kTimeSlack >= e.duration;
    // Pinned to 1 at the end, so the last Move lands on the target without overshooting, and a
    // zero duration is never divided by.
    const float k = done ? 1.0f : static_cast<float>(elapsed / e.duration);
    const Vector2 p = d.from + (d.to - d.from) * k;
    input_->Queue({PointerAction::Move, e.finger, p});
    if (done) input_->Queue({PointerAction::Up, e.finger, d.to});
    return done;
  });
}

std::optional<Vector2> InputScriptPlayer::Resolve(const ScriptPoint& p, const ScriptEvent& e) {
  std::optional<Vector2> at;
  switch (p.kind) {
    case ScriptPoint::Kind::Screen:
      return Vector2(p.value);
    case ScriptPoint::Kind::World:
      if (!worldToScreen_) {
        Skip(e, "no world-to-screen mapping to place world coordinates");
        return std::nullopt;
      }
      // The mapping returns a plain Vector2, so once it is set a world point always resolves,
      // wherever it lands.
      return worldToScreen_(p.value);
    case ScriptPoint::Kind::Object:
      at = objectResolver_ ? objectResolver_(p.name) : ResolveObject(p.name);
      if (!at) Skip(e, "no object " + Quoted(p.name) + " on screen");
      return at;
    case ScriptPoint::Kind::Widget:
      // With no widget resolver set, every widget target is skipped with the warning below.
      at = widgetResolver_ ? widgetResolver_(p.name) : std::nullopt;
      if (!at) Skip(e, "no widget " + Quoted(p.name) + " on screen");
      return at;
  }
  return std::nullopt;
}

std::optional<Vector2> InputScriptPlayer::ResolveObject(const std::string& path) {
  const GameObject* o = engine_.Find(path);
  // A missing mapping is reported by the caller in the same words as a missing object.
  if (!o || !worldToScreen_) return std::nullopt;
  return worldToScreen_(o->transform().position());
}

void InputScriptPlayer::Skip(const ScriptEvent& e, const std::string& why) {
  Log::Warning("input script " + script_.source() + " line " + std::to_string(e.line) +
               ": skipped, " + why);
}

// ---- the recorder -----------------------------------------------------------------------------

InputRecorder::InputRecorder(const Engine& engine, const Input& input)
    : engine_(engine), input_(input) {}

bool InputRecorder::Open(const std::filesystem::path& path, std::string* error) {
  file_.open(path, std::ios::binary | std::ios::trunc);
  if (!file_) {
    if (error) *error = "cannot write the input recording " + path.string();
    return false;
  }
  // Lines recorded before the file was opened are written first, so the file matches lines() even
  // when opened midway through a run.
  for (const std::string& line : lines_) file_ << line << '\n';
  file_.flush();
  return true;
}

std::string InputRecorder::text() const {
  std::string out;
  for (const std::string& line : lines_) out += line + '\n';
  return out;
}

void InputRecorder::Render() {
  const auto& pointer = input_.appliedPointerEvents();
  const auto& keys = input_.appliedKeyEvents();
  // Frames in which no input was applied leave no line.
  if (pointer.empty() && keys.empty()) return;

  const Time& time = engine_.time();
  std::string head = "{\"t\":";
  // Rounded to whole microseconds, which can put the time up to half a microsecond after the true
  // start; kTimeSlack in Due is wide enough to absorb that.
  AppendNumber(head, std::round(FrameStartTime(time) * 1e6) / 1e6);
  head += ",\"frame\":" + std::to_string(time.frameCount());
  // Each event becomes its own line with the shared head, such as
  // {"t":0.5,"frame":16,"finger":1,"down":[270,480]}. Pointer lines of a frame come before its key
  // lines.
  for (const PointerEvent& e : pointer) {
    std::string line = head;
    // Finger 0 is what ReadEvent assumes when the field is absent.
    if (e.finger != 0) line += ",\"finger\":" + std::to_string(e.finger);
    line += ",\"" + std::string(PointerActionName(e.action)) + "\":[";
    AppendNumber(line, e.position.x);
    line += ',';
    AppendNumber(line, e.position.y);
    Record(line + "]}");
  }
  // Quoted escapes the key name, so a quote or backslash key still gives valid JSON.
  for (const KeyEvent& e : keys)
    Record(head + (e.down ? ",\"keydown\":" : ",\"keyup\":") + Quoted(e.key) + "}");
  if (file_.is_open()) file_.flush();
}

void InputRecorder::Record(std::string line) {
  // The file is written first, because the move below leaves `line` without its text.
  if (file_.is_open()) file_ << line << '\n';
  lines_.push_back(std::move(line));
}

}  // namespace ink
