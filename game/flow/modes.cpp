/*
 * Keeps each mode's progress in the preferences store and tracks which mode is current. A mode
 * holds no copy of its progress: every query reads the store, under keys that end in the mode's
 * postfix.
 */
#include "game/flow/modes.h"

#include <algorithm>
#include <string>

#include "game/flow/main_controller.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/reflect.h"

namespace inkpaw {
namespace {

// Saved progress is found by these texts, so changing one orphans it. With postfix "_b", level 12
// is stored under "QW_LevelCompletedWithoutSkip_12_b".
constexpr std::string_view kCurrentLevelKey = "QW_LevelsController_currentLevel";
constexpr std::string_view kCompletedKey = "QW_LevelCompletedWithoutSkip_";

// [1, count]; a count below 1 gives 1.
int ClampLevel(int value, int count) {
  // The upper limit is applied first so that the lower one wins: with count 40, 41 gives 40; with
  // count 0, 5 becomes 0 and then 1. std::clamp would be undefined for a count below 1.
  return std::max(1, std::min(value, count));
}

}  // namespace

// ---- QW_Mode --------------------------------------------------------------------------------

std::string QW_Mode::currentLevelKey() const {
  return std::string(kCurrentLevelKey) + prefsPostfix;
}

// A mode never played has no entry and starts at level 1. The range is enforced on writing, not
// here.
int QW_Mode::currentLevel() const {
  return ink::PrefsOf(engine()).GetInt(currentLevelKey(), 1);
}

void QW_Mode::SetCurrentLevel(int value) {
  ink::PrefsOf(engine()).SetInt(currentLevelKey(), ClampLevel(value, countLevels));
}

bool QW_Mode::IsCompletedWithoutSkip(int number) const {
  const std::string key = std::string(kCompletedKey) + std::to_string(number) + prefsPostfix;
  return ink::PrefsOf(engine()).GetInt(key, 0) == 1;
}

// Reads the store once per level, so the cost grows with countLevels.
int QW_Mode::CountCompletedWithoutSkip() const {
  int completed = 0;
  for (int n = 1; n <= countLevels; ++n)
    if (IsCompletedWithoutSkip(n)) ++completed;
  return completed;
}

INK_REFLECT(QW_Mode) {
  type.Field("prefsPostfix", &QW_Mode::prefsPostfix)
      .Field("levelPath", &QW_Mode::levelPath)
      .Field("countLevels", &QW_Mode::countLevels);
}

// ---- QW_Modes -------------------------------------------------------------------------------

std::string QW_Modes::curModePostfix() const {
  const QW_Mode* mode = curMode.get();
  return mode ? mode->prefsPostfix : std::string();
}

// A bad index is logged; an empty entry gives nullptr without a log.
QW_Mode* QW_Modes::GetMode(int index) const {
  if (index < 0 || index >= static_cast<int>(modes.size())) {
    ink::Log::Error("Wrong Mode Index");
    return nullptr;
  }
  return modes[static_cast<size_t>(index)].get();
}

void QW_Modes::SetModeIndex(int index) {
  curMode = GetMode(index);
  // The index moves only when a mode was found.
  if (curMode) curModeIndex = index;
}

INK_REFLECT(QW_Modes) {
  type.Field("mc", &QW_Modes::mc)
      .Field("modes", &QW_Modes::modes)
      .Field("curMode", &QW_Modes::curMode)
      .Field("curModeIndex", &QW_Modes::curModeIndex);
  type.Method("SetModeIndex", &QW_Modes::SetModeIndex);
}

}  // namespace inkpaw
