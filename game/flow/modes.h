#pragma once
// The game modes. A mode names the resource folder prefix of its levels, how many it has and the
// postfix that keeps its progress apart in the store; QW_Modes holds the modes and the current
// one.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace inkpaw {

class QW_MainController;

// One game mode: its levels' resource prefix, their count and its store postfix.
class QW_Mode : public ink::Component {
  INK_COMPONENT(QW_Mode, ink::Component)

 public:
  std::string prefsPostfix;
  std::string levelPath;
  int countLevels = 0;

  // Stored under "QW_LevelsController_currentLevel" + prefsPostfix; 1 when absent. Writes are
  // clamped to [1, countLevels].
  int currentLevel() const;
  void SetCurrentLevel(int value);
  std::string currentLevelKey() const;
  // Whether level `number` of this mode was won without skipping.
  bool IsCompletedWithoutSkip(int number) const;
  // How many of levels 1..countLevels were won without skipping.
  int CountCompletedWithoutSkip() const;
};

// The modes of the game and the current one.
class QW_Modes : public ink::Component {
  INK_COMPONENT(QW_Modes, ink::Component)

 public:
  ink::Ref<QW_MainController> mc;
  std::vector<ink::Ref<QW_Mode>> modes;
  ink::Ref<QW_Mode> curMode;
  int curModeIndex = 0;

  // The current mode's postfix; empty without a current mode.
  std::string curModePostfix() const;
  int GetModeIndex() const { return curModeIndex; }
  // The mode at `index`; nullptr after the error "Wrong Mode Index" when out of range.
  QW_Mode* GetMode(int index) const;
  // Makes the mode at `index` current; a bad index empties curMode and keeps curModeIndex.
  void SetModeIndex(int index);
};

}  // namespace inkpaw
