#pragma once
// The come-back reminder. NotificationController drives the notification service
// (platform/services/notification_service.h): it sets up the game's channel, makes and replaces
// notifications and answers the service's events. QW_PushNotifications schedules the reminder,
// `notificationTime` minutes ahead, on its first frame and every time the app is paused or
// resumed, so at most one reminder is pending and a player who comes back in time never sees it.
//
// The product name and the package identifier are the settings "app.productName" and
// "app.identifier".

#include <string>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"

namespace ink {
class NotificationService;
struct Notification;
}  // namespace ink

namespace inkpaw {

class NotificationController : public ink::Component {
  INK_COMPONENT(NotificationController, ink::Component)

 public:
  static constexpr int kNotificationId = 1000001;
  static constexpr int kTestNotificationId = 1000000;

  static NotificationController* Instance() { return instance_.get(); }
  static void ResetStatics() { instance_.Reset(); }

  bool debug = false;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void MakeNotification(const std::string& title, const std::string& text, float timeInMinutes,
                        bool resheduleNotification, const std::string& small_icon,
                        const std::string& large_icon, const std::string& data);
  void MakeTestNotification();

  bool initialized() const { return isInitialized; }
  const std::string& channel() const { return channelId; }

  // The settings' product name ("Inkpaw" when unset) and package identifier.
  static std::string ProductName(const ink::Engine& engine);
  static std::string Identifier(const ink::Engine& engine);

 private:
  void InitManager();
  ink::NotificationService* Manager() const;
  void OnReceived(const ink::Notification& notification);
  void OnDelivered(const ink::Notification& notification);
  void OnExpired(int id);
  void LogNotification(const ink::Notification& notification) const;

  static ink::Ref<NotificationController> instance_;

  bool isInitialized = false;
  std::string channelId;
  bool isTestNotification = false;
  ink::Subscription received_, delivered_, expired_;
};

class QW_PushNotifications : public ink::Component {
  INK_COMPONENT(QW_PushNotifications, ink::Component)

 public:
  bool isEnablePushNotification = true;
  float notificationTime = 1200;  // minutes
  std::string notificationText_Rus = "Зайди сейчас, чтобы забрать награду!";
  std::string notificationText_Eng = "Login now to get reward!";

  void Start() override;
  void OnApplicationPause(bool paused) override;

  void MakePushNotification();
  void TestPush();
};

}  // namespace inkpaw
