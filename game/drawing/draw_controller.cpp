/*
 * Turns a finger drag into a stroke with a physical body. In each enabled frame ReadTouch places
 * the finger on the play field, then DrawUpdate opens a stroke, offers it points or ends it; an
 * accepted point adds a box segment with its ribbon piece and spends ink. EndCurve discards an
 * empty stroke, welds it into an earlier one it meets, or makes it a dynamic body of its own.
 * curCurve, curColl, curPoints and boxColliders describe the stroke in progress, while curves
 * holds the strokes for ResetDraw to destroy. The codec at the end reads and writes the colour
 * presets.
 */
#include "game/drawing/draw_controller.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "game/drawing/draw_helper.h"
#include "game/level/level_services.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/reflect.h"
#include "platform/data/resources.h"
#include "platform/data/template.h"
#include "platform/input/input.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/composite_collider2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/physics/shape_colliders2d.h"
#include "platform/render/camera.h"
#include "platform/render/ribbon_renderer.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_sprite.h"
#include "shell/resources_loader.h"
#include "shell/settings.h"

namespace inkpaw {

namespace {

constexpr float kSameSquared = 1e-10f;  // two finger positions closer than this are the same
// The drawing sound is reviewed every 20th frame, so it can lag the finger by up to a third of a
// second at 60 frames per second.
constexpr int kSoundEveryFrames = 20;

bool Same(ink::Vector2 a, ink::Vector2 b) {
  const ink::Vector2 d = a - b;
  return d.x * d.x + d.y * d.y < kSameSquared;
}

float Length(ink::Vector2 v) {
  return std::sqrt(v.x * v.x + v.y * v.y);
}

ink::Vector3 Midpoint(ink::Vector2 a, ink::Vector2 b) {
  return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, 0};
}

ink::Quaternion AboutViewAxis(float degrees) {
  return ink::AngleAxis(degrees, ink::Vector3(0, 0, 1));
}

}  // namespace

// Angle of a - b in degrees, from -180 to 180. acos yields 0 to 180 and the heights supply the
// sign: a = (1, 1), b = (0, 0) gives 45, the swapped pair -135. Equal points return 0 before the
// division, and the clamp keeps rounding from leaving the range acos accepts.
float SegmentAngle(ink::Vector2 a, ink::Vector2 b) {
  const ink::Vector2 d = a - b;
  const float length = Length(d);
  if (length < 1e-15f) return 0;
  const float cosine = std::clamp(d.x / length, -1.0f, 1.0f);
  const float theta = std::acos(cosine) * 180.0f / std::numbers::pi_v<float>;
  return a.y > b.y ? theta : -theta;
}

// ---- QW_DrawController: life cycle ------------------------------------------------------------

ink::Ref<QW_DrawController> QW_DrawController::instance_;

void QW_DrawController::Awake() {
  instance_.Reset(this);
}

void QW_DrawController::OnDestroy() {
  // A controller destroyed after another took over must not clear the newer one's registration.
  if (instance_.get() == this) instance_.Reset();
}

// Touches already act as the primary pointer in our input, so there is no option to switch on.
void QW_DrawController::Start() {
  SetColor(0);
  // ResetDraw turns drawing on, so switching it off has to come after it.
  ResetDraw();
  DrawSetEnable(false);
  // A drawing level loaded before this first frame (a level played at start-up) keeps drawing.
  QW_DrawHelper* helper = QW_DrawHelper::Instance();
  if (helper && helper->curLevel) DrawSetEnable(true);
}

void QW_DrawController::Update() {
  if (isDrawEnabled) {
    DrawUpdate();
    return;
  }
  if (ink::AudioSource* sound = soundMel.get(); sound && sound->isPlaying()) sound->Stop();
}

ink::Physics2D* QW_DrawController::physics() const {
  return engine().GetSystem<ink::Physics2D>();
}

// ---- operations -------------------------------------------------------------------------------

void QW_DrawController::DrawSetEnable(bool enable) {
  isDrawEnabled = enable;
  if (ink::GameObject* bar = distanceBarUI.get()) bar->SetActive(enable);
  if (enable) return;
  // A zero position stands for no previous finger place: DrawUpdate then tries a point even
  // without movement.
  oldMouse = {0, 0};
  EndCurve();
}

