#pragma once
// Ropes. QW_Rope sits on the rope's pivot and swings it from side to side; the links hang below
// it and turn with it. A tap on the rope (or a swipe across it) cuts it at the nearest link: the
// links from there down leave the rope, stay where they were cut and fade out, and the swing
// dies down. QW_RopeWithAnvil holds a heavy solid item that drops at the cut; QW_RopeWithCharacter
// holds a character upright on the swinging rope and lets it fall at the cut, turning toward the
// side the rope was swinging to. What a rope lets go of joins the level built now. The cut plays
// the rope's own sound through the game's sound controller. An optional tutorial hint goes away
// on the cut and stays away in later runs.

#include <memory>
#include <string>
#include <vector>

#include "game/characters/mover.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/data/assets.h"
#include "platform/data/curve.h"

namespace ink {
class AudioSource;
class Renderer;
}  // namespace ink

namespace inkpaw {

class QW_Character;
class QW_SolidItem;
class QW_TouchHandler;

class QW_Rope : public ink::Component {
  INK_COMPONENT(QW_Rope, ink::Component)

 public:
  ink::Ref<QW_TouchHandler> touchHandler;         // over the rope; its object goes off at the cut
  std::vector<ink::Ref<ink::GameObject>> ropes;   // the links, from the pivot to the free end
  ink::Ref<ink::GameObject> ropesParentAfterCut;  // where the cut-off links go; empty: the level
  bool isActiveRope = false;                      // level data only
  float moveSpeed = 0.5f;                         // swing phase per second of level time
  float amplitude = 45;                           // degrees to either side
  float amplitudeDownSpeedAfterCut = 10;          // degrees per second after the cut
  // Phase (0..1) to swing value: 0 is the full swing to one side, 1 to the other, 0.5 at rest.
  ink::Curve curve = ink::Curve::Linear(0, 0, 1, 1);
  float transperentSpeed = 1;  // opacity lost per second by the cut-off links
  bool isCuted = false;
  float curPosition = 0;  // swing phase, 0..1
  bool isMoveLeft = false;
  ink::Ref<ink::AudioSource> soundCut;    // played at the cut; may be empty
  ink::Ref<ink::GameObject> tutorialObj;  // may be empty
  std::string tutorialPrefsKey;           // int 1: the hint was seen

  // The links' renderers and the faded material, from the cut on.
  const std::vector<ink::Renderer*>& renderers() const { return _renderers; }
  const ink::Material* transparentRopeMat() const { return _transparentRopeMat.get(); }
  int nearestCutRope() const { return _nearestCutRope; }
  float curTransparent() const { return _curTransparent; }
  bool isEnableDownTransperent() const { return _isEnableDownTransperent; }

  // The cut at the touched world point; nothing once cut.
  virtual void Touch(ink::Vector3 globalPos);

  void Start() final { Init(); }
  void Update() final { Func_Update(); }

 protected:
  virtual void Init();
  virtual void Func_Update();
  std::string Where() const;

 private:
  // Index of the link nearest to `globalPos`; among equals the upper one.
  int NearestLink(ink::Vector3 globalPos) const;
  void Swing();
  void Fade();
  void PlayCutFeedback();
  void DropTutorial(bool seen);

  std::vector<ink::Renderer*> _renderers;
  std::shared_ptr<ink::Material> _transparentRopeMat;
  bool _isEnableDownTransperent = false;
  float _curTransparent = 0;
  int _nearestCutRope = 0;
};

class QW_RopeWithAnvil : public QW_Rope {
  INK_COMPONENT(QW_RopeWithAnvil, QW_Rope)

 public:
  ink::Ref<QW_SolidItem> item;  // empty: the first one on the rope's object or below it

  void Touch(ink::Vector3 globalPos) override;

 protected:
  void Init() override;
};

class QW_RopeWithCharacter : public QW_Rope, public QW_CharacterHolder {
  INK_COMPONENT(QW_RopeWithCharacter, QW_Rope)

 public:
  ink::Ref<QW_Character> character;  // empty: the first one on the rope's object or below it

  void Touch(ink::Vector3 globalPos) override;

 protected:
  void Init() override;
  void Func_Update() override;
};

}  // namespace inkpaw
