#pragma once
// The local-notification service the game's NotificationController drives: channels, empty
// notifications to fill in, scheduling at a local time, the pending list, cancelling a pending
// notification and dismissing a shown one, and three events.
//
// LocalNotifications (local_notifications.h) is the embedded service: a schedule kept in the data
// folder, shown through the desktop's notification service where there is one.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/date_time.h"
#include "platform/core/event.h"

namespace ink {

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
};

struct Notification {
  std::optional<int> id;
  std::string channel;
  std::string title;
  std::string body;
  std::string smallIcon;
  std::string largeIcon;
  std::string data;
  int badgeNumber = 0;
  std::optional<DateTime> deliveryTime;  // local; none: at once
};

struct PendingNotification {
  Notification notification;
  bool reschedule = false;  // scheduled again after the device restarts
};

class NotificationService {
 public:
  virtual ~NotificationService() = default;

  virtual void Initialize(std::vector<NotificationChannel> channels) = 0;
  // An empty notification in the first channel; none before Initialize.
  virtual std::optional<Notification> CreateNotification() = 0;
  // Schedules the notification and returns its pending entry; none when it cannot be scheduled.
  virtual PendingNotification* Schedule(const Notification& notification) = 0;
  // Tells the service that an entry Schedule returned was changed (its reschedule flag).
  virtual void Update(const PendingNotification& entry) = 0;
  virtual std::vector<PendingNotification> Pending() const = 0;
  virtual void Cancel(int id) = 0;
  // Takes a shown notification off the screen (or keeps one that arrived while the game runs
  // from being shown at all).
  virtual void Dismiss(int id) = 0;

  // A notification came due while the game runs (the handlers may dismiss it).
  Event<const Notification&> OnNotificationReceived;
  // A notification was delivered: shown, or found shown by the desktop at the next start.
  Event<const Notification&> OnLocalNotificationDelivered;
  // A notification came due while no one could show it and was dropped.
  Event<int> OnLocalNotificationExpired;
};

}  // namespace ink