void QW_DrawController::ResetDraw() {
  isDrawEnabled = true;
  SetPenActive(false);
  SetGrayLineActive(false);
  curDistance = maxDistance;
  UpdateDistance();
  for (const auto& curve : curves)
    if (ink::GameObject* object = curve.get()) engine().Destroy(*object);
  curves.clear();
  // The stroke in progress went with the others.
  curCurve.Reset();
  curColl.Reset();
  boxColliders.clear();
  curPoints.clear();
}

void QW_DrawController::SetColor(int index) {
  if (index < 0 || index >= static_cast<int>(colorsPresets.size())) {
    ink::Log::Error("QW_DrawController: no colour preset " + std::to_string(index) + " (" +
                    std::to_string(colorsPresets.size()) + " presets)");
    return;
  }
  // currentColorNum is kept; the remainder taken in Add2DCollider brings it into the new preset's
  // range.
  curColors = colorsPresets[static_cast<size_t>(index)].colors;
}

void QW_DrawController::UpdateDistance() {
  const float fill = maxDistance > 0 ? curDistance / maxDistance : 0;
  if (ink::UISprite* bar = distanceBar.get()) bar->SetFillAmount(fill);
  // Set after the bar, because GetPercent reads the fill back from it.
  if (ink::Label* label = percentLabel.get()) label->SetText(std::to_string(GetPercent()) + "%");
}

int QW_DrawController::GetPercent() const {
  float fill = maxDistance > 0 ? curDistance / maxDistance : 0;
  if (const ink::UISprite* bar = distanceBar.get()) fill = bar->fillAmount();
  // Cut off, not rounded: 0.999 shows 99, so 100 stands for a full bar. The clamp covers ink
  // overspent by the last segment.
  return static_cast<int>(std::trunc(std::clamp(fill, 0.0f, 1.0f) * 100));
}

void QW_DrawController::ReduceDistance(float length) {
  curDistance -= length;
  UpdateDistance();
  // The segment that uses up the ink is kept whole: with 0.1 left and 0.3 drawn, curDistance ends
  // at -0.2. The stroke goes through EndCurve before the helper starts the physics, so by then it
  // is no longer in progress.
  if (curDistance > 0) return;
  EndCurve();
  if (QW_DrawHelper* helper = QW_DrawHelper::Instance()) helper->StartPhysic();
}

// ---- the drawing update ---------------------------------------------------------------------

void QW_DrawController::DrawUpdate() {
  ReadTouch();
  if (engine().time().frameCount() % kSoundEveryFrames == 0) UpdateSound();
  // When the rules in ReadTouch force an end in the same frame, this stroke has no segments and
  // EndCurve discards it.
  if (isTouchDown) NewCurve();
  if (isTouchUp) {
    // A stroke ends where the finger left the screen, also when it moved in that same frame.
    if (_lifted && curCurve) TryAddNewPoint(mouse);
    EndCurve();
  } else if (isTouch && curCurve) {
    UpdatePen({mouse.x, mouse.y, 0}, Length(mouse - oldMouse));
    // Before the first point is accepted this retries with each movement, so a finger that lands
    // in an obstacle starts its stroke once it comes out.
    if (Same(oldMouse, {0, 0}) || !Same(mouse, oldMouse)) TryAddNewPoint(mouse);
  }
  oldMouse = mouse;
}

