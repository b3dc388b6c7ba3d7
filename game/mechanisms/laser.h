#pragma once
// Lasers and mirrors.
//
// QW_Laser casts its beam every frame while it is on: a 2D ray from directionTr along its forward
// axis that bounces off colliders carrying a QW_MirrorSurface, and ends on anything else it
// meets. Whatever it ends on hears it through QW_BeamTarget (a character dies, a bomb goes off,
// a spike vanishes, another emitter explodes). A beam that meets a teleport goes on out of the
// partner teleport: the emitter keeps a secondary emitter, made from a template on first need,
// that it places and aims at the partner every frame. One emitter makes at most kMaxRaycasts ray
// casts a frame, and a chain of secondary emitters is at most kMaxTeleportChain long: the last
// one of a chain ends its beam on the teleport it meets, so facing teleports cannot loop.
// The beam is drawn with one line renderer a segment (textures tiled by the segment's length)
// and effects at both ends.
//
// QW_Mirror is a mirror on a slider that the finger drags between two markers; QW_MirrorSurface
// marks the collider that reflects (its object's up axis is the normal). QW_LaserButton switches
// lasers on or off for good when a body bumps into it (a drawn stroke only when heavy enough).

#include <cstdint>
#include <string>
#include <vector>

#include "game/level/beam_target.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/data/codecs.h"
#include "platform/physics/physics_types.h"

namespace ink {
class AudioSource;
class BoxCollider2D;
class Collider2D;
class Collision2D;
class LineRenderer;
class ParticleSystem;
class Rigidbody2D;
class TweenPosition;
}  // namespace ink

namespace inkpaw {

class QW_MirrorSurface;
class QW_Teleport;
class QW_TouchHandler;

class QW_Laser : public ink::Component, public QW_BeamTarget {
  INK_COMPONENT(QW_Laser, ink::Component)

 public:
  // Ray casts of one emitter in one frame: a beam has at most kMaxRaycasts + 1 points.
  static constexpr int kMaxRaycasts = 10;
  // Emitters in a chain through teleports, the first one included.
  static constexpr int kMaxTeleportChain = 4;
  // A move of the beam's end by at least this much restarts its end effect in the new place.
  static constexpr float kEndJump = 0.3f;
  // Each point of the beam lies this much nearer the viewer than the one before.
  static constexpr float kPointLift = 0.025f;

  ink::Ref<ink::GameObject> directionTr;  // the beam leaves from here along its forward axis
  uint32_t raycastLayer = 0xffffffffu;    // layers the beam can meet, bit n for layer n
  bool isDisableOnStart = false;
  std::vector<ink::Ref<ink::LineRenderer>> lasers;  // renderer i draws segment i
  std::vector<ink::Vector3> linePointsList;         // this frame's points of the beam
  float MainTextureLength = 0.2f;   // main texture tiles per world unit of a segment
  float NoiseTextureLength = 0.2f;  // noise texture tiles per world unit of a segment
  ink::Vector4 Length{1, 1, 1, 1};  // tilings of the segment last drawn: main x, y; noise z, w
  ink::Ref<ink::GameObject> startRay;
  std::vector<ink::Ref<ink::ParticleSystem>> startRayParticles;
  ink::Ref<ink::GameObject> endRay;
  std::vector<ink::Ref<ink::ParticleSystem>> endRayParticles;
  ink::Vector3 oldEndRayPos{0, 0, 0};
  bool isExploded = false;
  float timeExplosion = 0.5f;  // seconds of scaled time from the hit to the emitter's end
  ink::Ref<ink::GameObject> explosionObj;
  bool isLaserActive = true;
  std::vector<ink::Ref<ink::GameObject>> setActiveLaserObjects;  // shown and hidden with it
  ink::Ref<QW_Laser> laserForTP;  // the secondary emitter, made on first need
  std::string laserForTP_templatePath;
  ink::Ref<QW_Teleport> _ignoreTP;                // a secondary emitter's teleport of origin
  ink::Ref<ink::GameObject> directionVisualLine;  // the aiming line of a drawing level
  ink::Ref<ink::AudioSource> soundBeam;           // played when the beam comes on
  int overflowFix = 0;                            // ray casts done this frame
  bool _isRaycastInTP = false;                    // the beam met a teleport this frame
  float upd_dist = 0;                             // length of the segment last drawn
  bool upd_isLongMoveEndRay = false;              // the end jumped this frame

