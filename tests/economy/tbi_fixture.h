#pragma once
// Shared by the time-based item tests: the economy world with the device clock pinned and
// standing still (it moves only when a test moves it), a filled indicator and a timer label under
// the UI root, and helpers to store a last use.

#include <string>

#include "economy/time_based_item.h"
#include "platform/core/date_time.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_sprite.h"
#include "tests/economy/economy_fixture.h"

namespace inkpaw::test {

class TimeBasedItemTestBase : public EconomyTest {
 protected:
  static inline const ink::DateTime kStart{2026, 12, 23, 10, 0, 0};
  static constexpr const char* kUntouched = "untouched";

  void SetUp() override {
    EconomyTest::SetUp();
    StartClock();
  }

  // Frames do not move the clock: only Advance() does.
  void StartClock() {
    engine->clock().SetElapsedSource([] { return 0.0; });
    engine->clock().StartAt(kStart);
  }
  void Advance(double seconds) { engine->clock().Advance(seconds); }

  // A use `secondsAgo` before the clock's now (negative: in the future) under prefix/index.
  void StoreUse(const std::string& prefix, int index, double secondsAgo) {
    const ink::DateTime use = engine->clock().Now().AddSeconds(-secondsAgo);
    ink::PrefsOf(*engine).SetString("TBI_time_" + prefix + "_" + std::to_string(index),
                                    use.ToStoredString());
  }

  // A fresh indicator (full) and label (kUntouched) for the next item.
  void MakeWidgets() {
    indicator =
        &engine->CreateObject("Indicator", &uiRoot->gameObject()).AddComponent<ink::UISprite>();
    indicator->spriteType = ink::UISpriteType::Filled;
    label = &engine->CreateObject("Timer", &uiRoot->gameObject()).AddComponent<ink::Label>();
    label->SetText(kUntouched);
  }

  // An item of type T with the widgets, key "TBI_time_<prefix>_<index>" and scene fields set by
  // `setup` before it wakes.
  template <class T, class Setup>
  T& MakeItem(const std::string& prefix, int index, Setup&& setup) {
    MakeWidgets();
    return Make<T>("Bonus", [&](T& item) {
      item.ppPrefix = prefix;
      item.itemIndex = index;
      item.timeIndicator.Reset(indicator);
      item.timerLabel.Reset(label);
      setup(item);
    });
  }

  ink::UISprite* indicator = nullptr;
  ink::Label* label = nullptr;
};

}  // namespace inkpaw::test