// Steps 1 to 4: the finger's state after the rules, and where on the play field it is. The place
// is read also in the frame the finger lifts, so that the stroke can end there.
void QW_DrawController::ReadTouch() {
  const ink::Input* input = engine().GetSystem<ink::Input>();
  isTouch = input && input->GetMouseButton(0);
  isTouchDown = input && input->GetMouseButtonDown(0);
  isTouchUp = input && input->GetMouseButtonUp(0);
  // Keeps the real lift apart from the ends forced below; those finish the stroke without a last
  // point.
  _lifted = isTouchUp;
  if (!QW_LevelServices::isGame() || !isDrawEnabled) {
    isTouch = false;
    isTouchUp = true;
    _lifted = false;
  }
  // No touch or a second finger ends the stroke. A real lift passes only if the input still counts
  // its touch in that frame.
  if (!input || input->touchCount() != 1) {
    isTouch = false;
    isTouchUp = true;
    _lifted = false;
    return;
  }
  if (!isTouch && !_lifted) return;
  ink::RaycastHit2D hit;
  ink::Physics2D* world = physics();
  if (const ink::Camera* cam = cam3d.get(); cam && world) {
    const ink::Ray ray = cam->ScreenPointToRay(input->mousePosition());
    hit = world->GetRayIntersection(ray.origin, ray.direction, distanceRaycastMouse,
                                    raycastMaskMouse);
  }
  if (hit) {
    mouse = hit.point;
    return;
  }
  // Wherever drawing should work, the field needs a collider in raycastMaskMouse; off it, the
  // finger counts as lifted.
  ink::Log::Error("Need Collider/Trigger");
  isTouch = false;
  isTouchUp = true;
  _lifted = false;
}

void QW_DrawController::UpdateSound() {
  ink::AudioSource* sound = soundMel.get();
  if (!sound) return;
  if (Same(mouse, oldMouse) || !isTouch || !curCurve) {
    sound->Pause();
  } else if (!sound->isPlaying() && GameSettings::isSoundOn) {
    sound->Play();
  }
}

// The pen leans between -45 and -15 degrees and rocks once per 2 pi units of finger travel.
void QW_DrawController::UpdatePen(ink::Vector3 position, float delta) {
  tempRotation += delta;
  ink::GameObject* object = pen.get();
  if (!object) return;
  object->transform().SetPosition(position);
  object->transform().SetRotation(AboutViewAxis(std::sin(tempRotation) * 15 - 30));
}

void QW_DrawController::SetPenActive(bool active) {
  if (ink::GameObject* object = pen.get()) object->SetActive(active);
}

void QW_DrawController::SetGrayLineActive(bool active) {
  if (ink::GameObject* object = grayLine.get()) object->SetActive(active);
}

ink::GameObject* QW_DrawController::CreateFrom(const std::string& path,
                                               std::shared_ptr<const ink::Template>& cache,
                                               ink::GameObject* parent) {
  // The cache serves one path: once filled, a changed path is not looked up again. A failed lookup
  // leaves it empty, so the next call tries again.
  if (!cache) {
    ink::Resources::TemplateLookup lookup = ResourcesLoader::FindTemplate(engine(), path);
    if (!lookup.tmpl) {
      ink::Log::Error("QW_DrawController on \"" + gameObject().Path() + "\": no template \"" +
                      path + "\" (" + lookup.error.text() + ")");
      return nullptr;
    }
    cache = lookup.tmpl;
  }
  return ink::Instantiate(engine(), *cache, parent);
}

// ---- strokes --------------------------------------------------------------------------------

void QW_DrawController::NewCurve() {
  if (curDistance <= 0) return;
  curPoints.clear();
  boxColliders.clear();
  ink::GameObject* curve = CreateFrom(colliderTemplate, _curveTemplate, nullptr);
  curCurve = curve;
  curColl = curve ? curve->GetComponent<ink::CompositeCollider2D>() : nullptr;
  if (!curve) return;
  curves.emplace_back(curve);
  // Without a composite Add2DCollider makes no segments, so EndCurve discards the stroke.
  if (!curColl)
    ink::Log::Error("QW_DrawController: the stroke template \"" + colliderTemplate +
                    "\" has no CompositeCollider2D on its root");
}

void QW_DrawController::TryAddNewPoint(ink::Vector2 p) {
  // The first point shows the pen and draws nothing; a segment needs two.
  if (curPoints.empty()) {
    if (StartsInsideObstacle(p)) return;
    curPoints.push_back(p);
    SetPenActive(true);
    return;
  }
  const ink::Vector2 last = curPoints.back();
  // Measured from the last accepted point, so slow movements add up until they are long enough.
  if (Length(p - last) < kMinPointDistance) return;
  // A blocked point is dropped and the last one stays, so the stroke resumes as soon as a straight
  // line from there to the finger is clear.
  if (CheckGrayLine(last, p)) return;
  // One stroke with one point means that the first segment since the reset is about to be made. A
  // mere tap does not count, because EndCurve takes its stroke out of curves.
  if (curves.size() == 1 && curPoints.size() == 1) {
    if (QW_DrawHelper* helper = QW_DrawHelper::Instance()) helper->FirstCurveStartDraw();
  }
  Add2DCollider(last, p);
  curPoints.push_back(p);
  // Comes last because it may end the stroke, and EndCurve needs this segment and point for the
  // trace and the welding test.
  ReduceDistance(Length(p - last));
}