  void SetActiveLaser(bool _isActive);
  void SetActiveDirectionVisualLine(bool _isActive);
  // Hit by another beam: gone timeExplosion seconds later, with its explosion effect.
  void Explosion();
  // Makes the secondary emitter from laserForTP_templatePath under the level root; false, with
  // an error line, when the template is missing or holds no laser.
  bool CreateLaserForTP();

  // The emitter's place in a chain through teleports: 0 for an emitter of the level.
  int chainDepth() const { return chainDepth_; }

  void OnBeamHit() override { Explosion(); }

  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  // One step of the beam: a ray cast from `pos` along `dir`, then on from a mirror, into a
  // teleport or onto the end.
  void Trace(ink::Vector2 pos, ink::Vector2 dir, const QW_MirrorSurface* fromMirror);
  // Aims the secondary emitter out of teleport `t`'s partner; false when the beam ends on `t`.
  bool CarryThrough(QW_Teleport& t, ink::Vector2 hit, ink::Vector2 dir);
  void DrawBeam();
  void PlaceEnd();
  void SetSecondaryActive(bool active);
  ink::Routine Explosion_Cor();
  std::string Where() const;

  int chainDepth_ = 0;
  bool wasFiring_ = false;  // the beam was traced last frame (the sound plays on a change)
  bool reportedTemplate_ = false;
  bool reportedRenderers_ = false;
  ink::RaycastHit2D _hit;                // the last ray cast's hit
  std::vector<ink::RaycastHit2D> hits_;  // a secondary beam's hits along one ray
  std::vector<QW_BeamTarget*> targets_;  // the beam targets at the end
};

// Marks a collider that reflects beams; its object's up axis is the mirror's normal.
class QW_MirrorSurface : public ink::Component {
  INK_COMPONENT(QW_MirrorSurface, ink::Component)
};

enum class QW_LaserButton_Type : int32_t {
  Disable = 0,
  Enable = 1,
};
INK_ENUM(QW_LaserButton_Type, Disable, Enable)

class QW_LaserButton : public ink::Component {
  INK_COMPONENT(QW_LaserButton, ink::Component)

 public:
  using Type = QW_LaserButton_Type;

  Type type = Type::Disable;
  // Empty: every laser below the button's parent, inactive ones included, on the first frame.
  std::vector<ink::Ref<QW_Laser>> lasers;
  float curveMinMass = 0;  // a drawn stroke presses only when its mass is above this
  ink::Ref<ink::TweenPosition> tweenPos;
  ink::Ref<ink::BoxCollider2D> collider;
  bool isPressed = false;

  // Switches the lasers on (Enable) or off (Disable), once.
  void PressButton();

  void Start() override;
  void OnCollisionEnter2D(const ink::Collision2D& collision) override;

 private:
  ink::Ref<ink::Rigidbody2D> _rb2d;
};

class QW_Mirror : public ink::Component {
  INK_COMPONENT(QW_Mirror, ink::Component)

 public:
  ink::Ref<ink::GameObject> mirror;  // the model; layout only
  ink::Ref<ink::GameObject> slider;  // the part that moves, carrying the mirror surface
  ink::Ref<QW_TouchHandler> touchHandler_slider;  // on the grip
  // Over the whole travel; its object is active only while the mirror is held.
  ink::Ref<QW_TouchHandler> touchHandler_area;
  ink::Ref<ink::GameObject> pos1_tr;  // the two ends of travel, in the slider's parent space
  ink::Ref<ink::GameObject> pos2_tr;
  ink::Ref<ink::GameObject> tutorialObj;  // a hint that goes on the first grab; may be empty
  std::string tutorialPrefsKey;           // int 1: the hint was seen
  ink::Ref<ink::AudioSource> soundGrab;   // played when the mirror is grabbed
  ink::Vector3 pos1{0, 0, 0};
  ink::Vector3 pos2{0, 0, 0};
  bool isTouched = false;
  ink::Vector3 offset{0, 0, 0};  // slider position minus the touch point when grabbed
  bool isNeedUnTouchAfterFrame = false;
  ink::Vector3 tempVec{0, 0, 0};

  void Start() override;
  void LateUpdate() override;

 private:
  void Grab(ink::Vector3 p);
  void Drag(ink::Vector3 p);
  void MoveTo(ink::Vector3 p);
  void RequestRelease();
  void DropHint();
};

}  // namespace inkpaw
