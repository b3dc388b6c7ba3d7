#pragma once
// Line drawing. QW_DrawController turns the finger's path over the play field into strokes: each
// stroke is one rigid body whose short box segments merge into one composite collider, a trigger
// while it is drawn and solid once it ends. What the player sees of a stroke is the ribbons of
// its template (RibbonRenderer, the chalk's body and grain): every segment adds one piece to
// each, in the next colour of the preset, so a stroke draws as one mesh per ribbon. Ink is the line
// length left (the ink bar and the percentage); a stroke cannot start inside an obstacle nor be
// drawn through one (the gray line shows the blocked stretch; triggers are no obstacles); a stroke
// that crosses an earlier one is welded into its body. A stroke ends where the finger left the
// screen. KD_Colors is one colour preset.
//
// The finger ray goes from cam3d through the pointer to the touch surface (raycastMaskMouse);
// obstacles are found in raycastMask1 and earlier strokes in raycastMask2. The stroke being drawn
// must sit on none of the raycastMask1 layers; the welding test skips it itself.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/data/codecs.h"
#include "platform/physics/physics2d.h"
#include "platform/physics/physics_types.h"

namespace ink {
class AudioSource;
class Camera;
class CompositeCollider2D;
class Label;
class RibbonRenderer;
class Template;
class UISprite;
}  // namespace ink

namespace inkpaw {

class QW_LevelServices;

// One colour preset: the colours segments take in turn.
struct KD_Colors {
  std::vector<ink::Color> colors;
};

class QW_DrawController : public ink::Component {
  INK_COMPONENT(QW_DrawController, ink::Component)

 public:
  static constexpr float kMinPointDistance = 0.05f;
  static constexpr float kSegmentOverlap = 0.015f;
  static constexpr float kLineWidth = 0.08f;
  static constexpr const char* kCurveTag = "KD_Curve";

  static QW_DrawController* Instance() { return instance_.get(); }
  static void ResetInstance() { instance_.Reset(); }

  ink::Ref<QW_LevelServices> mc;
  bool isDrawEnabled = false;
  std::vector<ink::Vector2> curPoints;
  float massMultiplier = 80;
  uint32_t raycastMaskMouse = 0;
  ink::Ref<ink::Camera> cam3d;
  float distanceRaycastMouse = 100;
  // Resource paths of the stroke template (root: Rigidbody2D, CompositeCollider2D trigger, tag
  // "KD_Curve"; RibbonRenderers under it) and of the segment template (BoxCollider2D used by the
  // composite).
  std::string colliderTemplate;
  std::string boxcColliderTemplate;
  ink::Ref<ink::GameObject> curCurve;
  ink::Ref<ink::CompositeCollider2D> curColl;
  std::vector<ink::Ref<ink::GameObject>> boxColliders;
  ink::Ref<ink::GameObject> allDrawUI;
  ink::Ref<ink::GameObject> distanceBarUI;
  float maxDistance = 0;
  float curDistance = 0;
  ink::Ref<ink::UISprite> distanceBar;
  ink::Ref<ink::Label> percentLabel;
  ink::Ref<ink::GameObject> pen;
  float tempRotation = 0;
  ink::Ref<ink::GameObject> grayLine;
  uint32_t raycastMask1 = 0;
  uint32_t raycastMask2 = 0;
  ink::RaycastHit2D raycastHit2D;  // valid only during the call that cast it
  std::vector<KD_Colors> colorsPresets;
  std::vector<ink::Color> curColors;
  int currentColorNum = 0;
  ink::Ref<ink::AudioSource> soundMel;
  std::vector<ink::Ref<ink::GameObject>> curves;
  ink::Vector2 mouse{0, 0};
  ink::Vector2 oldMouse{0, 0};
  bool isTouch = false;
  bool isTouchDown = false;
  bool isTouchUp = false;

  // Allows or stops drawing; stopping finishes the stroke in progress.
  void DrawSetEnable(bool enable);
  // Full ink, pen off, every stroke removed.
  void ResetDraw();
  void Add2DCollider(ink::Vector2 a, ink::Vector2 b);
  void ActivateCollider();
  void ReduceDistance(float length);
  void UpdateDistance();
  // Ink left in whole percent, 0..100.
  int GetPercent() const;
  // The colours of preset `index`; an index out of range is reported and changes nothing.
  void SetColor(int index);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void DrawUpdate();
  void ReadTouch();
  void UpdateSound();
  void UpdatePen(ink::Vector3 position, float delta);
  void NewCurve();
  void TryAddNewPoint(ink::Vector2 p);
  bool StartsInsideObstacle(ink::Vector2 p);
  bool CheckGrayLine(ink::Vector2 a, ink::Vector2 b);
  bool RayCast(ink::Vector2 a, ink::Vector2 b, uint32_t mask);
  void UpdateGrayLine(ink::Vector2 a, ink::Vector2 b);
  void EndCurve();
  bool CheckEndCurve();
  void TraceStroke();
  void WeldInto(ink::CompositeCollider2D& other);
  // The ribbons of the stroke being drawn (curCurve), found once per stroke.
  const std::vector<ink::Ref<ink::RibbonRenderer>>& Ribbons();
  // The objects of the ribbons under `root`.
  static std::vector<ink::GameObject*> RibbonObjects(ink::GameObject& root);
  void SetPenActive(bool active);
  void SetGrayLineActive(bool active);
  ink::GameObject* CreateFrom(const std::string& path, std::shared_ptr<const ink::Template>& cache,
                              ink::GameObject* parent);
  ink::Physics2D* physics() const;

  std::shared_ptr<const ink::Template> _curveTemplate;
  std::shared_ptr<const ink::Template> _segmentTemplate;
  std::vector<ink::RaycastHit2D> _hits;
  std::vector<ink::Ref<ink::RibbonRenderer>> _ribbons;
  ink::Ref<ink::GameObject> _ribbonsOf;  // the stroke _ribbons belong to
  bool _lifted = false;                  // the finger left the screen this frame, at `mouse`

  static ink::Ref<QW_DrawController> instance_;
};

// The turn, in degrees about the view axis, of a segment from a to b (see Add2DCollider).
float SegmentAngle(ink::Vector2 a, ink::Vector2 b);

}  // namespace inkpaw

template <>
struct ink::FieldCodec<inkpaw::KD_Colors> {
  static bool Read(const Json& j, inkpaw::KD_Colors& out, ReadContext& ctx);
  static Json Write(const inkpaw::KD_Colors& colors, WriteContext& ctx);
};
