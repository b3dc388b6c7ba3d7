/*
 * Keeps a row of tabs and a swiped row of windows on the same index, with the stored last-window
 * index as the shared state. A tab click goes to the controller, which stores the index, starts
 * the scroll and switches the tabs. When the scroll settles, OnCentered compares the window with
 * the stored index, which tells a swipe from a scroll the controller began itself. Enabling the
 * controller subscribes to the centring and runs Init, which rebuilds the window list and reopens
 * the stored window.
 */
#include "shell/windows_swipe.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/reflect.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_sprite.h"
#include "shell/simple_debuger.h"
#include "shell/ui_center_on_click.h"

namespace inkpaw {

// ---- tabs ----------------------------------------------------------------------------------

void WindowsSwipe_Tab::FindWidgets() {
  // The lookup runs once, even when it finds nothing; a widget added to the tab later is not
  // picked up.
  if (found_) return;
  found_ = true;
  sprite_ = GetComponent<ink::UISprite>();
  button_ = GetComponent<ink::Button>();
}

void WindowsSwipe_Tab::TabSetActive(bool isOn) {
  const std::shared_ptr<const ink::Sprite>& look = isOn ? spriteOn : spriteOff;
  // Without a sprite for this state the tab keeps the look it has.
  if (!look) return;
  FindWidgets();
  if (ink::UISprite* sprite = sprite_.get()) sprite->sprite = look;
  // The button shows its target's sprite in the normal state: a target other than the tab's
  // own sprite widget takes the look as well.
  if (ink::Button* button = button_.get())
    if (auto* target = dynamic_cast<ink::UISprite*>(button->target.get()))
      if (target != sprite_.get()) target->sprite = look;
}

void WindowsSwipe_Tab::OnUIClick() {
  if (WindowsSwipe_Controller* owner = controller.get()) owner->OpenWindow(*this, true);
}

// ---- the controller ------------------------------------------------------------------------

void WindowsSwipe_Controller::LogError(const char* text) {
  if (SimpleDebuger* debuger = simpleDebuger.get()) debuger->LogError(text);
}

void WindowsSwipe_Controller::OnEnable() {
  ink::CenterOnChild* centering = uiCenterOnChild.get();
  if (!centering) {
    LogError("uiCenterOnChild == null");
    return;
  }
  centered_ =
      centering->OnCenter.Subscribe(*this, [this](ink::GameObject* child) { OnCentered(child); });
  Init();
}

void WindowsSwipe_Controller::OnDisable() {
  if (ink::CenterOnChild* centering = uiCenterOnChild.get())
    centering->OnCenter.Unsubscribe(centered_);
  // Cleared even when the centring component is already gone, so no old handle is kept.
  centered_ = {};
}

void WindowsSwipe_Controller::Init() {
  // Init runs again at each enable, so the list starts empty to avoid duplicates.
  windows.clear();
  if (ink::CenterOnChild* centering = uiCenterOnChild.get()) {
    // Children without a UICenterOnClick take no index: if the second of three children lacks one,
    // the third becomes window 1 and pairs with tab 1.
    for (const auto& child : centering->gameObject().children())
      if (auto* window = child->GetComponent<UICenterOnClick>()) windows.emplace_back(window);
  }
  for (const ink::Ref<WindowsSwipe_Tab>& tab : tabs)
    if (WindowsSwipe_Tab* t = tab.get()) t->controller = this;
  // A mismatch is reported but does not stop the opening; OpenWindow checks the index against the
  // windows separately from the tabs.
  if (tabs.size() != windows.size()) LogError("tabs.Length != windows.Length");
  OpenWindow(ink::PrefsOf(engine()).GetInt(kLastWindowKey, 0), true);
}

void WindowsSwipe_Controller::OpenWindow(int index, bool isMove) {
  // Stored before the scroll starts, so that when the view settles on this window OnCentered finds
  // the same index and raises no event.
  ink::PrefsOf(engine()).SetInt(kLastWindowKey, index);
  if (isMove && index >= 0 && index < static_cast<int>(windows.size()))
    if (UICenterOnClick* window = windows[index].get()) window->StartCoroutine(window->Click_Cor());
  for (int i = 0; i < static_cast<int>(tabs.size()); ++i)
    if (WindowsSwipe_Tab* tab = tabs[i].get()) tab->TabSetActive(i == index);
}

void WindowsSwipe_Controller::OpenWindow(WindowsSwipe_Tab& tab, bool isMove) {
  // Tabs are matched by identity, and the position in the list is the window's index; a tab that
  // is not in the list opens nothing.
  auto found = std::find_if(tabs.begin(), tabs.end(),
                            [&](const ink::Ref<WindowsSwipe_Tab>& t) { return t.get() == &tab; });
  if (found != tabs.end()) OpenWindow(static_cast<int>(found - tabs.begin()), isMove);
}

void WindowsSwipe_Controller::OnCentered(ink::GameObject* child) {
  for (int i = 0; i < static_cast<int>(windows.size()); ++i) {
    UICenterOnClick* window = windows[i].get();
    if (!window || &window->gameObject() != child) continue;
    // A tab's own scroll lands here too; only a swipe to another window changes it.
    if (ink::PrefsOf(engine()).GetInt(kLastWindowKey, 0) == i) return;
    // The view is already on this window, so no scroll is asked for. Going from stored window 0 to
    // window 2 stores 2, lights tab 2 and then raises the event with 2, so listeners that read the
    // stored index see the new one.
    OpenWindow(i, false);
    OnWindowChanged.Invoke(i);
    return;
  }
}

// ---- reflection ----------------------------------------------------------------------------

INK_REFLECT(WindowsSwipe_Window) {}

INK_REFLECT(WindowsSwipe_Tab) {
  type.Field("spriteOn", &WindowsSwipe_Tab::spriteOn)
      .Field("spriteOff", &WindowsSwipe_Tab::spriteOff)
      .Field("controller", &WindowsSwipe_Tab::controller);
  type.Method("TabSetActive", &WindowsSwipe_Tab::TabSetActive);
  type.Method("TabSetActive_True", &WindowsSwipe_Tab::TabSetActive_True);
  type.Method("TabSetActive_False", &WindowsSwipe_Tab::TabSetActive_False);
}

INK_REFLECT(WindowsSwipe_Controller) {
  // Whatever data puts into `windows` is replaced when Init runs.
  type.Field("uiCenterOnChild", &WindowsSwipe_Controller::uiCenterOnChild)
      .Field("tabs", &WindowsSwipe_Controller::tabs)
      .Field("windows", &WindowsSwipe_Controller::windows)
      .Field("simpleDebuger", &WindowsSwipe_Controller::simpleDebuger);
  type.Method("Init", &WindowsSwipe_Controller::Init);
  // Data binds the name OpenWindow to the form that takes only an index and always scrolls.
  type.Method("OpenWindow", &WindowsSwipe_Controller::OpenWindowByIndex);
}

}  // namespace inkpaw
