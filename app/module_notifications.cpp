// The reminders module: the notification scheduler on the permanent screen, its list from the
// bundled record (assets/remote/local_notification.json) until the remote one replaces it.
//
// For the bot driver: the device's local time and zone (`local_time`), every call the
// scheduler makes to the platform's notification service (events of kind "notifications"),
// and the `reminders` state section: scheduled and shown notifications, channels, the clock.
#include <chrono>
#include <memory>
#include <string>

#include "bot_driver.h"
#include "engine/engine.h"
#include "hub/hub_types.h"
#include "local_time_text.h"
#include "modules.h"
#include "notifications/notification_manager.h"
#include "remote/bundled_defaults.h"

namespace app {

namespace {

// Used for both the RegisterChannel event and the state section's channels, so the two spell an
// importance the same way.
std::string ImportanceName(engine::NotificationImportance importance) {
  return AsciiLower(engine::EnumName(importance));  // "default"
}

std::string StatusName(engine::NotificationStatus status) {
  return AsciiLower(engine::EnumName(status));  // "scheduled"
}

// Stands in front of the notification service in the bot's binding: forwards every call and
// reports it while the driver lives.
class NotificationsBot : public engine::Notifications {
 public:
  // The wrapped service is held by reference and not owned, so it must outlive this object.
  NotificationsBot(engine::Notifications& inner, BotDriver& driver)
      : inner_(inner), driver_(driver) {}
  // The binding stores this object's address as its notification service, so a copy would be a
  // second reporter that nobody calls through.
  NotificationsBot(const NotificationsBot&) = delete;
  NotificationsBot& operator=(const NotificationsBot&) = delete;

  // As in the other overrides, the real call comes first and the report second: if the service
  // throws, no event claims that the call happened.
  void CancelAll() override {
    inner().CancelAll();
    Report({{"op", "CancelAll"}});
  }
  void RegisterChannel(const engine::NotificationChannel& channel) override {
    inner().RegisterChannel(channel);
    Report({{"op", "RegisterChannel"},
            {"channel", channel.id},
            {"name", channel.name},
            {"description", channel.description},
            {"importance", ImportanceName(channel.importance)}});
  }
  // The id is known only once the service has answered, so the report has to follow the call. The
  // caller gets that same id back unchanged.
  int Send(const engine::LocalNotification& n, const std::string& channelId) override {
    const int id = inner().Send(n, channelId);
    Report({{"op", "Send"},
            {"channel", channelId},
            {"id", id},
            {"title", n.title},
            {"text", n.text},
            {"largeIcon", n.largeIcon},
            {"fireTime", FormatLocalTime(n.fireTime)}});
    return id;
  }
  // Asking for a status is itself an event, so code that polls it adds one entry to the event
  // stream per question.
  engine::NotificationStatus Status(int id) const override {
    const engine::NotificationStatus status = inner().Status(id);
    Report({{"op", "Status"}, {"id", id}, {"status", StatusName(status)}});
    return status;
  }
  void Cancel(int id) override {
    inner().Cancel(id);
    Report({{"op", "Cancel"}, {"id", id}});
  }

 private:
  engine::Notifications& inner() const { return inner_; }
  // The fields are merged over the base object, so a "kind" among them would replace
  // "notifications". The callers pass "op" and the call's own values.
  void Report(Json fields) const {
    Json event{{"kind", "notifications"}};
    event.update(fields);
    driver_.Emit(std::move(event));
  }

