#pragma once
// Pipe boards: a level of its own kind whose board is a grid of pipe pieces.
//
// A QW_Pipe has open sides (holes) and turns a quarter turn clockwise when tapped. Board sides are
// numbered 0 up, 1 right, 2 down, 3 left; the piece's own side (i + direction) mod 4 faces board
// side i, so its model stands at direction x 90 degrees. Each QW_PipeStuff_Start feeds the pipe it
// sits on; the flow spreads, depth first, through every pair of neighbouring pipes whose facing
// sides are both open. An open side that leads nowhere spouts its particle. Each QW_PipeStuff_End
// watches one pipe: when that pipe fills, the end reacts through its level: a Dog end kills the
// dog, opens every GirlCat end's enclosure and lets the real hero in; a GirlCat end kills the girl
// cat, which loses the level.
//
// The flow and its outcome are computed within the tap. What the player sees follows: a pipe
// newly reached by the flow shows its full material a short step after the pipe it came from, so
// the water runs along the pipes; emptied pipes show their empty material at once.
//
// Until the dog is beaten a substitute hero (QW_PlayerInPipeLevel) stands at a button
// (QW_ButtonRotatePipe) and presses it on every tap.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/level/level.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/data/codecs.h"

namespace ink {
class Animator;
class Collider2D;
class Renderer;
class Transform;
class Tweener;
class TweenPosition;
class TweenRotation;
struct Material;
}  // namespace ink

namespace inkpaw {

class QW_Dog;
class QW_GirlCat;
class QW_LevelWithPipes;
class QW_Player;
class QW_TouchHandler;

// ---- the board -------------------------------------------------------------------------------

class QW_Pipe : public ink::Component {
  INK_COMPONENT(QW_Pipe, ink::Component)

 public:
  static constexpr int kSides = 4;

  std::vector<bool> holes;                           // open sides in the piece's own orientation
  int direction = 0;                                 // quarter turns, 0..3
  std::vector<ink::Ref<QW_Pipe>> neighbors;          // the pipe on each board side, or none
  std::vector<int> pos;                              // the cell [x, y]; layout only
  bool isFreezeDirection = false;                    // the piece cannot be turned
  bool isHaveStuff = false;                          // the flow fills it
  ink::Ref<QW_LevelWithPipes> level;                 // the board's level
  std::vector<bool> isNeedParticle;                  // per board side: its particle should show
  std::vector<bool> isAlwaysDisableParticle;         // per board side: never shows its particle
  bool isNeedUpdateParticles = false;                // particles to bring up to date after updates
  ink::Ref<ink::GameObject> model;                   // the turning model
  ink::Ref<ink::TweenRotation> tweenRot;             // animates the model's turn
  ink::Ref<ink::Renderer> renderer;                  // shows the empty or full material
  ink::Ref<QW_TouchHandler> touchHandler;            // touch target of the piece
  std::vector<ink::Ref<ink::GameObject>> particles;  // the spout of each board side
  ink::Ref<ink::GameObject> tutorialObj;             // optional hint
  std::string tutorialPrefsKey;                      // store key of the hint; int 1: seen
  float fillStep = 0.03f;  // seconds the shown water takes from one pipe to the next

  // Whether the piece's open sides include the one facing board side `side`.
  bool IsOpenTowards(int side) const;
  // Turns the piece to `_direction` (mod 4) and recomputes the board; nothing when frozen.
  void SetDirection(int _direction);
  // Fills the piece and spreads the flow through it, or empties it.
  void SetISHaveStuff(bool _isHave);
  // A tap: a quarter turn clockwise; the first tap also dismisses the tutorial hint.
  void Tap();
  // Whether the full material is shown (the water has reached the piece on screen).
  bool isShownFull() const { return _shownFull; }

  void Start() override;
  void LateUpdate() override;

 private:
  // The flow entering this piece; `shownDepth` counts the pipes before it that the water still
  // has to run through on screen.
  void Fill(int shownDepth);
  void ShowMaterial(bool full);
  void UpdateParticles();
  void TurnModel(bool isInstant);
  // Pads the per-side arrays to four entries, saying so when the data gave fewer.
  void CheckSides();
  std::string Where() const;

  bool _shownFull = false;
  bool _materialSet = false;  // the renderer was given the board's material once
  bool _fillPending = false;
  double _fillAt = 0;  // engine time at which the pending fill shows
};

// Feeds the flow into its pipe.
class QW_PipeStuff_Start : public ink::Component {
  INK_COMPONENT(QW_PipeStuff_Start, ink::Component)

