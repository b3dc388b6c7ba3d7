#include "game/flow/game_over_moment.h"

#include <algorithm>
#include <cmath>

#include "game/characters/character.h"
#include "game/flow/main_controller.h"
#include "game/level/level.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/data/template.h"
#include "platform/render/camera.h"

namespace inkpaw {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kHeartRise = 1.4f;     // world units a heart climbs
constexpr float kHeartSeconds = 1.6f;  // the life of one heart
constexpr float kHeartGap = 0.18f;     // seconds between two hearts
constexpr float kEffectDepth = -0.2f;  // in front of the level's pieces
// The play field seen between the banner and the top bar (x either side, y top) and its bottom.
constexpr ink::Vector2 kField{2.2f, 3.0f};
constexpr float kFieldBottom = -3.4f;

// 0 -> 1 -> settles at `rest` (0..1) with one overshoot: the shape of a punch.
float Punch(float t, float rest) {
  if (t <= 0) return 0;
  if (t < 0.35f) return std::sin(t / 0.35f * kPi / 2);
  const float back = std::min((t - 0.35f) / 0.65f, 1.0f);
  return 1 + (rest - 1) * (1 - std::cos(back * kPi)) / 2;
}

}  // namespace

QW_MainController* QW_GameOverMoment::Controller() const {
  return QW_MainController::Of(mc);
}

ink::Camera* QW_GameOverMoment::MainCamera() const {
  const QW_MainController* main = Controller();
  const QW_Camera* cam = main ? main->camera.get() : nullptr;
  return cam ? cam->mainCam.get() : nullptr;
}

// An effect from its template under the level root, so it goes with the level.
ink::GameObject* QW_GameOverMoment::Spawn(const std::string& path, const ink::Vector3& at) const {
  ink::GameObject* level = _level.get();
  if (!level) return nullptr;
  ink::InstantiateOptions where;
  where.position = at;
  ink::GameObject* effect = ink::Instantiate(engine(), path, level, where);
  if (!effect) {
    ink::Log::Error("QW_GameOverMoment: effect template " + ink::Quote(path) + " not found");
    return nullptr;
  }
  effect->SetActive(true);
  return effect;
}

void QW_GameOverMoment::Play(bool isWin, QW_GameOver_GameOverType /*type*/) {
  Finish();
  QW_MainController* main = Controller();
  QW_Level* level = main ? main->level() : nullptr;
  if (!level) return;
  _level = &level->gameObject();
  _win = isWin;
  _time = 0;
  if (ink::Camera* camera = MainCamera()) {
    _cameraPosition = camera->transform().position();
    _cameraFov = camera->fieldOfView;
  }

  // The moment centres on the hero; a level without one (or with it gone) on the loved one.
  const QW_Character* focus = QW_Player::Of(*level);
  if (!focus) focus = level->GetComponentInChildren<QW_GirlCat>();
  ink::Vector3 at = focus ? focus->transform().position() : ink::Vector3(0, 0, 0);
  // A hero that fell out of the field is marked where it left the view.
  at.x = std::clamp(at.x, -kField.x, kField.x);
  at.y = std::clamp(at.y, kFieldBottom, kField.y);
  at.z = kEffectDepth;
  if (!isWin) {
    Spawn(puffTemplate, at + ink::Vector3(0, 0.25f, 0));
    return;
  }
  Spawn(confettiTemplate, at + ink::Vector3(0, 0.2f, 0));
  if (focus)
    if (ink::GameObject* model = focus->model.get()) {
      _heroModel = model;
      _heroScale = model->transform().localScale();
    }
  for (int i = 0; i < hearts; ++i) {
    ink::GameObject* heart = Spawn(heartTemplate, at);
    if (!heart) break;
    const float side = (i % 2 == 0 ? 1.0f : -1.0f) * (0.15f + 0.1f * static_cast<float>(i % 3));
    _hearts.push_back({heart, at + ink::Vector3(side, 0.35f, 0), kHeartGap * i, side});
    heart->transform().SetLocalScale({0, 0, 1});
  }
}

