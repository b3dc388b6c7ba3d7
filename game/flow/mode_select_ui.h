#pragma once
// QW_ModeSelectUI: the button group of one mode in the start menu: its current level, how many
// of its levels are completed, and the buttons that play it and open its levels list.

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ink {
class Label;
}  // namespace ink

namespace inkpaw {

class QW_MainController;
class QW_Mode;

class QW_ModeSelectUI : public ink::Component {
  INK_COMPONENT(QW_ModeSelectUI, ink::Component)

 public:
  ink::Ref<QW_MainController> mc;
  int modeIndex = 0;
  ink::Ref<ink::Label> curLevelLabelUI;
  ink::Ref<ink::Label> maxLevelLabelUI;
  // The scene's LanguageTexts entry for the current level, "{0}" the number ("Level {0}",
  // "{0} уровень").
  std::string levelText = "Level";
  ink::Ref<QW_Mode> mode;

  void InitUI();
  void BtnStart();
  void BtnOpenLevelsList();

  void OnEnable() override;
  void Start() override;

 private:
  bool Resolve();
};

}  // namespace inkpaw
