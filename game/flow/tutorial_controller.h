#pragma once
// QW_TutorialController shows a one-time tutorial object.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"

namespace inkpaw {

class QW_TutorialController : public ink::Component {
  INK_COMPONENT(QW_TutorialController, ink::Component)

 public:
  ink::Ref<ink::GameObject> tutorialObj;

  // Stored as 1 or 0 under "QW_TutorialController_isWasShown".
  bool isWasShown() const;
  void SetIsWasShown(bool shown);
  // Removes the tutorial when it was shown, else shows it.
  void Init();
};

}  // namespace inkpaw
