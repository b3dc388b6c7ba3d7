#pragma once
// Hearts are the player's lives: every lost level costs one, and one comes back every
// timeToPlusHeart seconds until maxCountHearts, also while the game is closed or in the
// background. QW_HeartsController keeps the count and the countdown in the persistent store,
// catches up on the time spent away (by the device clock) when the game starts or returns to the
// foreground, and announces every change through process-wide events. Every write of the count is
// traced: {"kind":"hearts","count":4,"change":-1}.
//
// QW_HeartsInfoValue and its two kinds show the count as a row of heart icons or as text, and the
// countdown as text.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/date_time.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/data/codecs.h"

namespace ink {
class Label;
}

namespace inkpaw {

class QW_MainController;

class QW_HeartsController : public ink::Component {
  INK_COMPONENT(QW_HeartsController, ink::Component)

 public:
  static constexpr const char* kCountHeartsKey = "QW_HeartsController_countHearts";
  static constexpr const char* kCurrentTimerKey = "QW_HeartsController_currentTimer";

  // After every write of countHearts: no arguments, then the stored count.
  static ink::Event<> OnChangeCountHearts_Static;
  static ink::Event<int> OnChangeCountHearts_Static2;
  // After every write of currentTimer: no arguments, then (stored timer, timeToPlusHeart).
  static ink::Event<> OnChangeTimer_Static;
  static ink::Event<float, float> OnChangeTimer_Static2;
  // Drops every handler of the four events (tests start clean).
  static void ResetStatics();

  ink::Ref<QW_MainController> mc;
  int startCountHearts = 3;     // the count before anything was stored
  int maxCountHearts = 5;       // regeneration stops here
  float timeToPlusHeart = 300;  // seconds per regenerated heart
  ink::Ref<ink::GameObject> addHeartWindow;
  std::string offlineTimerPrefKey = "QW_HeartsController_OfflineTimeValue";
  ink::DateTime currentDate;    // the moment of the last catch-up
  ink::DateTime oldDate;        // the stored moment read at the last catch-up
  bool isTimerEnabled = false;  // the countdown runs (count below the maximum)

  // Stored under kCountHeartsKey, startCountHearts when absent; writes clamp to
  // [0, maxCountHearts], raise the count events and run the timer check.
  int countHearts() const;
  void SetCountHearts(int value);
  // Stored under kCurrentTimerKey, timeToPlusHeart when absent; writes are stored unchanged and
  // raise the timer events.
  float currentTimer() const;
  void SetCurrentTimer(float value);

  // Adds `count` hearts (clamped) and closes the add-heart window.
  void AddHearts(int count);
  void AddHeartWindow_Open();
  void AddHeartWindow_Close();

  // Counts the time since the stored moment left against the countdown and adds the hearts
  // earned meanwhile. Runs on the first frame and whenever the app returns to the foreground.
  void CatchUp();
  // Stores the device clock's now as the moment left.
  void StoreMomentLeft();

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  void TimerCheck(int stored);
  // The stored moment left; `now` when nothing (or nothing readable) is stored.
  ink::DateTime ReadMomentLeft(const ink::DateTime& now) const;
};

enum class QW_HeartsInfoValue_Type : int32_t {
  CountHearts = 0,
  Timer = 1,
};
INK_ENUM(QW_HeartsInfoValue_Type, CountHearts, Timer)

// The base of the heart views: follows both change events while enabled, and shows the current
// value on its first frame and whenever it is enabled again.
class QW_HeartsInfoValue : public ink::Component {
  INK_COMPONENT(QW_HeartsInfoValue, ink::Component)

 public:
  using Type = QW_HeartsInfoValue_Type;

  ink::Ref<QW_MainController> mc;  // QW_MainController::Instance() when not set in the scene
  Type type = Type::CountHearts;

  // Shows the current value; the base shows nothing.
  virtual void UpdateValue() {}

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 protected:
  // The main controller (resolved and kept), or nullptr after the error "mc == null".
  QW_MainController* ResolveController();
  // The controller's hearts, or nullptr after the error "mc == null".
  QW_HeartsController* ResolveHearts();

 private:
  ink::Subscription _countSubscription;
  ink::Subscription _timerSubscription;
  bool _started = false;
};

// The count as a row of icons: icon i (from 0) shows exactly when i < countHearts.
class QW_HeartsInfoValue_HeartsGrid : public QW_HeartsInfoValue {
  INK_COMPONENT(QW_HeartsInfoValue_HeartsGrid, QW_HeartsInfoValue)

 public:
  std::vector<ink::Ref<ink::GameObject>> hearts;  // empty entries are skipped

  void UpdateValue() override;
};

// The count or the countdown as text: prefix + value + postfix, or, when languageText names one
// of the scene's LanguageTexts, that text with the value as "{0}" (the count picks its plural
// form) and maxCountHearts as "{1}".
class QW_HeartsInfoValue_Label : public QW_HeartsInfoValue {
  INK_COMPONENT(QW_HeartsInfoValue_Label, QW_HeartsInfoValue)

 public:
  ink::Ref<ink::Label> label;  // the label on the same object when not set
  std::string prefix;
  std::string postfix;
  std::string languageText;

  void UpdateValue() override;
};

}  // namespace inkpaw