void QW_GameOverMoment::Update() {
  if (_time < 0) return;
  if (!_level) {  // the level went (its window showed): the camera goes back to rest
    Finish();
    return;
  }
  _time += time().unscaledDeltaTime();
  if (_win) {
    PunchHero(_time);
    MoveHearts(_time);
  }
  MoveCamera(_time);
  const float length =
      _win ? std::max(punchSeconds, kHeartGap * static_cast<float>(hearts) + kHeartSeconds)
           : shakeSeconds;
  if (_time >= length) Finish();
}

void QW_GameOverMoment::PunchHero(float t) {
  ink::GameObject* model = _heroModel.get();
  if (!model || punchSeconds <= 0) return;
  const float grow = (punchScale - 1) * Punch(t / punchSeconds, 0.35f);
  model->transform().SetLocalScale(_heroScale * (1 + grow));
}

void QW_GameOverMoment::MoveCamera(float t) {
  ink::Camera* camera = MainCamera();
  if (!camera) return;
  if (_win) {
    if (punchSeconds > 0 && _cameraFov > 0)
      camera->fieldOfView = _cameraFov * (1 - cameraPush * Punch(t / punchSeconds, 0));
    return;
  }
  const float left = shakeSeconds > 0 ? std::max(1 - t / shakeSeconds, 0.0f) : 0;
  const float size = shakeSize * left * left;
  const ink::Vector3 offset{size * std::sin(t * 71), size * std::sin(t * 53 + 1), 0};
  camera->transform().SetPosition(_cameraPosition + offset);
}

void QW_GameOverMoment::MoveHearts(float t) {
  for (Heart& heart : _hearts) {
    ink::GameObject* object = heart.object.get();
    if (!object) continue;
    const float u = (t - heart.delay) / kHeartSeconds;
    if (u >= 1) {
      engine().Destroy(*object);
      heart.object.Reset();
      continue;
    }
    const float life = std::clamp(u, 0.0f, 1.0f);
    const float size =
        u <= 0 ? 0 : std::min(life * 5, 1.0f) * (1 - std::max(life - 0.7f, 0.0f) / 0.3f);
    object->transform().SetLocalScale({size, size, 1});
    object->transform().SetPosition(
        heart.from +
        ink::Vector3(heart.sway * std::sin(life * kPi * 2) * 0.5f, kHeartRise * life, 0));
  }
}

// The camera and the hero's size back at rest; the moment's hearts gone.
void QW_GameOverMoment::Finish() {
  if (_time >= 0)
    if (ink::Camera* camera = MainCamera()) {
      camera->transform().SetPosition(_cameraPosition);
      if (_cameraFov > 0) camera->fieldOfView = _cameraFov;
    }
  if (ink::GameObject* model = _heroModel.get()) model->transform().SetLocalScale(_heroScale);
  for (Heart& heart : _hearts)
    if (ink::GameObject* object = heart.object.get()) engine().Destroy(*object);
  _hearts.clear();
  _heroModel.Reset();
  _time = -1;
}

void QW_GameOverMoment::OnDestroy() {
  Finish();
}

INK_REFLECT(QW_GameOverMoment) {
  type.Field("mc", &QW_GameOverMoment::mc)
      .Field("confettiTemplate", &QW_GameOverMoment::confettiTemplate)
      .Field("heartTemplate", &QW_GameOverMoment::heartTemplate)
      .Field("puffTemplate", &QW_GameOverMoment::puffTemplate)
      .Field("hearts", &QW_GameOverMoment::hearts)
      .Field("punchScale", &QW_GameOverMoment::punchScale)
      .Field("punchSeconds", &QW_GameOverMoment::punchSeconds)
      .Field("cameraPush", &QW_GameOverMoment::cameraPush)
      .Field("shakeSize", &QW_GameOverMoment::shakeSize)
      .Field("shakeSeconds", &QW_GameOverMoment::shakeSeconds);
}

}  // namespace inkpaw
