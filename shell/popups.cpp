/*
 * Shows and hides scene objects by switching their active state, from bound calls or from clicks.
 * No open or closed flag is kept: the object's own state is the record.
 */
#include "shell/popups.h"

#include "platform/data/reflect.h"

namespace inkpaw {

INK_REFLECT(PupupWindow) {
  type.Field("windowContainer", &PupupWindow::windowContainer);
  type.Method("OpenWindow", &PupupWindow::OpenWindow);
  type.Method("CloseWindow", &PupupWindow::CloseWindow);
}

ink::GameObject& PupupWindow::Container() {
  return windowContainer ? *windowContainer : gameObject();
}

void PupupWindow::Start() {
  CloseWindow();
}

void PupupWindow::OpenWindow() {
  Container().SetActive(true);
}

void PupupWindow::CloseWindow() {
  Container().SetActive(false);
}

INK_REFLECT(ClosePopup) {
  type.Field("popup", &ClosePopup::popup);
}

void ClosePopup::OnUIClick() {
  if (ink::GameObject* o = popup.get()) o->SetActive(false);
}

INK_REFLECT(SwitchActiveOnClick) {
  type.Field("objects", &SwitchActiveOnClick::objects);
}

void SwitchActiveOnClick::OnUIClick() {
  // Each object flips on its own flag, so a mixed list swaps: shown ones hide while hidden ones
  // appear.
  for (const ink::Ref<ink::GameObject>& ref : objects)
    if (ink::GameObject* o = ref.get()) o->SetActive(!o->activeSelf());
}

}  // namespace inkpaw
