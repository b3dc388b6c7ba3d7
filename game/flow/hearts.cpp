/*
 * Keeps the player's hearts and the countdown to the next one in the prefs store, and shows them
 * in views. Changes go through SetCountHearts and SetCurrentTimer, which store the value and then
 * raise static events; the views subscribe to these and read the values back through the
 * controller. Update runs the countdown while the game runs, and StoreMomentLeft and CatchUp,
 * paired over a pause or a quit and restart, account for the time in between. A full row stops the
 * countdown.
 */
#include "game/flow/hearts.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "economy/rewarded_video_controller.h"
#include "game/flow/main_controller.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/reflect.h"
#include "platform/ui/label.h"
#include "shell/localization.h"

namespace inkpaw {

// Each change raises a pair: the plain event for listeners that read the values back, and the
// Static2 one that carries them.
ink::Event<> QW_HeartsController::OnChangeCountHearts_Static;
ink::Event<int> QW_HeartsController::OnChangeCountHearts_Static2;
ink::Event<> QW_HeartsController::OnChangeTimer_Static;
ink::Event<float, float> QW_HeartsController::OnChangeTimer_Static2;

// The events are static and outlive the components, so their subscriptions have to be dropped
// explicitly.
void QW_HeartsController::ResetStatics() {
  OnChangeCountHearts_Static.Clear();
  OnChangeCountHearts_Static2.Clear();
  OnChangeTimer_Static.Clear();
  OnChangeTimer_Static2.Clear();
}

// ---- stored values ----------------------------------------------------------------------------

int QW_HeartsController::countHearts() const {
  // The store holds the count itself; startCountHearts is the answer until something has been
  // stored.
  return ink::PrefsOf(engine()).GetInt(kCountHeartsKey, startCountHearts);
}

void QW_HeartsController::SetCountHearts(int value) {
  const int before = countHearts();
  // Callers may pass counts out of range, such as -1 after a loss at 0 hearts. The inner max keeps
  // the upper bound from falling below the lower one, which std::clamp does not allow.
  const int stored = std::clamp(value, 0, std::max(0, maxCountHearts));
  ink::PrefsOf(engine()).SetInt(kCountHeartsKey, stored);
  engine().trace().Write("hearts",
                         {{"count", int64_t{stored}}, {"change", int64_t{stored - before}}});
  // Listeners run after the value is stored, so one that calls countHearts() gets the new count.
  OnChangeCountHearts_Static.Invoke();
  OnChangeCountHearts_Static2.Invoke(stored);
  TimerCheck(stored);
}

// A full row parks the countdown at a whole period; anything less lets it run.
void QW_HeartsController::TimerCheck(int stored) {
  isTimerEnabled = stored != maxCountHearts;
  if (!isTimerEnabled) SetCurrentTimer(timeToPlusHeart);
}

float QW_HeartsController::currentTimer() const {
  return ink::PrefsOf(engine()).GetFloat(kCurrentTimerKey, timeToPlusHeart);
}

void QW_HeartsController::SetCurrentTimer(float value) {
  ink::PrefsOf(engine()).SetFloat(kCurrentTimerKey, value);
  OnChangeTimer_Static.Invoke();
  OnChangeTimer_Static2.Invoke(value, timeToPlusHeart);
}

// ---- the add-heart window ---------------------------------------------------------------------

void QW_HeartsController::AddHearts(int count) {
  SetCountHearts(countHearts() + count);
  AddHeartWindow_Close();
}

void QW_HeartsController::AddHeartWindow_Open() {
  if (ink::GameObject* window = addHeartWindow.get()) window->SetActive(true);
}

void QW_HeartsController::AddHeartWindow_Close() {
  if (ink::GameObject* window = addHeartWindow.get()) window->SetActive(false);
}

// ---- time away --------------------------------------------------------------------------------

ink::DateTime QW_HeartsController::ReadMomentLeft(const ink::DateTime& now) const {
  const ink::PrefsStore& prefs = ink::PrefsOf(engine());
  // With no stored moment, as on a first run, returning now makes the time away 0.
  if (!prefs.HasKey(offlineTimerPrefKey)) return now;
  const std::string text = prefs.GetString(offlineTimerPrefKey, "");
  if (auto moment = ink::DateTime::FromStoredString(text)) return *moment;
  // Nothing the game wrote: count no time away rather than a made-up span.
  ink::Log::Error("QW_HeartsController: the stored moment under \"" + offlineTimerPrefKey +
                  "\" is not a date-time (\"" + text + "\"); no time away is counted");
  return now;
}

void QW_HeartsController::CatchUp() {
  const ink::DateTime now = engine().clock().Now();
  const ink::DateTime left = ReadMomentLeft(now);
  const double elapsed = (now - left).TotalSeconds();
  currentDate = now;
  oldDate = left;

  // A clock turned back gives a negative time away; the countdown still never holds more than
  // one period.
  const float timer = std::min(static_cast<float>(currentTimer() - elapsed), timeToPlusHeart);
  SetCurrentTimer(timer);
  if (timer > 0) return;

  // The hearts earned while away; more than a full row can never count, which also keeps a
  // clock set years ahead (or a period of 0) from overflowing the count.
  const int maxEarned = std::max(0, maxCountHearts);
  // Example with a period of 300 s, 100 s left, 750 s away and room for the hearts: timer is -650,
  // ceil(650 / 300) gives 3, and -650 + 900 leaves 250 s to the next one. A timer of exactly 0
  // earns none here; the next Update pays that heart.
  const double periods = timeToPlusHeart > 0 ? std::ceil(-timer / timeToPlusHeart) : maxEarned;
  // Capped while still a double, since casting a value too large for int is undefined.
  const int earned = static_cast<int>(std::min<double>(periods, maxEarned));
  // Comes before the remainder is stored: on a full row TimerCheck parks the countdown at a whole
  // period, and the test below leaves that in place. Whenever the cap above cut hearts off, the
  // row is full, so no remainder is needed.
  SetCountHearts(countHearts() + earned);
  // The part of the current period already spent still counts.
  if (countHearts() < maxCountHearts) SetCurrentTimer(timer + timeToPlusHeart * earned);
}

void QW_HeartsController::StoreMomentLeft() {
  ink::PrefsOf(engine()).SetString(offlineTimerPrefKey, engine().clock().Now().ToStoredString());
}

// ---- life -------------------------------------------------------------------------------------

void QW_HeartsController::Start() {
  CatchUp();
  // Needed even when CatchUp earned nothing: it brings a stored count into range, sets
  // isTimerEnabled to match it and announces it to the views.
  SetCountHearts(countHearts());
}

void QW_HeartsController::Update() {
  if (!isTimerEnabled) return;
  const float timer = currentTimer() - time().deltaTime();
  SetCurrentTimer(timer);
  if (timer > 0) return;
  // At most one heart per frame; longer gaps are CatchUp's work. Any overshoot below 0 is dropped,
  // as the next line starts a whole period.
  SetCountHearts(countHearts() + 1);
  SetCurrentTimer(timeToPlusHeart);
}

void QW_HeartsController::OnApplicationPause(bool paused) {
  if (paused) {
    ink::Log::Info("Pause");
    StoreMomentLeft();
  } else {
    CatchUp();
  }
}

void QW_HeartsController::OnApplicationQuit() {
  // CatchUp, called from Start, measures from this moment at the next launch.
  StoreMomentLeft();
}

INK_REFLECT(QW_HeartsController) {
  type.Field("mc", &QW_HeartsController::mc)
      .Field("startCountHearts", &QW_HeartsController::startCountHearts)
      .Field("maxCountHearts", &QW_HeartsController::maxCountHearts)
      .Field("timeToPlusHeart", &QW_HeartsController::timeToPlusHeart)
      .Field("addHeartWindow", &QW_HeartsController::addHeartWindow)
      .Field("offlineTimerPrefKey", &QW_HeartsController::offlineTimerPrefKey)
      .Field("isTimerEnabled", &QW_HeartsController::isTimerEnabled);
  type.Method("AddHearts", &QW_HeartsController::AddHearts)
      .Method("AddHeartWindow_Open", &QW_HeartsController::AddHeartWindow_Open)
      .Method("AddHeartWindow_Close", &QW_HeartsController::AddHeartWindow_Close);
}

// ---- views ------------------------------------------------------------------------------------

QW_MainController* QW_HeartsInfoValue::ResolveController() {
  // A reference already set is kept; otherwise the current instance is taken and remembered.
  if (!mc) mc.Reset(QW_MainController::Instance());
  QW_MainController* main = mc.get();
  if (!main) ink::Log::Error("mc == null");
  return main;
}

QW_HeartsController* QW_HeartsInfoValue::ResolveHearts() {
  QW_MainController* main = ResolveController();
  if (!main) return nullptr;
  QW_HeartsController* hearts = main->heartsController.get();
  if (!hearts) ink::Log::Error("heartsController == null");
  return hearts;
}

// Subscribes to both events whatever the view's type, so UpdateValue also runs on each step of the
// countdown.
void QW_HeartsInfoValue::OnEnable() {
  using Hearts = QW_HeartsController;
  // Bound to this view, so a destroyed view is dropped even without OnDisable.
  _countSubscription =
      Hearts::OnChangeCountHearts_Static.Subscribe(*this, [this] { UpdateValue(); });
  _timerSubscription = Hearts::OnChangeTimer_Static.Subscribe(*this, [this] { UpdateValue(); });
  // A view shown again (a window reopened) missed the changes made while it was hidden.
  if (_started) UpdateValue();
}

void QW_HeartsInfoValue::OnDisable() {
  QW_HeartsController::OnChangeCountHearts_Static.Unsubscribe(_countSubscription);
  QW_HeartsController::OnChangeTimer_Static.Unsubscribe(_timerSubscription);
}

void QW_HeartsInfoValue::Start() {
  // From here on OnEnable refreshes the view by itself; until then the first refresh is left to
  // Start.
  _started = true;
  UpdateValue();
}

INK_REFLECT(QW_HeartsInfoValue) {
  type.Field("mc", &QW_HeartsInfoValue::mc);
  type.Field("valueType", &QW_HeartsInfoValue::type);  // "type" is the component node's own key
  type.Method("UpdateValue", &QW_HeartsInfoValue::UpdateValue);
}

void QW_HeartsInfoValue_HeartsGrid::UpdateValue() {
  QW_HeartsController* controller = ResolveHearts();
  if (!controller) return;
  if (type != Type::CountHearts) {
    ink::Log::Error("Wrong Type");
    return;
  }
  const int count = controller->countHearts();
  // With a count of 3 and five icons, 0 to 2 are shown and 3 and 4 hidden; empty entries are
  // skipped.
  for (size_t i = 0; i < hearts.size(); ++i)
    if (ink::GameObject* icon = hearts[i].get()) icon->SetActive(static_cast<int>(i) < count);
}

INK_REFLECT(QW_HeartsInfoValue_HeartsGrid) {
  type.Field("hearts", &QW_HeartsInfoValue_HeartsGrid::hearts);
}

void QW_HeartsInfoValue_Label::UpdateValue() {
  QW_HeartsController* controller = ResolveHearts();
  if (!controller) return;
  // With no label set, the one on the same object is looked up and kept.
  if (!label) label.Reset(gameObject().GetComponent<ink::Label>());
  ink::Label* target = label.get();
  if (!target) {
    ink::Log::Error("label == null " + gameObject().name());
    return;
  }
  const bool russian = IsRussian(engine());
  const std::string value = type == Type::Timer ? RewardedVideoController::SecondsToTime(
                                                      controller->currentTimer(), russian)
                                                : std::to_string(controller->countHearts());
  // prefix and postfix serve only views without a languageText; the translated path below does not
  // use them.
  if (languageText.empty()) {
    target->SetText(prefix + value + postfix);
    return;
  }
  const LanguageTexts* texts = LanguageTexts::Require();
  if (!texts) return;
  const std::string most = std::to_string(controller->maxCountHearts);
  // The timer passes its formatted value and the maximum as strings; the count goes in as a
  // number, with the maximum as the extra argument.
  target->SetText(type == Type::Timer
                      ? texts->Format(languageText, {value, most})
                      : texts->Count(languageText, controller->countHearts(), {most}));
}

INK_REFLECT(QW_HeartsInfoValue_Label) {
  type.Field("label", &QW_HeartsInfoValue_Label::label)
      .Field("prefix", &QW_HeartsInfoValue_Label::prefix)
      .Field("postfix", &QW_HeartsInfoValue_Label::postfix)
      .Field("languageText", &QW_HeartsInfoValue_Label::languageText);
}

}  // namespace inkpaw