 public:
  ink::Ref<ink::GameObject> signVertical;  // optional sign kept upright
  std::vector<int> pos;                    // layout only
  ink::Ref<QW_Pipe> pipe;
  ink::Ref<QW_LevelWithPipes> level;

  void Start() override;
};

enum class QW_PipeStuff_End_Type : int32_t {
  GirlCat = 0,
  Dog = 1,
};
INK_ENUM(QW_PipeStuff_End_Type, GirlCat, Dog)

// Watches one pipe; reacts through its level when that pipe fills.
class QW_PipeStuff_End : public ink::Component {
  INK_COMPONENT(QW_PipeStuff_End, ink::Component)

 public:
  using Type = QW_PipeStuff_End_Type;

  Type type = Type::GirlCat;
  std::vector<ink::Ref<ink::Tweener>> openTweens;  // the enclosure opening
  ink::Ref<ink::Collider2D> wallCollider;          // optional; switched off when opened
  ink::Ref<ink::GameObject> bigParticle;           // optional; shown when the flow arrives
  std::vector<int> pos;                            // layout only
  ink::Ref<QW_Pipe> pipe;
  ink::Ref<QW_LevelWithPipes> level;
  std::vector<ink::Ref<ink::Renderer>> wallRenderers;  // the enclosure's visible walls

  // Tells the level when the watched pipe is filled.
  void Check();
  // Opens the enclosure: the wall collider off, the opening tweens played from their start.
  virtual void Open();
  void SetMaterial(const std::shared_ptr<const ink::Material>& _mat);
  void ShowBigParticle();
};

// ---- the substitute hero and its button -------------------------------------------------------

class QW_ButtonRotatePipe : public ink::Component {
  INK_COMPONENT(QW_ButtonRotatePipe, ink::Component)

 public:
  ink::Ref<ink::TweenPosition> tweenButton;

  bool isTweenActive() const;
  // Restarts the press from its beginning.
  void PlayTween();
};

class QW_PlayerInPipeLevel : public ink::Component {
  INK_COMPONENT(QW_PlayerInPipeLevel, ink::Component)

 public:
  ink::Ref<ink::Animator> anim;  // empty: the first animator on its object or below

  void Animation_Idle();
  void Animation_TapButton();

  void Awake() override;
  void Start() override;
};

// ---- the level -------------------------------------------------------------------------------

class QW_LevelWithPipes : public QW_Level {
  INK_COMPONENT(QW_LevelWithPipes, QW_Level)

 public:
  // Board side i is at this grid offset; the opposite of side i is (i + 2) mod 4. The level data
  // gives each pipe its neighbours in this order.
  static constexpr std::array<std::array<int, 2>, 4> _directionsForNeighbors = {
      {{0, 1}, {1, 0}, {0, -1}, {-1, 0}}};

  ink::Ref<QW_Player> player;                 // the real hero, hidden until the dog is beaten
  ink::Ref<QW_PlayerInPipeLevel> fakePlayer;  // the substitute at the button
  ink::Ref<QW_GirlCat> girlCat;
  ink::Ref<QW_Dog> dog;
  ink::Ref<QW_ButtonRotatePipe> buttonRotatePipe;
  std::shared_ptr<const ink::Material> emptyPipeMaterial;
  std::shared_ptr<const ink::Material> fullPipeMaterial;
  std::shared_ptr<const ink::Material> wallMaterial;  // an end's walls once the flow arrives
  std::vector<ink::Ref<QW_Pipe>> pipes;
  std::vector<ink::Ref<QW_PipeStuff_Start>> pipeStuffStarts;
  std::vector<ink::Ref<QW_PipeStuff_End>> pipeStuffEnds;

  // Recomputes the whole flow: every pipe emptied, the starts' pipes filled, the ends checked.
  void UpdatePipes();
  // A pipe was turned: the sound, the substitute's press, the flow. The water newly shown waits
  // `turning` seconds for the piece to finish its turn.
  void OnPipeTap(float turning);
  void OnPipeTapNow() { OnPipeTap(0); }
  // Seconds before newly filled pipes start showing their water.
  float fillShowDelay() const { return _fillShowDelay; }
  // The flow reached `stuffEnd`.
  void OnConnect(QW_PipeStuff_End& stuffEnd);
  // The ends whose pipe the flow fills now.
  std::vector<QW_PipeStuff_End*> FilledEnds() const;

 protected:
  void Func_Start() override;

 private:
  void PlaySound(bool isConnect);
  std::string Where() const;

  float _fillShowDelay = 0;
};

}  // namespace inkpaw