// Whether an obstacle holds p: every obstacle along a ray from 10 units above it down to it.
// Obstacles are what a stroke would hit once solid; a trigger (a home's doorway) is none.
bool QW_DrawController::StartsInsideObstacle(ink::Vector2 p) {
  ink::Physics2D* world = physics();
  if (!world) return false;
  // For p = (1, 2) the ray runs from (1, 12) down to p; OverlapPoint then tells the obstacles
  // around p from those merely above it.
  world->RaycastNonAlloc(p + ink::Vector2(0, 10), {0, -1}, _hits, 10, raycastMask1);
  for (const ink::RaycastHit2D& hit : _hits)
    if (hit.collider && !hit.collider->isTrigger && hit.collider->OverlapPoint(p)) return true;
  return false;
}

// The first solid collider from a to b (a trigger does not stop the pen).
bool QW_DrawController::RayCast(ink::Vector2 a, ink::Vector2 b, uint32_t mask) {
  raycastHit2D = {};
  ink::Physics2D* world = physics();
  const float length = Length(b - a);
  if (!world || length <= 0) return false;
  // The extra 0.01 also catches a wall that the segment would end right in front of. Equal points
  // have already returned, so the division is by a positive length.
  world->RaycastNonAlloc(a, (b - a) / length, _hits, length + 0.01f, mask);
  for (const ink::RaycastHit2D& hit : _hits) {
    if (!hit.collider || hit.collider->isTrigger) continue;
    raycastHit2D = hit;
    return true;
  }
  return false;
}

bool QW_DrawController::CheckGrayLine(ink::Vector2 a, ink::Vector2 b) {
  // True means blocked. The gray line shows the refused segment until a clear one or the end of
  // the stroke hides it.
  if (RayCast(a, b, raycastMask1)) {
    UpdateGrayLine(a, b);
    return true;
  }
  SetGrayLineActive(false);
  return false;
}

void QW_DrawController::UpdateGrayLine(ink::Vector2 a, ink::Vector2 b) {
  ink::GameObject* object = grayLine.get();
  if (!object) return;
  object->SetActive(true);
  ink::Transform& t = object->transform();
  t.SetPosition(Midpoint(a, b));
  t.SetLocalScale({Length(b - a), kLineWidth, 1});
  t.SetRotation(AboutViewAxis(SegmentAngle(a, b)));
}

void QW_DrawController::Add2DCollider(ink::Vector2 a, ink::Vector2 b) {
  ink::CompositeCollider2D* coll = curColl.get();
  if (!coll) return;
  // Created right under the stroke, so its collider joins the stroke's body and composite.
  ink::GameObject* segment =
      CreateFrom(boxcColliderTemplate, _segmentTemplate, &coll->gameObject());
  if (!segment) return;
  // Read before any turn, since the final rotation combines the template's own with the segment's
  // angle.
  const ink::Quaternion templateRotation = segment->transform().localRotation();
  ink::Transform& t = segment->transform();
  t.SetPosition(Midpoint(a, b));
  // The box reaches half of kSegmentOverlap beyond each end, so neighbouring boxes overlap where
  // they meet.
  t.SetLocalScale({Length(b - a) + kSegmentOverlap, kLineWidth, 1});
  ink::Color color(1, 1, 1, 1);
  if (!curColors.empty()) {
    // Advances before use and wraps: with three colours, 2 is followed by 0. The colour changes
    // with each segment, and the count carries on into the next stroke.
    currentColorNum = (currentColorNum + 1) % static_cast<int>(curColors.size());
    color = curColors[static_cast<size_t>(currentColorNum)];
  }
  // The piece covers the segment's box lengthwise: from b to a, overlapping its neighbours.
  const float length = Length(a - b);
  const ink::Vector2 along =
      length > 0 ? (a - b) * (kSegmentOverlap * 0.5f / length) : ink::Vector2(0, 0);
  for (const auto& ref : Ribbons()) {
    ink::RibbonRenderer* ribbon = ref.get();
    if (!ribbon) continue;
    const ink::Transform& rt = ribbon->transform();
    // Pieces are given in the ribbon's own space, so they follow when the stroke's body moves.
    const ink::Vector3 from = rt.InverseTransformPoint({b.x - along.x, b.y - along.y, 0});
    const ink::Vector3 to = rt.InverseTransformPoint({a.x + along.x, a.y + along.y, 0});
    ribbon->AddPiece({from.x, from.y}, {to.x, to.y}, color);
  }
  if (ink::BoxCollider2D* box = segment->GetComponent<ink::BoxCollider2D>())
    box->usedByComposite = true;
  t.SetLocalRotation(templateRotation * AboutViewAxis(SegmentAngle(a, b)));
  // Being listed here is what keeps the stroke: EndCurve destroys one without segments.
  boxColliders.emplace_back(segment);
}

