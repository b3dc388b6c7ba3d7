#pragma once
// UICenterOnClick: on an item of a scrolling list (a shop cell, a swipe window's page), a click
// centres the list on the item. A CenterOnChild above it does the centring (nothing while that
// one is disabled); without one, the nearest scroll view above springs its content (strength 6)
// so the item comes to its centre along the axes it scrolls on.

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/ui/widget.h"

namespace inkpaw {

class UICenterOnClick : public ink::Component, public ink::UIPointerHandler {
  INK_COMPONENT(UICenterOnClick, ink::Component)

 public:
  static constexpr float kSpringStrength = 6;

  void Click();
  // Click() at the end of the current frame (once the lists have been laid out).
  ink::Routine Click_Cor();

  void OnUIClick() override { Click(); }
};

}  // namespace inkpaw
