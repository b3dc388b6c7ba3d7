/*
 * Turns a recorded input script into a single move in world coordinates and plays it over the
 * level with a hand, a trail and a ring. LateUpdate drives the work: it reacts to a changed level,
 * counts the outcome, refreshes the hint button and then advances the animation. Begin loads the
 * move and builds the visuals, Clear undoes both, and a filled _move is what marks a showing as
 * running. In each animated frame Animate derives position, opacity and size from one clock and
 * passes them to PoseHand, SetTrail and SetRing. The end of the onboarding is remembered in the
 * preference store under a key for each mode.
 */
#include "game/flow/hint_hand.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "game/flow/game_over.h"
#include "game/flow/levels_controller.h"
#include "game/flow/main_controller.h"
#include "game/flow/modes.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/reflect.h"
#include "platform/data/template.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/shape_renderer.h"
#include "platform/ui/ui_system.h"

namespace inkpaw {
namespace {

using State = QW_MainController_State;

// A press that stays within this distance (world units) is a tap, not a stroke.
constexpr float kTapReach = 0.12f;
// The hand's fingertip lies this far below the origin of the hand template.
constexpr ink::Vector2 kFingertip{0, -0.23f};
// In front of the level's pieces.
constexpr float kDepth = -0.12f;

constexpr float kAppear = 0.3f;  // fade and settle in
constexpr float kHold = 0.4f;    // rest at the stroke's end
constexpr float kFade = 0.35f;   // fade out
constexpr float kPress = 0.55f;  // one press of a tap
constexpr int kPresses = 2;      // presses a tap is shown with
constexpr float kGhostAlpha = 0.55f;
constexpr float kHandScale = 1.3f;  // the template is sized for a piece; a lesson wants it bigger

constexpr ink::Color kTrailLight{1, 1, 1, 1};
constexpr ink::Color kTrailDark{0.17f, 0.14f, 0.24f, 1};

// Eases 0..1 with a flat start and end; 0.25 gives 0.15625 and 0.5 gives 0.5. The clamp matters to
// Animate, which passes times from before and after a phase and relies on getting exactly 0 or 1
// there.
float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// The colour with its alpha multiplied by `alpha`.
ink::Color Faded(ink::Color c, float alpha) {
  c.a *= alpha;
  return c;
}

}  // namespace

// ---- QW_FirstMove ---------------------------------------------------------------------------

std::optional<QW_FirstMove> QW_FirstMove::FromScript(const ink::InputScript& script,
                                                     const Placer& place, std::string* error) {
  using Action = ink::ScriptAction;
  QW_FirstMove move;
  bool pressed = false;
  auto fail = [&](const ink::ScriptEvent& e, const char* what) -> std::optional<QW_FirstMove> {
    if (error) *error = script.source() + " line " + std::to_string(e.line) + ": " + what;
    return std::nullopt;
  };
  for (const ink::ScriptEvent& e : script.events()) {
    // Only the first finger is followed; events of other fingers neither start nor end the move.
    if (e.finger != 0) continue;
    if (e.action == Action::Key || e.action == Action::KeyDown || e.action == Action::KeyUp)
      continue;
    if (!pressed && e.action != Action::Down && e.action != Action::Tap && e.action != Action::Drag)
      continue;  // a move or release before any press
    // Every pointer event up to the release is placed, so one unplaceable point in the middle of a
    // stroke rejects the whole move.
    const std::optional<ink::Vector2> at = place(e.at);
    if (!at) return fail(e, "its first move cannot be placed on the level");
    if (e.action == Action::Tap) {
      move.points = {*at};
      return move;
    }
    // A drag is complete in one event and counts as a stroke whatever its length; the tap distance
    // is not applied to it.
    if (e.action == Action::Drag) {
      const std::optional<ink::Vector2> to = place(e.to);
      if (!to) return fail(e, "its first move cannot be placed on the level");
      move.kind = Kind::Stroke;
      move.points = {*at, *to};
      return move;
    }
    // Skips a point that practically repeats the last one kept, as a release at the final move
    // position does.
    if (move.points.empty() || glm::length(*at - move.points.back()) > 1e-4f)
      move.points.push_back(*at);
    pressed = true;
    if (e.action != Action::Up) continue;
    // Reach is the farthest distance from the press, not the distance to the release: a loop that
    // goes 0.5 out and returns to its start stays a stroke, while a wobble of 0.05 becomes a tap.
    float reach = 0;
    for (const ink::Vector2& p : move.points)
      reach = std::max(reach, glm::length(p - move.points.front()));
    if (reach < kTapReach) {
      // Keeps the press position alone; kind is still the default Tap.
      move.points.resize(1);
    } else {
      move.kind = Kind::Stroke;
    }
    return move;
  }
  // Also reached when the script ends while the finger is still down: the points gathered so far
  // are dropped.
  if (error) *error = script.source() + ": no press and release to show";
  return std::nullopt;
}

float QW_FirstMove::Length() const {
  float length = 0;
  for (size_t i = 1; i < points.size(); ++i) length += glm::length(points[i] - points[i - 1]);
  return length;
}

// Walks the segments, using up the wanted distance. For (0,0), (1,0), (1,3) and u = 0.5 the length
// is 4 and the distance 2; the first segment takes 1, and the remaining 1 of 3 gives (1,1).
ink::Vector2 QW_FirstMove::PointAt(float u) const {
  if (points.empty()) return {0, 0};
  float left = std::clamp(u, 0.0f, 1.0f) * Length();
  for (size_t i = 1; i < points.size(); ++i) {
    const float step = glm::length(points[i] - points[i - 1]);
    // The step > 0 test avoids dividing by zero on a repeated point.
    if (left <= step && step > 0)
      return points[i - 1] + (points[i] - points[i - 1]) * (left / step);
    left -= step;
  }
  // Reached by a one-point move, and when rounding leaves a little distance after the last
  // segment.
  return points.back();
}

// ---- QW_HintHand ----------------------------------------------------------------------------

QW_MainController* QW_HintHand::Controller() const {
  return QW_MainController::Of(mc);
}

bool QW_HintHand::isLearnt() const {
  const QW_MainController* main = Controller();
  const std::string postfix = main && main->modes ? main->modes->curModePostfix() : "";
  return ink::PrefsOf(engine()).GetInt(std::string(kLearntKey) + postfix, 0) == 1;
}

void QW_HintHand::Start() {
  if (ink::GameObject* button = hintButton.get()) button->SetActive(false);
}

// Outcome and button are handled before the test for a running move, because losses must be
// counted in levels where no hand is showing. The outcome comes first so that the button sees the
// current count.
void QW_HintHand::LateUpdate() {
  QW_MainController* main = Controller();
  if (!main) return;
  QW_Level* level = main->level();
  if (level != _level.get()) OnLevelBuilt(level);
  CountOutcome(*main);
  UpdateHintButton(*main);
  if (!_move) return;
  // The flag is written before Clear, which resets _teaching. A loss stores nothing, so the
  // onboarding is shown again when that level is next built.
  if (main->state == State::GameOver) {
    const QW_GameOver* over = main->gameOver.get();
    if (_teaching && over && over->isWin) {
      const std::string postfix = main->modes ? main->modes->curModePostfix() : "";
      ink::PrefsOf(engine()).SetInt(std::string(kLearntKey) + postfix, 1);
    }
    Clear();
    return;
  }
  // In the remaining states the clock stands still and the drawing stays as it was.
  if (main->state != State::Game) return;
  if (!_acted && PlayerPressed()) {
    _acted = true;
    engine().trace().Write("hint_hand", {{"event", std::string("player acted")}});
  }
  Animate(time().unscaledDeltaTime());
}

// A level's end is counted once: a loss adds to the losses of that level, a win clears them.
void QW_HintHand::CountOutcome(const QW_MainController& main) {
  if (main.state != State::GameOver) {
    _counted = false;
    return;
  }
  const QW_GameOver* over = main.gameOver.get();
  const QW_LevelsController* lc = main.levelsController.get();
  // _counted stays false while either object is absent, so the count is tried again on the next
  // frame.
  if (_counted || !over || !lc) return;
  _counted = true;
  if (over->isWin) {
    _lossesHere = 0;
    return;
  }
  // Losses belong to one level path: after two losses on one level, a loss on another starts again
  // at 1, and so does a later loss back on the first.
  if (lc->lastLoadedLevelPath != _lossesPath) {
    _lossesPath = lc->lastLoadedLevelPath;
    _lossesHere = 0;
  }
  ++_lossesHere;
}

// The hint button shows in a level lost often enough, until its ghost is out.
void QW_HintHand::UpdateHintButton(const QW_MainController& main) {
  ink::GameObject* button = hintButton.get();
  if (!button) return;
  const QW_LevelsController* lc = main.levelsController.get();
  // The path test keeps losses of one level from offering a hint in another. Clear resets _ghost
  // at the level's end, so the button can return on the next attempt while the count still stands.
  const bool offered = main.state == State::Game && lc && lc->lastLoadedLevelPath == _lossesPath &&
                       _lossesHere >= lossesForHint && !_ghost;
  // Acting on a change alone keeps the trace to one line for each time the button appears.
  if (offered == button->activeSelf()) return;
  button->SetActive(offered);
  if (offered) engine().trace().Write("hint_hand", {{"event", std::string("hint offered")}});
}

// _level must be set before Begin, which reads it. _teaching becomes true only when a move was
// really loaded.
void QW_HintHand::OnLevelBuilt(QW_Level* level) {
  Clear();
  _level = level;
  if (!level) return;
  const QW_MainController* main = Controller();
  const QW_LevelsController* lc = main ? main->levelsController.get() : nullptr;
  if (!lc || lc->loadedLevel != onboardingLevel || isLearnt()) return;
  _teaching = Begin(false);
}

bool QW_HintHand::ShowGhost() {
  QW_Level* level = _level.get();
  if (!level) {
    ink::Log::Error("QW_HintHand: no level to show a hint on");
    return false;
  }
  // Clear drops _teaching, so it is carried across: a win after a hint taken during the onboarding
  // still marks the mode as learnt.
  const bool teaching = _teaching;
  Clear();
  _teaching = teaching;
  return Begin(true);
}

// Loads the move before changing any member, so a failed load leaves the state as the caller's
// Clear left it.
bool QW_HintHand::Begin(bool ghost) {
  QW_Level* level = _level.get();
  if (!level) return false;
  std::string error;
  std::optional<QW_FirstMove> move = LoadFirstMove(&error);
  if (!move) {
    ink::Log::Error("QW_HintHand: " + error);
    return false;
  }
  _move = std::move(move);
  _ghost = ghost;
  _acted = false;
  // A negative clock is the waiting time: at -0.6 the hand stays hidden for 0.6 seconds. A ghost
  // starts at once.
  _clock = ghost ? 0 : -firstDelay;
  BuildVisuals(*level);
  // Poses the new objects immediately, so that the hand does not stand in its template pose and
  // the ghost's trail is drawn from the start.
  Animate(0);
  engine().trace().Write("hint_hand", {{"event", std::string(ghost ? "ghost" : "onboarding")},
                                       {"points", static_cast<int64_t>(_move->points.size())}});
  return true;
}

// The script lies beside the level under the resource root, its name being the level path plus
// kSolutionSuffix. The error pointer is written without a test here, so it must not be null.
std::optional<QW_FirstMove> QW_HintHand::LoadFirstMove(std::string* error) const {
  const QW_MainController* main = Controller();
  const QW_LevelsController* lc = main ? main->levelsController.get() : nullptr;
  if (!lc || lc->lastLoadedLevelPath.empty()) {
    *error = "no level path";
    return std::nullopt;
  }
  const std::filesystem::path file =
      ink::ResourcesOf(engine()).root() / (lc->lastLoadedLevelPath + kSolutionSuffix);
  std::optional<ink::InputScript> script = ink::InputScript::Load(file, error);
  if (!script) return std::nullopt;
  // Points are resolved against the scene as it is now and stored as plain coordinates; an object
  // that moves afterwards does not take the shown move with it.
  return QW_FirstMove::FromScript(
      *script, [this](const ink::ScriptPoint& p) { return Place(p); }, error);
}

std::optional<ink::Vector2> QW_HintHand::Place(const ink::ScriptPoint& point) const {
  using Kind = ink::ScriptPoint::Kind;
  switch (point.kind) {
    case Kind::World:
      return ink::Vector2(point.value.x, point.value.y);
    case Kind::Object: {
      const ink::GameObject* object = engine().Find(point.name);
      if (!object) return std::nullopt;
      const ink::Vector3 at = object->transform().position();
      return ink::Vector2(at.x, at.y);
    }
    case Kind::Screen: {
      const QW_MainController* main = Controller();
      const QW_Camera* cam = main ? main->camera.get() : nullptr;
      const ink::Camera* camera = cam ? cam->mainCam.get() : nullptr;
      if (!camera) return std::nullopt;
      const ink::Ray ray = camera->ScreenPointToRay({point.value.x, point.value.y});
      // A ray nearly parallel to the level plane has no usable crossing with it, and the division
      // below would blow up.
      if (std::abs(ray.direction.z) < 1e-6f) return std::nullopt;
      // Crosses the ray with the plane z = 0: from z = -10 with direction z = 1 the distance is
      // 10.
      const ink::Vector3 at = ray.GetPoint(-ray.origin.z / ray.direction.z);
      return ink::Vector2(at.x, at.y);
    }
    case Kind::Widget:
      break;
  }
  return std::nullopt;
}

// Everything hangs under one root inside the level, so destroying that root removes hand, trail
// and ring together. Without the hand template the trail and ring still work, as PoseHand returns
// early.
void QW_HintHand::BuildVisuals(QW_Level& level) {
  ink::GameObject& root = engine().CreateObject("Hint Hand", &level.gameObject());
  root.transform().SetPosition({0, 0, kDepth});
  _root = &root;

  auto layer = [&](const char* name, int order) {
    ink::GameObject& object = engine().CreateObject(name, &root);
    auto& shapes = object.AddComponent<ink::ShapeRenderer>();
    shapes.sortingOrder = order;
    shapes.castShadows = false;
    return &shapes;
  };
  _trail = layer("Trail", 8);
  _ring = layer("Ring", 8);

  ink::GameObject* hand = ink::Instantiate(engine(), handTemplate, &root);
  if (!hand) {
    ink::Log::Error("QW_HintHand: hand template " + ink::Quote(handTemplate) + " not found");
    return;
  }
  hand->SetActive(true);
  _hand = hand;
  _handShapes = hand->GetComponent<ink::ShapeRenderer>();
  // Two entries per shape: the fill of shape i is at 2i and its outline at 2i + 1, the layout
  // PoseHand reads.
  _handColors.clear();
  if (ink::ShapeRenderer* shapes = _handShapes.get())
    for (const ink::Shape& s : shapes->shapes) {
      _handColors.push_back(s.fill);
      _handColors.push_back(s.outline);
    }
}

// May be called with nothing showing. _level and the loss counters are kept, since they outlive a
// single showing.
void QW_HintHand::Clear() {
  if (ink::GameObject* root = _root.get()) engine().Destroy(*root);
  _root.Reset();
  _hand.Reset();
  _handShapes.Reset();
  _trail.Reset();
  _ring.Reset();
  _move.reset();
  _ghost = false;
  _teaching = false;
  _acted = false;
}

// A fresh press on the play field (not on a button or a window).
bool QW_HintHand::PlayerPressed() const {
  const ink::Input* input = engine().GetSystem<ink::Input>();
  if (!input || !input->GetMouseButtonDown(0)) return false;
  const ink::UISystem* ui = engine().GetSystem<ink::UISystem>();
  return !(ui && (ui->PressConsumed() || ui->IsPointerOverUI()));
}

// With the default times a stroke's cycle is 0.3 + 1.6 + 0.4 + 0.35 + 4 = 6.65 seconds and a tap's
// is 0.3 + 1.1 + 0.35 + 4 = 5.75. A negative idleSeconds counts as 0, so the showing itself is not
// cut short.
float QW_HintHand::CycleSeconds() const {
  const float show = _move && _move->kind == QW_FirstMove::Kind::Stroke
                         ? traceSeconds + kHold
                         : kPress * static_cast<float>(kPresses);
  return kAppear + show + kFade + std::max(idleSeconds, 0.0f);
}

void QW_HintHand::Animate(float dt) {
  if (!_move) return;
  const bool stroke = _move->kind == QW_FirstMove::Kind::Stroke;
  // Safe to read because FromScript returns no move without at least one point.
  const ink::Vector2 start = _move->points.front();
  if (_acted) {
    // The player has taken over: the hand goes; a ghost stays drawn for reference.
    PoseHand(start, 0, 1);
    SetTrail(_ghost ? 1.0f : 0.0f, _ghost ? kGhostAlpha : 0.0f);
    SetRing(start, 1, _ghost && !stroke ? kGhostAlpha : 0.0f);
    return;
  }
  _clock += dt;
  const float base = _ghost ? kGhostAlpha : 0.0f;  // what stays between two showings
  if (_clock < 0) {
    PoseHand(start, 0, 1);
    SetTrail(1, base);
    SetRing(start, 1, stroke ? 0.0f : base);
    return;
  }
  // Wraps the clock so the showing repeats; in the idle tail the fade has reached 0 and only a
  // ghost's base opacity remains.
  float t = std::fmod(_clock, CycleSeconds());
  const float appear = Smooth(t / kAppear);
  if (stroke) {
    // With traceSeconds 1.6 the hand is at the start until 0.3, at half the path at 1.1 and at its
    // end at 1.9; it rests until 2.3 and is gone at 2.65.
    const float u = Smooth((t - kAppear) / traceSeconds);
    const float out = 1 - Smooth((t - kAppear - traceSeconds - kHold) / kFade);
    const float alpha = std::min(appear, out);
    PoseHand(_move->PointAt(u), alpha, kHandScale * (1.15f - 0.15f * appear));
    // A ghost keeps its whole path drawn and brightens while the hand passes; the onboarding's
    // trail grows along with the hand.
    if (_ghost) {
      SetTrail(1, std::max(base, alpha * 0.9f));
    } else {
      SetTrail(u, alpha * 0.9f);
    }
    SetRing(start, 0, 0);
    return;
  }
  // A tap: the hand comes down on the piece and presses it, a ring going out at each press.
  const float pressing = std::max(t - kAppear, 0.0f);
  // At t = 1.125 pressing is 0.825, so this is press 1 at phase 0.5: dip is 1, the lift is 0 and
  // the scale is 1.3 * 0.88 = 1.144. After the last press phase stays at 1, which leaves the hand
  // raised while it fades.
  const int press = static_cast<int>(pressing / kPress);
  const float phase = press < kPresses ? std::fmod(pressing, kPress) / kPress : 1.0f;
  const float out = 1 - Smooth((pressing - kPress * kPresses) / kFade);
  const float alpha = std::min(appear, out);
  const float dip = std::sin(phase * 3.14159265f);
  const ink::Vector2 lift{0, 0.25f * (1 - appear) + 0.06f * (1 - dip)};
  PoseHand(start + lift, alpha, kHandScale * (1.0f - 0.12f * dip));
  SetTrail(0, 0);
  // The ring widens with phase as it fades, but a ghost's ring never drops below its base opacity.
  SetRing(start, phase, std::max(base, press < kPresses ? alpha * (1 - phase) : 0.0f));
}

void QW_HintHand::PoseHand(const ink::Vector2& fingertip, float alpha, float scale) {
  ink::GameObject* hand = _hand.get();
  ink::ShapeRenderer* shapes = _handShapes.get();
  if (!hand || !shapes) return;
  hand->SetActive(alpha > 0.01f);
  // The offset grows with the scale to keep the fingertip on the target: at 1.3 the origin lies
  // 0.299 above it.
  const ink::Vector2 origin = fingertip - kFingertip * scale;
  const ink::Vector3 world{origin.x, origin.y, kDepth - 0.01f};
  const ink::Transform* parent = hand->transform().parent();
  hand->transform().SetLocalPosition(parent ? parent->InverseTransformPoint(world) : world);
  hand->transform().SetLocalScale({scale, scale, 1});
  // Fades from the stored template colours; multiplying the current ones would compound from frame
  // to frame and the hand could not come back.
  for (size_t i = 0; i < shapes->shapes.size() && 2 * i + 1 < _handColors.size(); ++i) {
    shapes->shapes[i].fill = Faded(_handColors[2 * i], alpha);
    shapes->shapes[i].outline = Faded(_handColors[2 * i + 1], alpha);
  }
}

void QW_HintHand::SetTrail(float upTo, float alpha) {
  ink::ShapeRenderer* trail = _trail.get();
  if (!trail || !_move) return;
  // Clearing comes before the early return, so a call with alpha 0 erases the trail.
  trail->shapes.clear();
  if (alpha <= 0.01f || _move->kind != QW_FirstMove::Kind::Stroke || upTo <= 0) return;
  const ink::Transform& frame = trail->transform();
  std::vector<ink::Vector2> points;
  const float total = _move->Length();
  float walked = 0;
  const float end = std::clamp(upTo, 0.0f, 1.0f) * total;
  auto add = [&](const ink::Vector2& p) {
    const ink::Vector3 local = frame.InverseTransformPoint({p.x, p.y, kDepth});
    points.emplace_back(local.x, local.y);
  };
  add(_move->points.front());
  for (size_t i = 1; i < _move->points.size(); ++i) {
    const float step = glm::length(_move->points[i] - _move->points[i - 1]);
    // Stops before a vertex at or past the end, since PointAt adds the exact end below. With
    // segments of 1 and 3 and upTo 0.5 the end is 2: the first vertex is added, the second is not.
    if (walked + step >= end) break;
    walked += step;
    add(_move->points[i]);
  }
  add(_move->PointAt(upTo));
  if (points.size() < 2) return;
  // The dark line is the wider one, 0.15 against 0.09, and forms an edge that keeps the light line
  // visible on bright levels.
  trail->shapes.push_back(ink::Shape::Line(points, 0.15f, Faded(kTrailDark, alpha * 0.55f)));
  trail->shapes.push_back(ink::Shape::Line(points, 0.09f, Faded(kTrailLight, alpha)));
}

void QW_HintHand::SetRing(const ink::Vector2& at, float grow, float alpha) {
  ink::ShapeRenderer* ring = _ring.get();
  if (!ring) return;
  ring->shapes.clear();
  if (alpha <= 0.01f) return;
  const ink::Vector3 local = ring->transform().InverseTransformPoint({at.x, at.y, kDepth});
  // The radius runs from 0.14 at grow 0 to 0.36 at grow 1.
  const float radius = 0.14f + 0.22f * grow;
  ring->shapes.push_back(ink::Shape::Arc(radius, 0, 360, 0.07f, Faded(kTrailLight, alpha))
                             .Outline(Faded(kTrailDark, alpha * 0.6f), 0.02f)
                             .At({local.x, local.y}));
}

// Exposes the settings and the button callback to data by these strings, so renaming one breaks
// data that uses it. The running state is not registered.
INK_REFLECT(QW_HintHand) {
  type.Field("mc", &QW_HintHand::mc)
      .Field("handTemplate", &QW_HintHand::handTemplate)
      .Field("onboardingLevel", &QW_HintHand::onboardingLevel)
      .Field("firstDelay", &QW_HintHand::firstDelay)
      .Field("idleSeconds", &QW_HintHand::idleSeconds)
      .Field("traceSeconds", &QW_HintHand::traceSeconds)
      .Field("hintButton", &QW_HintHand::hintButton)
      .Field("lossesForHint", &QW_HintHand::lossesForHint);
  type.Method("BtnShowHint", &QW_HintHand::BtnShowHint);
}

}  // namespace inkpaw
