/*
 * Schedules local notifications through the notification service and keeps the reminder's delivery
 * moving ahead of the player. The controller registers itself as the shared instance when it is
 * first enabled, sets up the channel and then listens to the service's events until it is
 * disabled. The reminder component reaches it through that instance and does nothing while there
 * is none. Reminder and test notification go through the same MakeNotification but carry different
 * ids, so they do not replace each other.
 */
#include "retention/notifications.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/reflect.h"
#include "platform/data/settings.h"
#include "platform/services/device.h"
#include "platform/services/notification_service.h"

namespace inkpaw {

ink::Ref<NotificationController> NotificationController::instance_;

namespace {
constexpr const char* kSmallIcon = "icon_small";
constexpr const char* kLargeIcon = "icon_large";
// This is the four-letter text "null", passed on as the notification's data; it is not a null
// pointer.
constexpr const char* kData = "null";
}  // namespace

std::string NotificationController::ProductName(const ink::Engine& engine) {
  return ink::SettingsOf(engine).GetString("app.productName", "Inkpaw");
}

std::string NotificationController::Identifier(const ink::Engine& engine) {
  return ink::SettingsOf(engine).GetString("app.identifier", "inkpaw");
}

// The service is looked up on each use and may be absent, so every caller tests the result.
ink::NotificationService* NotificationController::Manager() const {
  return engine().GetSystem<ink::NotificationService>();
}

void NotificationController::OnEnable() {
  // The instance and the channel are set up before the subscriptions. On a later enable
  // InitManager returns at once and only the subscriptions are made anew.
  InitManager();
  ink::NotificationService* manager = Manager();
  if (!manager) return;
  received_ = manager->OnNotificationReceived.Subscribe(
      *this, [this](const ink::Notification& n) { OnReceived(n); });
  delivered_ = manager->OnLocalNotificationDelivered.Subscribe(
      *this, [this](const ink::Notification& n) { OnDelivered(n); });
  expired_ =
      manager->OnLocalNotificationExpired.Subscribe(*this, [this](int id) { OnExpired(id); });
}

void NotificationController::OnDisable() {
  ink::NotificationService* manager = Manager();
  if (!manager) return;
  manager->OnNotificationReceived.Unsubscribe(received_);
  manager->OnLocalNotificationDelivered.Unsubscribe(delivered_);
  manager->OnLocalNotificationExpired.Unsubscribe(expired_);
}

void NotificationController::OnDestroy() {
  // The pointer is cleared only while it still names this object, so destroying an old controller
  // does not drop a newer one that has taken its place.
  if (instance_ == this) instance_.Reset();
}

void NotificationController::InitManager() {
  // Runs once per component, however often it is enabled. With the identifier "inkpaw" the channel
  // id becomes "inkpaw_notification_channel".
  if (isInitialized) return;
  instance_ = this;
  isInitialized = true;
  const std::string identifier = Identifier(engine());
  channelId = identifier + "_notification_channel";
  if (ink::NotificationService* manager = Manager())
    manager->Initialize({{channelId, identifier + " Game Channel", "Generic notifications"}});
  if (debug) MakeTestNotification();
}

void NotificationController::MakeNotification(const std::string& title, const std::string& text,
                                              float timeInMinutes, bool resheduleNotification,
                                              const std::string& small_icon,
                                              const std::string& large_icon,
                                              const std::string& data) {
  ink::NotificationService* manager = Manager();
  std::optional<ink::Notification> made = manager ? manager->CreateNotification() : std::nullopt;
  if (!made) {
    if (debug) ink::Log::Info("Notification is NULL!");
    return;
  }
  ink::Notification& n = *made;
  // The id is fixed per kind of notification, which is what lets a later call find and cancel the
  // earlier one. The test flag is raised by MakeTestNotification and used up here, so the next
  // call gets the ordinary id again.
  int id = kNotificationId;
  if (isTestNotification) {
    id = kTestNotificationId;
    isTestNotification = false;
  }
  n.id = id;
  n.title = title;
  n.body = text;
  n.smallIcon = small_icon;
  n.largeIcon = large_icon;
  n.data = data;
  // Delivery is counted from the device clock at this call: 1200 minutes is 20 hours, 0.2 minutes
  // is 12 seconds.
  n.deliveryTime = engine().clock().Now().AddMinutes(timeInMinutes);
  // The pending notification with the same id is cancelled before the new one is scheduled;
  // entries with other ids are left alone.
  if (resheduleNotification) {
    for (const ink::PendingNotification& p : manager->Pending()) {
      if (p.notification.id != id) continue;
      manager->Cancel(id);
      if (debug) ink::Log::Info("CancelNotification! ID = " + std::to_string(id));
    }
  }
  // Schedule may give back null, and then there is nothing to mark. The mark is set whatever
  // `resheduleNotification` says, as that argument governs only the cancelling above, and Update
  // hands the changed entry back to the service.
  if (ink::PendingNotification* pending = manager->Schedule(n)) {
    pending->reschedule = true;
    manager->Update(*pending);
  }
  if (debug)
    ink::Log::Info("Notification add: time: " + n.deliveryTime->ToIsoString() +
                   "|channel: " + channelId);
}

void NotificationController::MakeTestNotification() {
  isTestNotification = true;
  MakeNotification(ProductName(engine()), "Получи мегаплюху!", 0.2f, true, kSmallIcon, kLargeIcon,
                   kData);
}

void NotificationController::LogNotification(const ink::Notification& n) const {
  // A notification without an id is logged as 0.
  ink::Log::Info("Id: " + std::to_string(n.id.value_or(0)));
  ink::Log::Info("BadgeNumber: " + std::to_string(n.badgeNumber));
  ink::Log::Info("Title: " + n.title);
  ink::Log::Info("Body: " + n.body);
  ink::Log::Info("Data: " + n.data);
}

void NotificationController::OnReceived(const ink::Notification& n) {
  if (debug) {
    ink::Log::Info("Notification Recieve!");
    LogNotification(n);
  }
  // Dismissing does not depend on `debug`; only the logging does.
  if (ink::NotificationService* manager = Manager()) manager->Dismiss(n.id.value_or(0));
}

void NotificationController::OnDelivered(const ink::Notification& n) {
  if (!debug) return;
  ink::Log::Info("Notification Delivered!");
  LogNotification(n);
}

void NotificationController::OnExpired(int id) {
  if (debug) ink::Log::Info("Notification Expired! Id: " + std::to_string(id));
}

// ---- QW_PushNotifications ------------------------------------------------------------------

void QW_PushNotifications::Start() {
  MakePushNotification();
}

void QW_PushNotifications::OnApplicationPause(bool) {
  // The flag is ignored because pausing and resuming both restart the countdown. A pause at 10:00
  // with the default 1200 minutes puts delivery at 06:00 the next day, and a resume at 11:00 moves
  // it to 07:00.
  MakePushNotification();
}

void QW_PushNotifications::MakePushNotification() {
  NotificationController* controller = NotificationController::Instance();
  if (!isEnablePushNotification || !controller) return;
  const ink::Device* device = ink::Device::Of(engine());
  // Without a device the English text is used.
  const bool russian = device && device->IsRussian();
  controller->MakeNotification(NotificationController::ProductName(engine()),
                               russian ? notificationText_Rus : notificationText_Eng,
                               notificationTime, true, kSmallIcon, kLargeIcon, kData);
}

void QW_PushNotifications::TestPush() {
  // The test goes out even when isEnablePushNotification is off, since that switch is read only in
  // MakePushNotification.
  if (NotificationController* controller = NotificationController::Instance())
    controller->MakeTestNotification();
}

INK_REFLECT(NotificationController) {
  type.Field("debug", &NotificationController::debug);
}

INK_REFLECT(QW_PushNotifications) {
  type.Field("isEnablePushNotification", &QW_PushNotifications::isEnablePushNotification);
  type.Field("notificationTime", &QW_PushNotifications::notificationTime);
  type.Field("notificationText_Rus", &QW_PushNotifications::notificationText_Rus);
  type.Field("notificationText_Eng", &QW_PushNotifications::notificationText_Eng);
  type.Method("TestPush", &QW_PushNotifications::TestPush);
}

}  // namespace inkpaw
