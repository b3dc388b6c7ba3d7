#pragma once
// Small window helpers scenes put on UI objects: a popup that starts hidden and is shown and
// hidden by bound calls, a button that hides a popup, and one that flips a list of objects.
// The click handlers answer the UI's click on the component's own object.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/ui/widget.h"

namespace inkpaw {

class PupupWindow : public ink::Component {
  INK_COMPONENT(PupupWindow, ink::Component)

 public:
  ink::Ref<ink::GameObject> windowContainer;  // its own object when not set

  void OpenWindow();
  void CloseWindow();
  // Hidden on its first frame.
  void Start() override;

 private:
  ink::GameObject& Container();
};

class ClosePopup : public ink::Component, public ink::UIPointerHandler {
  INK_COMPONENT(ClosePopup, ink::Component)

 public:
  ink::Ref<ink::GameObject> popup;

  void OnUIClick() override;
};

class SwitchActiveOnClick : public ink::Component, public ink::UIPointerHandler {
  INK_COMPONENT(SwitchActiveOnClick, ink::Component)

 public:
  std::vector<ink::Ref<ink::GameObject>> objects;  // the ones that exist flip their active state

  void OnUIClick() override;
};

}  // namespace inkpaw