void QW_DrawController::EndCurve() {
  ink::GameObject* curve = curCurve.get();
  // While drawing is on, this is reached in every frame without a touch, because ReadTouch reports
  // those as lifted. With no stroke in progress there must be nothing to do.
  if (!curve) return;
  if (boxColliders.empty()) {
    std::erase_if(curves, [curve](const ink::Ref<ink::GameObject>& c) { return c.get() == curve; });
    engine().Destroy(*curve);
  } else {
    TraceStroke();
    // A weld has already activated the joined body; otherwise the stroke becomes a body of its
    // own.
    if (!CheckEndCurve()) ActivateCollider();
  }
  curCurve.Reset();
  SetPenActive(false);
  SetGrayLineActive(false);
}

// A finished stroke in the trace: the ink its path used and the ink left (level checks add these
// up).
void QW_DrawController::TraceStroke() {
  float used = 0;
  for (size_t i = 0; i + 1 < curPoints.size(); ++i) used += Length(curPoints[i + 1] - curPoints[i]);
  engine().trace().Write("stroke", {{"ink", double(used)},
                                    {"left", double(curDistance > 0 ? curDistance : 0)},
                                    {"points", int64_t(curPoints.size())}});
}

// The welding test: the first earlier stroke met along the stroke's path, if any. The stroke
// being drawn shares the strokes' layer, so its own collider is passed over.
bool QW_DrawController::CheckEndCurve() {
  ink::Physics2D* world = physics();
  if (!world) return false;
  const ink::Collider2D* own = curColl.get();
  for (size_t i = 0; i + 1 < curPoints.size(); ++i) {
    const ink::Vector2 a = curPoints[i], b = curPoints[i + 1];
    const float length = Length(b - a);
    if (length <= 0) continue;
    world->RaycastNonAlloc(a, (b - a) / length, _hits, length + 0.01f, raycastMask2);
    raycastHit2D = {};
    // The nearest collider other than the stroke's own decides for this segment. If it is not an
    // earlier stroke, whatever lies behind it is ignored and the next segment is tried.
    for (const ink::RaycastHit2D& hit : _hits) {
      if (hit.collider == own) continue;
      raycastHit2D = hit;
      break;
    }
    if (!raycastHit2D || !raycastHit2D.collider->gameObject().CompareTag(kCurveTag)) continue;
    auto* other = dynamic_cast<ink::CompositeCollider2D*>(raycastHit2D.collider);
    if (!other) continue;
    WeldInto(*other);
    return true;
  }
  return false;
}

