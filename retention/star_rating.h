#pragma once
// The star rating: a window of five stars shown at most once per installation. The player taps a
// star, the stars light up one after another up to it, a thank-you text replaces the question,
// and a rating of at least `minValue_OpenUrl` opens the store page (the setting
// "links.storePage"; when it is empty the controller removes itself and the feature is absent).
//
// StarsRateController owns the window and the rules (the window placed in the scene as
// `rateWindow`, or made from `templatePath` under `templateParent` on first use), StarRate_Pref
// animates the window, StarRate is one star button, StarRate_BtnClose the close button.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace ink {
class TweenAlpha;
class Transform;
}  // namespace ink

namespace inkpaw {

class StarRate;
class StarRate_Pref;

class StarsRateController : public ink::Component {
  INK_COMPONENT(StarsRateController, ink::Component)

 public:
  static constexpr const char* kShownKey = "StarsRateController_isWindowWasShown";

  static StarsRateController* Instance() { return instance_.get(); }
  static void ResetStatics() { instance_.Reset(); }

  int minValue_OpenUrl = 5;
  ink::Ref<ink::GameObject> rateWindow;
  ink::Ref<ink::GameObject> templateParent;
  std::string templatePath;
  std::string andoidURL;  // from the setting "links.storePage"

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void OpenRateWindow();
  void Rate(int value);
  void CloseRateWindow();
  void DestroyRateWindow();
  void OpenUrl();

 private:
  bool MakeWindow();

  static ink::Ref<StarsRateController> instance_;
  bool isRated = false;
};

class StarRate : public ink::Component {
  INK_COMPONENT(StarRate, ink::Component)

 public:
  ink::Ref<ink::GameObject> activeStar;
  int value = 1;
  ink::Ref<ink::TweenAlpha> tweenAlpha;

  void OnClick();
  void SetActiveStar(bool active);
};

class StarRate_Pref : public ink::Component {
  INK_COMPONENT(StarRate_Pref, ink::Component)

 public:
  ink::Ref<ink::GameObject> textRate;
  ink::Ref<ink::GameObject> textAfterRate;
  std::vector<ink::Ref<StarRate>> stars;
  float deltaEnableStar = 0.2f;

  void Rate(int value, int minValue);
  void ShowThanks();

 private:
  ink::Routine Stars_Cor(int count, bool openStore);
};

class StarRate_BtnClose : public ink::Component {
  INK_COMPONENT(StarRate_BtnClose, ink::Component)

 public:
  bool isJustClose = false;

  void OnClick();
};

}  // namespace inkpaw