  engine::Notifications& inner_;
  BotEvents driver_;
};

// The field names match those of the Send event, and the time goes through the same formatter, so
// an entry with id 7 can be compared directly with the event that reported id 7.
Json Posted(const backends::headless::PostedNotification& p) {
  return Json{{"id", p.id},
              {"channel", p.channelId},
              {"title", p.notification.title},
              {"text", p.notification.text},
              {"largeIcon", p.notification.largeIcon},
              {"fireTime", FormatLocalTime(p.notification.fireTime)}};
}

// Puts two sources side by side: "list" is what the manager currently holds, while the
// notifications, channels and clock come from the headless host. A difference between them is
// visible here and is not reconciled.
Json RemindersState(backends::headless::HeadlessHost& host) {
  const auto& service = host.services.notifications;
  Json scheduled = Json::array(), shown = Json::array(), channels = Json::array();
  for (const auto& p : service.Scheduled()) scheduled.push_back(Posted(p));
  for (const auto& p : service.Shown()) shown.push_back(Posted(p));
  // The map key is not used; the reported id is the one stored in the channel itself.
  for (const auto& [id, c] : service.channels())
    channels.push_back({{"id", c.id},
                        {"name", c.name},
                        {"description", c.description},
                        {"importance", ImportanceName(c.importance)}});
  // Without a manager this stays an empty array and not null, so "list" keeps one type for its
  // readers.
  Json list = Json::array();
  if (NotificationManager* manager = NotificationManager::Instance)
    for (const auto& info : manager->notificationData.notifications)
      list.push_back({{"title", info.title}, {"message", info.message}, {"hours", info.hours}});
  return Json{{"localTime", FormatLocalTime(host.services.device.LocalNow())},
              {"list", std::move(list)},
              {"scheduled", std::move(scheduled)},
              {"shown", std::move(shown)},
              {"channels", std::move(channels)}};
}

}  // namespace

AppModule NotificationsModule() {
  AppModule module;
  module.name = "notifications";

  module.buildSystem = [](AppContext& ctx, engine::Node& root) {
    auto& manager = root.CreateChild("NotificationManager").AddComponent<NotificationManager>();
    // The manager's own key selects the bundled record. The list is assigned after AddComponent
    // has returned, so the component cannot count on it while being added.
    manager.notificationData =
        LoadBundledRecord<LocalNotificationData>(ctx.options.assetsDir, NotificationManager::key);
  };

  module.recordServices = [](AppContext&, BotDriver& driver, engine::ServiceBinding& binding) {
    // With no service bound there is nothing to forward to: the pointer stays null and no wrapper
    // is made.
    if (!binding.services.notifications) return;
    // Built from the service that is bound at this moment, before the pointer is replaced below,
    // so the wrapper forwards to that one.
    auto bot = std::make_shared<NotificationsBot>(*binding.services.notifications, driver);
    // The raw pointer has to be taken before the move on the next line, which leaves bot empty.
    // The owned list then keeps the object behind this pointer alive.
    binding.services.notifications = bot.get();
    binding.owned.push_back(std::move(bot));
  };

  module.installBot = [](AppContext&, BotDriver& driver) {
    backends::headless::HeadlessHost& host = driver.host();
    driver.AddCommand("local_time", [&host](const Json& c, Json& reply) {
      const std::string text = BotDriver::String(c, "set");
      const auto local = ParseLocalTime(text);
      // Thrown before the offset or the clock is touched, so an unreadable time changes nothing.
      if (!local)
        throw BotError("\"set\" must be a local time YYYY-MM-DDTHH:MM[:SS], got \"" + text + "\"");
      if (c.contains("utcOffsetMinutes")) {
        // The limits are 14 hours either way, -840 to 840 minutes; an offset of five and a half
        // hours is 330. Leaving the field out keeps the present offset.
        const double offset = BotDriver::Number(c, "utcOffsetMinutes", -14 * 60, 14 * 60);
        // The cast drops the fraction, so 90.5 becomes 90, differs and is refused, while 90.0
        // passes. This check also comes before any change to the device.
        if (offset != static_cast<int>(offset))
          throw BotError("\"utcOffsetMinutes\" must be a whole number");
        host.services.device.SetUtcOffset(std::chrono::minutes(static_cast<int>(offset)));
      }
      // Set after the offset, so the requested wall time is the last thing applied.
      host.services.device.SetLocalNow(*local);
      // Read back from the device instead of echoing the input, so the reply shows the clock as it
      // now stands.
      reply["localTime"] = FormatLocalTime(host.services.device.LocalNow());
    });
    driver.AddState("reminders", [&host] { return RemindersState(host); });
  };
  return module;
}

}  // namespace app
