/*
 * Centres a clicked item by searching upwards from its parent, so that the list around the item
 * does the scrolling.
 */
#include "shell/ui_center_on_click.h"

#include "platform/core/game_object.h"
#include "platform/data/reflect.h"
#include "platform/ui/scroll_view.h"

namespace inkpaw {

void UICenterOnClick::Click() {
  const ink::GameObject* parent = gameObject().parent();
  if (!parent) return;
  // A centring component that is found but inactive still ends the search, so the scroll view is
  // not sprung in its place.
  if (auto* centering = parent->GetComponentInParent<ink::CenterOnChild>(true)) {
    if (centering->isActiveAndEnabled()) centering->CenterOn(gameObject());
    return;
  }
  if (auto* view = parent->GetComponentInParent<ink::ScrollView>())
    view->SpringToCentre(gameObject(), kSpringStrength);
}

ink::Routine UICenterOnClick::Click_Cor() {
  co_await ink::EndOfFrame();
  Click();
}

INK_REFLECT(UICenterOnClick) {
  type.Method("Click", &UICenterOnClick::Click);
}

}  // namespace inkpaw
