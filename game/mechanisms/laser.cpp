/*
 * Rebuilds a laser beam on each update, and holds the button that switches lasers and the mirror
 * on a slider that bends them. Update collects the beam's corner points through Trace, then
 * DrawBeam stretches one line renderer over each segment and PlaceEnd moves the end effect. A beam
 * that meets a linked teleport stops there, and a secondary QW_Laser, created on demand, carries
 * it on from the partner with its own Update. Secondaries can have secondaries, so activation and
 * chain depth are passed from each emitter to the next. The mirror takes part only through its
 * surface's transform, which Trace reads afresh.
 */
#include "game/mechanisms/laser.h"

#include <algorithm>
#include <utility>

#include "game/level/level_services.h"
#include "game/level/touch_input.h"
#include "game/mechanisms/teleport.h"
#include "platform/anim/tweens.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/reflect.h"
#include "platform/data/template.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/physics2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/physics/shape_colliders2d.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"
#include "shell/resources_loader.h"
#include "shell/sounds.h"

namespace inkpaw {

namespace {
constexpr float kRayStartOffset = 0.01f;  // the ray starts this far along, off what it left
constexpr float kRayLength = 9999;
constexpr float kMissLength = 10;  // a beam that meets nothing is drawn this far (times dir)
constexpr ink::Vector3 kTowardViewer{0, 0, -1};
// The drawn stroke's tag (the drawing's own constant lives above this layer).
constexpr const char* kCurveTag = "KD_Curve";

// The normal must have length 1, but its sign does not matter as it enters twice. For dir (1,0)
// and normal (-0.707,0.707) the dot product is -0.707, and the result is (0,1).
ink::Vector2 Reflect(ink::Vector2 dir, ink::Vector2 normal) {
  return dir - 2 * glm::dot(dir, normal) * normal;
}

void PlayAll(const std::vector<ink::Ref<ink::ParticleSystem>>& systems) {
  for (const auto& system : systems)
    if (ink::ParticleSystem* p = system.get()) p->Play(true);
}

void Play(const ink::Ref<ink::AudioSource>& source) {
  if (!source) return;
  if (QW_SoundController* sounds = QW_SoundController::Instance()) sounds->Play(source, false);
}
}  // namespace

std::string QW_Laser::Where() const {
  return "QW_Laser \"" + gameObject().Path() + "\"";
}

// ---- QW_Laser: life cycle --------------------------------------------------------------------

void QW_Laser::Start() {
  if (!directionTr) ink::Log::Error(Where() + ": no directionTr; the beam leaves from the emitter");
  const ink::Transform& from = directionTr ? directionTr->transform() : transform();
  if (ink::GameObject* start = startRay.get()) {
    start->transform().SetPosition(from.position());
    start->transform().LookAt(from.position() + from.forward(), kTowardViewer);
  }
  PlayAll(startRayParticles);
  PlayAll(endRayParticles);
  if (isDisableOnStart) SetActiveLaser(false);
}

void QW_Laser::Update() {
  // Clearing the flag here makes the beam sound play again when the laser next fires.
  if (!isLaserActive) {
    wasFiring_ = false;
    return;
  }
  // CarryThrough sets _ignoreTP on a secondary emitter; its beam continues another one, so it
  // shows no start effect.
  if (_ignoreTP)
    if (ink::GameObject* start = startRay.get()) start->SetActive(false);
  overflowFix = 0;
  _isRaycastInTP = false;
  linePointsList.clear();
  const ink::Transform& from = directionTr ? directionTr->transform() : transform();
  const ink::Vector3 origin = from.position();
  const ink::Vector3 forward = from.forward();
  linePointsList.push_back(origin);
  Trace({origin.x, origin.y}, {forward.x, forward.y}, nullptr);
  DrawBeam();
  // Has to follow DrawBeam, which shifts the points toward the viewer: the end effect then sits on
  // the drawn end of the line.
  PlaceEnd();
  if (!wasFiring_) Play(soundBeam);
  wasFiring_ = true;
}

void QW_Laser::OnDisable() {
  wasFiring_ = false;
  // A secondary emitter lives under the level root, not below this one: it goes with it.
  SetSecondaryActive(false);
}

// An inactive laser's Update returns before DrawBeam, so the line renderers keep their last state;
// hiding them is up to the listed objects. Switching on leaves the secondary alone, because
// PlaceEnd decides about it on the next update.
void QW_Laser::SetActiveLaser(bool _isActive) {
  isLaserActive = _isActive;
  for (const auto& o : setActiveLaserObjects)
    if (ink::GameObject* object = o.get()) object->SetActive(_isActive);
  if (!_isActive) SetSecondaryActive(false);
}

void QW_Laser::SetActiveDirectionVisualLine(bool _isActive) {
  if (ink::GameObject* line = directionVisualLine.get()) line->SetActive(_isActive);
}

// Deactivating a secondary runs its own OnDisable, which switches off the next one, and so on down
// the chain.
void QW_Laser::SetSecondaryActive(bool active) {
  if (QW_Laser* secondary = laserForTP.get()) secondary->gameObject().SetActive(active);
}

// ---- QW_Laser: the beam ----------------------------------------------------------------------

void QW_Laser::Trace(ink::Vector2 pos, ink::Vector2 dir, const QW_MirrorSurface* fromMirror) {
  ink::Physics2D* physics = engine().GetSystem<ink::Physics2D>();
  if (!physics) return;
  // The teleport a secondary beam comes out of is passed over, not switched off: switching its
  // collider would end and begin the contacts of whatever stands in it.
  const ink::Collider2D* ignored = _ignoreTP ? _ignoreTP->collider.get() : nullptr;
  std::vector<ink::RaycastHit2D>& hits = hits_;
  while (++overflowFix <= kMaxRaycasts) {
    const float length = glm::length(dir);
    // An emitter facing straight along z has no direction in the plane; the check also keeps the
    // divisions below from dividing by zero.
    if (length <= 0.00001f) {
      linePointsList.emplace_back(pos, 0);
      return;
    }
    const ink::Vector2 start = pos + kRayStartOffset * (dir / length);
    _hit = {};
    if (ignored) {
      // A single raycast could return the ignored teleport and hide what lies behind it, so the
      // hits are gathered and the first other one is taken. This relies on their being ordered
      // along the ray.
      physics->RaycastNonAlloc(start, dir / length, hits, kRayLength, raycastLayer);
      for (const ink::RaycastHit2D& h : hits) {
        if (h.collider == ignored) continue;
        _hit = h;
        break;
      }
    } else {
      _hit = physics->Raycast(start, dir / length, kRayLength, raycastLayer);
    }
    if (!_hit) {
      // dir is not normalized here: an emitter tilted out of the plane so that dir has length 0.5
      // draws 5 units instead of 10.
      linePointsList.emplace_back(pos + kMissLength * dir, 0);
      return;
    }
    linePointsList.emplace_back(_hit.point, 0);
    ink::Collider2D& collider = *_hit.collider;
    if (const QW_MirrorSurface* mirror = collider.GetComponent<QW_MirrorSurface>()) {
      if (mirror == fromMirror) return;  // back onto the mirror it just left
      // The mirror's up axis serves as the normal, not the normal of the hit, so the collider's
      // shape does not affect the angle. Its x and y are normalized again because a tilted mirror
      // shortens them.
      const ink::Vector3 up = mirror->transform().up();
      const ink::Vector2 normal{up.x, up.y};
      const float n = glm::length(normal);
      if (n <= 0.00001f) return;
      dir = Reflect(dir, normal / n);
      pos = _hit.point;
      fromMirror = mirror;
      continue;
    }
    // When the beam is carried on, the secondary emitter deals with the rest. Otherwise the
    // teleport is treated like any other end and its own beam targets are told.
    if (QW_Teleport* teleport = collider.GetComponent<QW_Teleport>())
      if (CarryThrough(*teleport, _hit.point, dir)) return;
    // The end: every beam target on the collider's object hears it. They are collected first, as
    // a target may change its object when hit.
    targets_.clear();
    collider.gameObject().ForEachComponent<QW_BeamTarget>(
        [this](QW_BeamTarget& target) { targets_.push_back(&target); });
    // Trace runs on each update of a firing laser, so a target is called again for as long as the
    // beam rests on it and must cope with repeats.
    for (QW_BeamTarget* target : targets_) target->OnBeamHit();
    return;
  }
}

// Aims the secondary emitter out of the partner teleport and returns true, or returns false when
// the beam has to end here. It only places the secondary; PlaceEnd activates it later in the same
// update, so it does not start from an old position.
bool QW_Laser::CarryThrough(QW_Teleport& t, ink::Vector2 hit, ink::Vector2 dir) {
  // The last emitter a chain may have ends its beam on the teleport.
  if (chainDepth_ + 1 >= kMaxTeleportChain) return false;
  QW_Teleport* p = t.ResolvePartner();
  if (!p || p == &t) return false;
  if (!laserForTP && !CreateLaserForTP()) return false;
  _isRaycastInTP = true;
  QW_Laser& secondary = *laserForTP;
  // Set on each pass, since the beam can move from one teleport to another while the same
  // secondary is reused.
  secondary._ignoreTP = p;
  secondary.chainDepth_ = chainDepth_ + 1;

  // The hit point and a point ahead along the direction reflected on t's up axis go over from
  // t's local space into p's.
  const ink::Vector3 u = t.transform().up();
  // Take both teleports unrotated and unscaled, t at (0,0) and p at (10,0). A beam with dir
  // (0.6,-0.8) hitting at (0.2,0) gives along = -0.8 and r = (0.6,0.8), so exit is (10.2,0) and
  // ahead is (10.8,0.8): going down into t, it comes up out of p.
  const float along = glm::dot(dir, ink::Vector2(u.x, u.y));
  const ink::Vector2 r = dir - 2 * along * ink::Vector2(u.x, u.y);
  // The z part of the same reflection; it is zero unless the teleport's up axis leans out of the
  // plane.
  const float rz = -2 * along * u.z;
  const ink::Transform& from = t.transform();
  const ink::Transform& to = p->transform();
  const ink::Vector3 exit = to.TransformPoint(from.InverseTransformPoint({hit, 0}));
  const ink::Vector3 ahead = to.TransformPoint(from.InverseTransformPoint({hit + r, rz}));
  secondary.transform().SetPosition(exit);
  if (ink::GameObject* aim = secondary.directionTr.get())
    aim->transform().LookAt(ahead, ink::Vector3(0, 0, 1));
  return true;
}

bool QW_Laser::CreateLaserForTP() {
  // A failed creation is tried again on each update that reaches a teleport, so the flag limits
  // the log to one error per emitter.
  auto fail = [this](const std::string& why) {
    if (!reportedTemplate_) ink::Log::Error(Where() + ": " + why + "; the beam ends on teleports");
    reportedTemplate_ = true;
    return false;
  };
  if (laserForTP_templatePath.empty()) return fail("no laserForTP_templatePath");
  auto tmpl = ResourcesLoader::LoadTemplate(engine(), laserForTP_templatePath);
  if (!tmpl) return fail("no template \"" + laserForTP_templatePath + "\"");
  ink::GameObject* made = ink::Instantiate(engine(), *tmpl, QW_LevelServices::LevelRoot());
  QW_Laser* laser = made ? made->GetComponent<QW_Laser>() : nullptr;
  if (!laser) {
    // Without this, each new try would leave another useless instance under the level root.
    if (made) engine().Destroy(made);
    return fail("the template \"" + laserForTP_templatePath + "\" holds no QW_Laser");
  }
  laser->chainDepth_ = chainDepth_ + 1;
  laserForTP = laser;
  return true;
}

void QW_Laser::DrawBeam() {
  const size_t segments = linePointsList.size() - 1;
  // Renderer i draws from point i to point i + 1. Four points make three segments, so with five
  // renderers the first three are on and the last two off.
  for (size_t i = 0; i < lasers.size(); ++i)
    if (ink::LineRenderer* line = lasers[i].get()) line->SetEnabled(i < segments);
  if (segments > lasers.size() && !reportedRenderers_) {
    ink::Log::Error(Where() + ": " + std::to_string(segments) + " segments but " +
                    std::to_string(lasers.size()) + " renderers; the rest is not drawn");
    reportedRenderers_ = true;
  }
  // Each point lies a step nearer the viewer than the one before, so that where the beam crosses
  // itself the later segment is drawn in front.
  for (size_t k = 0; k < linePointsList.size(); ++k)
    linePointsList[k] += float(k) * kPointLift * kTowardViewer;
  for (size_t i = 0; i < segments && i < lasers.size(); ++i) {
    ink::LineRenderer* line = lasers[i].get();
    if (!line) continue;
    const ink::Vector3 a = linePointsList[i], b = linePointsList[i + 1];
    line->positions.resize(2);
    line->positions[0] = a;
    line->positions[1] = b;
    upd_dist = glm::distance(a, b);
    // Tiling grows with the segment, so the pattern keeps its size instead of stretching: a
    // segment 4 long with MainTextureLength 0.5 repeats the main texture twice.
    Length = {upd_dist * MainTextureLength, 1, upd_dist * NoiseTextureLength, 1};
    if (!line->sharedMaterial() && !line->hasMaterialInstance()) continue;
    // The scale differs from segment to segment, so it goes into the line's material instance and
    // not into the shared material.
    ink::Material& material = line->materialInstance();
    if (auto it = material.textures.find("_MainTex"); it != material.textures.end())
      it->second.scale = {Length.x, Length.y};
    if (auto it = material.textures.find("_Noise"); it != material.textures.end())
      it->second.scale = {Length.z, Length.w};
  }
}

void QW_Laser::PlaceEnd() {
  const ink::Vector3 end = linePointsList.back();
  // The distance is measured from the previous update's end, so a slowly sweeping beam keeps its
  // particles running. On a jump they are stopped before the move and played again after it, which
  // keeps them from spanning the gap.
  upd_isLongMoveEndRay = glm::distance(end, oldEndRayPos) >= kEndJump;
  if (upd_isLongMoveEndRay)
    for (const auto& system : endRayParticles)
      if (ink::ParticleSystem* p = system.get()) p->Stop(true, true);
  if (ink::GameObject* e = endRay.get()) {
    e->transform().SetPosition(end);
    const ink::Vector3 before = linePointsList[linePointsList.size() - 2];
    // Two points in the same place give no direction to look along, so the effect keeps its
    // rotation.
    if (glm::distance(before, end) > 0.00001f) e->transform().LookAt(before, kTowardViewer);
  }
  oldEndRayPos = end;
  // While the beam passes into a teleport its visible end belongs to the secondary, so this
  // emitter's end effect is hidden.
  if (laserForTP)
    if (ink::GameObject* e = endRay.get()) e->SetActive(!_isRaycastInTP);
  if (upd_isLongMoveEndRay) PlayAll(endRayParticles);
  if (laserForTP) SetSecondaryActive(_isRaycastInTP);
}

// ---- QW_Laser: explosion ---------------------------------------------------------------------

void QW_Laser::Explosion() {
  if (isExploded) return;
  StartCoroutine(Explosion_Cor());
}

ink::Routine QW_Laser::Explosion_Cor() {
  isExploded = true;
  if (QW_SoundController* sounds = QW_SoundController::Instance())
    sounds->Play(sounds->bombExplosion, false);
  // isLaserActive is untouched, so the beam goes on firing during this wait.
  co_await ink::WaitForSeconds(timeExplosion);
  // Moved out of the laser's tree, because the laser's own object is deactivated below.
  if (ink::GameObject* effect = explosionObj.get(); effect && effect != &gameObject()) {
    effect->SetParent(QW_LevelServices::LevelRoot(), true);
    effect->SetActive(true);
  }
  SetSecondaryActive(false);
  gameObject().SetActive(false);
}

INK_REFLECT(QW_Laser) {
  type.Field("directionTr", &QW_Laser::directionTr)
      .Field("raycastLayer", &QW_Laser::raycastLayer)
      .Field("isDisableOnStart", &QW_Laser::isDisableOnStart)
      .Field("lasers", &QW_Laser::lasers)
      .Field("MainTextureLength", &QW_Laser::MainTextureLength)
      .Field("NoiseTextureLength", &QW_Laser::NoiseTextureLength)
      .Field("Length", &QW_Laser::Length)
      .Field("startRay", &QW_Laser::startRay)
      .Field("startRayParticles", &QW_Laser::startRayParticles)
      .Field("endRay", &QW_Laser::endRay)
      .Field("endRayParticles", &QW_Laser::endRayParticles)
      .Field("oldEndRayPos", &QW_Laser::oldEndRayPos)
      .Field("isExploded", &QW_Laser::isExploded)
      .Field("timeExplosion", &QW_Laser::timeExplosion)
      .Field("explosionObj", &QW_Laser::explosionObj)
      .Field("isLaserActive", &QW_Laser::isLaserActive)
      .Field("setActiveLaserObjects", &QW_Laser::setActiveLaserObjects)
      .Field("laserForTP", &QW_Laser::laserForTP)
      .Field("laserForTP_templatePath", &QW_Laser::laserForTP_templatePath)
      .Field("directionVisualLine", &QW_Laser::directionVisualLine)
      .Field("soundBeam", &QW_Laser::soundBeam);
  type.Method("Explosion", &QW_Laser::Explosion);
}

// It has no data of its own: Trace needs only its identity and its transform.
INK_REFLECT(QW_MirrorSurface) {}

// ---- QW_LaserButton --------------------------------------------------------------------------

void QW_LaserButton::Start() {
  // Lasers listed in data are kept as they are; an empty list is filled from the button's parent,
  // or from the button itself at the top of the tree.
  if (!lasers.empty()) return;
  const ink::GameObject* parent = gameObject().parent();
  for (QW_Laser* laser : (parent ? *parent : gameObject()).GetComponentsInChildren<QW_Laser>(true))
    lasers.emplace_back(laser);
}

void QW_LaserButton::OnCollisionEnter2D(const ink::Collision2D& collision) {
  if (isPressed) return;
  // A contact that yields no rigidbody, such as fixed scenery, does not press the button.
  _rb2d.Reset(collision.collider ? collision.collider->attachedRigidbody() : collision.rigidbody);
  const ink::Rigidbody2D* body = _rb2d.get();
  if (!body) return;
  // A stroke must be heavier than the limit: with curveMinMass 2, a mass of exactly 2 is ignored.
  if (body->gameObject().CompareTag(kCurveTag) && body->currentMass() <= curveMinMass) return;
  PressButton();
}

// Works once and has no way back. The check is repeated here because data can call this method
// without a collision.
void QW_LaserButton::PressButton() {
  if (isPressed) return;
  isPressed = true;
  for (const auto& l : lasers)
    if (QW_Laser* laser = l.get()) laser->SetActiveLaser(type == Type::Enable);
  if (ink::BoxCollider2D* box = collider.get()) box->SetEnabled(false);
  if (ink::TweenPosition* tween = tweenPos.get()) {
    tween->ResetToBeginning();
    tween->PlayForward();
  }
}

INK_REFLECT(QW_LaserButton) {
  // A component node's "type" key names the component, so data sets what the button does as
  // "buttonType".
  type.Field("buttonType", &QW_LaserButton::type)
      .Field("lasers", &QW_LaserButton::lasers)
      .Field("curveMinMass", &QW_LaserButton::curveMinMass)
      .Field("tweenPos", &QW_LaserButton::tweenPos)
      .Field("collider", &QW_LaserButton::collider)
      .Field("isPressed", &QW_LaserButton::isPressed);
  type.Method("PressButton", &QW_LaserButton::PressButton);
}

// ---- QW_Mirror -------------------------------------------------------------------------------

void QW_Mirror::Start() {
  // The grip starts a drag and the larger handling of it passes to the area, which is active only
  // while the slider is held.
  if (QW_TouchHandler* grip = touchHandler_slider.get()) {
    grip->OnTouchEv2.Subscribe(*this, [this](ink::Vector3 p) { Grab(p); });
    grip->OnPressedEv.Subscribe(*this, [this](ink::Vector3 p) { Drag(p); });
    grip->OnUnTouchEv.Subscribe(*this, [this] { RequestRelease(); });
  }
  if (QW_TouchHandler* area = touchHandler_area.get()) {
    area->OnTouchEv2.Subscribe(*this, [this](ink::Vector3 p) { Drag(p); });
    area->OnPressedEv.Subscribe(*this, [this](ink::Vector3 p) { Drag(p); });
    area->OnUnTouchEv.Subscribe(*this, [this] { RequestRelease(); });
    area->gameObject().SetActive(false);
  }
  // Markers replace pos1 and pos2 from data. Their local positions are compared with the slider's,
  // so markers and slider need the same parent space.
  if (pos1_tr) pos1 = pos1_tr->transform().localPosition();
  if (pos2_tr) pos2 = pos2_tr->transform().localPosition();
  // Markers given the other way round on an axis still bound the travel.
  const ink::Vector3 lo = glm::min(pos1, pos2), hi = glm::max(pos1, pos2);
  if (lo != pos1) {
    ink::Log::Warning("QW_Mirror \"" + gameObject().Path() +
                      "\": pos1 exceeds pos2 on an axis; the two are taken as the bounds");
    pos1 = lo;
    pos2 = hi;
  }
  if (!slider) ink::Log::Error("QW_Mirror \"" + gameObject().Path() + "\": no slider");
  if (ink::GameObject* hint = tutorialObj.get())
    if (!tutorialPrefsKey.empty() && ink::PrefsOf(engine()).GetInt(tutorialPrefsKey, 0) == 1)
      engine().Destroy(hint);
}

void QW_Mirror::Grab(ink::Vector3 p) {
  if (isTouched) {
    MoveTo(p);
    isNeedUnTouchAfterFrame = false;
    return;
  }
  if (!slider) return;
  isTouched = true;
  // Keeps the slider from jumping to the finger: held at x = 2 and touched at 2.3, the offset is
  // -0.3, so a drag to 3.3 puts it at 3.
  offset = slider->transform().position() - p;
  if (QW_TouchHandler* area = touchHandler_area.get()) area->gameObject().SetActive(true);
  Play(soundGrab);
  DropHint();
}

void QW_Mirror::Drag(ink::Vector3 p) {
  if (!isTouched) return;
  MoveTo(p);
  // Cancels a release requested earlier in the frame, so passing from grip to area does not drop
  // the slider.
  isNeedUnTouchAfterFrame = false;
}

void QW_Mirror::MoveTo(ink::Vector3 p) {
  ink::GameObject* s = slider.get();
  if (!s) return;
  s->transform().SetPosition(p + offset);
  // The finger moves in world space but the bounds are local, so the position is set first and
  // then read back and clamped on each axis.
  tempVec = glm::clamp(s->transform().localPosition(), pos1, pos2);
  s->transform().SetLocalPosition(tempVec);
}

void QW_Mirror::RequestRelease() {
  if (isTouched) isNeedUnTouchAfterFrame = true;
}

// Carries out the release only if no Grab or Drag has cleared the request since it was made.
void QW_Mirror::LateUpdate() {
  if (!isNeedUnTouchAfterFrame) return;
  isTouched = false;
  if (QW_TouchHandler* area = touchHandler_area.get()) area->gameObject().SetActive(false);
  isNeedUnTouchAfterFrame = false;
}

void QW_Mirror::DropHint() {
  ink::GameObject* hint = tutorialObj.get();
  if (!hint) return;
  // Remembers that the hint has served, so Start removes it next time; with an empty key nothing
  // is stored and the hint returns.
  if (!tutorialPrefsKey.empty()) ink::PrefsOf(engine()).SetInt(tutorialPrefsKey, 1);
  engine().Destroy(hint);
  tutorialObj.Reset();
}

INK_REFLECT(QW_Mirror) {
  type.Field("mirror", &QW_Mirror::mirror)
      .Field("slider", &QW_Mirror::slider)
      .Field("touchHandler_slider", &QW_Mirror::touchHandler_slider)
      .Field("touchHandler_area", &QW_Mirror::touchHandler_area)
      .Field("pos1_tr", &QW_Mirror::pos1_tr)
      .Field("pos2_tr", &QW_Mirror::pos2_tr)
      .Field("tutorialObj", &QW_Mirror::tutorialObj)
      .Field("tutorialPrefsKey", &QW_Mirror::tutorialPrefsKey)
      .Field("soundGrab", &QW_Mirror::soundGrab)
      .Field("pos1", &QW_Mirror::pos1)
      .Field("pos2", &QW_Mirror::pos2)
      .Field("isTouched", &QW_Mirror::isTouched);
}

}  // namespace inkpaw
