#pragma once
// QW_GameOverMoment fills the delay between a level's end and its window: at a win, confetti
// over the hero, hearts rising from it, a scale punch of the hero and a short push of the camera
// towards the level; at a loss, a puff of smoke where the hero is and a shake of the camera.
// QW_GameOver starts it when it accepts a report; it runs on engine time and puts the camera
// back as it was once it is done, or when the level goes.

#include <string>
#include <vector>

#include "game/level/game_over_type.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ink {
class Camera;
}

namespace inkpaw {

class QW_MainController;

class QW_GameOverMoment : public ink::Component {
  INK_COMPONENT(QW_GameOverMoment, ink::Component)

 public:
  ink::Ref<QW_MainController> mc;
  std::string confettiTemplate = "Effects/WinConfetti";
  std::string heartTemplate = "Effects/Heart";
  std::string puffTemplate = "Effects/LosePuff";
  int hearts = 5;
  float punchScale = 1.3f;  // the hero's size at the top of the win punch
  float punchSeconds = 0.45f;
  float cameraPush = 0.05f;  // the field of view narrows by this fraction at a win
  float shakeSize = 0.09f;   // world units the camera moves at the start of a loss shake
  float shakeSeconds = 0.45f;

  // Starts the moment of an accepted report (a skipped level has none).
  void Play(bool isWin, QW_GameOver_GameOverType type);
  // A moment is running (effects moving or the camera away from its rest).
  bool isPlaying() const { return _time >= 0; }

  void Update() override;
  void OnDestroy() override;

 private:
  struct Heart {
    ink::Ref<ink::GameObject> object;
    ink::Vector3 from;
    float delay;
    float sway;
  };

  QW_MainController* Controller() const;
  ink::Camera* MainCamera() const;
  ink::GameObject* Spawn(const std::string& path, const ink::Vector3& at) const;
  void PunchHero(float t);
  void MoveCamera(float t);
  void MoveHearts(float t);
  void Finish();

  bool _win = false;
  float _time = -1;  // seconds into the moment; below 0 when none runs
  ink::Ref<ink::GameObject> _level;
  ink::Ref<ink::GameObject> _heroModel;
  ink::Vector3 _heroScale{1, 1, 1};
  ink::Vector3 _cameraPosition{0, 0, 0};
  float _cameraFov = 0;
  std::vector<Heart> _hearts;
};

}  // namespace inkpaw