// The segments of the stroke join the earlier stroke's body; the emptied stroke stays in
// curves until the level is reset.
void QW_DrawController::WeldInto(ink::CompositeCollider2D& other) {
  ink::Log::Info("Curve KD");
  ink::GameObject& target = other.gameObject();
  for (const auto& segment : boxColliders) {
    ink::GameObject* object = segment.get();
    if (!object) continue;
    // Its collider leaves this stroke's composite and joins that one.
    object->SetParent(&target, true);
  }
  // Its ribbons ride with that body from now on.
  if (ink::CompositeCollider2D* own = curColl.get())
    for (ink::GameObject* ribbon : RibbonObjects(own->gameObject()))
      ribbon->SetParent(&target, true);
  // Destroyed after the segments and ribbons have moved out, since curColl is still needed to find
  // the ribbons.
  if (ink::CompositeCollider2D* own = curColl.get()) engine().Destroy(*own);
  curColl = &other;
  boxColliders.clear();
  // Collects the earlier stroke's segments together with the new ones, because ActivateCollider
  // must lift them all out while it moves the root.
  for (ink::BoxCollider2D* box : target.GetComponentsInChildren<ink::BoxCollider2D>(true))
    boxColliders.emplace_back(&box->gameObject());
  ActivateCollider();
}

void QW_DrawController::ActivateCollider() {
  ink::CompositeCollider2D* coll = curColl.get();
  if (!coll) return;
  ink::GameObject& root = coll->gameObject();
  ink::Rigidbody2D* rb = root.GetComponent<ink::Rigidbody2D>();
  if (!rb) {
    ink::Log::Error("QW_DrawController: the stroke \"" + root.Path() + "\" has no Rigidbody2D");
    return;
  }
  coll->isTrigger = false;
  rb->bodyType = ink::RigidbodyType2D::Dynamic;
  // The centre of mass comes from the shapes, so they are built before it is read.
  coll->GenerateGeometry();
  // The root moves to the centre of mass, so the stroke turns about its centroid. The segments
  // step out meanwhile (and leave the body), so that they stay where they are.
  const ink::Vector2 center = rb->worldCenterOfMass();
  // Listed before they leave the root; afterwards a search below it would not find them.
  const std::vector<ink::GameObject*> ribbons = RibbonObjects(root);
  for (const auto& segment : boxColliders)
    if (ink::GameObject* object = segment.get()) object->SetParent(nullptr, true);
  for (ink::GameObject* ribbon : ribbons) ribbon->SetParent(nullptr, true);
  root.transform().SetPosition({center.x, center.y, 0});
  rb->SetPosition(center);
  for (const auto& segment : boxColliders)
    if (ink::GameObject* object = segment.get()) object->SetParent(&root, true);
  for (ink::GameObject* ribbon : ribbons) ribbon->SetParent(&root, true);
  // Built again because the segments now lie elsewhere relative to the root.
  coll->GenerateGeometry();
  // The multiplier makes a drawn body heavy once: it applies to the automatic mass of all the
  // body's segments, also when earlier strokes were welded into it (whose mass is already set).
  rb->useAutoMass = true;
  // With a multiplier of 10, automatic masses of 1 and 2 weld to 3 and become 30; starting from
  // the mass already set would multiply the first stroke twice.
  const float automatic = rb->currentMass();
  rb->useAutoMass = false;
  rb->mass = automatic * massMultiplier;
  QW_DrawHelper* helper = QW_DrawHelper::Instance();
  // Under the level the stroke goes away with it, so ResetDraw has to check each reference before
  // destroying.
  if (QW_LevelWithDraw* level = helper ? helper->curLevel.get() : nullptr)
    root.SetParent(&level->gameObject(), true);
}

const std::vector<ink::Ref<ink::RibbonRenderer>>& QW_DrawController::Ribbons() {
  ink::GameObject* curve = curCurve.get();
  // Searched once per stroke, not once per segment; with no stroke the list is emptied.
  if (_ribbonsOf.get() != curve || !curve) {
    _ribbons.clear();
    _ribbonsOf.Reset(curve);
    if (curve)
      for (ink::RibbonRenderer* ribbon : curve->GetComponentsInChildren<ink::RibbonRenderer>(true))
        _ribbons.emplace_back(ribbon);
  }
  return _ribbons;
}

std::vector<ink::GameObject*> QW_DrawController::RibbonObjects(ink::GameObject& root) {
  // Searched afresh on each call, because a welded body carries the ribbons of several strokes.
  std::vector<ink::GameObject*> out;
  for (ink::RibbonRenderer* ribbon : root.GetComponentsInChildren<ink::RibbonRenderer>(true))
    out.push_back(&ribbon->gameObject());
  return out;
}

