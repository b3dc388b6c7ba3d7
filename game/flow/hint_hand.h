#pragma once
// The hand that shows a level's first move, taken from the level's own recorded solution: it
// traces the first stroke of a Draw level, or presses the first piece a Puzzle level's solution
// taps.
//
// QW_FirstMove reads that move out of a solution script. QW_HintHand, one in the game scene,
// plays it: on the first level of each mode until that level is won once (the onboarding, stored
// per mode), again after idleSeconds without input until the player acts; and, on request
// (ShowGhost, the hint bonus), as a ghost of the whole move drawn over any level, which stays
// until the level ends. It offers the hint bonus's button in a level lost lossesForHint times in
// a row (the trace gets {"kind":"hint_hand","event":"hint offered"}).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/level/level.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/input/input_script.h"

namespace ink {
class ShapeRenderer;
}

namespace inkpaw {

class QW_MainController;

// The first move of a solution, in world coordinates (x, y).
struct QW_FirstMove {
  enum class Kind { Stroke, Tap };
  Kind kind = Kind::Tap;
  std::vector<ink::Vector2> points;  // a stroke's path from its press; a tap's one point

  // A script point in world coordinates, or nullopt when it cannot be placed now.
  using Placer = std::function<std::optional<ink::Vector2>(const ink::ScriptPoint&)>;
  // The first press and its moves up to the release (a stroke; a press that hardly moves is a
  // tap), or the first tap or drag. Key lines are passed over. Nullopt, with the reason in
  // *error, when the script has no pointer action or its first one cannot be placed.
  static std::optional<QW_FirstMove> FromScript(const ink::InputScript& script, const Placer& place,
                                                std::string* error);
  // Path length in world units (0 for a tap).
  float Length() const;
  // The point at fraction u (0..1) of the path's length.
  ink::Vector2 PointAt(float u) const;
};

class QW_HintHand : public ink::Component {
  INK_COMPONENT(QW_HintHand, ink::Component)

 public:
  // The stored flag of a mode whose first level was won: key + the mode's postfix, int 1.
  static constexpr const char* kLearntKey = "QW_HintHand_isLearnt";
  static constexpr const char* kSolutionSuffix = ".solution.jsonl";

  ink::Ref<QW_MainController> mc;
  std::string handTemplate = "Pieces/Hints/Hand";
  int onboardingLevel = 1;    // the level of each mode that teaches its first move
  float firstDelay = 0.6f;    // seconds after the level is built before the hand shows
  float idleSeconds = 4;      // seconds without input before the hand shows again
  float traceSeconds = 1.6f;  // seconds the hand takes along a stroke
  // The hint bonus's button: offered once a level was lost this many times in a row.
  ink::Ref<ink::GameObject> hintButton;
  int lossesForHint = 2;

  // Losses of the level played now, counted since another level was played or this one won.
  int lossesHere() const { return _lossesHere; }

  // The onboarding of the current mode was completed (its first level won).
  bool isLearnt() const;
  // The hand or the ghost is out on the current level.
  bool isShowing() const { return _move.has_value(); }
  // The ghost of the current level's first move, drawn over the level until it ends, with the
  // hand going over it. False, with an error line, when the level has no usable solution.
  bool ShowGhost();
  // ShowGhost for callbacks bound in data.
  void BtnShowHint() { ShowGhost(); }

  void Start() override;
  void LateUpdate() override;

 private:
  QW_MainController* Controller() const;
  void OnLevelBuilt(QW_Level* level);
  bool Begin(bool ghost);
  std::optional<QW_FirstMove> LoadFirstMove(std::string* error) const;
  std::optional<ink::Vector2> Place(const ink::ScriptPoint& point) const;
  void BuildVisuals(QW_Level& level);
  void Clear();
  bool PlayerPressed() const;
  void Animate(float dt);
  void PoseHand(const ink::Vector2& fingertip, float alpha, float scale);
  void SetTrail(float upTo, float alpha);
  void SetRing(const ink::Vector2& at, float grow, float alpha);
  float CycleSeconds() const;
  void CountOutcome(const QW_MainController& main);
  void UpdateHintButton(const QW_MainController& main);

  ink::Ref<QW_Level> _level;  // the level the hand belongs to
  std::optional<QW_FirstMove> _move;
  bool _ghost = false;              // drawn as a ghost (the hint)
  bool _teaching = false;           // the onboarding of the mode's first level
  bool _acted = false;              // the player pressed on the field since the hand came
  float _clock = 0;                 // seconds into the hand's cycle; below 0 while it waits
  ink::Ref<ink::GameObject> _root;  // under the level root: destroyed with the level
  ink::Ref<ink::GameObject> _hand;
  ink::Ref<ink::ShapeRenderer> _handShapes;
  ink::Ref<ink::ShapeRenderer> _trail;
  ink::Ref<ink::ShapeRenderer> _ring;
  std::vector<ink::Color> _handColors;  // the template's colours, faded from
  int _lossesHere = 0;
  std::string _lossesPath;  // the level the losses are of
  bool _counted = false;    // this level's end is counted
};

}  // namespace inkpaw
