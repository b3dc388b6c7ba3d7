#pragma once
// Swipe windows with tabs: a horizontal scroll view whose content holds the windows side by side
// (each a UICenterOnClick, marked WindowsSwipe_Window), settled on one by a CenterOnChild, and a
// row of tabs, one a window.
//
// - WindowsSwipe_Controller opens a window by its index or its tab: the index is stored under
//   "WindowSwipe__LastWindowIndex_", so the window last looked at opens again in the next run;
//   the view scrolls to it at the end of the frame and its tab alone shows as on. A swipe that
//   settles on a window opens it too and raises OnWindowChanged.
// - WindowsSwipe_Tab shows spriteOn or spriteOff; its click opens its window.
// - Problems (no centre-on-child, fewer tabs than windows) go through `simpleDebuger`.

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"
#include "platform/data/assets.h"
#include "platform/ui/widget.h"

namespace ink {
class Button;
class CenterOnChild;
class GameObject;
class UISprite;
}  // namespace ink

namespace inkpaw {

class SimpleDebuger;
class UICenterOnClick;
class WindowsSwipe_Controller;

// Marks an object as one of the swipe windows.
class WindowsSwipe_Window : public ink::Component {
  INK_COMPONENT(WindowsSwipe_Window, ink::Component)
};

class WindowsSwipe_Tab : public ink::Component, public ink::UIPointerHandler {
  INK_COMPONENT(WindowsSwipe_Tab, ink::Component)

 public:
  std::shared_ptr<const ink::Sprite> spriteOn;
  std::shared_ptr<const ink::Sprite> spriteOff;
  ink::Ref<WindowsSwipe_Controller> controller;  // given by the controller's Init

  void TabSetActive(bool isOn);
  void TabSetActive_True() { TabSetActive(true); }
  void TabSetActive_False() { TabSetActive(false); }

  void OnUIClick() override;

 private:
  void FindWidgets();

  bool found_ = false;
  ink::Ref<ink::UISprite> sprite_;
  ink::Ref<ink::Button> button_;
};

class WindowsSwipe_Controller : public ink::Component {
  INK_COMPONENT(WindowsSwipe_Controller, ink::Component)

 public:
  static constexpr const char* kLastWindowKey = "WindowSwipe__LastWindowIndex_";

  ink::Ref<ink::CenterOnChild> uiCenterOnChild;
  std::vector<ink::Ref<WindowsSwipe_Tab>> tabs;
  std::vector<ink::Ref<UICenterOnClick>> windows;  // rebuilt by Init
  ink::Ref<SimpleDebuger> simpleDebuger;
  ink::Event<int> OnWindowChanged;

  void Init();
  void OpenWindow(int index, bool isMove);
  void OpenWindow(WindowsSwipe_Tab& tab, bool isMove);
  // OpenWindow(index, true) for buttons bound in data.
  void OpenWindowByIndex(int index) { OpenWindow(index, true); }

  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnCentered(ink::GameObject* child);
  void LogError(const char* text);

  ink::Subscription centered_;
};

}  // namespace inkpaw