INK_REFLECT(QW_DrawController) {
  type.Field("mc", &QW_DrawController::mc)
      .Field("isDrawEnabled", &QW_DrawController::isDrawEnabled)
      .Field("curPoints", &QW_DrawController::curPoints)
      .Field("massMultiplier", &QW_DrawController::massMultiplier)
      .Field("raycastMaskMouse", &QW_DrawController::raycastMaskMouse)
      .Field("cam3d", &QW_DrawController::cam3d)
      .Field("distanceRaycastMouse", &QW_DrawController::distanceRaycastMouse)
      .Field("colliderTemplate", &QW_DrawController::colliderTemplate)
      .Field("boxcColliderTemplate", &QW_DrawController::boxcColliderTemplate)
      .Field("curCurve", &QW_DrawController::curCurve)
      .Field("curColl", &QW_DrawController::curColl)
      .Field("boxColliders", &QW_DrawController::boxColliders)
      .Field("allDrawUI", &QW_DrawController::allDrawUI)
      .Field("distanceBarUI", &QW_DrawController::distanceBarUI)
      .Field("maxDistance", &QW_DrawController::maxDistance)
      .Field("curDistance", &QW_DrawController::curDistance)
      .Field("distanceBar", &QW_DrawController::distanceBar)
      .Field("percentLabel", &QW_DrawController::percentLabel)
      .Field("pen", &QW_DrawController::pen)
      .Field("tempRotation", &QW_DrawController::tempRotation)
      .Field("grayLine", &QW_DrawController::grayLine)
      .Field("raycastMask1", &QW_DrawController::raycastMask1)
      .Field("raycastMask2", &QW_DrawController::raycastMask2)
      .Field("colorsPresets", &QW_DrawController::colorsPresets)
      .Field("curColors", &QW_DrawController::curColors)
      .Field("currentColorNum", &QW_DrawController::currentColorNum)
      .Field("soundMel", &QW_DrawController::soundMel)
      .Field("curves", &QW_DrawController::curves)
      .Field("mouse", &QW_DrawController::mouse)
      .Field("oldMouse", &QW_DrawController::oldMouse)
      .Field("isTouch", &QW_DrawController::isTouch)
      .Field("isTouchDown", &QW_DrawController::isTouchDown)
      .Field("isTouchUp", &QW_DrawController::isTouchUp);
  type.Method("DrawSetEnable", &QW_DrawController::DrawSetEnable)
      .Method("ResetDraw", &QW_DrawController::ResetDraw)
      .Method("ActivateCollider", &QW_DrawController::ActivateCollider)
      .Method("UpdateDistance", &QW_DrawController::UpdateDistance)
      .Method("SetColor", &QW_DrawController::SetColor)
      .Method("ReduceDistance", &QW_DrawController::ReduceDistance);
}

}  // namespace inkpaw

// ---- KD_Colors in data: {"colors": ["#FFFFFF", [1, 0.9, 0.2, 1], ...]} ---------------------

bool ink::FieldCodec<inkpaw::KD_Colors>::Read(const Json& j, inkpaw::KD_Colors& out,
                                              ReadContext& ctx) {
  if (!j.is_object()) {
    ctx.Expected("an object with \"colors\"", j);
    return false;
  }
  inkpaw::KD_Colors read;
  // An error does not stop the loop, so one read can report several, and out changes only if all
  // went well. An object without keys is valid and gives no colours, in which case Add2DCollider
  // draws in white.
  bool ok = true;
  for (const auto& [key, value] : j.items()) {
    auto place = ctx.At(key);
    if (key == "colors") {
      ok = FieldCodec<std::vector<Color>>::Read(value, read.colors, ctx) && ok;
    } else {
      ctx.Error("unknown key \"" + key + "\" (expected \"colors\")");
      ok = false;
    }
  }
  if (ok) out = std::move(read);
  return ok;
}

ink::Json ink::FieldCodec<inkpaw::KD_Colors>::Write(const inkpaw::KD_Colors& colors,
                                                    WriteContext& ctx) {
  return Json{{"colors", FieldCodec<std::vector<Color>>::Write(colors.colors, ctx)}};
}
