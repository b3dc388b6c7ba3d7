#pragma once
// Scene-authoring aids: objects switched on or off by the platform the game runs on, and notes
// for scene authors that take themselves away when the game runs.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace inkpaw {

// The game is an Android game: when created, every object of onlyAndroid shows and every one of
// onlyIOS hides.
class PlatformObjectsActiavtor : public ink::Component {
  INK_COMPONENT(PlatformObjectsActiavtor, ink::Component)

 public:
  std::vector<ink::Ref<ink::GameObject>> onlyAndroid;
  std::vector<ink::Ref<ink::GameObject>> onlyIOS;

  void Awake() override;
};

// A note for scene authors. It removes itself when created, so it never acts while the game runs.
class Comment : public ink::Component {
  INK_COMPONENT(Comment, ink::Component)

 public:
  std::string text;
  ink::Color color{0, 0, 0, 1};

  void SetColor_Black() { color = ink::Color(0, 0, 0, 1); }
  void SetColor_Red() { color = ink::Color(1, 0, 0, 1); }

  void Awake() override;
};

}  // namespace inkpaw
